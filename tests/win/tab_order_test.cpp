// Tab and Shift+Tab as a keyboard user presses them (SendInput, through the system's input
// queue): in every dialog they visit each control that takes input once, in the order the
// dialog is read (top to bottom, along a line left to right), go round the whole window, and
// never rest on a control that cannot be seen. The main window with its grid and the strip
// below the rows, the range scan with zones out of view and zones removed, each page of the
// device settings in its modes, the IP-set dialog and the maintenance dialogs. Keys go to the
// window in front: the test runs alone (tests/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/device_list/dlg_add_remove_win.h"
#include "app/firmware_centre/dlg_dlcenter_win.h"
#include "app/range_scan/dlg_scan_win.h"
#include "app/settings_file/settings_file.h"
#include "app/shell/dlg_main_win.h"
#include "app/shell/main_frame_win.h"
#include "dialogs/device_settings/dlg_av_set_win.h"
#include "dialogs/device_settings/dlg_date_time_win.h"
#include "dialogs/device_settings/dlg_motion_win.h"
#include "dialogs/device_settings/dlg_url_win.h"
#include "dialogs/ip_set/dlg_ipset_win.h"
#include "dialogs/maintenance/dlg_backup_win.h"
#include "dialogs/maintenance/dlg_debug_win.h"
#include "dialogs/maintenance/dlg_firmware_win.h"
#include "dialogs/maintenance/dlg_restore_win.h"
#include "kit/jgridtree.h"
#include "kit/kit_messages.h"
#include "kit/lang.h"
#include "port/exe_file.h"
#include "tests/support/firmware_fakes.h"
#include "tests/win/device_set_harness.h"
#include "tests/win/firmware_rows.h"
#include "tests/win/main_frame_start.h"

namespace {

class App : public CWinApp {};
App g_App;

// ---- the keyboard --------------------------------------------------------------------------

void Key(WORD vk, bool shift = false) {
  if (shift)
    kittest::Chord({VK_SHIFT, vk});
  else
    kittest::Chord({vk});
}

// Handles what waits as the loop the window runs under does.
using Pump = std::function<void()>;

Pump DialogPump(HWND dialog) {
  return [dialog] {
    for (int round = 0; round < 4; ++round) {
      MSG m;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (CWnd::WalkPreTranslateTree(dialog, &m)) continue;
        if (::IsDialogMessageW(dialog, &m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
      }
      ::Sleep(5);
    }
  };
}

void AppPump() {
  for (int round = 0; round < 4; ++round) {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (g_App.PreTranslateMessage(&m)) continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    ::Sleep(5);
  }
}

// ---- the controls of a window --------------------------------------------------------------

std::wstring ClassOf(HWND h) {
  wchar_t cls[64] = L"";
  ::GetClassNameW(h, cls, 64);
  std::wstring c = cls;
  for (wchar_t& ch : c) ch = static_cast<wchar_t>(::towlower(ch));
  return c;
}

bool ControlParent(HWND h) {
  return ClassOf(h) == L"#32770" || (::GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
}

// The kinds of control a user types into, chooses in or presses.
bool TakesInput(HWND h) {
  const std::wstring c = ClassOf(h);
  if (c == L"button") return (::GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX;
  return c == L"edit" || c == L"combobox" || c == L"sysipaddress32" || c == L"systreeview32" || c == L"listbox" ||
         c == L"syslistview32" || c == L"msctls_trackbar32";
}

using Skip = std::function<bool(HWND)>;

// Every shown, enabled control that takes input, at any depth: what the user sees and can
// use, whether or not the windows that hold it let Tab in.
void Collect(HWND parent, const Skip& skip, std::vector<HWND>& out) {
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c) || !::IsWindowEnabled(c) || (skip && skip(c))) continue;
    if (TakesInput(c))
      out.push_back(c);
    else
      Collect(c, skip, out);
  }
}

// The control that holds a focused window (an address control's field is the control's).
HWND ControlOf(HWND focus) {
  for (HWND h = focus; h; h = ::GetParent(h)) {
    HWND p = ::GetParent(h);
    if (!p || ControlParent(p)) return h;
  }
  return nullptr;
}

std::string Name(HWND h) {
  if (!h) return "(none)";
  wchar_t text[40] = L"";
  ::GetWindowTextW(h, text, 40);
  RECT r;
  ::GetWindowRect(h, &r);
  std::ostringstream s;
  std::string cls;
  for (wchar_t ch : ClassOf(h)) cls += static_cast<char>(ch);
  s << cls << "#" << ::GetDlgCtrlID(h);
  if (text[0]) {
    s << " '";
    for (const wchar_t* t = text; *t; ++t) s << static_cast<char>(*t < 128 ? *t : '?');
    s << "'";
  }
  s << " (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return s.str();
}

// Whether a window can be seen where it stands: shown, and its middle inside every window
// around it (a zone scrolled out of the scan's view cannot).
bool InView(HWND h) {
  if (!h || !::IsWindowVisible(h)) return false;
  RECT r;
  ::GetWindowRect(h, &r);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  for (HWND p = ::GetParent(h); p && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD); h = p, p = ::GetParent(p)) {
    RECT client;
    ::GetClientRect(p, &client);
    ::MapWindowPoints(p, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!::PtInRect(&client, middle)) return false;
  }
  return true;
}

