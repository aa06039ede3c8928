// Dialogs that change size under the user's mouse (input through the system's input queue,
// SendInput) on a screen of 1024 x 768 whose main window fills it or has been left over its
// bottom right corner: the device settings dialog made tall by a page's enable box, its motion
// page's help box, the IP set dialog's static form and the firmware dialog's one-file form. Each
// stays inside the work area, moved only as far as it must be, and the help box opens over the
// dialog. The test moves the display's one mouse: it runs alone (tests/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/device_settings/dlg_date_time_win.h"
#include "dialogs/device_settings/dlg_motion_win.h"
#include "dialogs/ip_set/dlg_ipset_win.h"
#include "dialogs/maintenance/dlg_firmware_win.h"
#include "kit/jbutton.h"
#include "kit/lang.h"
#include "tests/win/device_set_harness.h"
#include "tests/win/kit_controls_support.h"
#include "tests/win/placement_support.h"

namespace {

using namespace placement;

class App : public CWinApp {};
App g_App;

// ---- the mouse -------------------------------------------------------------------------------

using kittest::Mouse;

// A click on the middle of the part of a skinned button's image that shows (a tab's image is
// wider than its button).
void Click(JButton& b) {
  CRect shown;
  b.GetClientRect(&shown);
  ::IntersectRect(&shown, &shown, &b.m_ImageRect);
  POINT at = shown.CenterPoint();
  b.ClientToScreen(&at);
  kittest::ClickAt(at);
}

JButton& Button(CWnd& parent, UINT id) {
  return *dynamic_cast<JButton*>(CWnd::FromHandlePermanent(parent.GetDlgItem(static_cast<int>(id))->m_hWnd));
}

// A step that clicks a button (one the dialog has made before it opens).
Step Clicks(JButton& b) {
  return [&b](HWND) {
    Click(b);
    return true;
  };
}

// A step that waits until the window in front has changed its size from `before`, then checks it.
Step Grew(const Check& c, const std::string& what, const CRect* before) {
  auto waited = std::make_shared<int>(0);
  return [&c, what, before, waited](HWND front) {
    if (RectOf(front).Size() == before->Size() && ++*waited < 40) return false;
    c.Resized(front, *before, what);
    return true;
  };
}

const CRect kSmallScreen(0, 0, 1024, 768);

std::vector<Place> Places() {
  return {{"main window filling a 1024 x 768 screen", CRect(0, 0, 1024, 768), kSmallScreen},
          {"main window left over the bottom right corner", CRect(500, 420, 1524, 1188), kSmallScreen}};
}

TEST(PlacementByMouse, DialogsThatGrowStayOnTheScreen) {
  SetLanguage(1033);
  for (const Place& place : Places()) {
    Main main(place);
    ASSERT_TRUE(main.m_hWnd);
    Check c{main, place.name};

    {  // device settings: a page enabled, then the motion page's help
      DeviceSettings records;
      records.motion.Enable = true;
      Dlg_DeviceSet d(records, CheckedPlatforms());
      auto& dateTime = *d.Pages()[setharness::kTabDateTime];
      auto& motion = *d.Pages()[setharness::kTabMotion];
      CRect at, tall;
      Drive(main, [&] { d.DoModal(); },
            {[&](HWND front) {
               at = RectOf(front);
               return true;
             },
             [&](HWND) {
               Click(Button(dateTime, Dlg_DateTime::IDC_ENABLE));
               return true;
             },
             Grew(c, "Device Settings with a page enabled", &at),
             [&](HWND front) {
               tall = RectOf(front);
               Click(*d.Tabs().GetTabButton(setharness::kTabMotion));
               return true;
             },
             [&](HWND) {
               if (!motion.IsWindowVisible()) return false;
               Click(Button(motion, Dlg_Motion::IDC_MOTION_HELP));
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
               EXPECT_EQ(RectOf(front), tall) << "Device Settings moved, " << c.where;
               return true;
             }},
            "Device Settings");
    }
    {  // IP set: the static form and back
      Dlg_IPSet d(nullptr, nullptr);
      CRect at, grown;
      Drive(main, [&] { d.DoModal(); },
            {Opened(c, "IP set", nullptr, &at), Clicks(d.m_Static), Grew(c, "IP set with a static address", &at),
             [&](HWND front) {
               grown = RectOf(front);
               Click(d.m_Dynamic);
               return true;
             },
             Grew(c, "IP set back to DHCP", &grown)},
            "IP set");
    }
    {  // firmware: one file for all devices adds the MD5 row
      FirmwareProbe probe;
      probe.platform = L"K7W-411";
      probe.hasFamilyModel = true;
      probe.needsMd5 = true;
      BatchSelection rows;
      BatchRow row;
      row.row = 1;
      row.ip = L"10.9.1.1";
      row.firmware = L"K7W-411-V5.04.07-QT";
      rows.rows.push_back(row);
      Dlg_Firmware d(probe, rows);
      CRect at;
      Drive(main, [&] { d.DoModal(); },
            {Opened(c, "Firmware Upgrade", nullptr, &at), Clicks(d.m_FileMode),
             Grew(c, "Firmware Upgrade with one file", &at)},
            "Firmware Upgrade");
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kittest::Environment);
  return RUN_ALL_TESTS();
}
