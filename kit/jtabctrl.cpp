/*
 * Builds a tab strip from owner-drawn JButton children, one per page. AddTab places each new
 * button at m_NextTabRect, moves that rect past it, rebuilds the child region from all buttons and
 * reselects the first tab. OnJButtonClick is where a selection takes effect: it updates checked
 * states, tab stops and neighbour images, hides the other pages, then commands and shows the
 * chosen page. The keyboard reaches it through TabButton, OnTabKey and SwitchPage. Painting
 * renders the skin into the memory DC and copies it out without the key colour, so the buttons
 * show through.
 */
#include "kit/jtabctrl.h"

#include "kit/jtabctrl_images.h"
#include "kit/keyed_blt.h"
#include "kit/lang.h"
#include "kit/palette.h"
#include "kit/png_cache.h"

namespace {
// A tab button of the strip: it takes the arrow keys from the dialog manager and hands them to
// the strip.
class TabButton : public JButton {
 public:
  explicit TabButton(JTabCtrl* strip) : JButton(jbutton::LAYOUT_TEXT), m_Strip(strip) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_GETDLGCODE) return JButton::WindowProc(msg, wParam, lParam) | DLGC_WANTARROWS;
    // When OnTabKey declines (a key it does not handle), the key goes on to the button as usual.
    if (msg == WM_KEYDOWN && m_Strip->OnTabKey(this, (UINT)wParam)) return 0;
    return JButton::WindowProc(msg, wParam, lParam);
  }

 private:
  JTabCtrl* m_Strip;
};

void SetTabImages(JButton* b, const jtab::ImageSet& set) {
  b->SetImages(set.normal, set.hover, set.pressed, set.disabled, jtab::kTabImageWidth,
               jtab::kTabHeight, -1, false);
}
}  // namespace

JTabCtrl::JTabCtrl() : JObject(this) {}

JTabCtrl::~JTabCtrl() {
  // The buttons are children of the strip: destroy them while their objects live.
  for (auto& t : m_Tabs)
    if (t.button && t.button->m_hWnd) t.button->DestroyWindow();
}

int JTabCtrl::GetSelected() const {
  for (size_t i = 0; i < m_Tabs.size(); ++i)
    if (m_Tabs[i].button->m_Checked) return (int)i;
  return -1;
}