// Reading order of two controls as drawn: on one line (each one's middle level with the
// other), the one further left first; else the higher one.
bool ReadsBefore(const RECT& a, const RECT& b) {
  const int ma = (a.top + a.bottom) / 2, mb = (b.top + b.bottom) / 2;
  const bool level = ma >= b.top && ma < b.bottom && mb >= a.top && mb < a.bottom;
  return level ? a.left < b.left : a.top < b.top;
}

RECT RectOf(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}

// ---- one walk round a window ---------------------------------------------------------------

// Presses Tab (or Shift+Tab) until `count` controls not skipped have had the focus; the
// controls focused, and the first one that could not be seen when it had the focus. Each step
// is judged where both controls stand once it is made (a step into a zone out of view scrolls
// both): whether it went against the reading order, and how it read.
struct Walk {
  std::vector<HWND> focused;
  std::string unseen;
  std::vector<std::string> against;
};

Walk Press(int count, bool back, const Pump& pump, const Skip& skip) {
  Walk w;
  HWND last = ControlOf(::GetFocus());
  for (int presses = 0; static_cast<int>(w.focused.size()) < count && presses < 3 * count + 6; ++presses) {
    Key(VK_TAB, back);
    pump();
    HWND focus = ::GetFocus();
    HWND control = ControlOf(focus);
    if (control && skip && skip(control)) continue;
    if (w.unseen.empty() && !InView(focus)) w.unseen = Name(focus);
    w.focused.push_back(control);
    if (last && control && !ReadsBefore(back ? RectOf(control) : RectOf(last), back ? RectOf(last) : RectOf(control)))
      w.against.push_back(Name(last) + "  ->  " + Name(control));
    last = control;
  }
  return w;
}

