/*
 * The add/remove strip that sits under the device grid, built from an in-code dialog template as a
 * child of the grid. OnInitDialog sizes the fields, and LayoutStrip/LayoutLine place each control
 * after its translated label. Add checks the address and port against the grid's device rows,
 * stores the HTTP port under the address, and posts WM_MANUAL_DEVICES_CHANGED to the grid's
 * parent. Remove posts the same message with wParam 1. The lParam of either message points into a
 * global string.
 */
#include "app/device_list/dlg_add_remove_win.h"

#include <optional>

#include "app/device_list/manual_add.h"
#include "device/http_port_map.h"
#include "kit/jgridtree.h"
#include "kit/lang.h"
#include "kit/palette.h"

// The posted lParam is this string's c_str(), so the main window reads whatever the string holds
// when it handles the message.
std::wstring g_ManualAddIp;
std::wstring g_ManualRemoveIp;

namespace {

// The line starts at (5, 10); the gaps are what LayoutChildren leaves after each label and after
// each control.
constexpr int kLineX = 5, kLineY = 10;
constexpr int kGapAfterLabel = 5, kGapAfterControl = 15;
constexpr int kAddressWidth = 150, kPortWidth = 60, kFieldHeight = 20;
constexpr int kButtonWidth = 109, kButtonHeight = 26;

// Returns an empty text when the control has no window yet, instead of asking a missing window.
std::wstring TextOf(CWnd& w) { return w.m_hWnd ? std::wstring(w.GetWindowTextString().GetString()) : std::wstring(); }


}  // namespace

// The template's positions are only placeholders: OnInitDialog sizes the two fields, and
// LayoutLine moves every control after its label.
Dlg_AddRemove::Dlg_AddRemove()
    : Dlg_Base(IDD, nullptr), m_Template(WS_CHILD | DS_CONTROL | WS_CLIPCHILDREN, 0, 0, 522, 32) {
  m_FollowsLanguage = true;  // part of the main window
  m_Template.AddControl(WC_IPADDRESSW, L"", IDC_ADDRESS, WS_TABSTOP, 60, 5, 80, 12);
  m_Template.AddControl(L"EDIT", L"", IDC_PORT, ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP, 180, 5, 30, 12);
  m_Template.AddControl(L"BUTTON", L"", IDC_ADD, BS_OWNERDRAW | WS_TABSTOP, 220, 5, 55, 14);
  m_Template.AddControl(L"BUTTON", L"", IDC_REMOVE, BS_OWNERDRAW | WS_TABSTOP, 280, 5, 55, 14);
}

BOOL Dlg_AddRemove::CreateStrip(CWnd* grid) { return CreateIndirect(m_Template.Get(), grid); }

// If creation fails, the half-made strip is deleted and the grid gets null.
CWnd* Dlg_AddRemove::MakeForGrid(CWnd* grid) {
  auto* strip = new Dlg_AddRemove();
  if (!strip->CreateStrip(grid)) {
    delete strip;
    return nullptr;
  }
  return strip;
}

void Dlg_AddRemove::DoDataExchange(CDataExchange* dx) {
  Dlg_Base::DoDataExchange(dx);
  DDX_Control(dx, IDC_ADD, m_Add);
  DDX_Control(dx, IDC_REMOVE, m_Remove);
  DDX_Control(dx, IDC_ADDRESS, m_Address);
  DDX_Control(dx, IDC_PORT, m_Port);
}

BOOL Dlg_AddRemove::OnInitDialog() {
  Dlg_Base::OnInitDialog();
  m_Address.SetFont(&g_Font);
  m_Port.SetFont(&g_Font);
  // With ES_NUMBER, only digits can be typed, so the port text is at most 99999.
  m_Port.LimitText(5);
  // Only the size is set here; LayoutStrip places the fields afterwards.
  m_Address.MoveWindow(0, 0, kAddressWidth, kFieldHeight, FALSE);
  m_Port.MoveWindow(0, 0, kPortWidth, kFieldHeight, FALSE);
  for (JButton* b : {&m_Add, &m_Remove}) b->m_BackColour = SKIN_WHITE;
  LayoutStrip();
  return TRUE;
}

