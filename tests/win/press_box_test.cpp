// A box raised by the press of a skinned button, with the mouse as the user moves it: input through
// the system's input queue (SendInput), not messages posted to the button, since what goes wrong
// is who holds the mouse afterwards. Press, the box comes, release, OK; then a click on a field and
// a click on the title bar's close box. Afterwards no second box comes, nothing holds the mouse,
// one option of the group is shown chosen (as its dialog's rule says), and each later click does
// what it says. Every button whose press can raise a box: the three option buttons of the
// maintenance dialogs that refuse devices of different platforms with 551, and a device button of
// the firmware check centre whose page the system cannot open (it then shows its own box). Each
// in English and in Hungarian (long words), with a screenshot after the box. The test moves the
// display's one mouse: it runs alone (tests/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/firmware_centre/dlg_dlcenter_win.h"
#include "app/settings_file/settings_file.h"
#include "dialogs/maintenance/dlg_debug_win.h"
#include "dialogs/maintenance/dlg_firmware_win.h"
#include "dialogs/maintenance/dlg_restore_win.h"
#include "fx/dlgtemplate.h"
#include "kit/browser.h"
#include "kit/jhtmldlg.h"
#include "kit/lang.h"
#include "tests/support/firmware_fakes.h"
#include "tests/win/kit_controls_support.h"
#include "tests/win/window_shot.h"