// Tab from `start` round the window and back with Shift+Tab: every control of `root` that
// takes input once per round, in reading order but for the one step from the last back to
// the first, nothing hidden or out of view, and Shift+Tab the same round backwards.
void ExpectReadingRound(HWND root, HWND start, const Pump& pump, const std::string& what, const Skip& skip = nullptr) {
  SCOPED_TRACE(what);
  std::vector<HWND> controls;
  Collect(root, skip, controls);
  ASSERT_GE(controls.size(), 2u);
  const std::set<HWND> known(controls.begin(), controls.end());
  ::SetFocus(start);
  pump();
  ASSERT_EQ(ControlOf(::GetFocus()), start) << Name(start);
  const int n = static_cast<int>(controls.size());

  const Walk forward = Press(n, false, pump, skip);
  ASSERT_EQ(static_cast<int>(forward.focused.size()), n);
  EXPECT_EQ(forward.unseen, "") << "Tab rested where it cannot be seen";
  std::ostringstream order;
  for (HWND h : forward.focused) order << "\n  " << Name(h);
  EXPECT_EQ(forward.focused.back(), start) << "one round of Tab did not come back:" << order.str();
  const std::set<HWND> reached(forward.focused.begin(), forward.focused.end());
  for (HWND c : controls) EXPECT_TRUE(reached.count(c)) << "never reached: " << Name(c) << order.str();
  for (HWND f : reached) EXPECT_TRUE(known.count(f)) << "reached what takes no input here: " << Name(f);
  std::string steps;
  for (const std::string& s : forward.against) steps += "\n  " + s;
  EXPECT_EQ(forward.against.size(), 1u) << "steps against the reading order (one is the way back to the top):"
                                        << steps << "\norder:" << order.str();

  ::SetFocus(start);
  pump();
  const Walk backward = Press(n, true, pump, skip);
  ASSERT_EQ(static_cast<int>(backward.focused.size()), n);
  EXPECT_EQ(backward.unseen, "") << "Shift+Tab rested where it cannot be seen";
  EXPECT_EQ(backward.against.size(), 1u) << "Shift+Tab against the reading order more than once";
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(backward.focused[static_cast<std::size_t>(i)], forward.focused[static_cast<std::size_t>((2 * n - i - 2) % n)])
        << "Shift+Tab step " << i << ": " << Name(backward.focused[static_cast<std::size_t>(i)]);
}

// The first control of a window in reading order.
HWND FirstControl(HWND root, const Skip& skip = nullptr) {
  std::vector<HWND> controls;
  Collect(root, skip, controls);
  HWND first = nullptr;
  RECT best{};
  for (HWND c : controls) {
    RECT r;
    ::GetWindowRect(c, &r);
    if (!first || ReadsBefore(r, best)) first = c, best = r;
  }
  return first;
}

// Runs `body` once inside the dialog's modal loop, with the dialog in front, then ends it.
void InModal(CDialog& dialog, const std::function<void()>& body) {
  bool ran = false;
  kittest::Script script([&](int) {
    if (!dialog.m_hWnd || !::IsWindowVisible(dialog.m_hWnd)) return true;
    ::SetForegroundWindow(dialog.m_hWnd);
    ::SetActiveWindow(dialog.m_hWnd);
    DialogPump(dialog.m_hWnd)();
    body();
    ran = true;
    dialog.EndDialog(IDCANCEL);
    return false;
  }, 200);
  dialog.DoModal();
  EXPECT_TRUE(ran);
}

// ---- the range scan ------------------------------------------------------------------------

struct ScanLook {
  const char* what;
  int zones;
};

TEST(TabOrder, ScanDialogGoesThroughEveryZoneAndItsButtons) {
  SetLanguage(1033);
  for (const ScanLook& look : {ScanLook{"one zone", 1}, ScanLook{"two zones", 2}, ScanLook{"four zones, two out of view", 4}}) {
    Dlg_Scan d(nullptr, RangeScanHooks{});
    InModal(d, [&] {
      for (int i = 1; i < look.zones; ++i) d.OnBnClickedAddBlock();
      ASSERT_EQ(d.PanelCount(), look.zones);
      ExpectReadingRound(d.m_hWnd, FirstControl(d.m_hWnd), DialogPump(d.m_hWnd), look.what);
    });
  }
}

// A zone removed with its own button pressed from the keyboard: the focus goes on to what
// follows the zone, shown and in view, never left on the hidden button.
struct Removal {
  const char* what;
  int zones;
  int removed;          // the zone whose button is pressed
  int focusZone;        // the zone (counted after the removal) whose start field has the focus; -1: Add Scan Zone
};

