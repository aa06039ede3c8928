// Skinned buttons and tabs from the keyboard, with keys pressed as a user presses them
// (SendInput, through the system's input queue and the dialog manager): Space on a focused
// button is a click (the same notifications in the same order, once each, and the toggle's
// flip), also when the parent answers the press with a box; the focused button or tab shows a
// focus mark once the keyboard has been used in the window, and only then; the tab strip is one
// stop of the Tab order, before its pages, whose arrow keys, Home and End choose the page. The
// keys go to the window in front: the test runs alone (tests/CMakeLists.txt).
#include "tests/win/kit_controls_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fx/dlgtemplate.h"
#include "kit/dlg_base.h"
#include "kit/jbutton.h"
#include "kit/jtabctrl.h"

using kittest::SolidImage;

namespace {

// ---- a dialog with one of each skinned button, and a tab strip -------------------------------

const COLORREF kImage = RGB(0xC8, 0xD8, 0xE8), kPressedImage = RGB(0x30, 0x60, 0x90);

class KeyDialog : public Dlg_Base {
 public:
  enum : UINT { IDC_PLAIN = 2001, IDC_BOX = 2002, IDC_ONE = 2003, IDC_TWO = 2004, IDC_THREE = 2005, IDC_PAGE_EDIT = 2010 };

  KeyDialog() : Dlg_Base(0, nullptr), m_Template(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 300, 220) {
    for (UINT id : {IDC_PLAIN, IDC_BOX, IDC_ONE, IDC_TWO, IDC_THREE})
      m_Template.AddControl(L"BUTTON", L"", static_cast<WORD>(id), BS_OWNERDRAW | WS_TABSTOP, 0, 0, 40, 14);
  }
  BOOL Make() { return CreateIndirect(m_Template.Get(), nullptr); }

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_PLAIN, m_Plain);
    DDX_Control(dx, IDC_BOX, m_Box);
    DDX_Control(dx, IDC_ONE, m_One);
    DDX_Control(dx, IDC_TWO, m_Two);
    DDX_Control(dx, IDC_THREE, m_Three);
  }
  BOOL OnInitDialog() override {
    Dlg_Base::OnInitDialog();
    m_Plain.SetWindowText(L"Apply");
    m_Plain.SetImages(9101, 9101, 9102, 9101, 90, 26);
    m_Plain.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    int y = 50;
    for (JButton* b : {&m_Box, &m_One, &m_Two, &m_Three}) {
      b->SetWindowText(b == &m_Box ? L"Enable" : b == &m_One ? L"Single" : b == &m_Two ? L"Dual" : L"Triple");
      b->SetImages(9101, 9101, 9102, 9101, 14, 14);
      b->SetWindowPos(nullptr, 10, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      y += 24;
    }
    m_One.m_GroupId = m_Two.m_GroupId = m_Three.m_GroupId = 1;
    m_One.SetChecked(true);
    m_RadioButtons = {&m_One, &m_Two, &m_Three};
    m_Tabs.CreateEx(WS_EX_CONTROLPARENT, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(140, 10, 440, 200),
                    this, 0);
    for (int i = 0; i < 3; ++i) {
      m_Pages[i].CreateEx(WS_EX_CONTROLPARENT, nullptr, L"", WS_CHILD, CRect(0, 0, 280, 150), &m_Tabs, 0);
      m_PageEdits[i].Create(ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 10, 120, 32),
                            &m_Pages[i], IDC_PAGE_EDIT);
    }
    for (int i = 0; i < 3; ++i) m_Tabs.AddTab(&m_Pages[i], 313 + static_cast<UINT>(i), 0);
    AddChildToRegion(&m_Tabs);
    for (JButton* b : {&m_Plain, &m_Box, &m_One, &m_Two, &m_Three}) AddChildToRegion(b);
    return TRUE;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_JBUTTON_CLICK) {
      seen.push_back("press " + Name(reinterpret_cast<JButton*>(wParam)->GetDlgCtrlID()));
      const LRESULT r = Dlg_Base::WindowProc(msg, wParam, lParam);
      if (boxOnPress) {
        // The parent answers the press with a box, which the user closes.
        kittest::Script close([](int) {
          HWND box = ::FindWindowW(nullptr, L"answer");
          if (box) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
          return box == nullptr;
        });
        ::MessageBoxW(m_hWnd, L"answer", L"answer", MB_OK);
      }
      return r;
    }
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam)
      seen.push_back("click " + Name(LOWORD(wParam)));
    return Dlg_Base::WindowProc(msg, wParam, lParam);
  }
  static std::string Name(int id) {
    switch (id) {
      case IDC_PLAIN: return "plain";
      case IDC_BOX: return "box";
      case IDC_ONE: return "one";
      case IDC_TWO: return "two";
      case IDC_THREE: return "three";
      default: return "tab";
    }
  }

  JButton m_Plain{jbutton::LAYOUT_IMAGE};
  JButton m_Box{jbutton::LAYOUT_IMAGE_TEXT | jbutton::STYLE_TOGGLE};
  JButton m_One{jbutton::LAYOUT_IMAGE_TEXT}, m_Two{jbutton::LAYOUT_IMAGE_TEXT}, m_Three{jbutton::LAYOUT_IMAGE_TEXT};
  JTabCtrl m_Tabs;
  CWnd m_Pages[3];
  CEdit m_PageEdits[3];
  std::vector<std::string> seen;
  bool boxOnPress = false;

 private:
  DialogTemplate m_Template;
};

