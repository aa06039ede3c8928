#include "kit/jbutton.h"

#include <algorithm>
#include <vector>

#include "kit/lang.h"
#include "kit/png_cache.h"

JButton::JButton(unsigned style) : JObject(this), m_Style(style) {}

JButton::~JButton() = default;

BOOL JButton::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style = (cs.style & ~(DWORD)BS_TYPEMASK) | BS_OWNERDRAW;
  return CButton::PreCreateWindow(cs);
}

void JButton::PreSubclassWindow() {
  if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW) SetButtonStyle(BS_OWNERDRAW, FALSE);
  CButton::PreSubclassWindow();
}

void JButton::SetImages(UINT normal, UINT hover, UINT pressed, UINT disabled, int imageWidth,
                        int height, int tag, bool imageAtRight) {
  GetWindowText(m_Caption);
  if (m_Caption.IsEmpty()) m_Caption = LoadLangString((UINT)GetDlgCtrlID());

  CRect measured(0, 0, 0, 0);
  CDC* mem = PrepareMemDC();
  if (mem) mem->DrawText(m_Caption, &measured, DT_CALCRECT | DT_NOPREFIX);

  jbutton::Geometry g = jbutton::ComputeGeometry(m_Style, measured.Width(), measured.Height(),
                                                 imageWidth, height, imageAtRight);
  CRect now;
  GetWindowRect(&now);
  if (now.Width() != g.button.Width() || now.Height() != g.button.Height())
    SetWindowPos(nullptr, 0, 0, g.button.Width(), g.button.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_TextRect = CRect(g.text.left, g.text.top, g.text.right, g.text.bottom);
  m_Tag = tag;
  m_ImageRect = CRect(g.image.left, g.image.top, g.image.right, g.image.bottom);
  m_Images[0] = normal;
  m_Images[1] = hover;
  m_Images[2] = pressed;
  m_Images[3] = disabled;
  RedrawNow();
}

void JButton::SetWindowText(const wchar_t* text) {
  m_Caption = text ? text : L"";
  CWnd::SetWindowText(text);
}

void JButton::SetChecked(bool checked) {
  m_Checked = checked;
  RedrawNow();
}

void JButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  jbutton::Look look =
      jbutton::ChooseLook((dis->itemState & ODS_DISABLED) != 0, (dis->itemState & ODS_SELECTED) != 0,
                          m_Checked, m_Hover, m_PressedTextColour);
  CRect item(dis->rcItem);
  CDC* mem = PrepareMemDC();
  if (!mem) return;
  mem->FillSolidRect(&item, m_BackColour);
  DrawPng(mem, m_Images[look.image], &m_ImageRect);
  mem->SetTextColor(look.textColour);
  CRect text(m_TextRect);
  if (m_Caption.Find(L'\n') >= 0)
    mem->DrawText(m_Caption, &text, DT_NOPREFIX);
  else
    mem->DrawText(m_Caption, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  if (ShowsFocus(dis->itemState)) {
    const jbutton::Box f = jbutton::FocusBox(m_Style, jbutton::Box{item.left, item.top, item.right, item.bottom},
                                             jbutton::Box{m_TextRect.left, m_TextRect.top, m_TextRect.right,
                                                          m_TextRect.bottom},
                                             jbutton::Box{m_ImageRect.left, m_ImageRect.top, m_ImageRect.right,
                                                          m_ImageRect.bottom});
    RECT focus{f.left, f.top, f.right, f.bottom};
    mem->SetTextColor(RGB(0, 0, 0));
    mem->SetBkColor(RGB(0xFF, 0xFF, 0xFF));
    ::DrawFocusRect(mem->GetSafeHdc(), &focus);
  }
  ::BitBlt(dis->hDC, item.left, item.top, item.Width(), item.Height(), mem->GetSafeHdc(),
           item.left, item.top, SRCCOPY);
}

bool JButton::ShowsFocus(UINT itemState) const {
  if (!(itemState & ODS_FOCUS) || (itemState & ODS_NOFOCUSRECT)) return false;
  // As the system's own controls: the mark waits until the keyboard has been used in the window.
  return !(::SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

static void SetHandCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_HAND)); }

void JButton::OnMouseMove(UINT, CPoint) {
  if (!m_Hover) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&tme);
    m_Hover = true;
    RedrawNow();
  }
  SetHandCursor();
}

void JButton::OnMouseLeave() {
  m_Hover = false;
  RedrawNow();
}

void JButton::TellPress() {
  if (m_Style & jbutton::STYLE_TOGGLE) {
    m_Checked = !m_Checked;
    m_FlipPending = true;
    RedrawNow();
  }
  HWND parent = ::GetParent(m_hWnd);
  if (parent) ::SendMessageW(parent, WM_JBUTTON_CLICK, (WPARAM)this, 0);
}

void JButton::OnLButtonDown(UINT, CPoint) {
  TellPress();
  SetHandCursor();
}

