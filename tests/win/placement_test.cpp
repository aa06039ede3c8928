// Where the program's dialogs and boxes open and where they go when their size changes, under
// Wine: each opens centred over the window that owns it (the main window, or the dialog that
// opened it) and lies inside the screen's work area; one that grows or shrinks while it is shown
// stays where it is, moved only as far as it must be to stay on the screen. The main window is
// put where a user may have left it: at the top left corner, over the right and bottom edges of
// the screen, past its top left corner, and on a screen whose work area is smaller than the
// main window. In English, and in French and Spanish, whose texts make the widest dialogs.
// Screenshots of the maintenance dialogs over the main window in English and French.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/firmware_centre/dlg_dlcenter_win.h"
#include "app/range_scan/dlg_scan_win.h"
#include "app/shell/dlg_about_win.h"
#include "app/shell/dlg_language_win.h"
#include "dialogs/device_settings/dlg_date_time_win.h"
#include "dialogs/device_settings/dlg_motion_win.h"
#include "dialogs/ip_set/dlg_ipset_win.h"
#include "dialogs/maintenance/dlg_backup_win.h"
#include "dialogs/maintenance/dlg_debug_win.h"
#include "dialogs/maintenance/dlg_firmware_win.h"
#include "dialogs/maintenance/dlg_restore_win.h"
#include "fx/app.h"
#include "kit/jmessagebox.h"
#include "kit/lang.h"
#include "res/strings/batch_strings.h"
#include "res/strings/kit_strings.h"
#include "tests/support/firmware_fakes.h"
#include "tests/win/device_set_harness.h"
#include "tests/win/kit_controls_support.h"

namespace {

class App : public CWinApp {};
App g_App;

constexpr LANGID kEnglish = 1033, kFrench = 0x040C, kSpanish = 0x0C0A;

// Where the main window is, and the work area of the screen then (empty: the whole screen).
struct Place {
  const char* name;
  CRect main;
  CRect work;
};

CRect Screen() { return CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)); }

std::vector<Place> Places() {
  const CRect s = Screen();
  return {
      {"main window at the top left", CRect(0, 0, 1024, 768), CRect()},
      {"main window over the right and bottom edges", CRect(s.right - 300, s.bottom - 200, s.right + 724, s.bottom + 568),
       CRect()},
      {"main window past the top left corner", CRect(-800, -600, 224, 168), CRect()},
      {"work area smaller than the main window", CRect(0, 0, 1024, 768), CRect(40, 30, 840, 630)},
  };
}

// The main window of the test program, where a place puts it, and the work area it asks for.
class Main : public CWnd {
 public:
  explicit Main(const Place& place) : m_place(place) {
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &m_savedWork, 0);
    if (!place.work.IsRectEmpty()) {
      RECT work = place.work;
      ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0);
    }
    CreateEx(0, nullptr, L"Dorvik", WS_OVERLAPPEDWINDOW | WS_VISIBLE, place.main, nullptr, 0);
    g_App.m_pMainWnd = this;
    kittest::Pump();
  }
  ~Main() override {
    g_App.m_pMainWnd = nullptr;
    if (m_hWnd) DestroyWindow();
    ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &m_savedWork, 0);
  }
  CRect Work() const { return m_place.work.IsRectEmpty() ? Screen() : m_place.work; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_ERASEBKGND) {  // painted, so that the screenshots show the dialogs over it
      RECT r;
      ::GetClientRect(m_hWnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wParam), &r, ::GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }

 private:
  Place m_place;
  RECT m_savedWork{};
};

std::string Text(const CRect& r) {
  std::ostringstream s;
  s << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return s.str();
}

// The left (or top) edge of a span of `size` from `at`, moved the least that puts it inside
// [lo, hi) (the low edge when it is longer).
int Inside(int at, int size, int lo, int hi) {
  if (at + size > hi) at = hi - size;
  return at < lo ? lo : at;
}

CRect At(int x, int y, const CSize& size) { return CRect(x, y, x + size.cx, y + size.cy); }

CRect RectOf(HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  return r;
}