// Messages of this thread through the dialog manager, as a dialog's own loop takes them.
void Pump(CWnd& dlg, int ms = 150) {
  DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (::IsDialogMessageW(dlg.m_hWnd, &m)) continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    ::Sleep(10);
  } while (static_cast<int>(end - ::GetTickCount()) > 0);
}

void Press(CWnd& dlg, WORD vk, std::initializer_list<WORD> held = {}) {
  kittest::Tap(vk, held);
  Pump(dlg);
}

struct KeyFixture : ::testing::Test {
  SolidImage normal{9101, kImage, 600, 30}, pressed{9102, kPressedImage, 600, 30};
  std::unique_ptr<SolidImage> tabImages[7];
  KeyDialog dlg;
  void SetUp() override {
    for (UINT id = 352; id <= 358; ++id) tabImages[id - 352] = std::make_unique<SolidImage>(id, RGB(0xF0, 0xF0, 0xF0));
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 40, 40, 480, 260, SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    ::SetForegroundWindow(dlg.m_hWnd);
    for (int i = 0; i < 40 && ::GetForegroundWindow() != dlg.m_hWnd; ++i) Pump(dlg, 50);
    ASSERT_EQ(::GetForegroundWindow(), dlg.m_hWnd) << "the dialog never came to the front";
    Pump(dlg, 200);
  }
  void TearDown() override {
    if (dlg.m_hWnd) dlg.DestroyWindow();
    kittest::Pump();
  }
  // The focus put on a control as a click puts it (no key pressed).
  void Focus(CWnd& w) {
    w.SetFocus();
    Pump(dlg, 50);
  }
};