LRESULT JButton::OnSpaceUp(WPARAM wParam, LPARAM lParam) {
  // Space down pushed the button (the button class's own keyboard press); its release is the
  // click. A release with nothing pushed (the focus came here while Space was down) is none.
  if (!(::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED))
    return CButton::WindowProc(WM_KEYUP, wParam, lParam);
  HWND self = m_hWnd;
  TellPress();
  if (!::IsWindow(self)) return 0;
  if (!(::SendMessageW(self, BM_GETSTATE, 0, 0) & BST_PUSHED)) {
    // The parent's answer took the focus away (a box): the button class let the press go, and
    // a toggle's flip is told as after a mouse press that the box ended.
    EndPressWithoutRelease();
    return 0;
  }
  // The button class ends the press with BN_CLICKED, as on a mouse release.
  m_FlipPending = false;
  return CButton::WindowProc(WM_KEYUP, wParam, lParam);
}

LRESULT JButton::Press(WPARAM wParam, LPARAM lParam) {
  HWND self = m_hWnd;
  // A press of the mouse itself leaves the button down in this thread's input state until the
  // release is read from the queue (a press sent as a message leaves it as it was).
  const bool fromMouse = ::GetKeyState(VK_LBUTTON) < 0;
  OnLButtonDown((UINT)wParam, CPoint(lParam));
  if (!::IsWindow(self)) return 0;
  if (fromMouse && ::GetKeyState(VK_LBUTTON) >= 0) {
    // The parent's answer ran a loop of its own (a message box) that read the release: the press
    // is over. The button class would take the mouse capture and show the button pushed for a
    // release that never comes, and the next click anywhere would come here again.
    EndPressWithoutRelease();
    return 0;
  }
  return ::CallWindowProcW(m_pfnSuper ? m_pfnSuper : ::DefWindowProcW, self, WM_LBUTTONDOWN, wParam, lParam);
}

void JButton::EndPressWithoutRelease() {
  if (!m_FlipPending) return;
  // As for a release off the button: the parent hears of the flip.
  m_FlipPending = false;
  HWND self = m_hWnd;
  if (HWND parent = ::GetParent(self))
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(self), BN_CLICKED), (LPARAM)self);
}

void JButton::MoveInGroup(bool back) {
  // The shown and enabled options of this group among the parent's children, in their order.
  std::vector<JButton*> group;
  HWND parent = ::GetParent(m_hWnd);
  for (HWND h = parent ? ::GetWindow(parent, GW_CHILD) : nullptr; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    auto* b = dynamic_cast<JButton*>(CWnd::FromHandlePermanent(h));
    if (b && (b == this || (b->IsOption() && b->m_GroupId == m_GroupId && ::IsWindowVisible(h) &&
                            ::IsWindowEnabled(h))))
      group.push_back(b);
  }
  const auto self = std::find(group.begin(), group.end(), this) - group.begin();
  const auto n = static_cast<std::ptrdiff_t>(group.size());
  if (n < 2) return;
  // Round from the last to the first and back, as the system's option groups.
  JButton* next = group[static_cast<std::size_t>((self + (back ? n - 1 : 1)) % n)];
  HWND target = next->m_hWnd;
  next->SetFocus();
  if (!::IsWindow(target) || next->m_Checked) return;
  // Chosen as a click chooses it: the press, then the click.
  next->TellPress();
  if (!::IsWindow(target)) return;
  next->m_FlipPending = false;
  if (HWND p = ::GetParent(target))
    ::SendMessageW(p, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(target), BN_CLICKED), (LPARAM)target);
}

bool JButton::OnLButtonUp(UINT, CPoint point) {
  SetHandCursor();
  const bool pending = m_FlipPending;
  m_FlipPending = false;
  // Released on the button, the button class itself sends BN_CLICKED.
  CRect client;
  GetClientRect(&client);
  return pending && !client.PtInRect(point);
}

LRESULT JButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE:
      OnMouseMove((UINT)wParam, CPoint(lParam));
      return Default();
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return Default();
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The button class turns a quick second press of an owner-drawn button into a
      // double-click notification instead of a click: that is another press too.
      return Press(wParam, lParam);
    case WM_LBUTTONUP: {
      HWND self = m_hWnd;
      const bool tell = OnLButtonUp((UINT)wParam, CPoint(lParam));
      const LRESULT r = Default();
      HWND parent = ::IsWindow(self) ? ::GetParent(self) : nullptr;
      if (tell && parent)
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(self), BN_CLICKED), (LPARAM)self);
      return r;
    }
    case WM_KEYUP:
      if (wParam == VK_SPACE) return OnSpaceUp(wParam, lParam);
      return CButton::WindowProc(msg, wParam, lParam);
    case WM_GETDLGCODE: {
      // An option of a radio group takes the arrow keys: they choose within its group.
      const LRESULT code = CButton::WindowProc(msg, wParam, lParam);
      return IsOption() ? (code | DLGC_WANTARROWS) : code;
    }
    case WM_KEYDOWN:
      if (IsOption() && (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN)) {
        MoveInGroup(wParam == VK_LEFT || wParam == VK_UP);
        return 0;
      }
      return CButton::WindowProc(msg, wParam, lParam);
    case WM_UPDATEUISTATE: {
      // The focus mark shows or hides with the window's keyboard cues.
      const LRESULT r = CButton::WindowProc(msg, wParam, lParam);
      if (::GetFocus() == m_hWnd) RedrawNow();
      return r;
    }
    case WM_ERASEBKGND:
      return TRUE;
    default:
      return CButton::WindowProc(msg, wParam, lParam);
  }
}
