/*
 * Runs the firmware check centre. RunFirmwareCentre builds a DlgDLCenter and runs its check under
 * a gated wait box, stopping and joining the check afterwards. The centre is shown modally only if
 * the lists were fetched. OnInitDialog stacks one Dlg_RGroup per non-empty result list inside a
 * scrollable RWnd container, with Apply below it. Apply gathers the texts of the ticked rows from
 * the container. Each row's device buttons pass their address to the HTML dialog's script, and its
 * links open the release notes in the browser.
 */
#include "app/firmware_centre/dlg_dlcenter_win.h"

#include <algorithm>

#include "app/batch/batch_ui_win.h"
#include "app/firmware_centre/firmware_list_fetch_win.h"
#include "app/settings_file/settings_file.h"
#include "kit/browser.h"
#include "kit/jhtmldlg.h"
#include "kit/jmessagebox.h"
#include "kit/lang.h"
#include "kit/palette.h"
#include "kit/tab_order.h"
#include "res/strings/centre_strings.h"

namespace {

constexpr int kLinkHeight = 19;
constexpr int kLinkPadding = 6;  // beside a link's text
// The firmware link sits at y 20 when it is alone; with the ISP link shown, the two sit at 12 and
// 32.
constexpr int kLinkTopAlone = 20, kLinkTopFirst = 12, kLinkTopSecond = 32;
// The separator under each row stops 30 px short of both edges.
constexpr int kSeparatorInset = 30;
constexpr int kButtonWidth = 109, kButtonHeight = 26;

// Measures single-line text in g_Font on the window's client DC, then puts the DC's old font back.
int TextWidth(CWnd* w, const CString& text) {
  CClientDC dc(w);
  CFont* old = dc.SelectObject(&g_Font);
  CRect r(0, 0, 0, 0);
  dc.DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  dc.SelectObject(old);
  return r.Width();
}

}  // namespace

// ---- one group -------------------------------------------------------------------------

Dlg_RGroup::Dlg_RGroup(std::vector<std::wstring> addresses, std::wstring fwLogUrl, std::wstring ispLogUrl)
    : Dlg_Base(IDD, nullptr),
      m_Addresses(std::move(addresses)),
      m_FwLogUrl(std::move(fwLogUrl)),
      m_IspLogUrl(std::move(ispLogUrl)),
      m_Template(WS_CHILD | DS_CONTROL, 0, 0, 200, 50) {
  m_Template.AddControl(L"BUTTON", L"", IDC_FW_LOG, BS_OWNERDRAW | WS_TABSTOP, 120, 5, 60, 12);
  m_Template.AddControl(L"BUTTON", L"", IDC_ISP_LOG, BS_OWNERDRAW | WS_TABSTOP, 120, 20, 60, 12);
}

Dlg_RGroup::~Dlg_RGroup() {
  // The device buttons go before the row's window.
  m_Devices.clear();
}

BOOL Dlg_RGroup::CreateIn(CWnd* container) { return CreateIndirect(m_Template.Get(), container); }

// For 3 devices: max(14*3+40, 20+20*3+2) = max(82, 82) = 82. For 5 devices: max(110, 122) = 122,
// because the button stack wins.
int Dlg_RGroup::HeightFor(std::size_t devices) {
  const int n = static_cast<int>(devices);
  return std::max(14 * n + 40, kDeviceY + 20 * n + 2);
}