TEST(TabOrder, RemovingAZoneMovesTheFocusOnToWhatFollows) {
  SetLanguage(1033);
  for (const Removal& r : {Removal{"second of three", 3, 1, 1}, Removal{"last of three", 3, 2, -1},
                           Removal{"second of four, scrolled", 4, 1, 1}}) {
    SCOPED_TRACE(r.what);
    Dlg_Scan d(nullptr, RangeScanHooks{});
    InModal(d, [&] {
      const Pump pump = DialogPump(d.m_hWnd);
      for (int i = 1; i < r.zones; ++i) d.OnBnClickedAddBlock();
      Dlg_ScanBlock* gone = d.Panel(r.removed);
      ASSERT_NE(gone, nullptr);
      // To the zone's button with the keyboard, from its start field.
      ::SetFocus(gone->m_Start.m_hWnd);
      pump();
      for (int i = 0; i < 8 && ::GetFocus() != gone->m_Remove.m_hWnd; ++i) {
        Key(VK_TAB);
        pump();
      }
      ASSERT_EQ(::GetFocus(), gone->m_Remove.m_hWnd);
      EXPECT_TRUE(InView(gone->m_Remove.m_hWnd));
      Key(VK_SPACE);
      pump();
      ASSERT_EQ(d.PanelCount(), r.zones - 1);
      HWND focus = ::GetFocus();
      EXPECT_TRUE(InView(focus)) << Name(focus);
      EXPECT_FALSE(::IsWindowVisible(gone->m_hWnd));
      if (r.focusZone >= 0)
        EXPECT_EQ(ControlOf(focus), d.Panel(r.focusZone)->m_Start.m_hWnd) << Name(focus);
      else
        EXPECT_EQ(focus, d.m_AddZone.m_hWnd) << Name(focus);
      // And Tab goes on from there round what is left.
      ExpectReadingRound(d.m_hWnd, ControlOf(::GetFocus()), pump, "after the removal");
    });
  }
}

// ---- the device settings' pages ------------------------------------------------------------

struct PageLook {
  const char* what;
  int tab;
  std::function<void(DeviceSettings&)> records;
};

TEST(TabOrder, DeviceSettingsPagesInEveryMode) {
  SetLanguage(1033);
  const std::vector<PageLook> looks = {
      {"date and time, SNTP", setharness::kTabDateTime, [](DeviceSettings& s) { s.dateTime.Enable = true; }},
      {"date and time, manual, daylight saving", setharness::kTabDateTime,
       [](DeviceSettings& s) {
         s.dateTime.Enable = true;
         s.dateTime.Server = false;
         s.dateTime.DLS = true;
       }},
      {"date and time, SNTP, daylight saving", setharness::kTabDateTime,
       [](DeviceSettings& s) {
         s.dateTime.Enable = true;
         s.dateTime.DLS = true;
       }},
      {"video and audio", setharness::kTabAv, [](DeviceSettings& s) { s.av.Enable = true; }},
      {"motion", setharness::kTabMotion, [](DeviceSettings& s) { s.motion.Enable = true; }},
      {"URL command", setharness::kTabUrl, [](DeviceSettings& s) { s.url.Enable = true; }},
  };
  // English, and Hungarian, whose long words move the lists.
  for (LANGID lang : {1033, 1038}) {
    SetLanguage(lang);
    for (const PageLook& look : looks) {
      DeviceSettings records;
      look.records(records);
      Dlg_DeviceSet d(records, CheckedPlatforms());
      // The tabs above the pages are left out: what takes the focus there is the strip's own.
      const Skip tabs = [&d](HWND h) { return ::GetParent(h) == d.Tabs().m_hWnd && ClassOf(h) == L"button"; };
      InModal(d, [&] {
        setharness::ShowTab(d, look.tab);
        DialogPump(d.m_hWnd)();
        CWnd& page = *d.Pages()[static_cast<std::size_t>(look.tab)];
        ExpectReadingRound(d.m_hWnd, FirstControl(page.m_hWnd), DialogPump(d.m_hWnd),
                           std::string(look.what) + " in " + std::to_string(lang), tabs);
      });
    }
  }
  SetLanguage(1033);
}