// Space on a focused button does what a click does; a second Space on a toggle flips it back.
// Each case with and without a parent that answers the press with a box.
TEST_F(KeyFixture, SpaceIsAClick) {
  struct Case {
    const char* name;
    JButton KeyDialog::*button;
    bool box;
    int presses;
    std::vector<std::string> seen;
    bool plainChecked, boxChecked, oneChecked, twoChecked;
  } cases[] = {
      {"push button", &KeyDialog::m_Plain, false, 1, {"press plain", "click plain"}, false, false, true, false},
      {"check box", &KeyDialog::m_Box, false, 1, {"press box", "click box"}, false, true, true, false},
      {"check box twice", &KeyDialog::m_Box, false, 2, {"press box", "click box", "press box", "click box"}, false,
       false, true, false},
      {"option", &KeyDialog::m_Two, false, 1, {"press two", "click two"}, false, false, false, true},
      // A box raised by the press takes the rest of it: a toggle's flip is still told, once.
      {"push button, box", &KeyDialog::m_Plain, true, 1, {"press plain"}, false, false, true, false},
      {"check box, box", &KeyDialog::m_Box, true, 1, {"press box", "click box"}, false, true, true, false},
      {"option, box", &KeyDialog::m_Two, true, 1, {"press two"}, false, false, false, true},
  };
  for (const Case& c : cases) {
    dlg.m_Box.SetChecked(false);
    dlg.SendMessage(WM_JBUTTON_CLICK, reinterpret_cast<WPARAM>(&dlg.m_One));
    dlg.seen.clear();
    dlg.boxOnPress = c.box;
    JButton& b = dlg.*c.button;
    for (int i = 0; i < c.presses; ++i) {
      Focus(b);
      Press(dlg, VK_SPACE);
      if (c.box) Pump(dlg, 300);
    }
    dlg.boxOnPress = false;
    EXPECT_EQ(dlg.seen, c.seen) << c.name;
    EXPECT_EQ(dlg.m_Plain.m_Checked, c.plainChecked) << c.name;
    EXPECT_EQ(dlg.m_Box.m_Checked, c.boxChecked) << c.name;
    EXPECT_EQ(dlg.m_One.m_Checked, c.oneChecked) << c.name;
    EXPECT_EQ(dlg.m_Two.m_Checked, c.twoChecked) << c.name;
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
    EXPECT_FALSE(b.SendMessage(BM_GETSTATE) & BST_PUSHED) << c.name << ": left pushed";
  }
}

// The focus mark as drawn, by the window's keyboard cues: a button whose window answers for the
// cues as the test says (the system of this display shows them always and keeps no hidden state).
class CuedButton : public JButton {
 public:
  using JButton::JButton;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_QUERYUISTATE) return cues;
    return JButton::WindowProc(msg, wParam, lParam);
  }
  LRESULT cues = 0;
};

TEST_F(KeyFixture, FocusMarkFollowsTheKeyboardCues) {
  struct Case {
    const char* name;
    UINT itemState;
    LRESULT cues;
    bool mark;
  } cases[] = {
      {"focused", ODS_FOCUS, 0, true},
      {"focused, cues hidden until a key is pressed", ODS_FOCUS, UISF_HIDEFOCUS, false},
      {"focused, the system asks for no mark", ODS_FOCUS | ODS_NOFOCUSRECT, 0, false},
      {"not focused", 0, 0, false},
      {"focused and pressed", ODS_FOCUS | ODS_SELECTED, UISF_HIDEACCEL, true},
  };
  for (unsigned style : {unsigned(jbutton::LAYOUT_IMAGE), unsigned(jbutton::LAYOUT_IMAGE_TEXT | jbutton::STYLE_TOGGLE),
                         unsigned(jbutton::LAYOUT_TEXT)}) {
    CuedButton b(style);
    ASSERT_TRUE(b.Create(L"Caption", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 150, 60, 170), &dlg, 2100));
    b.SetImages(9101, 9101, 9102, 9101, style == jbutton::LAYOUT_IMAGE ? 90 : style == jbutton::LAYOUT_TEXT ? 512 : 14,
                style == jbutton::LAYOUT_IMAGE_TEXT + jbutton::STYLE_TOGGLE ? 14 : 26);
    CRect client;
    b.GetClientRect(&client);
    auto draw = [&](UINT state) {
      auto s = std::make_unique<kittest::Surface>(client.Width(), client.Height());
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_BUTTON;
      dis.hwndItem = b.m_hWnd;
      dis.hDC = s->dc();
      dis.rcItem = client;
      dis.itemState = state;
      b.DrawItem(&dis);
      return s;
    };
    for (const Case& c : cases) {
      b.cues = c.cues;
      auto without = draw(c.itemState & ODS_SELECTED);
      auto with = draw(c.itemState);
      EXPECT_EQ(!with->SameAs(*without), c.mark) << c.name << ", style " << style;
    }
    b.DestroyWindow();
  }
}

