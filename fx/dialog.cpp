/*
 * Builds dialogs on CWnd from a template, taken from the module's resources or given directly.
 * CreateHooked binds the new window to the object before its first message, so WM_INITDIALOG and
 * WM_COMMAND reach the object's WindowProc. DoModal disables the owner and runs its own message
 * loop until EndDialog sets m_endModal or the window dies. It then re-enables the owner and
 * destroys the window. Create and CreateIndirect make modeless dialogs that EndDialog only hides,
 * and UpdateData runs DoDataExchange in either direction.
 */
#include "fx/dialog.h"

#include "fx/app.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // A control that is already bound keeps its window, so repeated exchanges never rebind it.
  if (control.m_hWnd) return;
  HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  // A missing id leaves the control unbound, without reporting an error.
  if (h) control.SubclassWindow(h);
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pParentWnd(parent) {}

CDialog::CDialog() = default;

CDialog::~CDialog() = default;

const DLGTEMPLATE* CDialog::FindTemplate(UINT id) const {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  if (!res) return nullptr;
  HGLOBAL data = ::LoadResource(module, res);
  return data ? static_cast<const DLGTEMPLATE*>(::LockResource(data)) : nullptr;
}

// The dialog procedure only lets the system's dialog manager do its defaults:
// every message reaches the object first through the window procedure of CWnd,
// which sits in front of the dialog manager, so handlers return their results
// directly (no DWLP_MSGRESULT needed).
INT_PTR CALLBACK CDialog::StaticDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND CDialog::CreateFromTemplate(const DLGTEMPLATE* tmpl, HWND parent) {
  // Refuses when the object already owns a window, so one object never holds two dialogs.
  if (!tmpl || m_hWnd) return nullptr;
  return CreateHooked([&] {
    return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), tmpl, parent,
                                        &CDialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
  });
}

void CDialog::InitModalIndirect(const DLGTEMPLATE* tmpl, CWnd* parent) {
  m_lpDialogTemplate = tmpl;
  if (parent) m_pParentWnd = parent;
}

INT_PTR CDialog::DoModal() {
  // A template given through InitModalIndirect takes precedence over the resource id.
  const DLGTEMPLATE* tmpl = m_lpDialogTemplate ? m_lpDialogTemplate : FindTemplate(m_nTemplateId);
  if (!tmpl || m_hWnd) return -1;

  HWND owner = nullptr;
  if (m_pParentWnd && m_pParentWnd->m_hWnd) {
    // The owner is the top-level window above the parent, so a child-window parent still disables
    // its whole frame.
    owner = m_pParentWnd->GetTopLevelParent()->m_hWnd;
  } else if (CWnd* main = AfxGetMainWnd()) {
    if (main->m_hWnd && ::IsWindow(main->m_hWnd)) owner = main->m_hWnd;
  }
  // Only an owner that was enabled is re-enabled afterward; an owner that was already disabled
  // stays disabled.
  bool reenable = owner && ::IsWindowEnabled(owner);
  if (reenable) ::EnableWindow(owner, FALSE);

  m_modal = true;
  m_endModal = false;
  m_nModalResult = -1;
  HWND h = CreateFromTemplate(tmpl, owner);
  // If EndDialog runs during WM_INITDIALOG, m_endModal is already set here, so the dialog is never
  // shown and no loop runs.
  if (h && !m_endModal) {
    ::ShowWindow(h, SW_SHOWNORMAL);
    MSG msg;
    while (!m_endModal && ::IsWindow(h)) {
      BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        // Keep the quit request for the outer loop.
        ::PostQuitMessage((int)msg.wParam);
        break;
      }
      if (got == -1) break;
      // Repeats the application's filtering, but the pre-translate climb stops at the dialog and
      // the dialog's own manager handles navigation keys.
      if (WalkPreTranslateTree(h, &msg)) continue;
      if (CloseOnAltF4(&msg)) continue;
      if (::IsDialogMessageW(h, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  if (reenable) ::EnableWindow(owner, TRUE);
  // The window is hidden and the owner activated before destruction, so activation returns to the
  // owner.
  if (h && ::IsWindow(h)) {
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (owner) ::SetActiveWindow(owner);
    ::DestroyWindow(h);
  }
  m_modal = false;
  // Gives -1 when creation failed. Otherwise it gives the EndDialog result, or -1 if the window
  // closed without EndDialog.
  return h ? m_nModalResult : -1;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nTemplateId = templateId;
  if (parent) m_pParentWnd = parent;
  return CreateIndirect(FindTemplate(templateId), m_pParentWnd);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* tmpl, CWnd* parent) {
  if (parent) m_pParentWnd = parent;
  m_modal = false;
  return CreateFromTemplate(tmpl, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) != nullptr;
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  // For a modal dialog, ending only sets a flag; DoModal destroys the window once its loop sees
  // the flag.
  if (m_modal) {
    m_endModal = true;
    if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the modal loop
  } else if (m_hWnd) {
    ::ShowWindow(m_hWnd, SW_HIDE);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // The dialog ends only when saving succeeds; the base UpdateData always reports success, so
  // validation depends on the override.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND: {
      LRESULT result = 0;
      // Notifications from a bound child are offered to that child first; lParam zero means a menu
      // or accelerator command, which has no child.
      if (lParam && ReflectToChild(msg, wParam, lParam, &result)) return result;
      if (OnCommand(wParam, lParam)) return 0;
      // Enter (IDOK) and Escape / close (IDCANCEL) from the dialog manager.
      if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        if (LOWORD(wParam) == IDOK) {
          OnOK();
          return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          OnCancel();
          return 0;
        }
      }
      return Default();
    }
    default:
      return CWnd::WindowProc(msg, wParam, lParam);
  }
}