// Manual setting chosen on the page itself: the order follows the new layout.
TEST(TabOrder, DateTimeOrderFollowsTheModeChosenOnThePage) {
  SetLanguage(1033);
  DeviceSettings records;
  records.dateTime.Enable = true;
  Dlg_DeviceSet d(records, CheckedPlatforms());
  const Skip tabs = [&d](HWND h) { return ::GetParent(h) == d.Tabs().m_hWnd && ClassOf(h) == L"button"; };
  InModal(d, [&] {
    auto& page = setharness::PageOf<Dlg_DateTime>(d, setharness::kTabDateTime);
    setharness::Press(setharness::Control(page, Dlg_DateTime::IDC_MANUAL));
    setharness::Press(setharness::Control(page, Dlg_DateTime::IDC_DST));
    DialogPump(d.m_hWnd)();
    ASSERT_TRUE(setharness::Visible(page, Dlg_DateTime::IDC_YEAR));
    ExpectReadingRound(d.m_hWnd, FirstControl(page.m_hWnd), DialogPump(d.m_hWnd), "manual, then back", tabs);
    setharness::Press(setharness::Control(page, Dlg_DateTime::IDC_SNTP));
    DialogPump(d.m_hWnd)();
    ASSERT_FALSE(setharness::Visible(page, Dlg_DateTime::IDC_YEAR));
    ExpectReadingRound(d.m_hWnd, FirstControl(page.m_hWnd), DialogPump(d.m_hWnd), "SNTP again", tabs);
  });
}

// The motion windows' coordinates are numbers: typed letters never reach the fields, as in
// the port fields.
TEST(TabOrder, MotionCoordinateFieldsTakeDigitsOnly) {
  SetLanguage(1033);
  DeviceSettings records;
  records.motion.Enable = true;
  Dlg_DeviceSet d(records, CheckedPlatforms());
  InModal(d, [&] {
    const Pump pump = DialogPump(d.m_hWnd);
    setharness::ShowTab(d, setharness::kTabMotion);
    pump();
    CWnd& page = *d.Pages()[static_cast<std::size_t>(setharness::kTabMotion)];
    for (UINT w = 0; w < 3; ++w) {
      if (!setharness::Enabled(page, Dlg_Motion::IDC_START_X + w)) {
        if (!setharness::Checked(page, Dlg_Motion::IDC_WINDOW + w))
          setharness::Press(setharness::Control(page, Dlg_Motion::IDC_WINDOW + w));
        setharness::Press(setharness::Control(page, Dlg_Motion::IDC_COORDINATES + w));
        pump();
      }
      for (UINT k = 0; k < 4; ++k) {
        CWnd& field = setharness::Control(page, Dlg_Motion::IDC_START_X + w + 3 * k);
        ASSERT_TRUE(field.IsWindowEnabled()) << "window " << w << " field " << k;
        field.SetWindowText(L"");
        field.SetFocus();
        pump();
        for (WORD vk : {WORD('1'), WORD('2'), WORD('A'), WORD('B'), WORD('3')}) {
          Key(vk);
          pump();
        }
        EXPECT_EQ(std::wstring(field.GetWindowTextString().GetString()), L"123") << "window " << w << " field " << k;
      }
    }
  });
}

// ---- the IP set and the maintenance dialogs ------------------------------------------------

TEST(TabOrder, IpSetDialogInBothModes) {
  SetLanguage(1033);
  for (bool fixed : {false, true}) {
    Dlg_IPSet d(nullptr, nullptr);
    InModal(d, [&] {
      if (fixed) setharness::Press(d.m_Static);
      DialogPump(d.m_hWnd)();
      ASSERT_EQ(d.StaticMode(), fixed);
      ExpectReadingRound(d.m_hWnd, FirstControl(d.m_hWnd), DialogPump(d.m_hWnd), fixed ? "static" : "dynamic");
    });
  }
}