BOOL Dlg_RGroup::OnInitDialog() {
  Dlg_Base::OnInitDialog();
  // With FALSE, DDX_Control subclasses the two template buttons as JButtons here, without a
  // DoDataExchange override.
  CDataExchange dx(this, FALSE);
  DDX_Control(&dx, IDC_FW_LOG, m_FwLog);
  DDX_Control(&dx, IDC_ISP_LOG, m_IspLog);
  m_FwLog.SetWindowText(LoadLangString(IDS_LINK_FW_LOG));
  m_IspLog.SetWindowText(LoadLangString(IDS_LINK_ISP_LOG));

  // The tick box and the device buttons have no id of their own, so no text of the string
  // table becomes their caption.
  m_Check.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                 CRect(kCheckX, kCheckY, kCheckX + 14, kCheckY + 14), this, 0);
  // Device buttons are 19 px high and stacked 20 px apart (one pixel of gap), starting at y 20.
  int y = kDeviceY;
  for (const std::wstring& address : m_Addresses) {
    auto button = std::make_unique<JButton>(jbutton::LAYOUT_IMAGE);
    button->m_BackColour = SKIN_WHITE;
    button->Create(address.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                   CRect(kDeviceX, y, kDeviceX + kDeviceWidth, y + kDeviceHeight), this, 0);
    y += kDeviceHeight + 1;
    m_Devices.push_back(std::move(button));
  }
  // Without an ISP URL, the firmware link takes the lone position and the ISP link is hidden.
  const bool isp = !m_IspLogUrl.empty();
  m_FwLog.MoveWindow(kLinkX, isp ? kLinkTopFirst : kLinkTopAlone, kDeviceWidth, kLinkHeight, FALSE);
  m_IspLog.MoveWindow(kLinkX, kLinkTopSecond, kDeviceWidth, kLinkHeight, FALSE);
  m_IspLog.ShowWindow(isp ? SW_SHOW : SW_HIDE);
  LayoutButtons();
  return TRUE;
}

void Dlg_RGroup::LayoutButtons() {
  m_Check.m_BackColour = SKIN_WHITE;
  m_Check.SetImages(328, 328, 327, 329, 14, 14);
  for (auto& b : m_Devices) b->SetImages(0, 0, 0, 0, kDeviceWidth, kDeviceHeight);
  // Each link as wide as its text.
  for (JButton* link : {&m_FwLog, &m_IspLog}) {
    link->m_BackColour = SKIN_WHITE;
    link->SetImages(0, 0, 0, 0, TextWidth(this, link->m_Caption) + kLinkPadding, kLinkHeight);
  }
  // The child region is rebuilt from the tick box, every device button and both links, after they
  // have their final sizes.
  ResetChildRegion();
  AddChildToRegion(&m_Check);
  for (auto& b : m_Devices) AddChildToRegion(b.get());
  AddChildToRegion(&m_FwLog);
  AddChildToRegion(&m_IspLog);
  SortTabOrder(m_hWnd);
}

// Only the bottom separator is drawn here; DrawBackground has already filled the row with white.
void Dlg_RGroup::DrawSkin(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CPen* old = dc->SelectObject(&g_PenFrame);
  dc->MoveTo(kSeparatorInset, client.bottom - 1);
  dc->LineTo(client.right - kSeparatorInset, client.bottom - 1);
  dc->SelectObject(old);
}

BOOL Dlg_RGroup::DrawBackground(CDC* target) {
  CRect client;
  GetClientRect(&client);
  // The target may be null; the fill is then skipped and only the base class draws.
  if (target) target->FillSolidRect(&client, SKIN_WHITE);
  return Dlg_Base::DrawBackground(target);
}

BOOL Dlg_RGroup::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_FW_LOG) {
      OpenInBrowser(m_FwLogUrl);
      return TRUE;
    }
    if (LOWORD(wParam) == IDC_ISP_LOG) {
      // Even with no URL, the click counts as handled, so it does not reach the base class.
      if (!m_IspLogUrl.empty()) OpenInBrowser(m_IspLogUrl);
      return TRUE;
    }
  }
  return Dlg_Base::OnCommand(wParam, lParam);
}

LRESULT Dlg_RGroup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_JBUTTON_CLICK) {
    // A device's button opens its web page with the login; the tick box only toggles.
    auto* sender = reinterpret_cast<JButton*>(wParam);
    // Only a device button of this row matches the sender, so the tick box and links fall through.
    // The message still goes on to the base class.
    for (auto& b : m_Devices)
      if (b.get() == sender && !sender->m_Caption.IsEmpty() && g_pHtmlDlg)
        g_pHtmlDlg->CallScript(sender->m_Caption.GetString());
  }
  return Dlg_Base::WindowProc(msg, wParam, lParam);
}

// The texts are the row's device addresses, in list order.
std::vector<CString> Dlg_RGroup::GetRowTexts() const {
  std::vector<CString> texts;
  for (const std::wstring& a : m_Addresses) texts.emplace_back(a.c_str());
  return texts;
}

