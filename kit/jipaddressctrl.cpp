#include "kit/jipaddressctrl.h"

#include <algorithm>
#include <vector>

#include "kit/palette.h"
#include "port/net.h"
#include "port/text.h"

namespace {
const COLORREF kBackground = RGB(0xD6, 0xE0, 0xE8);
const COLORREF kText = RGB(0x44, 0x44, 0x44);
const int kDotX[3] = {36, 72, 108};
const int kDotSize = 2;
const int kFieldGap = 3;  // between a field and a dot or the edge
}  // namespace

JIPAddressCtrl::JIPAddressCtrl() : JObject(this) {}

JIPAddressCtrl::~JIPAddressCtrl() = default;

void JIPAddressCtrl::DrawSkin(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kBackground);
  int middle = (client.top + client.bottom) / 2;
  for (int x : kDotX) dc->FillSolidRect(x, middle - 1, kDotSize, kDotSize, RGB(0, 0, 0));
}

HBRUSH JIPAddressCtrl::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SelectObject(&g_Font);
  dc->SetBkColor(kBackground);
  dc->SetTextColor(kText);
  return (HBRUSH)g_BrushSkin.GetSafeHandle();
}

void JIPAddressCtrl::OnPaint() {
  CPaintDC paint(this);
  CDC* mem = PrepareMemDC();
  if (!mem) return;
  CRect client;
  GetClientRect(&client);
  paint.BitBlt(0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
  ReleaseMemDC();
}

void JIPAddressCtrl::PreSubclassWindow() {
  CIPAddressCtrl::PreSubclassWindow();
  PlaceFields();
}

void JIPAddressCtrl::PlaceFields() {
  // The system lays the four fields out once, for the size the control is made at (a
  // dialog template makes it smaller than its dialog then shows it), and measures their
  // text in a font of its own while they draw in g_Font: "231" then shows as "23" and the
  // dots lie under the fields. Each field goes between the dots, in the font it draws with.
  if (!m_hWnd) return;
  std::vector<HWND> fields;
  for (HWND e = ::GetWindow(m_hWnd, GW_CHILD); e; e = ::GetWindow(e, GW_HWNDNEXT)) fields.push_back(e);
  if (fields.size() != 4) return;
  auto leftOf = [this](HWND e) {
    RECT r;
    ::GetWindowRect(e, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r.left;
  };
  std::sort(fields.begin(), fields.end(), [&](HWND a, HWND b) { return leftOf(a) < leftOf(b); });
  CRect client;
  GetClientRect(&client);
  for (int i = 0; i < 4; ++i) {
    const int left = i == 0 ? kFieldGap : kDotX[i - 1] + kDotSize + kFieldGap;
    const int right = std::max(left + 1, i == 3 ? static_cast<int>(client.right) - kFieldGap : kDotX[i] - kFieldGap);
    ::SetWindowPos(fields[static_cast<std::size_t>(i)], nullptr, left, 2, right - left,
                   std::max(1, static_cast<int>(client.Height()) - 4), SWP_NOZORDER | SWP_NOACTIVATE);
    if (g_Font.m_hObject)
      ::SendMessageW(fields[static_cast<std::size_t>(i)], WM_SETFONT, reinterpret_cast<WPARAM>(g_Font.m_hObject), FALSE);
  }
}

LRESULT JIPAddressCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_CREATE:
    case WM_SIZE:
    case WM_SETFONT: {
      const LRESULT r = CIPAddressCtrl::WindowProc(msg, wParam, lParam);
      PlaceFields();
      return r;
    }
    default:
      return CIPAddressCtrl::WindowProc(msg, wParam, lParam);
  }
}

std::wstring JIPAddressCtrl::AddressText() const {
  DWORD a = 0;
  if (m_hWnd) GetAddress(a);
  return port::FromLocal8(port::FormatIPv4(static_cast<std::uint32_t>(a)));
}