TEST(TabOrder, MaintenanceDialogs) {
  SetLanguage(1033);
  {
    Dlg_Backup d;
    InModal(d, [&] { ExpectReadingRound(d.m_hWnd, FirstControl(d.m_hWnd), DialogPump(d.m_hWnd), "backup"); });
  }
  {
    RestorePrep prep;
    prep.multiChannel = true;
    prep.modelCode = L"K7W-320";
    prep.profileKnown = false;
    Dlg_Restore d(prep);
    InModal(d, [&] { ExpectReadingRound(d.m_hWnd, FirstControl(d.m_hWnd), DialogPump(d.m_hWnd), "restore"); });
  }
  {
    Dlg_Debug d(L"K7W-700");
    InModal(d, [&] { ExpectReadingRound(d.m_hWnd, FirstControl(d.m_hWnd), DialogPump(d.m_hWnd), "troubleshooting"); });
  }
  {
    Dlg_Firmware d(kittest::FullFirmwareProbe(), kittest::FirmwareRows({L"K7W-411-V5.04.07-QT"}));
    InModal(d, [&] {
      ExpectReadingRound(d.m_hWnd, FirstControl(d.m_hWnd), DialogPump(d.m_hWnd), "firmware, folder");
      setharness::Press(d.m_FileMode);
      DialogPump(d.m_hWnd)();
      ExpectReadingRound(d.m_hWnd, FirstControl(d.m_hWnd), DialogPump(d.m_hWnd), "firmware, one file");
    });
  }
}

// ---- the firmware check centre -------------------------------------------------------------

// Its groups of outdated devices in a scrolled list: each group's box, device buttons and
// links, then Apply; a group or device out of view scrolls in when Tab reaches it.
struct CentreLook {
  const char* what;
  std::vector<std::pair<std::wstring, std::string>> devices;  // address, firmware
};

TEST(TabOrder, FirmwareCheckCentreGroupsAndTheirDevices) {
  SetLanguage(1033);
  const fwlist::Sites sites{L"http://first.test", L"http://second.test"};
  const std::string list =
      "R7_FW_VER=V6.09.05\r\nR7_FW_LOG=id=70\r\n0231_FW_VER=V1.00.05\r\n0231_FW_LOG=id=231\r\n"
      "R5_FW_VER=V7.01.05\r\nR5_FW_LOG=id=50\r\nC_FW_VER=A2.00.12\r\n";
  std::vector<std::pair<std::wstring, std::string>> many;
  for (int i = 1; i <= 20; ++i) many.emplace_back(L"10.9.2." + std::to_wstring(i), "CAM-V7.01.01");
  const std::vector<CentreLook> looks = {
      {"three groups", {{L"10.9.1.1", "CAM-V7.01.02"}, {L"10.9.1.2", "CAM-V7.01.03"}, {L"10.9.1.3", "K7W-V6.08.30"},
                        {L"10.9.1.4", "A2.00.11"}, {L"10.9.1.5", "CAM-V7.00.09"}}},
      {"one group of twenty, taller than the view", many},
  };
  for (const CentreLook& look : looks) {
    testlab::FakeFetcher fetcher;
    testlab::FakeDevices devices;
    fetcher.lists[fwlist::FirstListUrl(sites.first)] = list;
    fetcher.lists[fwlist::SecondListUrl(sites.second)] = list;
    BatchSelection rows;
    RowHandle handle = 1;
    for (const auto& d : look.devices) {
      devices.Reply(d.first, "SYSTEM_INFO", "Firmware Version = " + d.second + "\n");
      BatchRow r;
      r.row = handle++;
      r.ip = d.first;
      rows.rows.push_back(r);
    }
    devices.Reply(L"10.9.1.3", "SYSTEM_LOG", "ISP Firmware Version ISP-F-0231-V1.00.05\n");
    FirmwareCentreServices services;
    services.fetcher = &fetcher;
    services.io = &devices;
    services.sites = &sites;
    DlgDLCenter c(rows, Login{}, nullptr, services);
    ASSERT_TRUE(c.RunCheck()) << look.what;
    InModal(c, [&] { ExpectReadingRound(c.m_hWnd, FirstControl(c.m_hWnd), DialogPump(c.m_hWnd), look.what); });
  }
}

// ---- the main window -----------------------------------------------------------------------