// ---- the centre ------------------------------------------------------------------------

DlgDLCenter::DlgDLCenter(const BatchSelection& rows, const Login& login, CWnd* parent,
                         const FirmwareCentreServices& services)
    : Dlg_Base(IDD, parent),
      m_Selection(rows),
      m_Sites(services.sites ? *services.sites : fwlist::ReadSites(g_Settings.Document())),
      m_Template(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 265, 189) {
  // With no fetcher given, the centre owns a WinINet fetcher; the destructor ends m_Check before
  // that fetcher is freed.
  FirmwareListFetcher* fetcher = services.fetcher;
  if (!fetcher) {
    m_OwnFetcher = std::make_unique<WinInetListFetcher>();
    fetcher = m_OwnFetcher.get();
  }
  m_Check = std::make_unique<FirmwareCheck>(m_Sites, login, *fetcher,
                                            services.io ? *services.io : HttpDeviceRequests());
  m_Template.AddControl(L"BUTTON", L"", IDC_APPLY, BS_OWNERDRAW | WS_TABSTOP, 100, 160, 60, 16);
  // The template is only prepared here; the dialog window is made later, by DoModal.
  InitModalIndirect(m_Template.Get(), parent);
}

DlgDLCenter::~DlgDLCenter() {
  m_Check.reset();  // its threads end before the fetcher goes
  m_Rows.clear();
}

bool DlgDLCenter::RunCheck() {
  // Without complete download sites, nothing is started and no wait box is shown.
  if (!m_Sites.Complete()) return false;
  std::vector<std::wstring> addresses;
  for (const BatchRow& r : m_Selection.rows) addresses.push_back(r.ip);
  // The check and the wait box share the gate, which governs when RunGatedWaitBox returns.
  auto gate = std::make_shared<WaitBoxGate>();
  m_Check->Start(addresses, gate);
  RunGatedWaitBox(kPleaseWait, gate, m_pParentWnd);
  // The box has gone: every device has been asked, or the program is closing under it.
  // Either way nothing of the check runs on.
  m_Check->Stop();
  m_Check->Join();
  return m_Check->ListsFetched();
}

void DlgDLCenter::DoDataExchange(CDataExchange* dx) {
  Dlg_Base::DoDataExchange(dx);
  DDX_Control(dx, IDC_APPLY, m_Apply);
}