void Dlg_AddRemove::LayoutStrip() {
  for (JButton* b : {&m_Add, &m_Remove}) {
    if (!b->m_hWnd) continue;
    // Each button's caption is the language string whose id is the button's control id.
    b->SetWindowText(LoadLangString(static_cast<UINT>(b->GetDlgCtrlID())));
    b->SetImages(335, 338, 337, 336, kButtonWidth, kButtonHeight);
  }
  // Before the strip has a window, only the buttons' captions and images are updated.
  if (!m_hWnd) return;
  // The controls move with the labels of the new language: the skin's holes follow them.
  // They are placed now, measured on a scratch DC: a paint that moved them would leave the
  // strip to be erased and painted once more.
  ResetChildRegion();
  CDC scratch;
  if (scratch.CreateCompatibleDC(nullptr)) {
    if (g_Font.m_hObject) scratch.SelectObject(&g_Font);
    // The labels drawn into the scratch DC are thrown away; only the positions LayoutLine gives
    // the controls are kept.
    LayoutLine(&scratch);
  }
  Invalidate(TRUE);
}

void Dlg_AddRemove::LayoutLine(CDC* dc) {
  LayoutChildren(dc, {{IDC_ADDRESS, kLabelDevice}, {IDC_PORT, kLabelPort}, {IDC_ADD, 0}, {IDC_REMOVE, 0}},
                 kGapAfterLabel, kGapAfterControl, 0, kLineX, kLineY);
}

// For example, if Remove's right edge sits at client x 400, the strip needs 405. Before creation
// it needs 0.
int Dlg_AddRemove::NeededWidth() {
  if (!m_hWnd) return 0;
  CRect r;
  m_Remove.GetWindowRect(&r);
  ScreenToClient(&r);
  return r.right + kLineX;
}

// The paint repeats LayoutLine on the real DC, and this is what draws the labels the user sees.
void Dlg_AddRemove::DrawSkin(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, SKIN_WHITE);
  dc->SetTextColor(SKIN_TEXT_COLOUR);
  LayoutLine(dc);
  FrameChild(dc, &m_Address);
  FrameChild(dc, &m_Port);
}

CWnd* Dlg_AddRemove::MainWindow() {
  CWnd* grid = GetParent();
  return grid ? grid->GetParent() : nullptr;
}

void Dlg_AddRemove::OnBnClickedAdd() {
  g_ManualAddIp = m_Address.AddressText();
  const std::wstring port = TextOf(m_Port);
  // Device rows that already show the address: one is that device, two are a conflict.
  int rows = 0;
  if (JTreeCtrl* tree = g_pDeviceGrid ? g_pDeviceGrid->GetTree() : nullptr)
    for (RowHandle row : tree->GetAllRows()) {
      std::optional<RowData> data = tree->GetRow(row);
      if (data && data->parent == kRootRow && !data->cells.empty() && data->cells[0] == g_ManualAddIp) ++rows;
    }
  // A nonzero result is the id of the message to show, and nothing is added.
  if (const unsigned message = CheckManualAdd(g_ManualAddIp, port, rows)) {
    ShowMessageBox(message);
    return;
  }
  // The port is stored before the message is posted, so it is in the map when the main window
  // handles the add.
  g_HttpPortMap.Set(g_ManualAddIp, ParseHttpPort(port));
  if (CWnd* main = MainWindow())
    main->PostMessage(WM_MANUAL_DEVICES_CHANGED, 0, reinterpret_cast<LPARAM>(g_ManualAddIp.c_str()));
  m_Address.ClearAddress();
  m_Port.SetWindowText(L"");
}

// No check is made here: a blank address goes out as is, and the main window decides what it
// removes.
void Dlg_AddRemove::OnBnClickedRemove() {
  g_ManualRemoveIp = m_Address.AddressText();
  if (CWnd* main = MainWindow())
    main->PostMessage(WM_MANUAL_DEVICES_CHANGED, 1, reinterpret_cast<LPARAM>(g_ManualRemoveIp.c_str()));
  m_Address.ClearAddress();
  m_Port.SetWindowText(L"");
}

BOOL Dlg_AddRemove::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_hWnd) {
    // The outermost dialog around the strip (the main window) moves the focus: from the last
    // of the strip's controls on to the window's first, from its first back to the rows.
    HWND outer = nullptr;
    // Walks up the parents and keeps the last standard dialog class ("#32770") found, stopping at
    // the first window that is not a child.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
      wchar_t cls[16] = L"";
      ::GetClassNameW(h, cls, 16);
      if (lstrcmpW(cls, L"#32770") == 0) outer = h;
      if (!(::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
    }
    // The dialog manager of that outer window moves the focus across every nested control, the
    // strip's included.
    if (outer) return ::IsDialogMessageW(outer, msg);
  }
  return Dlg_Base::PreTranslateMessage(msg);
}

BOOL Dlg_AddRemove::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_ADD:
        OnBnClickedAdd();
        return TRUE;
      case IDC_REMOVE:
        OnBnClickedRemove();
        return TRUE;
      default:
        break;
    }
  }
  return Dlg_Base::OnCommand(wParam, lParam);
}