// The program's frame with the main window in it, its grid and the strip below the rows
// (no discovery: nothing is broadcast).
class MainWindowTab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    frame = kittest::StartMainFrame(g_App, L"tab_order_test.ini");
    ASSERT_NE(frame, nullptr);
    AppPump();
  }
  void SetUp() override {
    ASSERT_TRUE(frame && frame->MainWindow() && frame->MainWindow()->m_hWnd);
    ::SetForegroundWindow(frame->m_hWnd);
    ::SetActiveWindow(frame->m_hWnd);
    AppPump();
  }
  static Dlg_AddRemove* Strip() { return dynamic_cast<Dlg_AddRemove*>(g_pDeviceGrid->GetStrip()); }
  static inline CMainFrame* frame = nullptr;
};

// In languages whose words lay the toolbar out otherwise (French and Hungarian: long words,
// Japanese), after the switch as the program makes it.
TEST_F(MainWindowTab, TabGoesRoundTheWholeWindowGridAndStripIncluded) {
  Dlg_Main* main = frame->MainWindow();
  ASSERT_NE(Strip(), nullptr);
  for (LANGID lang : {1033, 1036, 1038, 1041}) {
    SetLanguage(lang);
    frame->SendMessage(WM_LANGUAGE_CHANGED);
    AppPump();
    ::SetForegroundWindow(frame->m_hWnd);
    AppPump();
    // From the first control, and from inside the strip (its address field and its last button).
    for (HWND start : {FirstControl(main->m_hWnd), Strip()->m_Address.m_hWnd, Strip()->m_Remove.m_hWnd})
      ExpectReadingRound(main->m_hWnd, start, AppPump, "language " + std::to_string(lang) + ", from " + Name(start));
  }
  SetLanguage(1033);
  frame->SendMessage(WM_LANGUAGE_CHANGED);
  AppPump();
}

TEST_F(MainWindowTab, TabFromTheStripsLastButtonLeavesTheStrip) {
  Dlg_AddRemove* strip = Strip();
  ASSERT_NE(strip, nullptr);
  struct Case {
    HWND from;
    bool back;
    HWND to;
  };
  for (const Case& c : {Case{strip->m_Remove.m_hWnd, false, FirstControl(frame->MainWindow()->m_hWnd)},
                        Case{strip->m_Address.m_hWnd, true, g_pDeviceGrid->GetTree()->m_hWnd}}) {
    ::SetFocus(c.from);
    AppPump();
    Key(VK_TAB, c.back);
    AppPump();
    EXPECT_EQ(ControlOf(::GetFocus()), c.to) << Name(c.from) << (c.back ? " Shift+Tab" : " Tab") << " gave "
                                              << Name(::GetFocus());
  }
}

// The grid reached from the keyboard: Space on the caret row checks and unchecks it as a click
// on its check box does; a row whose box is disabled stays unchecked.
TEST_F(MainWindowTab, SpaceOnTheCaretRowPressesItsCheckBox) {
  JGridTree& grid = *g_pDeviceGrid;
  JTreeCtrl& tree = *grid.GetTree();
  const RowHandle first = grid.InsertRow(L"10.0.7.1", true, true);
  const RowHandle locked = grid.InsertRow(L"10.0.7.2", true, true);
  tree.SetCheckBoxEnabled(locked, false);
  AppPump();
  ::SetForegroundWindow(frame->m_hWnd);
  ::SetFocus(tree.m_hWnd);
  AppPump();
  struct Case {
    RowHandle caret;
    bool checkedAfter;
  };
  for (const Case& c : {Case{first, true}, Case{first, false}, Case{locked, false}}) {
    tree.SelectItem(JTreeCtrl::ItemOf(c.caret));
    AppPump();
    Key(VK_SPACE);
    AppPump();
    EXPECT_EQ(tree.IsChecked(c.caret), c.checkedAfter) << "row " << c.caret;
    EXPECT_EQ(::GetFocus(), tree.m_hWnd) << "the focus went to " << Name(::GetFocus());
  }
  tree.DeleteAllRows();
  AppPump();
}

}  // namespace

KITTEST_MAIN()
