// The frame's activation and focus as a keyboard user meets them, with real keys and clicks
// (SendInput through the system's input queue, not messages posted to a window): the program
// started as its application object starts it takes keys at once (F5, Ctrl+Alt+J, Alt+F4) with
// its title bar active; the language dialog, hidden again by Escape, Alt+F4 or Apply, leaves the
// frame active with the focus where it was; so does every dialog and box the main window opens;
// F5 searches whichever window of the frame has the focus, or none, and never while one of the
// program's dialogs is in front. The program's own message loop (CWinApp::PreTranslateMessage)
// runs the keys. No discovery engine: nothing is broadcast. The test types on the display's one
// keyboard and moves its mouse: it runs alone (tests/CMakeLists.txt).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch/batch_commands.h"
#include "app/settings_file/settings_file.h"
#include "app/shell/dlg_about_win.h"
#include "app/shell/dlg_language_win.h"
#include "app/shell/dlg_main_win.h"
#include "app/shell/main_frame_win.h"
#include "device/device_searcher.h"
#include "dialogs/maintenance/dlg_backup_win.h"
#include "dialogs/maintenance/dlg_debug_win.h"
#include "dialogs/maintenance/dlg_firmware_win.h"
#include "dialogs/maintenance/dlg_restore_win.h"
#include "kit/jgridtree.h"
#include "kit/jmessagebox.h"
#include "kit/lang.h"
#include "res/strings/kit_strings.h"
#include "port/exe_file.h"
#include "tests/win/kit_controls_support.h"
#include "tests/win/main_frame_start.h"

namespace {

class App : public CWinApp {};
App g_App;

// ---- input and the program's loop -----------------------------------------------------------

using kittest::ClickAt;
using kittest::Mouse;

// A chord typed as a user types it.
void Type(std::initializer_list<WORD> vks) { kittest::Chord(vks); }

POINT CentreOf(HWND h) {
  RECT r;
  ::GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The program's own loop for a while: each message through the application's
// PreTranslateMessage first, as CWinApp::Run passes it.
void RunLoop(int ms) {
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (g_App.PreTranslateMessage(&m)) continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    ::Sleep(10);
  } while (static_cast<int>(end - ::GetTickCount()) > 0);
}

std::string Name(HWND h) {
  if (!h) return "none";
  wchar_t cls[64] = L"", text[64] = L"";
  ::GetClassNameW(h, cls, 64);
  ::GetWindowTextW(h, text, 64);
  std::ostringstream s;
  s << std::string(cls, cls + lstrlenW(cls)) << " \"" << std::string(text, text + lstrlenW(text)) << "\" id "
    << ::GetDlgCtrlID(h);
  return s.str();
}

// Empty when the frame is in front as a user needs it to be: foreground and active window,
// its title bar drawn active, the focus on one of its windows; else what is not so.
std::string NotInFront(HWND frame) {
  std::string out;
  if (::GetForegroundWindow() != frame) out += "foreground: " + Name(::GetForegroundWindow()) + "; ";
  if (::GetActiveWindow() != frame) out += "active: " + Name(::GetActiveWindow()) + "; ";
  WINDOWINFO wi{};
  wi.cbSize = sizeof wi;
  ::GetWindowInfo(frame, &wi);
  if (wi.dwWindowStatus != WS_ACTIVECAPTION) out += "title bar drawn inactive; ";
  HWND focus = ::GetFocus();
  if (focus && focus != frame && !::IsChild(frame, focus)) out += "focus: " + Name(focus) + "; ";
  return out;
}

// ---- the program, started as its application object starts it ------------------------------

class FrameFocus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), 0xFF};
    ::InitCommonControlsEx(&icc);
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token_, &in, nullptr);
    CreateSkinFonts();
    settings_ = ExecutableFolder() + L"app_focus_test.ini";
    frame_ = kittest::StartMainFrame(g_App, L"app_focus_test.ini", SW_SHOWNORMAL);
    ASSERT_NE(frame_, nullptr);
    RunLoop(600);
  }

  static void TearDownTestSuite() {
    if (frame_ && frame_->m_hWnd) frame_->SendMessage(WM_CLOSE);
    RunLoop(100);
    delete frame_;
    frame_ = nullptr;
    port::RemoveFile(settings_);
    // The searches' exports of this run.
    WIN32_FIND_DATAW fd;
    const std::wstring folder = ExecutableFolder();
    HANDLE h = ::FindFirstFileW((folder + L"Dorvik_*.csv").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do port::RemoveFile(folder + fd.cFileName);
      while (::FindNextFileW(h, &fd));
      ::FindClose(h);
    }
  }

  static Dlg_Main& Main() { return *frame_->MainWindow(); }
  static HWND Frame() { return frame_->m_hWnd; }
  static int Searches() { return Main().RefreshCount(); }

  // F5 typed: the searches it started.
  static int SearchesOfF5() {
    const int before = Searches();
    Type({VK_F5});
    RunLoop(250);
    return Searches() - before;
  }

  // An edit field of the main window clicked (the user field unless told): a control with the
  // focus to come back to.
  static HWND FocusTheUserField(UINT id = IDC_USER) {
    HWND field = ::GetDlgItem(Main().m_hWnd, static_cast<int>(id));
    ClickAt(CentreOf(field));
    RunLoop(200);
    EXPECT_EQ(::GetFocus(), field) << "the click on field " << id << " gave the focus to " << Name(::GetFocus());
    return field;
  }

  static inline CMainFrame* frame_ = nullptr;
  static inline ULONG_PTR token_ = 0;
  static inline std::wstring settings_;
};

