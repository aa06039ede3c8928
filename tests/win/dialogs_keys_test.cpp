// Every skinned check box and option of every dialog pressed with Space, as a keyboard user
// presses it (SendInput, to the dialog in front), against the same button clicked: the dialog
// afterwards (every control's mark, shown and enabled state, text and choice), what Apply then
// saves, whether it warns and how the dialog ends must be the same, and the press must change
// something. Some cases also say what the result must be. The keys go to the window in front:
// the test runs alone (tests/CMakeLists.txt).
#include "tests/win/device_set_harness.h"

#include <memory>
#include <sstream>
#include <string>

#include "app/firmware_centre/dlg_dlcenter_win.h"
#include "app/settings_file/settings_file.h"
#include "dialogs/device_settings/device_settings.h"
#include "dialogs/device_settings/dlg_av_set_win.h"
#include "dialogs/device_settings/dlg_date_time_win.h"
#include "dialogs/device_settings/dlg_motion_win.h"
#include "dialogs/device_settings/dlg_url_win.h"
#include "dialogs/ip_set/dlg_ipset_win.h"
#include "dialogs/maintenance/dlg_debug_win.h"
#include "dialogs/maintenance/dlg_firmware_win.h"
#include "dialogs/maintenance/dlg_restore_win.h"
#include "tests/support/firmware_fakes.h"
#include "tests/win/firmware_rows.h"

using namespace setharness;