namespace {

// ---- the mouse -------------------------------------------------------------------------------

using kittest::ClickAt;
using kittest::Mouse;

POINT CentreOf(HWND h) {
  RECT r;
  ::GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Where a skinned button is pressed: the middle of its image.
POINT ImageCentre(JButton& b) {
  POINT p = b.m_ImageRect.CenterPoint();
  b.ClientToScreen(&p);
  return p;
}

// The middle of the close box of a window's title bar, found as the system finds it.
POINT CloseBox(HWND h) {
  RECT r;
  ::GetWindowRect(h, &r);
  const int y = r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  int right = -1, left = -1;
  for (int x = r.right - 1; x > r.left; --x) {
    const bool close = ::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE;
    if (close && right < 0) right = x;
    if (!close && right >= 0) {
      left = x + 1;
      break;
    }
  }
  EXPECT_GE(right, 0) << "no close box";
  return POINT{(left + right) / 2, y};
}

// A box of this thread shown over the dialog, if any: a shown dialog window other than it.
HWND OpenBox(HWND dialog) {
  struct Find {
    HWND dialog, found;
    static BOOL CALLBACK Each(HWND h, LPARAM p) {
      auto* f = reinterpret_cast<Find*>(p);
      wchar_t cls[16] = L"";
      ::GetClassNameW(h, cls, 16);
      if (h == f->dialog || !::IsWindowVisible(h) || std::wstring(cls) != L"#32770") return TRUE;
      f->found = h;
      return FALSE;
    }
  } f{dialog, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), &Find::Each, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// ---- one press that raises a box ------------------------------------------------------------

// What a case hands the run: the dialog, the button whose press raises the box, and what the
// dialog shows afterwards.
struct Scene {
  Dlg_Base* dialog = nullptr;
  JButton* pressed = nullptr;
  std::vector<JButton*> group;  // the pressed option's group (empty: not an option)
  JButton* chosenAfter = nullptr;  // the option chosen once the box is gone
  CWnd* field = nullptr;  // clicked after the box
  std::function<bool()> fieldTookClick;
  // Empty when the dialog is as its rule says after the box, else what differs.
  std::function<std::string()> ruleBroken = [] { return std::string(); };
  // For controls the dialog makes as it opens: fills the above once it is shown.
  std::function<void(Scene&)> whenShown;
};

struct Outcome {
  int boxes = 0;
  bool boxSeen = false;
  HWND capture = nullptr;  // after the box
  bool pushed = false;     // the pressed button still shown pushed
  int shownChosen = -1;    // options of the group that look chosen
  std::string ruleBroken;
  bool fieldTookClick = false;
  INT_PTR result = 0;
};

// Options of the group whose image looks as the chosen one's does (the chosen one included).
int ShownChosen(const Scene& s) {
  Dlg_Base& dlg = *s.dialog;
  CRect client;
  dlg.GetClientRect(&client);
  wintest::ScreenShot shot(dlg, client);
  auto image = [&](JButton* b) {
    CRect r = b->m_ImageRect;
    ::MapWindowPoints(b->m_hWnd, dlg.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    std::vector<COLORREF> px;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) px.push_back(shot.Pixel(x, y));
    return px;
  };
  const std::vector<COLORREF> chosen = image(s.chosenAfter);
  int n = 0;
  for (JButton* b : s.group)
    if (SkinDialog::Shown(*b) && image(b) == chosen) ++n;
  return n;
}

Outcome PressForBox(Scene& s, const std::wstring& shotName) {
  Outcome out;
  Dlg_Base& dlg = *s.dialog;
  enum Phase { kShown, kPressed, kReleased, kOkClicked, kFieldClicked, kClosing } phase = kShown;
  int since = 0;  // ticks in this phase
  auto next = [&](Phase p) {
    phase = p;
    since = 0;
  };
  kittest::Script script([&](int tick) {
    ++since;
    if (!dlg.m_hWnd) return false;
    HWND box = OpenBox(dlg.m_hWnd);
    if (tick > 500) {  // stuck: the dialog goes, whatever it shows
      ADD_FAILURE() << "the steps did not end in phase " << phase;
      if (box) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      dlg.EndDialog(-3);
      return false;
    }
    // A box after the first (the fault): counted and sent away.
    if (box && phase >= kFieldClicked) {
      ++out.boxes;
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      return true;
    }
    switch (phase) {
      case kShown:  // the dialog on screen and painted
        if (!dlg.IsWindowVisible() || box || since < 4) return true;
        if (s.whenShown) s.whenShown(s);
        Mouse(ImageCentre(*s.pressed), 0);
        Mouse(ImageCentre(*s.pressed), MOUSEEVENTF_LEFTDOWN);
        next(kPressed);
        return true;
      case kPressed:  // the box comes while the button is held
        if (box) {
          ++out.boxes;
          out.boxSeen = true;
          Mouse(ImageCentre(*s.pressed), MOUSEEVENTF_LEFTUP);
          next(kReleased);
        } else if (since > 60) {
          Mouse(ImageCentre(*s.pressed), MOUSEEVENTF_LEFTUP);
          next(kFieldClicked);
        }
        return true;
      case kReleased:  // OK
        if (since < 3) return true;
        if (HWND ok = ::GetDlgItem(box, IDOK)) ClickAt(CentreOf(ok));
        next(kOkClicked);
        return true;
      case kOkClicked:  // the box has gone and the dialog takes input again
        if (box) {
          if (since > 60) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
          return true;
        }
        if (!dlg.IsWindowEnabled() || since < 4) return true;
        out.capture = ::GetCapture();
        out.pushed = (s.pressed->SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
        dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (!s.group.empty()) out.shownChosen = ShownChosen(s);
        out.ruleBroken = s.ruleBroken();
        {
          CRect client;
          dlg.GetClientRect(&client);
          wintest::ScreenShot shot(dlg, client);
          EXPECT_TRUE(shot.SavePng(shotName.c_str()));
        }
        ClickAt(CentreOf(s.field->m_hWnd));
        next(kFieldClicked);
        return true;
      case kFieldClicked:  // the click reached the field; then the close box
        if (since < 8) return true;
        out.fieldTookClick = s.fieldTookClick();
        ClickAt(CloseBox(dlg.m_hWnd));
        next(kClosing);
        return true;
      default:  // the close box ends the dialog
        if (since > 40) {
          dlg.EndDialog(-2);  // it did not
          return false;
        }
        return true;
    }
  }, 600);
  out.result = dlg.DoModal();
  return out;
}

// ---- the cases -------------------------------------------------------------------------------

struct LanguageGuard {
  LANGID saved = g_LanguageId;
  ~LanguageGuard() { SetLanguage(saved); }
};

// Paths and addresses: ASCII.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
std::string Text(CWnd& w) { return Narrow(w.GetWindowTextString().GetString()); }

BatchSelection Rows(const std::vector<std::pair<std::wstring, std::wstring>>& ipAndFirmware) {
  BatchSelection s;
  RowHandle row = 1;
  for (const auto& d : ipAndFirmware) {
    BatchRow r;
    r.row = row++;
    r.ip = d.first;
    r.firmware = d.second;
    s.rows.push_back(r);
  }
  return s;
}

const std::wstring kFirmwareFolder = L"C:\\Firmware\\Site 4\\", kRestoreFolder = L"C:\\Backups\\Site 4\\";

// An option of a maintenance dialog that its devices refuse: `back` is chosen again, a click on
// the path field gives it the focus; `more` says what else of the dialog's rule is broken.
Scene Refused(SkinDialog& dlg, JButton& pressed, JButton& back, std::vector<JButton*> group, CEdit& path,
              std::function<std::string()> more) {
  Scene s;
  s.dialog = &dlg;
  s.pressed = &pressed;
  s.group = std::move(group);
  s.chosenAfter = &back;
  s.field = &path;
  s.fieldTookClick = [&path] { return ::GetFocus() == path.m_hWnd; };
  s.ruleBroken = [&pressed, &back, more] {
    return std::string(back.IsChecked() && !pressed.IsChecked() ? "" : "the refused option is still chosen; ") + more();
  };
  return s;
}

std::string PathShows(CEdit& path, const std::wstring& expected) {
  return Text(path) == Narrow(expected) ? "" : "the path shows \"" + Text(path) + "\"; ";
}

// Firmware: "One file for all devices" with devices of two platforms; folder mode comes back.
Outcome FirmwareFileMode(const std::wstring& shot) {
  SaveFirmwareFolder(g_Settings.Document(), kFirmwareFolder);
  FirmwareProbe probe;  // no common platform
  probe.ispImageOffered = false;
  Dlg_Firmware dlg(probe, Rows({{L"10.0.0.1", L"K7W-700-V6.09.05-LV"}, {L"10.0.0.2", L"A1D-310-V9.00.01-AC"}}));
  Scene s = Refused(dlg, dlg.m_FileMode, dlg.m_FolderMode, {&dlg.m_FolderMode, &dlg.m_FileMode, &dlg.m_NetworkMode},
                    dlg.m_Path, [&dlg] {
                      return PathShows(dlg.m_Path, kFirmwareFolder) +
                             (dlg.m_Md5.IsWindowVisible() ? "the MD5 field is shown; " : "");
                    });
  return PressForBox(s, shot);
}

// Restore: "one file" with devices of two models; the folder comes back.
Outcome RestoreOneFile(const std::wstring& shot) {
  SaveRestorePath(g_Settings.Document(), kRestoreFolder);
  RestorePrep differ;  // no common model
  Dlg_Restore dlg(differ);
  Scene s = Refused(dlg, dlg.m_OneFile, dlg.m_FromFolder, {&dlg.m_FromFolder, &dlg.m_OneFile}, dlg.m_Path,
                    [&dlg] { return PathShows(dlg.m_Path, kRestoreFolder); });
  return PressForBox(s, shot);
}

// Troubleshooting: "Bootloader&Firmware" with devices of two platforms; "BlackBox Message" comes back.
Outcome DebugBootloader(const std::wstring& shot) {
  Dlg_Debug dlg(L"");
  Scene s = Refused(dlg, dlg.m_Bootloader, dlg.m_BlackBox, {&dlg.m_BlackBox, &dlg.m_Bootloader}, dlg.m_Path,
                    [&dlg] { return std::string(dlg.Mode() == kDebugBlackBox ? "" : "not in black-box mode; "); });
  return PressForBox(s, shot);
}

// The firmware check centre: a device's button whose page the system cannot open; it says so in
// a box of its own, from inside the press.
Outcome CentreDeviceButton(const std::wstring& shot) {
  const fwlist::Sites sites{L"http://first.test", L"http://second.test"};
  const std::string list = "R5_FW_VER=V7.01.05\r\nR5_FW_LOG=id=50\r\n";
  testlab::FakeFetcher fetcher;
  fetcher.lists[fwlist::FirstListUrl(sites.first)] = list;
  fetcher.lists[fwlist::SecondListUrl(sites.second)] = list;
  testlab::FakeDevices devices;
  devices.Reply(L"10.9.1.1", "SYSTEM_INFO", "Firmware Version = CAM-V7.01.02\n");
  devices.Reply(L"10.9.1.2", "SYSTEM_INFO", "Firmware Version = CAM-V7.01.03\n");
  FirmwareCentreServices services;
  services.fetcher = &fetcher;
  services.io = &devices;
  services.sites = &sites;
  SetBrowserLauncher([](const std::wstring&) {
    ::MessageBoxW(nullptr, L"No program is set to open this page.", L"Dorvik", MB_OK);
    return false;
  });
  auto html = std::make_unique<JHtmlDlg>();
  g_pHtmlDlg = html.get();
  Outcome out;
  {
    DlgDLCenter c(Rows({{L"10.9.1.1", L""}, {L"10.9.1.2", L""}}), Login{}, nullptr, services);
    EXPECT_TRUE(c.RunCheck());
    Scene s;
    s.dialog = &c;
    s.whenShown = [&c](Scene& shown) {  // the groups are made as the centre opens
      Dlg_RGroup& row = *c.Rows().at(0);
      shown.pressed = row.m_Devices.at(0).get();
      shown.field = &row.m_Check;
      shown.fieldTookClick = [&row] { return row.m_Check.IsChecked(); };
    };
    out = PressForBox(s, shot);
  }
  g_pHtmlDlg = nullptr;
  SetBrowserLauncher(nullptr);
  return out;
}

TEST(PressBox, TheBoxEndsThePressAndTheNextClickGoesWhereItIsMade) {
  LanguageGuard guard;
  struct Case {
    const char* name;
    Outcome (*run)(const std::wstring& shot);
    bool option;
  } cases[] = {
      {"firmware_one_file", &FirmwareFileMode, true},
      {"restore_one_file", &RestoreOneFile, true},
      {"troubleshooting_bootloader", &DebugBootloader, true},
      {"centre_device_page", &CentreDeviceButton, false},
  };
  for (LANGID lang : {1033, 1038}) {
    SetLanguage(lang);
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (lang == 1033 ? " in English" : " in Hungarian");
      const std::wstring shot =
          L"press_box_" + std::wstring(c.name, c.name + std::strlen(c.name)) + (lang == 1033 ? L"_en" : L"_hu");
      const Outcome o = c.run(shot);
      EXPECT_TRUE(o.boxSeen) << name << ": the press raised no box";
      EXPECT_EQ(o.boxes, 1) << name << ": boxes shown in all";
      EXPECT_EQ(o.capture, nullptr) << name << ": a window holds the mouse after the box";
      EXPECT_FALSE(o.pushed) << name << ": the button is still shown pushed";
      if (c.option) {
        EXPECT_EQ(o.shownChosen, 1) << name << ": options shown chosen";
      }
      EXPECT_EQ(o.ruleBroken, "") << name;
      EXPECT_TRUE(o.fieldTookClick) << name << ": the click after the box did not reach its control";
      EXPECT_EQ(o.result, IDCANCEL) << name << ": the close box did not end the dialog";
    }
  }
}

// A check box whose press its dialog answers with a box: the press ends there, and the dialog hears
// of the flip once, as for a press released off the box.
class ToggleDialog : public Dlg_Base {
 public:
  enum : WORD { IDC_TOGGLE = 1001, IDC_GO = 1002 };
  ToggleDialog()
      : Dlg_Base(0, nullptr), m_Template(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 160, 80) {
    m_Template.AddControl(L"BUTTON", L"", IDC_TOGGLE, BS_OWNERDRAW | WS_TABSTOP, 20, 20, 10, 10);
    m_Template.AddControl(L"BUTTON", L"Go", IDC_GO, BS_OWNERDRAW | WS_TABSTOP, 60, 40, 60, 16);
    InitModalIndirect(m_Template.Get());
  }
  void DoDataExchange(CDataExchange* dx) override {
    Dlg_Base::DoDataExchange(dx);
    DDX_Control(dx, IDC_TOGGLE, m_Toggle);
    DDX_Control(dx, IDC_GO, m_Go);
  }
  BOOL OnInitDialog() override {
    Dlg_Base::OnInitDialog();
    m_Toggle.SetImages(333, 333, 332, 333, 14, 14);
    m_Go.SetImages(335, 338, 337, 336, 109, 26);
    return TRUE;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_JBUTTON_CLICK && reinterpret_cast<JButton*>(wParam) == &m_Toggle)
      ::MessageBoxW(m_hWnd, L"Not now.", L"Dorvik", MB_OK);
    return Dlg_Base::WindowProc(msg, wParam, lParam);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED && lParam) clicks.push_back(LOWORD(wParam));  // from a button
    return Dlg_Base::OnCommand(wParam, lParam);
  }

  JButton m_Toggle{jbutton::LAYOUT_IMAGE | jbutton::STYLE_TOGGLE};
  JButton m_Go{jbutton::LAYOUT_IMAGE};
  std::vector<int> clicks;

 private:
  DialogTemplate m_Template;
};

TEST(PressBox, AToggleAnsweredWithABoxFlipsOnceAndSaysSo) {
  ToggleDialog dlg;
  Scene s;
  s.dialog = &dlg;
  s.pressed = &dlg.m_Toggle;
  s.field = &dlg.m_Go;
  s.fieldTookClick = [&] { return !dlg.clicks.empty() && dlg.clicks.back() == ToggleDialog::IDC_GO; };
  const Outcome o = PressForBox(s, L"press_box_toggle");
  EXPECT_TRUE(o.boxSeen);
  EXPECT_EQ(o.boxes, 1);
  EXPECT_EQ(o.capture, nullptr);
  EXPECT_FALSE(o.pushed);
  EXPECT_TRUE(o.fieldTookClick);
  EXPECT_EQ(o.result, IDCANCEL);
  EXPECT_TRUE(dlg.m_Toggle.IsChecked());
  EXPECT_EQ(dlg.clicks, (std::vector<int>{ToggleDialog::IDC_TOGGLE, ToggleDialog::IDC_GO}));
}

}  // namespace

KITTEST_MAIN()