TEST_F(FrameFocus, AtStartTheFrameIsInFrontAndTakesKeysWithNoClick) {
  ASSERT_TRUE(frame_ && frame_->MainWindow() && frame_->LanguageDialog());
  EXPECT_EQ(NotInFront(Frame()), "");
  EXPECT_TRUE(::GetFocus() && ::IsChild(Main().m_hWnd, ::GetFocus()))
      << "the focus at start is on " << Name(::GetFocus()) << ", not a control of the main window";
  {
    RECT r;
    ::GetWindowRect(Frame(), &r);
    kittest::SaveScreenshot(L"focus_start_en", &r);
  }
  EXPECT_EQ(SearchesOfF5(), 1);

  Type({VK_CONTROL, VK_MENU, 'J'});
  RunLoop(400);
  Dlg_Language& language = *frame_->LanguageDialog();
  EXPECT_TRUE(language.IsWindowVisible()) << "Ctrl+Alt+J did not show the language dialog";
  Type({VK_ESCAPE});
  RunLoop(300);
  EXPECT_FALSE(language.IsWindowVisible());
}

// Each way of hiding the language dialog leaves the frame in front, the focus back on the
// control that had it; F5 does nothing while the dialog is in front, and searches after.
TEST_F(FrameFocus, LanguageDialogHidesAndTheFrameTakesKeysAgain) {
  Dlg_Language& language = *frame_->LanguageDialog();
  struct Case {
    const char* how;
    std::function<void()> hide;
  };
  const std::vector<Case> cases = {
      {"Escape", [] { Type({VK_ESCAPE}); }},
      {"Alt+F4", [] { Type({VK_MENU, VK_F4}); }},
      {"a click on Apply",
       [&language] {
         POINT p = language.m_Apply.m_ImageRect.CenterPoint();
         ::ClientToScreen(language.m_Apply.m_hWnd, &p);
         ClickAt(p);
       }},
      {"the close box", [&language] { language.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const HWND user = FocusTheUserField();
    Type({VK_CONTROL, VK_MENU, 'J'});
    RunLoop(400);
    ASSERT_TRUE(language.IsWindowVisible()) << "Ctrl+Alt+J did not show the language dialog";
    EXPECT_EQ(::GetForegroundWindow(), language.m_hWnd);
    EXPECT_EQ(SearchesOfF5(), 0) << "F5 searched while the language dialog was in front";
    EXPECT_TRUE(language.IsWindowVisible());

    c.hide();
    RunLoop(600);
    EXPECT_FALSE(language.IsWindowVisible()) << "not hidden";
    EXPECT_EQ(NotInFront(Frame()), "");
    EXPECT_EQ(::GetFocus(), user) << "the focus went to " << Name(::GetFocus());
    EXPECT_EQ(SearchesOfF5(), 1);
  }
}

// Every dialog and box that the main window opens, closed with Escape: F5 while it is in front
// does nothing; afterwards the frame is in front with the focus where it was, and F5 searches.
TEST_F(FrameFocus, DialogsCloseAndTheFocusComesBack) {
  struct Case {
    const char* name;
    std::function<INT_PTR(const std::function<void()>& whileShown)> open;
  };
  auto modal = [](CDialog& dlg, const std::function<void()>& whileShown) {
    int shownAt = -1;
    kittest::Script script([&dlg, &whileShown, &shownAt](int tick) {
      if (shownAt < 0) {
        if (tick > 200) {
          ADD_FAILURE() << "never in front";
          dlg.EndDialog(IDCANCEL);
          return false;
        }
        if (!dlg.m_hWnd || !dlg.IsWindowVisible() || ::GetForegroundWindow() != dlg.m_hWnd || tick < 6) return true;
        shownAt = tick;
        whileShown();
        return true;
      }
      // The key has had its time (about 3 s): a dialog still there was not closed by it.
      if (tick - shownAt < 60) return true;
      ADD_FAILURE() << "not closed by its key";
      dlg.EndDialog(IDCANCEL);
      return false;
    }, 300);
    return dlg.DoModal();
  };
  const std::vector<Case> cases = {
      {"Firmware Upgrade",
       [&modal](const std::function<void()>& w) {
         FirmwareProbe probe;
         BatchSelection rows;
         BatchRow r;
         r.row = 1;
         r.ip = L"10.9.2.1";
         r.firmware = L"K7W-320-V3.13.01-QT";
         rows.rows.push_back(r);
         Dlg_Firmware dlg(probe, rows);
         return modal(dlg, w);
       }},
      {"Config. Backup",
       [&modal](const std::function<void()>& w) {
         Dlg_Backup dlg;
         return modal(dlg, w);
       }},
      {"Config. Restore",
       [&modal](const std::function<void()>& w) {
         RestorePrep prep;
         Dlg_Restore dlg(prep);
         return modal(dlg, w);
       }},
      {"TroubleShooting",
       [&modal](const std::function<void()>& w) {
         Dlg_Debug dlg(L"K7W-702");
         return modal(dlg, w);
       }},
      {"About",
       [&modal](const std::function<void()>& w) {
         Dlg_About dlg(&Main());
         return modal(dlg, w);
       }},
      {"a message box",
       [&modal](const std::function<void()>& w) {
         JMessageBox box(551, IDS_TITLE_WARNING, 0);
         return modal(box, w);
       }},
  };
  // Alt+F4 closes a dialog as Escape does, also with the focus on a list of it, which takes
  // every system key for itself.
  const std::vector<std::pair<const char*, std::function<void()>>> closes = {
      {"Escape", [] { Type({VK_ESCAPE}); }},
      {"Alt+F4 on its first list",
       [] {
         const HWND dlg = ::GetForegroundWindow();
         HWND list = nullptr;
         for (HWND h = ::GetWindow(dlg, GW_CHILD); h && !list; h = ::GetWindow(h, GW_HWNDNEXT)) {
           wchar_t cls[16] = L"";
           ::GetClassNameW(h, cls, 16);
           if (!lstrcmpiW(cls, L"ComboBox") && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) list = h;
         }
         if (list) ::SetFocus(list);
         RunLoop(100);
         Type({VK_MENU, VK_F4});
       }},
  };
  for (const Case& c : cases) {
    INT_PTR byEscape = 0;
    for (const auto& close : closes) {
      SCOPED_TRACE(std::string(c.name) + ", closed by " + close.first);
      const HWND user = FocusTheUserField();
      const int before = Searches();
      const INT_PTR result = c.open([&close] {
        Type({VK_F5});
        RunLoop(200);
        close.second();
      });
      RunLoop(400);
      if (&close == &closes.front())
        byEscape = result;
      else
        EXPECT_EQ(result, byEscape) << "not the end Escape gives";
      EXPECT_EQ(Searches(), before) << "F5 searched while the dialog was in front";
      EXPECT_EQ(NotInFront(Frame()), "");
      EXPECT_EQ(::GetFocus(), user) << "the focus went to " << Name(::GetFocus());
      EXPECT_EQ(SearchesOfF5(), 1);
    }
  }
}

// A click on the frame's title bar, while the language dialog is in front, brings the frame
// forward with the focus back on its control, and F5 searches; a click on it while the frame
// is in front leaves the focus where it is.
TEST_F(FrameFocus, TitleBarClickBringsTheFrameAndItsFocusBack) {
  Dlg_Language& language = *frame_->LanguageDialog();
  auto clickTitleBar = [] {
    RECT r;
    ::GetWindowRect(Frame(), &r);
    ClickAt(POINT{r.left + 200, r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2});
    RunLoop(400);
  };
  const HWND user = FocusTheUserField();
  Type({VK_CONTROL, VK_MENU, 'J'});
  RunLoop(400);
  ASSERT_EQ(::GetForegroundWindow(), language.m_hWnd) << "Ctrl+Alt+J did not bring the language dialog";
  clickTitleBar();
  EXPECT_EQ(NotInFront(Frame()), "");
  EXPECT_EQ(::GetFocus(), user) << "the focus went to " << Name(::GetFocus());
  EXPECT_EQ(SearchesOfF5(), 1);

  // The dialog, behind the frame now, comes forward again on the hot key and goes on Escape.
  Type({VK_CONTROL, VK_MENU, 'J'});
  RunLoop(400);
  EXPECT_EQ(::GetForegroundWindow(), language.m_hWnd);
  Type({VK_ESCAPE});
  RunLoop(400);
  EXPECT_FALSE(language.IsWindowVisible());

  const HWND password = FocusTheUserField(IDC_PASSWORD);
  clickTitleBar();
  EXPECT_EQ(NotInFront(Frame()), "");
  EXPECT_EQ(::GetFocus(), password) << "the focus went to " << Name(::GetFocus());
  EXPECT_EQ(SearchesOfF5(), 1);
}

// F5 searches whichever window of the frame has the focus, or none.
TEST_F(FrameFocus, F5SearchesWhateverHasTheFocus) {
  struct Case {
    const char* where;
    std::function<void()> put;
  };
  const std::vector<Case> cases = {
      {"a click on the title bar",
       [] {
         RECT r;
         ::GetWindowRect(Frame(), &r);
         ClickAt(POINT{r.left + 200, r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2});
       }},
      {"the device grid", [] { ::SetFocus(g_pDeviceGrid->GetTree()->m_hWnd); }},
      {"the main window itself", [] { ::SetFocus(Main().m_hWnd); }},
      {"the frame itself", [] { ::SetFocus(Frame()); }},
      {"no window", [] { ::SetFocus(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    FocusTheUserField();
    c.put();
    RunLoop(300);
    EXPECT_EQ(NotInFront(Frame()), "");
    EXPECT_EQ(SearchesOfF5(), 1) << "with the focus on " << Name(::GetFocus());
  }
}

// Alt+F4 closes the program, also with the focus on a list that takes system keys itself.
TEST_F(FrameFocus, AltF4ClosesTheProgram) {
  FocusTheUserField();
  ::SetFocus(::GetDlgItem(Main().m_hWnd, IDC_ADAPTERS));
  RunLoop(100);
  Type({VK_MENU, VK_F4});
  RunLoop(1500);
  EXPECT_FALSE(frame_->m_hWnd && ::IsWindow(frame_->m_hWnd)) << "the frame is still there";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
