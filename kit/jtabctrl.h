// JTabCtrl: a row of JButton tabs, 25 pixels high, above a framed page area; each
// tab shows its page window and hides the others. From the keyboard the strip is one stop of
// the dialog's Tab order (the selected tab, before the pages); on the focused tab the arrow
// keys, Home and End choose another; its dialog switches pages with SwitchPage (Ctrl+Tab).
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "fx/wnd.h"
#include "kit/jbutton.h"
#include "kit/jobject.h"

class JTabCtrl : public CWnd, public JObject {
 public:
  struct Tab {
    std::unique_ptr<JButton> button;  // owned by the strip
    CWnd* page;                       // not owned
    UINT command;                     // sent to the page (low 16 bits) when selected
  };

  JTabCtrl();
  ~JTabCtrl() override;

  // Adds a tab with the caption LoadLangString(captionId) for `page`, places the page
  // inside the frame below the tabs and selects the first tab again.
  void AddTab(CWnd* page, UINT captionId, UINT commandId);
  // Selects the tab whose button was pressed.
  void OnJButtonClick(JButton* pressed);
  // Selects the tab that lies `step` tabs from the selected one, round from the last to the
  // first and back. The focus, when it was on the strip or on the page that goes, goes to the
  // new tab. False when there is no other tab.
  bool SwitchPage(int step);
  // A key on a focused tab (the arrow keys, Home, End): selects and focuses that tab; false for
  // other keys.
  bool OnTabKey(JButton* tab, UINT key);

  void DrawSkin(CDC* dc) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  int GetTabCount() const { return (int)m_Tabs.size(); }
  JButton* GetTabButton(int i) const { return m_Tabs[(size_t)i].button.get(); }
  // Index of the selected tab, -1 when none.
  int GetSelected() const;

  CRect m_NextTabRect{0, 0, 16, 25};  // just right of the last tab: the end piece
  std::vector<Tab> m_Tabs;

 protected:
  void OnPaint();
  // Selects tab `index` and gives it the focus.
  void SelectAndFocus(int index);
};
