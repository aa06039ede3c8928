/*
 * Stacks Dlg_Base children in one column and scrolls them by moving each child to its running
 * offset minus the scroll position. SetScrollRange lays the children out at the first child's size
 * and sets the bar's range; OnVScroll and ShowChildOf change the position and then call ScrollTo,
 * which does the moving. The scroll bar exists only after WM_CREATE, and until then GetScrollPos
 * reads 0 and SetScrollPos does nothing. Painting skips the erase and fills white only what the
 * children and the visible bar leave uncovered.
 */
#include "kit/rwnd.h"

#include <algorithm>

RWnd::RWnd() : JObject(this) {}

RWnd::~RWnd() = default;

int RWnd::OnCreate(LPCREATESTRUCTW) {
  CRect client;
  GetClientRect(&client);
  // Created without WS_VISIBLE at the client size; SetScrollRange later sizes it to its column and
  // shows it.
  m_ScrollBar.Create(WS_CHILD | SBS_VERT | SBS_RIGHTALIGN, client, this, 0);
  return 0;
}

void RWnd::AddChild(Dlg_Base* child, int width, int y, int height) {
  if (!child) return;
  // The width leaves the bar's column free: 400 gives a child 383 wide.
  child->SetWindowPos(nullptr, 0, y, width - kScrollBarWidth, height,
                      SWP_SHOWWINDOW | SWP_NOZORDER);
  m_Children.push_back(child);
}

void RWnd::RemoveChild(Dlg_Base* child) {
  auto it = std::find(m_Children.begin(), m_Children.end(), child);
  if (it == m_Children.end()) return;
  m_Children.erase(it);
  // Taken out of the list before the close, and never deleted here.
  if (child->m_hWnd) child->SendMessage(WM_CLOSE);
  if (m_hWnd) {
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Painted white at once so the closed child's area is cleared before the later repaint.
    dc.FillSolidRect(&client, RGB(0xFF, 0xFF, 0xFF));
  }
  SetScrollRange();
  Invalidate(TRUE);
}

void RWnd::SetScrollRange() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int total = 0;
  if (!m_Children.empty()) {
    CRect first;
    m_Children.front()->GetClientRect(&first);
    // Every child takes the first child's size: three children 120 high go to tops 0, 120 and 240,
    // a total of 360.
    int h = first.Height(), w = first.Width();
    for (size_t i = 0; i < m_Children.size(); ++i)
      m_Children[i]->MoveWindow(0, (int)i * h, w, h, TRUE);
    total = (int)m_Children.size() * h;
  }
  // When everything fits there is nothing to scroll: the range is 0..0, so that a
  // position left over from a longer list goes back to the top.
  int maxPos = std::max(0, total - client.Height());
  // With a total of 360 in a client 300 high the range is 0..60.
  m_ScrollBar.SetScrollRange(0, maxPos, TRUE);
  m_ScrollBar.MoveWindow(client.Width() - kScrollBarWidth, 0, kScrollBarWidth, client.Height(),
                         TRUE);
  m_ScrollBar.ShowWindow(total > client.Height() ? SW_SHOW : SW_HIDE);
  m_ScrollBar.SetScrollPos(m_ScrollBar.GetScrollPos(), TRUE);
  ScrollTo();
}

void RWnd::SetScrollPos(int pos) {
  if (m_ScrollBar.m_hWnd) m_ScrollBar.SetScrollPos(pos, TRUE);
}

void RWnd::ScrollTo() {
  int pos = GetScrollPos();
  int y = 0;
  for (Dlg_Base* c : m_Children) {
    CRect r;
    c->GetClientRect(&r);
    // Moved without a repaint; every child is redrawn once all of them are in place.
    c->MoveWindow(0, y - pos, r.Width(), r.Height(), FALSE);
    y += r.Height();
  }
  for (Dlg_Base* c : m_Children)
    c->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  if (m_hWnd) Invalidate(TRUE);
}

void RWnd::ShowChildOf(HWND window) {
  if (!m_hWnd || !window) return;
  for (Dlg_Base* c : m_Children) {
    // Matches the child window itself or any window inside it.
    if (!c->m_hWnd || (window != c->m_hWnd && !::IsChild(c->m_hWnd, window))) continue;
    CRect r, client;
    c->GetWindowRect(&r);
    GetClientRect(&client);
    // A child taller than the view: the window itself.
    if (r.Height() > client.Height()) ::GetWindowRect(window, &r);
    ScreenToClient(&r);
    int pos = GetScrollPos();
    // A rect from 250 to 370 in a client 300 high scrolls by min(70, 250) = 70, and the min keeps
    // the rect's top from leaving the view.
    if (r.top < 0)
      pos += r.top;
    else if (r.bottom > client.bottom)
      pos += std::min(r.bottom - client.bottom, r.top);
    else
      return;
    int lo = 0, hi = 0;
    m_ScrollBar.GetScrollRange(&lo, &hi);
    // Clamped to the bar's range.
    SetScrollPos(std::max(lo, std::min(hi, pos)));
    ScrollTo();
    return;
  }
}

void RWnd::OnVScroll(UINT code, UINT pos) {
  int cur = GetScrollPos();
  bool set = true;
  int next = cur;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      // Page and top move by one step like a line: 30 goes to 16.
      next = cur - kScrollStep;
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      next = cur + kScrollStep;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The position comes from the message's high word, so it has only 16 bits.
      next = (int)pos;
      break;
    default:
      // Other codes, such as SB_ENDSCROLL, keep the position, yet the children are still placed
      // again.
      set = false;
      break;
  }
  if (set) m_ScrollBar.SetScrollPos(next, TRUE);
  ScrollTo();
}

void RWnd::StartAll(void* argument) {
  for (Dlg_Base* c : m_Children) c->StartScan(argument);
}

bool RWnd::AreAllInputsValid() {
  bool all = true;
  for (Dlg_Base* c : m_Children) {
    bool ok = c->IsInputValid();  // every panel is asked, even after a false
    all = all && ok;
  }
  return all;
}

void RWnd::StopAll() {
  for (Dlg_Base* c : m_Children) c->SetRunning(false);
}

std::vector<CString> RWnd::GetChildren() const {
  std::vector<CString> out;
  for (Dlg_Base* c : m_Children) {
    // Children that are not RWndRow are skipped.
    const RWndRow* row = dynamic_cast<const RWndRow*>(c);
    if (!row || !row->IsRowChecked()) continue;
    std::vector<CString> texts = row->GetRowTexts();
    out.insert(out.end(), texts.begin(), texts.end());
  }
  return out;
}

LRESULT RWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // Default processing runs first so the window exists before the scroll bar is made; -1 stops
      // the creation.
      LRESULT r = Default();
      if (r == -1) return r;
      OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));
      return r;
    }
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), HIWORD(wParam));
      return Default();
    case WM_ERASEBKGND:
      // The background is left to WM_PAINT, which fills only what no child covers.
      return FALSE;
    case WM_PAINT: {
      // The children paint themselves; what they leave (the scroll bar's column while it is
      // hidden, the room below the last child) is white.
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      for (Dlg_Base* c : m_Children) {
        if (!c->m_hWnd || !c->IsWindowVisible()) continue;
        CRect r;
        c->GetWindowRect(&r);
        ScreenToClient(&r);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
      }
      if (m_ScrollBar.m_hWnd && m_ScrollBar.IsWindowVisible()) {
        CRect r;
        m_ScrollBar.GetWindowRect(&r);
        ScreenToClient(&r);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
      }
      CRect client;
      GetClientRect(&client);
      ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    default:
      return CWnd::WindowProc(msg, wParam, lParam);
  }
}