// The arrow keys on a focused option choose the next or the previous shown and enabled option
// of its group, round, as a click chooses it; on a check box they choose nothing.
TEST_F(KeyFixture, ArrowsChooseWithinTheGroup) {
  dlg.SendMessage(WM_JBUTTON_CLICK, reinterpret_cast<WPARAM>(&dlg.m_One));
  Focus(dlg.m_One);
  struct Step {
    WORD key;
    const char* chosen;  // focused and the only one checked
    std::vector<std::string> seen;
    bool twoEnabled;
  } steps[] = {
      {VK_DOWN, "two", {"press two", "click two"}, true},
      {VK_RIGHT, "three", {"press three", "click three"}, true},
      {VK_DOWN, "one", {"press one", "click one"}, true},  // round
      {VK_UP, "three", {"press three", "click three"}, true},
      {VK_LEFT, "two", {"press two", "click two"}, true},
      {VK_RIGHT, "three", {"press three", "click three"}, true},
      {VK_LEFT, "one", {"press one", "click one"}, false},  // the disabled one is passed by
  };
  JButton* options[] = {&dlg.m_One, &dlg.m_Two, &dlg.m_Three};
  for (const Step& s : steps) {
    dlg.m_Two.EnableWindow(s.twoEnabled);
    dlg.seen.clear();
    Press(dlg, s.key);
    EXPECT_EQ(dlg.seen, s.seen) << "to " << s.chosen;
    for (JButton* b : options) {
      const bool chosen = KeyDialog::Name(b->GetDlgCtrlID()) == s.chosen;
      EXPECT_EQ(b->m_Checked, chosen) << KeyDialog::Name(b->GetDlgCtrlID()) << " after the key to " << s.chosen;
      EXPECT_EQ(::GetFocus() == b->m_hWnd, chosen) << "focus, to " << s.chosen;
    }
  }
  dlg.m_Two.EnableWindow(TRUE);
  // A check box is no option: the keys leave its mark and its group's alone.
  Focus(dlg.m_Box);
  dlg.seen.clear();
  Press(dlg, VK_DOWN);
  EXPECT_EQ(dlg.seen, std::vector<std::string>{});
  EXPECT_FALSE(dlg.m_Box.m_Checked);
  EXPECT_TRUE(dlg.m_One.m_Checked);
}

// Pixels of a control as its dialog shows it, in the control's own coordinates.
std::vector<COLORREF> Pixels(CWnd& dlg, CWnd& control) {
  control.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect r = kittest::ChildRect(dlg, control);
  wintest::ScreenShot shot(dlg, r);
  std::vector<COLORREF> px;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) px.push_back(shot.Pixel(x, y));
  return px;
}

// Where two renderings of a control differ, in its coordinates.
std::vector<CPoint> Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int width) {
  std::vector<CPoint> out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) out.emplace_back(static_cast<int>(i) % width, static_cast<int>(i) / width);
  return out;
}

// Moved there by the keyboard, the focused button or tab shows the dotted mark around its
// caption (a push button's inside its face), and only there: nothing else of it changes.
TEST_F(KeyFixture, FocusMarkWhereTheKeysMoveTheFocus) {
  JButton* tab = dlg.m_Tabs.GetTabButton(0);
  struct Case {
    const char* name;
    JButton* from;  // Tab from here
    JButton* control;
  } cases[] = {
      {"push button", &dlg.m_Box, &dlg.m_Plain},  // Shift+Tab from the check box
      {"check box", &dlg.m_Plain, &dlg.m_Box},
      {"option", &dlg.m_Box, &dlg.m_One},
      {"tab", &dlg.m_Three, tab},
  };
  CEdit& away = dlg.m_PageEdits[0];
  for (const Case& c : cases) {
    JButton& b = *c.control;
    Focus(away);
    const std::vector<COLORREF> plain = Pixels(dlg, b);
    if (c.control == &dlg.m_Plain) {
      Focus(*c.from);
      Press(dlg, VK_TAB, {VK_SHIFT});
    } else {
      Focus(*c.from);
      Press(dlg, VK_TAB);
    }
    ASSERT_EQ(::GetFocus(), b.m_hWnd) << c.name;
    const CRect r = kittest::ChildRect(dlg, b);
    const std::vector<CPoint> diff = Differences(plain, Pixels(dlg, b), r.Width());
    const jbutton::Box f = jbutton::FocusBox(
        b.m_Style, jbutton::Box{0, 0, r.Width(), r.Height()},
        jbutton::Box{b.m_TextRect.left, b.m_TextRect.top, b.m_TextRect.right, b.m_TextRect.bottom},
        jbutton::Box{b.m_ImageRect.left, b.m_ImageRect.top, b.m_ImageRect.right, b.m_ImageRect.bottom});
    EXPECT_GE(diff.size(), static_cast<std::size_t>(f.Width() + f.Height()) / 2) << c.name << ": no mark";
    for (const CPoint& p : diff) {
      const bool onOutline = (p.x == f.left || p.x == f.right - 1 || p.y == f.top || p.y == f.bottom - 1) &&
                             p.x >= f.left && p.x < f.right && p.y >= f.top && p.y < f.bottom;
      EXPECT_TRUE(onOutline) << c.name << ": changed at (" << p.x << "," << p.y << ")";
      if (!onOutline) break;
    }
    if (c.control == &dlg.m_One) kittest::SaveWindowOnTop(dlg, L"keys_focus_mark_option");
  }
}