// Whether two rectangles are the same but for one pixel of rounding in the centring.
bool Near(const CRect& a, const CRect& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && a.Width() == b.Width() &&
         a.Height() == b.Height();
}

// What a test looks at: where a window opened or moved, and where it should be.
struct Check {
  const Main& main;
  std::string where;  // the place and the language

  // `window` opened over `owner`: owned by it, centred over it and inside the work area.
  // `centredHeight`: the height it is centred as, when that is not its own (0: its own).
  void Opened(HWND window, HWND owner, const std::string& what, int centredHeight = 0) const {
    const CRect r = RectOf(window), over = RectOf(owner), work = main.Work();
    EXPECT_EQ(::GetWindow(window, GW_OWNER), owner) << what << ", " << where;
    const int h = centredHeight ? centredHeight : r.Height();
    const CRect expected = At(Inside(over.left + (over.Width() - r.Width()) / 2, r.Width(), work.left, work.right),
                              Inside(over.top + (over.Height() - h) / 2, h, work.top, work.bottom), r.Size());
    EXPECT_TRUE(Near(r, expected)) << what << " opened at " << Text(r) << ", expected " << Text(expected) << " over "
                                   << Text(over) << " in the work area " << Text(work) << ", " << where;
  }
  // `window`, at `before` until it was laid out again, moved only as far as the work area
  // needs; `grows`: its size has changed.
  void Resized(HWND window, const CRect& before, const std::string& what, bool grows = true) const {
    const CRect r = RectOf(window), work = main.Work();
    const CRect expected = At(Inside(before.left, r.Width(), work.left, work.right),
                              Inside(before.top, r.Height(), work.top, work.bottom), r.Size());
    if (grows) {
      EXPECT_FALSE(r.Size() == before.Size()) << what << " kept its size, " << where;
    }
    EXPECT_EQ(r, expected) << what << " went from " << Text(before) << " to " << Text(r) << " in the work area "
                           << Text(work) << ", " << where;
  }
};