void JTabCtrl::AddTab(CWnd* page, UINT captionId, UINT commandId) {
  Tab tab{std::make_unique<TabButton>(this), page, commandId};
  JButton* b = tab.button.get();
  b->Create(LoadLangString(captionId), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, m_NextTabRect, this,
            0);
  // The tabs come before the pages in the Tab order, in their own order.
  ::SetWindowPos(b->m_hWnd, m_Tabs.empty() ? HWND_TOP : m_Tabs.back().button->m_hWnd, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  b->m_PressedTextColour = RGB(0xFF, 0xFF, 0xFF);
  // Later tabs start with the ordinary look; the selection pass below gives the selected tab's
  // right neighbour its own images.
  SetTabImages(b, m_Tabs.empty() ? jtab::kFirstTab : jtab::kOrdinaryTab);

  if (page && page->m_hWnd) {
    CRect strip, pageClient;
    GetClientRect(&strip);
    page->GetClientRect(&pageClient);
    // The page sits inside the frame, one pixel in from each side, and loses 2 pixels of its
    // current client height.
    page->MoveWindow(1, 26, strip.Width() - 2, pageClient.Height() - 2, TRUE);
  }

  CRect br;
  b->GetWindowRect(&br);
  // For example, a button 80 pixels wide moves a rect spanning 0..16 to 80..96, where the next tab
  // or the end piece goes.
  m_NextTabRect.OffsetRect(br.Width(), 0);
  m_Tabs.push_back(std::move(tab));

  // The region is rebuilt from every button, because it can only grow.
  ResetChildRegion();
  for (auto& t : m_Tabs) AddChildToRegion(t.button.get());

  // Reselecting also gives the second tab its right-of-selected images.
  OnJButtonClick(m_Tabs.front().button.get());
  Invalidate(TRUE);
}

void JTabCtrl::OnJButtonClick(JButton* pressed) {
  int selectedIndex = -1;
  for (size_t i = 0; i < m_Tabs.size(); ++i)
    if (m_Tabs[i].button.get() == pressed) selectedIndex = (int)i;
  if (selectedIndex < 0) return;  // not one of our tabs

  for (size_t i = 0; i < m_Tabs.size(); ++i) {
    Tab& t = m_Tabs[i];
    bool selected = (int)i == selectedIndex;
    // Each tab after the first takes its look from whether its left neighbour is selected; tab 0
    // keeps the images AddTab gave it.
    if (i + 1 < m_Tabs.size())
      SetTabImages(m_Tabs[i + 1].button.get(),
                   selected ? jtab::kRightOfSelected : jtab::kOrdinaryTab);
    if (!selected && t.page && t.page->m_hWnd) t.page->ShowWindow(SW_HIDE);
    t.button->m_Checked = selected;
    // Only the selected tab is a stop of the Tab order; the keys choose the others.
    t.button->ModifyStyle(selected ? 0 : WS_TABSTOP, selected ? WS_TABSTOP : 0);
    t.button->RedrawNow();
  }
  // The end piece depends on whether the last tab is checked, so its area is repainted.
  InvalidateRect(&m_NextTabRect, TRUE);

  Tab& sel = m_Tabs[(size_t)selectedIndex];
  if (sel.page && sel.page->m_hWnd) {
    sel.page->SendMessage(WM_COMMAND, MAKEWPARAM(LOWORD(sel.command), BN_CLICKED),
                          (LPARAM)sel.page->m_hWnd);
    sel.page->ShowWindow(SW_SHOW);
  }
}

void JTabCtrl::SelectAndFocus(int index) {
  JButton* b = m_Tabs[(size_t)index].button.get();
  OnJButtonClick(b);
  b->SetFocus();
}

bool JTabCtrl::SwitchPage(int step) {
  const int n = GetTabCount();
  const int from = GetSelected();
  if (n < 2 || from < 0) return false;
  // The double modulo keeps negative steps in range: from 0 with step -1 and n = 3, (-1 % 3 + 3) %
  // 3 = 2.
  const int to = ((from + step) % n + n) % n;
  if (to == from) return false;
  HWND focus = ::GetFocus();
  CWnd* page = m_Tabs[(size_t)from].page;
  // Focus on any button of the strip, or on the old page or inside it, follows the selection;
  // elsewhere it stays put.
  const bool onStrip = focus && ::GetParent(focus) == m_hWnd;
  const bool onPage = focus && page && page->m_hWnd && (focus == page->m_hWnd || ::IsChild(page->m_hWnd, focus));
  if (onStrip || onPage)
    SelectAndFocus(to);
  else
    OnJButtonClick(m_Tabs[(size_t)to].button.get());
  return true;
}

bool JTabCtrl::OnTabKey(JButton* tab, UINT key) {
  int at = -1;
  for (size_t i = 0; i < m_Tabs.size(); ++i)
    if (m_Tabs[i].button.get() == tab) at = (int)i;
  if (at < 0) return false;
  // As the system's tab control: no going round past either end.
  int to;
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      to = at - 1;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      to = at + 1;
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = GetTabCount() - 1;
      break;
    default:
      return false;
  }
  // True is returned even when nothing moves, so Left on the first tab is swallowed rather than
  // passed on.
  if (to >= 0 && to < GetTabCount() && to != GetSelected()) SelectAndFocus(to);
  return true;
}

void JTabCtrl::DrawSkin(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(0xFF, 0xFF, 0xFF));
  if (!m_Tabs.empty()) {
    unsigned end = jtab::EndPieceFor(m_Tabs.back().button->m_Checked);
    DrawPng(dc, end, &m_NextTabRect);
  }
  dc->SelectObject(&g_PenDarkBlue);
  // With the memory DC's null brush this draws only the page frame's outline.
  dc->Rectangle(0, jtab::kTabHeight, client.Width(), client.Height());
}

void JTabCtrl::OnPaint() {
  CPaintDC paint(this);
  CDC* mem = PrepareMemDC();
  if (!mem) return;
  CRect client;
  GetClientRect(&client);
  // Pixels left in SKIN_KEY_COLOUR (the buttons' region) are not copied, so the buttons stay
  // visible.
  KeyedBlt(paint.m_hDC, 0, 0, client.Width(), client.Height(), mem->m_hDC, 0, 0, SKIN_KEY_COLOUR);
  ReleaseMemDC();
}

LRESULT JTabCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_JBUTTON_CLICK:
      OnJButtonClick(reinterpret_cast<JButton*>(wParam));
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // The paint covers the whole client area from the memory DC, so erasing would only cause
      // flicker.
      return TRUE;
    default:
      return CWnd::WindowProc(msg, wParam, lParam);
  }
}