namespace {

// ---- what a dialog shows -----------------------------------------------------------------------

struct Snap {
  // Not read by SnapOne; the enumeration starts from the handle given to EnumChildWindows.
  HWND root;
  // Collects one line per control, in the order EnumChildWindows visits them, so two snapshots
  // compare as plain strings.
  std::ostringstream out;
};

// Called once per descendant window. It writes the control id, class, shown or hidden, and
// disabled; the mark of a skinned button; the text of an edit; and the selection of a combo box.
// Returning TRUE keeps the enumeration going over every control.
BOOL CALLBACK SnapOne(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<Snap*>(p);
  // Class names longer than 31 characters are cut. The comparisons with "Edit" and "ComboBox"
  // below still match because those names fit.
  wchar_t cls[32] = L"";
  ::GetClassNameW(h, cls, 32);
  s->out << ::GetDlgCtrlID(h) << ":" << labelfit::Utf8(cls) << (::IsWindowVisible(h) ? " shown" : " hidden")
         << (::IsWindowEnabled(h) ? "" : " disabled");
  // FromHandlePermanent finds only windows that have a permanent CWnd object, and dynamic_cast
  // keeps only JButton ones, so only skinned buttons report a mark.
  if (auto* b = dynamic_cast<JButton*>(CWnd::FromHandlePermanent(h))) s->out << (b->m_Checked ? " checked" : "");
  const std::wstring kind = cls;
  if (kind == L"Edit") {
    // Edit text beyond 63 characters is cut, so a difference past that point would not show in a
    // snapshot.
    wchar_t text[64] = L"";
    ::GetWindowTextW(h, text, 64);
    s->out << " \"" << labelfit::Utf8(text) << "\"";
  }
  // CB_GETCURSEL gives -1 when nothing is chosen, so "no choice" is recorded as "#-1".
  if (kind == L"ComboBox") s->out << " #" << ::SendMessageW(h, CB_GETCURSEL, 0, 0);
  s->out << "\n";
  return TRUE;
}

// Every control of the dialog, its pages' included, in window order.
std::string Snapshot(CWnd& dlg) {
  // EnumChildWindows walks all descendants, not only direct children, so controls on tab pages
  // appear too.
  Snap s{dlg.m_hWnd, {}};
  ::EnumChildWindows(dlg.m_hWnd, &SnapOne, reinterpret_cast<LPARAM>(&s));
  return s.out.str();
}

JButton& ButtonIn(CWnd& w, UINT id) {
  CWnd* c = w.GetDlgItem(static_cast<int>(id));
  auto* b = c ? dynamic_cast<JButton*>(CWnd::FromHandlePermanent(c->m_hWnd)) : nullptr;
  EXPECT_NE(b, nullptr) << "no skinned button " << id;
  static JButton none;
  return b ? *b : none;
}

// A click as the button gets it from the mouse.
void Click(JButton& b) {
  // Sent, not posted, so the button's handling is finished when Click returns. This is used for
  // prepare steps, where no box is expected. The point (3, 3) lies inside the button.
  b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// ---- the cases -------------------------------------------------------------------------------

struct World {
  // Each run builds a fresh World, so the click run and the Space run start from identical
  // records. Saved reads these records after the dialog closes.
  DeviceSettings records;
  // Only the firmware check centre case sets this. PressOnce appends its text to the saved result,
  // so the key run and the click run are compared on it too.
  std::function<std::string()> handedOn;  // what the dialog handed its caller
  // The stand-in lists and devices of the firmware check centre.
  testlab::FakeFetcher fetcher;
  testlab::FakeDevices devices;
  // The centre case uses these two sites to key the lists it puts into the fetcher.
  fwlist::Sites sites{L"http://first.test", L"http://second.test"};
};

struct Outcome {
  // before and after are Snapshot texts taken around the press. saved is the settings text from
  // Saved plus any handed-on text.
  std::string before, after, saved;
  bool warned = false;  // a warning came after the press or after Apply
  // What DoModal returned, compared between the two runs.
  INT_PTR result = 0;
};

struct Case {
  const char* name;
  // Builds the dialog from the run's World; it is called once per run.
  std::function<std::unique_ptr<Dlg_Base>(World&)> make;
  // Picks the skinned button that is pressed once by a click and once by Space.
  std::function<JButton&(Dlg_Base&)> target;
  std::function<void(Dlg_Base&)> prepare;  // clicks and typing before the press
  UINT applyId;                            // clicked after the press; 0: the dialog is cancelled
  // Returns an empty string when the outcome is acceptable, otherwise a description that becomes
  // the failure message.
  std::function<std::string(const Outcome&)> wrong;  // what is wrong with the result, or empty
  // Decides whether the test demands that before and after differ or that they match.
  bool changes = true;  // false: the press is refused and leaves the dialog as it was
};

// Only the family is set; every other field keeps its default.
CheckedPlatforms Platforms(const wchar_t* family) {
  CheckedPlatforms p;
  p.family = family;
  return p;
}

// Valid only for dialogs made by SettingsCase. Page indexes Pages() by the tab number without
// checking it.
Dlg_DeviceSet& Set(Dlg_Base& d) { return static_cast<Dlg_DeviceSet&>(d); }
CWnd& Page(Dlg_Base& d, int tab) { return *Set(d).Pages()[static_cast<std::size_t>(tab)]; }

// A device settings case: the dialog with the records as set up, on that tab, the button of
// that id on its page.
Case SettingsCase(const char* name, int tab, std::function<void(DeviceSettings&)> records, UINT id,
                  std::function<void(Dlg_Base&)> prepare = nullptr,
                  std::function<std::string(const Outcome&)> wrong = nullptr) {
  Case c;
  c.name = name;
  // The record setup runs on the World's records before the dialog is constructed from them, so
  // the dialog opens showing that setup.
  c.make = [records](World& w) {
    if (records) records(w.records);
    return std::make_unique<Dlg_DeviceSet>(w.records, Platforms(L"K7W-702"));
  };
  c.target = [tab, id](Dlg_Base& d) -> JButton& { return ButtonIn(Page(d, tab), id); };
  // The tab is always shown first, so the target button is on the visible page before any
  // case-specific clicks.
  c.prepare = [tab, prepare](Dlg_Base& d) {
    ShowTab(Set(d), tab);
    if (prepare) prepare(d);
  };
  // Settings cases always go on to Apply, so what the press changed reaches the saved text.
  c.applyId = Dlg_DeviceSet::IDC_APPLY;
  c.wrong = wrong;
  return c;
}

// Turns the records into the text an INI save would produce. The serializer gives UTF-16LE bytes,
// which are narrowed pair by pair: "S",0 becomes "S", and any pair with a non-zero high byte
// becomes "?". A trailing odd byte is dropped by the i + 1 < size test.
std::string Saved(const DeviceSettings& records) {
  IniDocument doc;
  SaveDeviceSettings(doc, records);
  const std::string bytes = doc.Serialize(SettingsSectionOrder());  // UTF-16LE
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += bytes[i + 1] ? '?' : bytes[i];
  return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// For dialogs outside the device settings. The World is not used, no result check is set, and
// applyId 0 means the dialog is cancelled after the press.
template <typename Dialog>
Case DialogCase(const char* name, std::function<std::unique_ptr<Dialog>()> make, UINT id,
                std::function<void(Dlg_Base&)> prepare = nullptr) {
  Case c;
  c.name = name;
  // Converts the dialog-specific pointer to the Dlg_Base pointer that Case holds.
  c.make = [make](World&) { return std::unique_ptr<Dlg_Base>(make()); };
  c.target = [id](Dlg_Base& d) -> JButton& { return ButtonIn(d, id); };
  c.prepare = prepare;
  c.applyId = 0;
  return c;
}

std::vector<Case> AllCases() {
  using DT = Dlg_DateTime;
  using MT = Dlg_Motion;
  using AV = Dlg_AVSet;
  // These setups turn a page's Enable on before the dialog opens. Cases without one start from
  // default records.
  auto dtOn = [](DeviceSettings& r) { r.dateTime.Enable = true; };
  auto mtOn = [](DeviceSettings& r) { r.motion.Enable = true; };
  auto avOn = [](DeviceSettings& r) { r.av.Enable = true; };
  // Makes a prepare step that clicks one button on one page, used to put the target into a state
  // where the press changes something.
  auto clickOn = [](int tab, UINT id) { return [tab, id](Dlg_Base& d) { Click(ButtonIn(Page(d, tab), id)); }; };
  // The four coordinates of motion window 1 chosen and typed.
  auto typedWindow = [](Dlg_Base& d) {
    CWnd& page = Page(d, kTabMotion);
    Click(ButtonIn(page, MT::IDC_COORDINATES));
    const wchar_t* values[4] = {L"10", L"20", L"200", L"120"};
    // The coordinate edits have ids three apart. For i = 0..3 this types into START_X, START_X+3,
    // START_X+6 and START_X+9 the values 10, 20, 200 and 120.
    for (int i = 0; i < 4; ++i) Control(page, MT::IDC_START_X + 3 * static_cast<UINT>(i)).SetWindowText(values[i]);
  };
  // Each entry names the button pressed. Where a prepare click is given, it first selects the
  // other option so that the press moves the choice back.
  std::vector<Case> cases = {
      SettingsCase("date and time: enable box", kTabDateTime, nullptr, DT::IDC_ENABLE),
      SettingsCase("date and time: Set Manually", kTabDateTime, dtOn, DT::IDC_MANUAL),
      SettingsCase("date and time: Sync Time", kTabDateTime, dtOn, DT::IDC_SNTP, clickOn(kTabDateTime, DT::IDC_MANUAL)),
      SettingsCase("date and time: Day Light Saving", kTabDateTime, dtOn, DT::IDC_DST,
                   clickOn(kTabDateTime, DT::IDC_MANUAL)),
      SettingsCase("motion: enable box", kTabMotion, nullptr, MT::IDC_ENABLE),
      SettingsCase("motion: all windows", kTabMotion, mtOn, MT::IDC_ALL_WINDOWS),
      SettingsCase("motion: window 2", kTabMotion, mtOn, MT::IDC_WINDOW + 1),
      SettingsCase("motion: PIR", kTabMotion, mtOn, MT::IDC_PIR),
      SettingsCase("motion: Full Image Size after typed coordinates", kTabMotion, mtOn, MT::IDC_FULL_IMAGE, typedWindow,
                   [](const Outcome& o) {
                     // After typed coordinates and Full Image Size, Apply must go through: no box,
                     // and the dialog ending with IDOK.
                     return o.warned || o.result != IDOK ? std::string("Apply refused the window") : std::string();
                   }),
      SettingsCase("motion: coordinates of window 3", kTabMotion, mtOn, MT::IDC_COORDINATES + 2),
      SettingsCase("motion: device's own window 2", kTabMotion, mtOn, MT::IDC_KEEP + 1),
      SettingsCase("video/audio: enable box", kTabAv, nullptr, AV::IDC_ENABLE),
      SettingsCase("video/audio: Dual", kTabAv, avOn, AV::IDC_DUAL, nullptr,
                   [](const Outcome& o) {
                     // The saved text must carry the dual stream value; on failure the whole saved
                     // text is shown.
                     return Has(o.saved, "Stream Mode=2") ? std::string() : "saved no dual stream:\n" + o.saved;
                   }),
      SettingsCase("video/audio: Single after Dual", kTabAv, avOn, AV::IDC_SINGLE, clickOn(kTabAv, AV::IDC_DUAL),
                   [](const Outcome& o) {
                     return Has(o.saved, "Stream Mode=1") ? std::string() : "saved no single stream:\n" + o.saved;
                   }),
      SettingsCase("video/audio: Triple", kTabAv, avOn, AV::IDC_TRIPLE),
      SettingsCase("video/audio: audio off", kTabAv, avOn, AV::IDC_AUDIO_OFF, clickOn(kTabAv, AV::IDC_AUDIO_ON)),
      SettingsCase("video/audio: audio on", kTabAv, avOn, AV::IDC_AUDIO_ON, clickOn(kTabAv, AV::IDC_AUDIO_OFF)),
      SettingsCase("URL: enable box", kTabUrl, nullptr, Dlg_URL::IDC_ENABLE),
  };
  // Every IP set case builds its dialog with both constructor arguments null.
  auto ipSet = [] { return std::make_unique<Dlg_IPSet>(nullptr, nullptr); };
  cases.push_back(DialogCase<Dlg_IPSet>("IP set: Static IP Address", ipSet, Dlg_IPSet::IDC_STATIC));
  cases.push_back(DialogCase<Dlg_IPSet>("IP set: Dynamic IP Address", ipSet, Dlg_IPSet::IDC_DYNAMIC,
                                        [](Dlg_Base& d) { Click(ButtonIn(d, Dlg_IPSet::IDC_STATIC)); }));
  // Two rows with the same firmware name feed the dialog, together with a full probe.
  auto firmware = [] { return std::make_unique<Dlg_Firmware>(kittest::FullFirmwareProbe(), kittest::FirmwareRows({L"K7W-411-V5.04.07-QT", L"K7W-411-V5.04.07-QT"})); };
  // Like clickOn, but for a button directly in the dialog rather than on a page.
  auto clickIn = [](UINT id) { return [id](Dlg_Base& d) { Click(ButtonIn(d, id)); }; };
  cases.push_back(DialogCase<Dlg_Firmware>("firmware: One file for all devices", firmware, Dlg_Firmware::IDC_FILE_MODE));
  cases.push_back(DialogCase<Dlg_Firmware>("firmware: from the network", firmware, Dlg_Firmware::IDC_NETWORK_MODE));
  cases.push_back(DialogCase<Dlg_Firmware>("firmware: from a folder", firmware, Dlg_Firmware::IDC_FOLDER_MODE,
                                           clickIn(Dlg_Firmware::IDC_FILE_MODE)));
  cases.push_back(DialogCase<Dlg_Firmware>("firmware: all channels", firmware, Dlg_Firmware::IDC_ALL_CHANNELS,
                                           clickIn(Dlg_Firmware::IDC_FILE_MODE)));
  cases.push_back(DialogCase<Dlg_Firmware>("firmware: one channel", firmware, Dlg_Firmware::IDC_ONE_CHANNEL,
                                           [](Dlg_Base& d) {
                                             Click(ButtonIn(d, Dlg_Firmware::IDC_FILE_MODE));
                                             Click(ButtonIn(d, Dlg_Firmware::IDC_ALL_CHANNELS));
                                           }));
  // The restore dialog opens with several channels, a model code and no known profile.
  auto restore = [] {
    RestorePrep prep;
    prep.multiChannel = true;
    prep.modelCode = L"K7W-320";
    prep.profileKnown = false;
    return std::make_unique<Dlg_Restore>(prep);
  };
  cases.push_back(DialogCase<Dlg_Restore>("restore: One file for all devices", restore, Dlg_Restore::IDC_ONE_FILE));
  cases.push_back(DialogCase<Dlg_Restore>("restore: from a folder", restore, Dlg_Restore::IDC_FROM_FOLDER,
                                          clickIn(Dlg_Restore::IDC_ONE_FILE)));
  cases.push_back(DialogCase<Dlg_Restore>("restore: channel configurations", restore,
                                          Dlg_Restore::IDC_CHANNEL_CONFIGS, clickIn(Dlg_Restore::IDC_ONE_FILE)));
  cases.push_back(DialogCase<Dlg_Restore>("restore: device configuration", restore, Dlg_Restore::IDC_DEVICE_CONFIG,
                                          [](Dlg_Base& d) {
                                            Click(ButtonIn(d, Dlg_Restore::IDC_ONE_FILE));
                                            Click(ButtonIn(d, Dlg_Restore::IDC_CHANNEL_CONFIGS));
                                          }));
  // The debug dialog is given a model code; the refused case below gives it an empty one.
  auto debug = [] { return std::make_unique<Dlg_Debug>(L"K7W-700"); };
  cases.push_back(DialogCase<Dlg_Debug>("troubleshooting: Bootloader&Firmware", debug, Dlg_Debug::IDC_BOOTLOADER));
  cases.push_back(DialogCase<Dlg_Debug>("troubleshooting: black box", debug, Dlg_Debug::IDC_BLACKBOX,
                                        clickIn(Dlg_Debug::IDC_BOOTLOADER)));
  // Devices of different platforms: the option is refused with a box, the first stays chosen.
  Case refused = DialogCase<Dlg_Debug>("troubleshooting: Bootloader&Firmware refused", [] {
    return std::make_unique<Dlg_Debug>(L"");
  }, Dlg_Debug::IDC_BOOTLOADER);
  // The refused press must raise a box. Afterwards control 1235 must still be shown checked and
  // control 1236 must not be checked.
  refused.wrong = [](const Outcome& o) -> std::string {
    if (!o.warned) return "no box";
    if (!Has(o.after, "1235:Button shown checked\n") || Has(o.after, "1236:Button shown checked"))
      return "the refused option chosen:\n" + o.after;
    return "";
  };
  // With changes false, the test requires the click to leave the snapshot untouched.
  refused.changes = false;
  cases.push_back(refused);
  // The firmware check centre: a group's tick box, then Apply hands back its devices.
  Case centre;
  centre.name = "firmware check centre: a group's tick box";
  // Both sites serve the same list, and the one device answers with a firmware version. RunCheck
  // must succeed before DoModal so the centre's rows exist when the target is looked up.
  centre.make = [](World& w) {
    const std::string list = "R5_FW_VER=V7.01.05\r\nR5_FW_LOG=id=50\r\n";
    w.fetcher.lists[fwlist::FirstListUrl(w.sites.first)] = list;
    w.fetcher.lists[fwlist::SecondListUrl(w.sites.second)] = list;
    w.devices.Reply(L"10.9.1.1", "SYSTEM_INFO", "Firmware Version = CAM-V7.01.02\n");
    FirmwareCentreServices services;
    services.fetcher = &w.fetcher;
    services.io = &w.devices;
    services.sites = &w.sites;
    BatchSelection rows;
    BatchRow row;
    row.row = 1;
    row.ip = L"10.9.1.1";
    rows.rows.push_back(row);
    auto d = std::make_unique<DlgDLCenter>(rows, Login{}, nullptr, services);
    EXPECT_TRUE(d->RunCheck());
    DlgDLCenter* c = d.get();
    // Captures the raw dialog pointer. It is called in PressOnce after DoModal returns, while the
    // unique_ptr there still owns the dialog.
    w.handedOn = [c] {
      std::string chosen = "chosen:";
      for (const std::wstring& a : c->Chosen()) chosen += " " + labelfit::Utf8(a);
      return chosen;
    };
    return std::unique_ptr<Dlg_Base>(std::move(d));
  };
  // The target is the check box of the first row that RunCheck produced.
  centre.target = [](Dlg_Base& d) -> JButton& { return static_cast<DlgDLCenter&>(d).Rows().front()->m_Check; };
  centre.applyId = DlgDLCenter::IDC_APPLY;
  // Apply must hand back the device of the row that was ticked.
  centre.wrong = [](const Outcome& o) {
    return Has(o.saved, "chosen: 10.9.1.1") ? std::string() : "the ticked group's device not handed on: " + o.saved;
  };
  cases.push_back(centre);
  return cases;
}

// ---- one run ---------------------------------------------------------------------------------

Outcome PressOnce(const Case& c, bool byKey) {
  // Builds the dialog, then drives it through phases from a timer script while DoModal runs. since
  // counts the ticks spent in the current phase; next resets it whenever the phase changes.
  World world;
  std::unique_ptr<Dlg_Base> d = c.make(world);
  Outcome out;
  enum Phase { kShown, kPrepared, kPressed, kApplied, kClosing } phase = kShown;
  int since = 0;
  auto next = [&](Phase p) {
    phase = p;
    since = 0;
  };
  // The callback gives false once the dialog window is gone, or after it forces a stalled dialog
  // closed; otherwise it gives true.
  kittest::Script script([&](int tick) {
    ++since;
    if (!d->m_hWnd) return false;
    // After 300 ticks the case fails with its phase number. Any open box is OK'd and the dialog is
    // cancelled, so a hang never stops the whole test.
    if (tick > 300) {
      ADD_FAILURE() << c.name << ": stuck in phase " << phase;
      if (HWND w = ShownWarning()) ::PostMessageW(w, WM_COMMAND, IDOK, 0);
      d->PostMessage(WM_COMMAND, IDCANCEL);
      return false;
    }
    // While the dialog is hidden nothing is done, but since still counts up.
    if (!d->IsWindowVisible()) return true;
    switch (phase) {
      case kShown:
        // The dialog must be in front before preparing, because SendInput delivers Space to the
        // foreground window; this step repeats until it is.
        if (since < 4) return true;
        ::SetForegroundWindow(d->m_hWnd);
        if (::GetForegroundWindow() != d->m_hWnd) return true;
        if (c.prepare) c.prepare(*d);
        next(kPrepared);
        return true;
      case kPrepared: {
        // The three ticks let the prepare clicks settle before the before snapshot is taken.
        if (since < 3) return true;
        out.before = Snapshot(*d);
        JButton& b = c.target(*d);
        // Space acts on the focused control, so the target must hold focus in both runs to keep
        // them alike.
        b.SetFocus();
        EXPECT_EQ(::GetFocus(), b.m_hWnd) << c.name << ": the button takes no focus";
        if (byKey) {
          kittest::Tap(VK_SPACE);
        } else {  // posted: a box that the press raises runs its loop outside this step
          // The mouse press is posted rather than sent. A box the press raises then runs its loop
          // outside this step, as it would after Space.
          b.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
          b.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        }
        next(kPressed);
        return true;
      }
      case kPressed:
        // A box is OK'd, and since is reset so the after snapshot waits four ticks past the box.
        if (HWND w = ShownWarning()) {  // the press refused with a box, closed with OK
          out.warned = true;
          ::PostMessageW(w, WM_COMMAND, IDOK, 0);
          since = 0;
          return true;
        }
        if (since < 4) return true;
        out.after = Snapshot(*d);
        // Apply is posted as the button's own BN_CLICKED notification, with its window handle. A
        // case with applyId 0 is cancelled instead.
        if (c.applyId)
          d->PostMessage(WM_COMMAND, MAKEWPARAM(c.applyId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(d->GetDlgItem(static_cast<int>(c.applyId))->m_hWnd));
        else
          d->PostMessage(WM_COMMAND, IDCANCEL);
        next(c.applyId ? kApplied : kClosing);
        return true;
      case kApplied:
        // A box after Apply is OK'd and the dialog cancelled. With no box for 20 ticks, the dialog
        // is cancelled as well.
        if (HWND w = ShownWarning()) {
          out.warned = true;
          ::PostMessageW(w, WM_COMMAND, IDOK, 0);
          d->PostMessage(WM_COMMAND, IDCANCEL);
          next(kClosing);
        } else if (since > 20) {
          d->PostMessage(WM_COMMAND, IDCANCEL);
          next(kClosing);
        }
        return true;
      case kClosing:
        return true;
    }
    return true;
  }, 400);
  // The script runs inside DoModal's loop. The saved text is taken only after the dialog has
  // closed.
  out.result = d->DoModal();
  out.saved = Saved(world.records) + (world.handedOn ? world.handedOn() : std::string());
  return out;
}

// Each case runs twice, first by a posted click and then by Space, and every part of the two
// outcomes must match.
TEST(DialogsFromTheKeyboard, SpaceOnEverySkinnedCheckBoxAndOptionDoesWhatAClickDoes) {
  LanguageGuard guard;
  // Fixed to English so the captured text is the same from run to run.
  SetLanguage(1033);
  for (const Case& c : AllCases()) {
    const Outcome clicked = PressOnce(c, false);
    const Outcome keyed = PressOnce(c, true);
    // The change check uses only the click run; the key run must then equal it.
    if (c.changes)
      EXPECT_NE(clicked.after, clicked.before) << c.name << ": the click changed nothing";
    else
      EXPECT_EQ(clicked.after, clicked.before) << c.name << ": the refused click changed the dialog";
    EXPECT_EQ(keyed.after, clicked.after) << c.name << ": the dialog after Space";
    EXPECT_EQ(keyed.saved, clicked.saved) << c.name << ": saved";
    EXPECT_EQ(keyed.warned, clicked.warned) << c.name << ": warning";
    EXPECT_EQ(keyed.result, clicked.result) << c.name << ": result";
    if (c.wrong) {
      EXPECT_EQ(c.wrong(keyed), "") << c.name << " by Space";
      EXPECT_EQ(c.wrong(clicked), "") << c.name << " by a click";
    }
  }
}

// The device settings pages from the keyboard: Tab reaches the selected tab, the arrows choose
// the page there, Ctrl+Tab and Ctrl+Shift+Tab switch pages round the strip from anywhere in the
// dialog; the focus never stays in a page that goes. The focused tab and enable box show their
// mark: screenshots in English and French.
TEST(DialogsFromTheKeyboard, DeviceSettingsPages) {
  LanguageGuard guard;
  // Runs the whole walk once in English and once in French (0x040C), taking screenshots in each.
  for (LANGID lang : {LANGID(1033), LANGID(0x040C)}) {
    SetLanguage(lang);
    const std::wstring tag = lang == 1033 ? L"en" : L"fr";
    DeviceSettings records;
    records.dateTime.Enable = true;
    Dlg_DeviceSet d(records, Platforms(L"K7W-702"));
    JTabCtrl& strip = d.Tabs();
    // Gives the strip index of the tab button with that handle, or -1 when the focus is not on the
    // strip.
    auto tabOf = [&](HWND h) {
      for (int i = 0; i < strip.GetTabCount(); ++i)
        if (strip.GetTabButton(i)->m_hWnd == h) return i;
      return -1;
    };
    // True only if the page of that tab is visible and every other page is hidden.
    auto pageShown = [&](int tab) {
      for (int i = 0; i < strip.GetTabCount(); ++i)
        if ((Page(d, i).IsWindowVisible() != FALSE) != (i == tab)) return false;
      return true;
    };
    // Makes a step that taps one key with the given modifiers held and moves on at once.
    auto key = [](WORD vk, std::initializer_list<WORD> held = {}) {
      return [vk, held] {
        kittest::Tap(vk, held);
        return true;
      };
    };
    // Checks the selection, the shown page and the focus. It always returns true, so the walk
    // carries on after a failure and the later checks still report.
    auto expect = [&](const char* what, int selected, std::function<bool()> focusOk) {
      return [&, what, selected, focusOk] {
        EXPECT_EQ(strip.GetSelected(), selected) << what;
        EXPECT_TRUE(pageShown(selected)) << what;
        EXPECT_TRUE(focusOk()) << what << ": the focus is on " << ::GetDlgCtrlID(::GetFocus());
        return true;
      };
    };
    // True when the focus is on that tab's button of the strip.
    auto onTab = [&](int tab) { return [&, tab] { return tabOf(::GetFocus()) == tab; }; };
    int tabs = 0;
    // The steps run in order. The Tab-until step returns false to be run again.
    RunWith(d, {
        [&] {
          ::SetForegroundWindow(d.m_hWnd);
          return ::GetForegroundWindow() == d.m_hWnd;
        },
        // Tab until the strip has the focus (a few stops at most).
        [&] {
          if (tabOf(::GetFocus()) >= 0) return true;
          // After 12 Tabs it gives up with a failure and lets the walk go on.
          if (++tabs > 12) {
            ADD_FAILURE() << "Tab never reached the tabs";
            return true;
          }
          kittest::Tap(VK_TAB);
          return false;
        },
        expect("Tab to the strip", kTabDateTime, onTab(kTabDateTime)),
        [&] {
          // Captures the focused tab's mark; the tag keeps the English and French images apart.
          Shot(d, L"keys_device_settings_tab_" + tag);
          return true;
        },
        key(VK_RIGHT), expect("Right", kTabMotion, onTab(kTabMotion)),
        key(VK_LEFT), expect("Left", kTabDateTime, onTab(kTabDateTime)),
        // Into the page: its enable box.
        key(VK_TAB), expect("Tab into the page", kTabDateTime,
                            [&] { return ::GetFocus() == ButtonIn(Page(d, kTabDateTime), Dlg_DateTime::IDC_ENABLE).m_hWnd; }),
        [&] {
          Shot(d, L"keys_device_settings_enable_box_" + tag);
          return true;
        },
        key(VK_TAB, {VK_CONTROL}), expect("Ctrl+Tab from the page", kTabMotion, onTab(kTabMotion)),
        key(VK_TAB, {VK_CONTROL}), expect("Ctrl+Tab", kTabAv, onTab(kTabAv)),
        key(VK_TAB, {VK_CONTROL}), expect("Ctrl+Tab", kTabUrl, onTab(kTabUrl)),
        key(VK_TAB, {VK_CONTROL}), expect("Ctrl+Tab round", kTabDateTime, onTab(kTabDateTime)),
        key(VK_TAB, {VK_CONTROL, VK_SHIFT}), expect("Ctrl+Shift+Tab round", kTabUrl, onTab(kTabUrl)),
        key(VK_TAB, {VK_CONTROL, VK_SHIFT}), expect("Ctrl+Shift+Tab", kTabAv, onTab(kTabAv)),
        // From Apply the focus stays on Apply.
        [&] {
          // With focus on Apply, Ctrl+Tab must still move the strip from the video/audio page to
          // URL while the focus stays on Apply.
          d.GetDlgItem(Dlg_DeviceSet::IDC_APPLY)->SetFocus();
          kittest::Tap(VK_TAB, {VK_CONTROL});
          return true;
        },
        expect("Ctrl+Tab from Apply", kTabUrl,
               [&] { return ::GetFocus() == d.GetDlgItem(Dlg_DeviceSet::IDC_APPLY)->m_hWnd; }),
    });
  }
}

}  // namespace

KITTEST_MAIN()