// The window of the test in front: shown, enabled, with a caption, not the main window.
HWND Front(HWND main) {
  struct Find {
    HWND main, found = nullptr;
    static BOOL CALLBACK Each(HWND h, LPARAM p) {
      auto* f = reinterpret_cast<Find*>(p);
      if (h != f->main && ::IsWindowVisible(h) && ::IsWindowEnabled(h) &&
          (::GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
        f->found = h;
      return f->found == nullptr;
    }
  } f{main};
  ::EnumThreadWindows(::GetCurrentThreadId(), &Find::Each, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

using Step = std::function<bool(HWND front)>;

// Runs `open`, which shows a window modally and returns when it has ended. Each step runs with
// the window in front once the step before has returned true (a step returns false while it
// waits); then the windows left are closed, as their close boxes do.
void Drive(const Main& main, const std::function<void()>& open, std::vector<Step> steps, const std::string& what) {
  std::size_t next = 0;
  int settle = 0;
  kittest::Script script([&](int tick) {
    HWND front = Front(main.m_hWnd);
    if (tick > 300) {
      ADD_FAILURE() << what << " was left open";
      if (front) ::PostMessageW(front, WM_CLOSE, 0, 0);
      return true;
    }
    if (!front) return true;
    if (settle > 0) {  // posted moves, presses and repaints land first
      --settle;
      return true;
    }
    if (next < steps.size()) {
      if (steps[next](front)) {
        ++next;
        settle = 2;
      }
      return true;
    }
    ::PostMessageW(front, WM_CLOSE, 0, 0);
    settle = 2;
    return true;
  }, 320);
  open();
  EXPECT_EQ(next, steps.size()) << what << ": " << next << " of " << steps.size() << " steps ran";
}

// A press of a skinned button as the mouse makes it.
void Press(CWnd& b) {
  b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}
void PostPress(CWnd& b) {
  b.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  b.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

BatchSelection Rows(const std::vector<std::wstring>& firmware) {
  BatchSelection s;
  RowHandle row = 1;
  for (const std::wstring& f : firmware) {
    BatchRow r;
    r.row = row;
    r.ip = L"10.9.1." + std::to_wstring(row++);
    r.firmware = f;
    s.rows.push_back(r);
  }
  return s;
}

// Steps that look at the window in front.
Step Opened(const Check& c, const std::string& what, HWND* seen = nullptr, CRect* at = nullptr) {
  return [&c, what, seen, at](HWND front) {
    c.Opened(front, c.main.m_hWnd, what);
    if (seen) *seen = front;
    if (at) *at = RectOf(front);
    return true;
  };
}
Step Resized(const Check& c, const std::string& what, const CRect* before, bool grows = true) {
  return [&c, what, before, grows](HWND front) {
    c.Resized(front, *before, what, grows);
    return true;
  };
}

// ---- each dialog and box ---------------------------------------------------------------------

// A maintenance dialog opens centred; a press that lays it out again (the firmware dialog's
// file mode has more rows) leaves it where it is, on the screen.
template <typename Dialog>
void Maintenance(const Check& c, Dialog& dlg, JButton* relayout, bool grows, const char* what, const wchar_t* shot) {
  CRect at;
  std::vector<Step> steps{Opened(c, what, nullptr, &at)};
  if (shot)
    steps.push_back([&dlg, &c, shot](HWND) {
      kittest::SaveWindowsOnTop({const_cast<Main*>(&c.main), &dlg}, shot);
      return true;
    });
  if (relayout) {
    steps.push_back([&dlg, relayout](HWND) {
      dlg.SendMessage(WM_JBUTTON_CLICK, reinterpret_cast<WPARAM>(relayout));
      return true;
    });
    steps.push_back(Resized(c, std::string(what) + " laid out again", &at, grows));
  }
  Drive(c.main, [&] { dlg.DoModal(); }, steps, what);
}

void MaintenanceDialogs(const Check& c, const wchar_t* shotSuffix) {
  const auto shot = [&](const wchar_t* name) { return shotSuffix ? std::wstring(L"placement_") + name + shotSuffix : L""; };
  Dlg_Backup backup;
  std::wstring name = shot(L"backup");
  Maintenance(c, backup, nullptr, false, "Config. Backup", shotSuffix ? name.c_str() : nullptr);

  RestorePrep prep;  // devices of one model with channels: every row of the dialog
  prep.multiChannel = true;
  prep.modelCode = L"K7W-320";
  prep.profileKnown = false;
  Dlg_Restore restore(prep);
  name = shot(L"restore");
  Maintenance(c, restore, &restore.m_OneFile, false, "Config. Restore", shotSuffix ? name.c_str() : nullptr);

  Dlg_Debug debug(L"K7W-700");
  name = shot(L"debug");
  Maintenance(c, debug, &debug.m_Bootloader, false, "TroubleShooting", shotSuffix ? name.c_str() : nullptr);

  FirmwareProbe probe;  // everything the dialog can show
  probe.platform = L"K7W-411";
  probe.ispPrefix = L"ISP-F-0100-V";
  probe.hasFamilyModel = true;
  probe.needsMd5 = true;
  probe.ispKindsOffered = true;
  Dlg_Firmware firmware(probe, Rows({L"K7W-411-V5.04.07-QT"}));
  name = shot(L"firmware");
  Maintenance(c, firmware, &firmware.m_FileMode, true, "Firmware Upgrade", shotSuffix ? name.c_str() : nullptr);
}

// The warning a dialog shows opens over that dialog.
void WarningOverDialog(const Check& c) {
  Dlg_Backup backup;
  HWND dialog = nullptr;
  Drive(c.main, [&] { backup.DoModal(); },
        {Opened(c, "Config. Backup", &dialog),
         [&](HWND) {  // Apply with no folder chosen
           backup.PostMessage(WM_COMMAND, MAKEWPARAM(SkinDialog::IDC_APPLY, BN_CLICKED),
                              reinterpret_cast<LPARAM>(backup.m_Apply.m_hWnd));
           return true;
         },
         [&](HWND front) {
           if (front == dialog) return false;
           c.Opened(front, dialog, "the backup's warning");
           return true;
         }},
        "the backup's warning");
}

void MessageBoxes(const Check& c) {
  JMessageBox question(IDS_RESET_QUESTION, IDS_TITLE_RESET, jmsgbox::TYPE_CONFIRM, nullptr);
  Drive(c.main, [&] { question.DoModal(); }, {Opened(c, "the reset question")}, "the reset question");
  JMessageBox wait(0, 0, jmsgbox::TYPE_WAIT, nullptr);
  Drive(c.main, [&] { wait.DoModal(); }, {Opened(c, "a wait box")}, "a wait box");

  // The scan's wait box grows about its centre for a wider live line, as far as the work area
  // lets it.
  g_MessageBoxTexts.Clear();
  g_MessageBoxShownTexts.Clear();
  g_MessageBoxTexts.Set(0, L"192.168.100.1 - 192.168.100.254: 192.168.100.200");
  JMessageBox scan(0, 0, jmsgbox::TYPE_WAIT_STOP, nullptr, 2);
  CRect at;
  int waited = 0;
  Drive(c.main, [&] { scan.DoModal(); },
        {Opened(c, "the scan's wait box", nullptr, &at),
         [&](HWND) {
           g_MessageBoxTexts.Set(1, L"172.16.200.1 - 172.16.200.254: 172.16.200.117 (12 devices found so far)");
           return true;
         },
         [&](HWND front) {
           const CRect r = RectOf(front), work = c.main.Work();
           if (r.Width() == at.Width() && ++waited < 60) return false;  // the animation widens it
           const CRect expected =
               At(Inside(at.CenterPoint().x - r.Width() / 2, r.Width(), work.left, work.right), at.top, r.Size());
           EXPECT_GT(r.Width(), at.Width()) << "the scan's wait box, " << c.where;
           EXPECT_TRUE(Near(r, expected)) << "the scan's wait box went from " << Text(at) << " to " << Text(r)
                                          << ", expected " << Text(expected) << ", " << c.where;
           return true;
         }},
        "the scan's wait box");
  g_MessageBoxTexts.Clear();
}

// The device settings dialog opens as high as its short form, where its tall form is centred
// (so that it grows without moving); enabling a page makes it tall where it is. The motion
// page's help box opens over the dialog.
void DeviceSettingsDialog(const Check& c) {
  DeviceSettings records;
  records.motion.Enable = true;
  Dlg_DeviceSet d(records, CheckedPlatforms());
  auto& dateTime = setharness::PageOf<Dlg_DateTime>(d, setharness::kTabDateTime);
  auto& motion = *d.Pages()[setharness::kTabMotion];
  CRect at, tall;
  Drive(c.main, [&] { d.DoModal(); },
        {[&](HWND front) {
           CRect window, client;
           d.GetWindowRect(&window);
           d.GetClientRect(&client);
           c.Opened(front, c.main.m_hWnd, "Device Settings",
                    window.Height() - client.Height() + Dlg_DeviceSet::kTallHeight);
           at = window;
           return true;
         },
         [&](HWND) {
           Press(setharness::Control(dateTime, Dlg_DateTime::IDC_ENABLE));
           return true;
         },
         Resized(c, "Device Settings with a page enabled", &at),
         [&](HWND) {
           tall = RectOf(d.m_hWnd);
           setharness::ShowTab(d, setharness::kTabMotion);
           return true;
         },
         [&](HWND) {
           PostPress(setharness::Control(motion, Dlg_Motion::IDC_MOTION_HELP));
           return true;
         },
         [&](HWND front) {
           if (front == d.m_hWnd) return false;
           c.Opened(front, d.m_hWnd, "the motion page's help");
           ::PostMessageW(front, WM_CLOSE, 0, 0);
           return true;
         },
         [&](HWND front) {
           if (front != d.m_hWnd) return false;
           EXPECT_EQ(RectOf(d.m_hWnd), tall) << "Device Settings moved, " << c.where;
           return true;
         }},
        "Device Settings");
}

void IpSet(const Check& c) {
  Dlg_IPSet d(nullptr, nullptr);
  CRect at, moved;
  Drive(c.main, [&] { d.DoModal(); },
        {Opened(c, "IP set", nullptr, &at),
         [&](HWND) {
           Press(d.m_Static);
           return true;
         },
         Resized(c, "IP set with a static address", &at),
         [&](HWND front) {
           moved = RectOf(front);
           Press(d.m_Dynamic);
           return true;
         },
         Resized(c, "IP set back to DHCP", &moved)},
        "IP set");
}

void Scan(const Check& c) {
  Dlg_Scan d(nullptr, RangeScanHooks());
  Drive(c.main, [&] { d.DoModal(); }, {Opened(c, "Scan")}, "Scan");
}

void About(const Check& c) {
  Dlg_About d(nullptr);
  Drive(c.main, [&] { d.DoModal(); }, {Opened(c, "About")}, "About");
}

void Language(const Check& c) {
  Dlg_Language d;
  ASSERT_TRUE(d.CreateHidden(const_cast<Main*>(&c.main)));
  d.ShowOver(const_cast<Main*>(&c.main));
  kittest::Pump();
  c.Opened(d.m_hWnd, c.main.m_hWnd, "the language dialog");
  d.DestroyWindow();
}

// The firmware check centre, with lists and devices of its own that make three groups.
void FirmwareCentre(const Check& c) {
  const fwlist::Sites sites{L"http://first.test", L"http://second.test"};
  const std::string list = "R5_FW_VER=V7.01.05\r\nR5_FW_LOG=id=50\r\nC_FW_VER=A2.00.12\r\n";
  testlab::FakeFetcher fetcher;
  testlab::FakeDevices devices;
  fetcher.lists[fwlist::FirstListUrl(sites.first)] = list;
  fetcher.lists[fwlist::SecondListUrl(sites.second)] = list;
  devices.Reply(L"10.9.1.1", "SYSTEM_INFO", "Firmware Version = CAM-V7.01.02\n");
  devices.Reply(L"10.9.1.2", "SYSTEM_INFO", "Firmware Version = A2.00.11\n");
  FirmwareCentreServices services;
  services.fetcher = &fetcher;
  services.io = &devices;
  services.sites = &sites;
  BatchSelection rows;
  for (RowHandle r : {1, 2}) {
    BatchRow row;
    row.row = r;
    row.ip = L"10.9.1." + std::to_wstring(r);
    rows.rows.push_back(row);
  }
  DlgDLCenter centre(rows, Login{L"admin", L"admin"}, nullptr, services);
  ASSERT_TRUE(centre.RunCheck()) << c.where;
  Drive(c.main, [&] { centre.DoModal(); }, {Opened(c, "the firmware check centre")}, "the firmware check centre");
}

struct LanguageGuard {
  LANGID saved = g_LanguageId;
  ~LanguageGuard() { SetLanguage(saved); }
};

// Every dialog and box at every place, in each language.
TEST(Placement, EveryDialogOpensOverItsOwnerInsideTheWorkArea) {
  LanguageGuard guard;
  for (LANGID lang : {kEnglish, kFrench, kSpanish}) {
    SetLanguage(lang);
    bool first = true;
    for (const Place& place : Places()) {
      Main main(place);
      ASSERT_TRUE(main.m_hWnd);
      Check c{main, std::string(place.name) + (lang == kEnglish ? ", English" : lang == kFrench ? ", French" : ", Spanish")};
      if (!place.work.IsRectEmpty()) {
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        ASSERT_EQ(CRect(work), place.work) << "the work area could not be set";
      }
      const wchar_t* shots = lang == kEnglish ? L"_en" : lang == kFrench ? L"_fr" : nullptr;
      MaintenanceDialogs(c, first ? shots : nullptr);
      WarningOverDialog(c);
      MessageBoxes(c);
      DeviceSettingsDialog(c);
      IpSet(c);
      Scan(c);
      About(c);
      Language(c);
      FirmwareCentre(c);
      first = false;
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kittest::Environment);
  return RUN_ALL_TESTS();
}