BOOL DlgDLCenter::OnInitDialog() {
  Dlg_Base::OnInitDialog();
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // Adds the frame's size so that the client area comes out exactly 420 x 320. For example, a
  // frame 16 px wider than its client gives a window 436 px wide.
  SetWindowPos(nullptr, 0, 0, kClientWidth + window.Width() - client.Width(),
               kClientHeight + window.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
  // The container gets the client area above the 45 px button area: 420 x 275.
  const CRect inside(0, 0, kClientWidth, kClientHeight - kButtonArea);
  // The rows' boxes, devices and links take part in the dialog's Tab order.
  m_Container.CreateEx(WS_EX_CONTROLPARENT, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, inside, this,
                       IDC_CONTAINER);

  bool any = false;
  for (int i = 0; i < fwlist::kResultLists; ++i) any = any || !m_Check->Results(i).empty();
  // When no list has outdated devices, the dialog ends with IDCANCEL, so RunFirmwareCentre reports
  // Closed.
  if (!any) {
    JMessageBox box(kNoUpgrade, kTitleWarning, jmsgbox::TYPE_WARNING, m_pParentWnd);
    box.DoModal();
    EndDialog(IDCANCEL);
    return TRUE;
  }
  int y = 0;
  // Rows are stacked from y 0. A row whose window fails adds no height, so the next row takes its
  // place.
  for (int i = 0; i < fwlist::kResultLists; ++i)
    if (!m_Check->Results(i).empty()) y += AddResultRow(i, y);

  m_Apply.m_BackColour = SKIN_WHITE;
  m_Apply.SetImages(335, 338, 337, 336, kButtonWidth, kButtonHeight);
  // The button is centred in the button area: x = (420-109)/2 = 155, y = 275 + (45-26)/2 = 284.
  m_Apply.MoveWindow((kClientWidth - kButtonWidth) / 2, kClientHeight - kButtonArea + (kButtonArea - kButtonHeight) / 2,
                     kButtonWidth, kButtonHeight, FALSE);
  ResetChildRegion();
  AddChildToRegion(&m_Apply);
  AddChildToRegion(&m_Container);
  SortTabOrder(m_hWnd);  // the rows above the button

  // A scroll bar appears only when the rows are taller than 275 px. For example, rows 400 px high
  // give a range of 0..125.
  if (y > inside.Height()) {
    m_Container.m_ScrollBar.SetScrollRange(0, y - inside.Height(), FALSE);
    m_Container.m_ScrollBar.MoveWindow(inside.Width() - RWnd::kScrollBarWidth, 0, RWnd::kScrollBarWidth,
                                       inside.Height(), FALSE);
    m_Container.m_ScrollBar.ShowWindow(SW_SHOW);
  }
  // Over the dialog that opened it.
  CenterWindow();
  return TRUE;
}

int DlgDLCenter::AddResultRow(int index, int y) {
  std::vector<std::wstring> addresses = m_Check->Results(index);
  const int height = Dlg_RGroup::HeightFor(addresses.size());
  auto row = std::make_unique<Dlg_RGroup>(std::move(addresses), m_Check->FwLogUrl(index), m_Check->IspLogUrl(index));
  // If the row's window cannot be made, the row object is freed on return and occupies no space.
  if (!row->CreateIn(&m_Container)) return 0;
  m_Container.AddChild(row.get(), kClientWidth, y, height);
  m_Rows.push_back(std::move(row));
  return height;
}

BOOL DlgDLCenter::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_hWnd) {
    // The container is WS_EX_CONTROLPARENT, so Tab also visits the rows' controls; afterwards, the
    // row holding the new focus is scrolled into view.
    const BOOL done = ::IsDialogMessageW(m_hWnd, msg);
    m_Container.ShowChildOf(::GetFocus());
    return done;
  }
  return Dlg_Base::PreTranslateMessage(msg);
}

BOOL DlgDLCenter::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_APPLY) {
    OnBnClickedApply();
    return TRUE;
  }
  return Dlg_Base::OnCommand(wParam, lParam);
}

void DlgDLCenter::OnBnClickedApply() {
  // The list is rebuilt on every Apply from the rows ticked at that moment.
  m_Chosen.clear();
  for (const CString& a : m_Container.GetChildren()) m_Chosen.emplace_back(a.GetString());
  EndDialog(IDOK);
}

void DlgDLCenter::OnMouseWheel(short delta) {
  // Each wheel message moves 30 px whatever its size: up (positive delta) toward the top, down
  // toward the bottom.
  m_Container.SetScrollPos(m_Container.GetScrollPos() + (delta > 0 ? -kWheelStep : kWheelStep));
  m_Container.ScrollTo();
}

LRESULT DlgDLCenter::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEWHEEL) {
    // The wheel delta is the signed high word; returning 0 keeps the base class from handling the
    // message too.
    OnMouseWheel(static_cast<short>(HIWORD(wParam)));
    return 0;
  }
  return Dlg_Base::WindowProc(msg, wParam, lParam);
}

CentreResult RunFirmwareCentre(CWnd* parent, const BatchSelection& rows, std::vector<std::wstring>* chosen,
                               const FirmwareCentreServices& services) {
  DlgDLCenter centre(rows, UserLogin(), parent, services);
  const bool checked = centre.RunCheck();
  // The program closed under the wait box: the dialog that asked is gone, and so is the centre.
  if (parent && !::IsWindow(parent->m_hWnd)) return CentreResult::Closed;
  // The lists could not be fetched, so the dialog is never shown.
  if (!checked) return CentreResult::CannotStart;
  // Any end other than Apply, including the no-upgrade warning, reports Closed.
  if (centre.DoModal() != IDOK) return CentreResult::Closed;
  // Chosen addresses are copied only when the caller passed somewhere to put them.
  if (chosen) *chosen = centre.Chosen();
  return CentreResult::Applied;
}