// Tab reaches the selected tab before the page; the arrows, Home and End choose the tab as the
// system's tab control does (no going round), the page follows, the focus stays on the tabs.
TEST_F(KeyFixture, TheStripIsOneStopAndItsKeysChooseThePage) {
  JTabCtrl& strip = dlg.m_Tabs;
  auto tabOf = [&](HWND h) {
    for (int i = 0; i < strip.GetTabCount(); ++i)
      if (strip.GetTabButton(i)->m_hWnd == h) return i;
    return -1;
  };
  // From the last option, Tab goes to the selected tab, then into its page.
  Focus(dlg.m_Three);
  Press(dlg, VK_TAB);
  EXPECT_EQ(tabOf(::GetFocus()), 0);
  Press(dlg, VK_TAB);
  EXPECT_EQ(::GetFocus(), dlg.m_PageEdits[0].m_hWnd);
  Press(dlg, VK_TAB, {VK_SHIFT});
  EXPECT_EQ(tabOf(::GetFocus()), 0);

  struct Step {
    WORD key;
    int selected;
  } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_LEFT, 1}, {VK_HOME, 0},
               {VK_LEFT, 0},  {VK_END, 2},   {VK_UP, 1},    {VK_DOWN, 2}};
  for (const Step& s : steps) {
    Press(dlg, s.key);
    EXPECT_EQ(strip.GetSelected(), s.selected) << "key " << s.key;
    EXPECT_EQ(tabOf(::GetFocus()), s.selected) << "key " << s.key;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dlg.m_Pages[i].IsWindowVisible() != FALSE, i == s.selected);
  }
  // One stop: the next Tab leaves the strip for the page shown, Shift+Tab from the strip goes
  // back to the option, never to another tab.
  Press(dlg, VK_TAB);
  EXPECT_EQ(::GetFocus(), dlg.m_PageEdits[2].m_hWnd);
  Press(dlg, VK_TAB, {VK_SHIFT});
  Press(dlg, VK_TAB, {VK_SHIFT});
  EXPECT_EQ(::GetFocus(), dlg.m_Three.m_hWnd);
}

// Ctrl+Tab and Ctrl+Shift+Tab switch the page round the strip; the focus in the page that goes
// moves to the new tab, a focus elsewhere stays where it is.
TEST_F(KeyFixture, SwitchPageGoesRound) {
  JTabCtrl& strip = dlg.m_Tabs;
  Focus(dlg.m_PageEdits[0]);
  struct Step {
    int step, selected;
  } steps[] = {{1, 1}, {1, 2}, {1, 0}, {-1, 2}, {-1, 1}};
  for (const Step& s : steps) {
    EXPECT_TRUE(strip.SwitchPage(s.step));
    EXPECT_EQ(strip.GetSelected(), s.selected);
    EXPECT_EQ(::GetFocus(), strip.GetTabButton(s.selected)->m_hWnd);
    Focus(dlg.m_PageEdits[s.selected]);
  }
  Focus(dlg.m_Box);
  EXPECT_TRUE(strip.SwitchPage(1));
  EXPECT_EQ(strip.GetSelected(), 2);
  EXPECT_EQ(::GetFocus(), dlg.m_Box.m_hWnd);
}

}  // namespace

KITTEST_MAIN()
