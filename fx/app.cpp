/*
 * Keeps one application object reachable through a file-level pointer and runs its startup,
 * message loop and shutdown. It also gives frame windows a default class and remembers their
 * focus. AfxWinMain fills in the object's instance, command line and show state, then calls
 * InitInstance and then Run. Run pumps messages through PreTranslateMessage until WM_QUIT and
 * returns ExitInstance. The loop ends when the frame that is the main window gets WM_NCDESTROY,
 * its last message, and posts the quit message.
 */
#include "fx/app.h"

#include "port/pace_log.h"

namespace {
CWinApp* g_app = nullptr;
}

// The most recently constructed object is the one AfxGetApp returns.
CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
  // The pointer is cleared only if no later object has replaced it.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandleW(nullptr); }

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  if (CWnd::WalkPreTranslateTree(nullptr, msg)) return TRUE;
  if (CWnd::CloseOnAltF4(msg)) return TRUE;
  // Climbs from the target window through WS_CHILD parents to its top-level window, which bounds
  // the dialog search below.
  HWND top = msg->hwnd;
  while (top && (::GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
  // Keyboard navigation of modeless dialogs: the top-level window under the
  // message, when it is a dialog.
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    wchar_t cls[16] = L"";
    ::GetClassNameW(h, cls, 16);
    // Each window from the target upward is checked, so a dialog nested inside another window is
    // found before its top-level window.
    if (lstrcmpW(cls, L"#32770") == 0 && ::IsDialogMessageW(h, msg)) return TRUE;
    if (h == top) break;
  }
  return FALSE;
}

int CWinApp::Run() {
  MSG msg;
  for (;;) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    // GetMessage returns zero on WM_QUIT; its wParam, the value given to PostQuitMessage, becomes
    // the exit code.
    if (got == 0) {
      m_exitCode = (int)msg.wParam;
      break;
    }
    // -1 is a GetMessage error; the loop also ends then, keeping the previous exit code.
    if (got == -1) break;
    char cls[32] = "";
    // The class name is fetched only while pace logging is on, to label the timed scope.
    if (port::pace::On()) ::GetClassNameA(msg.hwnd, cls, sizeof cls);
    port::pace::Scope timed(port::pace::kLoopMessage, msg.message, true, cls);
    if (PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return ExitInstance();
}

int AfxWinMain(HINSTANCE instance, const wchar_t* cmdLine, int cmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_hInstance = instance;
  app->m_lpCmdLine = cmdLine ? cmdLine : L"";
  app->m_nCmdShow = cmdShow;
  // A failed InitInstance skips the loop but still returns through ExitInstance.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

// CW_USEDEFAULT in the left edge makes CreateEx request the default position and size.
const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

BOOL CFrameWnd::Create(const wchar_t* className, const wchar_t* title, DWORD style,
                       const RECT& rect, CWnd* parent, HMENU menu, DWORD exStyle) {
  // The menu is attached after creation because CreateEx puts an id in hMenu only for child
  // windows.
  if (!CWnd::CreateEx(exStyle, className, title, style, rect, parent, 0)) return FALSE;
  if (menu) ::SetMenu(m_hWnd, menu);
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                       (HBRUSH)(COLOR_WINDOW + 1));
  return TRUE;
}

HWND CFrameWnd::FocusTarget() const {
  auto takes = [this](HWND h) {
    return h && ::IsWindow(h) && ::IsChild(m_hWnd, h) && ::IsWindowVisible(h) && ::IsWindowEnabled(h);
  };
  if (takes(m_hWndFocusKept)) return m_hWndFocusKept;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (takes(h)) return h;
  return nullptr;
}

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ACTIVATE:
      // Leaving: the control with the focus is kept for the return.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        // Only a descendant of this frame is kept, so focus held in another top-level window is
        // not recorded.
        if (focus && ::IsChild(m_hWnd, focus)) m_hWndFocusKept = focus;
      }
      return CWnd::WindowProc(msg, wParam, lParam);
    case WM_SETFOCUS: {
      // Given to the frame itself (its activation, a click on its title bar): passed on.
      LRESULT r = CWnd::WindowProc(msg, wParam, lParam);
      // Runs after the default handling, so the focus the frame just received moves to its child.
      if (HWND to = FocusTarget()) ::SetFocus(to);
      return r;
    }
    case WM_NCDESTROY: {
      LRESULT r = CWnd::WindowProc(msg, wParam, lParam);
      // The main window's end ends the message loop.
      if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd == this) {
          // Cleared before posting the quit, so AfxGetMainWnd no longer returns a window that is
          // gone.
          app->m_pMainWnd = nullptr;
          ::PostQuitMessage(0);
        }
      return r;
    }
    default:
      return CWnd::WindowProc(msg, wParam, lParam);
  }
}
