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

#include <functional>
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
#include "tests/win/firmware_rows.h"
#include "tests/win/kit_controls_support.h"
#include "tests/win/placement_support.h"

namespace {

using namespace placement;

class App : public CWinApp {};
App g_App;

constexpr LANGID kEnglish = 1033, kFrench = 0x040C, kSpanish = 0x0C0A;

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

// A press of a skinned button as the mouse makes it.
void Press(CWnd& b) {
  b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}
void PostPress(CWnd& b) {
  b.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  b.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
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
  Dlg_Firmware firmware(probe, kittest::FirmwareRows({L"K7W-411-V5.04.07-QT"}));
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
