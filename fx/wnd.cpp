/*
 * Binds window handles to CWnd objects and routes their messages through virtual handlers. Each
 * bound handle is recorded in a locked registry. Routed windows also get StaticWndProc as their
 * window procedure, which looks up the object and passes the message through Dispatch and
 * WindowProc, then to Default and the replaced procedure. Creation goes through CreateHooked,
 * whose thread-local pending pointer and CBT hook bind the new window before any message. Child
 * notifications are reflected to the children's own objects.
 */
#include "fx/wnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "port/pace_log.h"

// Handle-to-object map of every bound window. Window objects are used on the
// thread that made them, but worker threads may look a window up (to post to
// it or draw into it), so the map is guarded.
struct WndRegistry {
  std::mutex lock;
  // One object per handle; Add overwrites any earlier entry for the same handle.
  std::unordered_map<HWND, CWnd*> map;

  static WndRegistry& Get() {
    // A function-local static, so it is constructed on first use from whichever thread asks.
    static WndRegistry r;
    return r;
  }
  void Add(HWND h, CWnd* w) {
    std::lock_guard<std::mutex> g(lock);
    map[h] = w;
  }
  void Remove(HWND h, CWnd* w) {
    std::lock_guard<std::mutex> g(lock);
    auto it = map.find(h);
    // Erases only when the entry still names this object, so a late unbind cannot drop a newer
    // object's binding of the same handle.
    if (it != map.end() && it->second == w) map.erase(it);
  }
  CWnd* Find(HWND h) {
    std::lock_guard<std::mutex> g(lock);
    auto it = map.find(h);
    return it == map.end() ? nullptr : it->second;
  }
};

namespace {

// The object being created on this thread, bound by the CBT hook to the first
// window that the creation call makes (before that window's first message).
thread_local CWnd* t_pending = nullptr;

}  // namespace

CWnd::~CWnd() {
  // Temporary wrappers never own their window. An owned window is unbound first, so the messages
  // sent during DestroyWindow go to the original procedure, not to this object.
  if (m_hWnd && !m_temporary) {
    HWND h = m_hWnd;
    bool routed = m_pfnSuper != nullptr;
    Unbind();
    // Only routed windows, created or subclassed, are destroyed; attached windows are left alive.
    if (routed && ::IsWindow(h)) ::DestroyWindow(h);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND h) {
  if (!h) return nullptr;
  return WndRegistry::Get().Find(h);
}

CWnd* CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  if (CWnd* w = FromHandlePermanent(h)) return w;
  // Unbound handles get a per-thread wrapper that is reused for the same handle and owned by this
  // map until the thread ends.
  thread_local std::map<HWND, std::unique_ptr<CWnd>> temps;
  auto& slot = temps[h];
  if (!slot) {
    slot.reset(new CWnd);
    slot->m_temporary = true;
  }
  // Set again on every call because the same wrapper serves the handle each time.
  slot->m_hWnd = h;
  return slot.get();
}

void CWnd::Bind(HWND h, bool route) {
  m_hWnd = h;
  WndRegistry::Get().Add(h, this);
  // Routing installs StaticWndProc and keeps the replaced procedure, which Default later calls.
  if (route) {
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc)));
  }
}

void CWnd::Unbind() {
  if (!m_hWnd) return;
  // The old procedure is put back only while StaticWndProc is still installed; if another subclass
  // sits on top, restoring would remove that subclass.
  if (m_pfnSuper && ::IsWindow(m_hWnd) &&
      ::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) ==
          reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc)) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  WndRegistry::Get().Remove(m_hWnd, this);
  m_pfnSuper = nullptr;
  m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND h) {
  // Fails for a null handle, when this object is already bound, or when another object owns the
  // handle.
  if (!h || m_hWnd || FromHandlePermanent(h)) return FALSE;
  Bind(h, true);
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND h = ::GetDlgItem(parent->m_hWnd, (int)id);
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  HWND h = m_hWnd;
  Unbind();
  return h;
}

BOOL CWnd::Attach(HWND h) {
  if (!h || m_hWnd) return FALSE;
  // Records the handle without routing, so messages keep reaching the window's own procedure and
  // the destructor leaves the window alive.
  Bind(h, false);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    // Only the registry entry and the handle are dropped; the window procedure is left as it is.
    WndRegistry::Get().Remove(h, this);
    m_hWnd = nullptr;
  }
  return h;
}

LRESULT CALLBACK CWnd::CbtHook(int code, WPARAM wParam, LPARAM lParam) {
  // HCBT_CREATEWND comes before the window's first message, including WM_NCCREATE; only the first
  // window of the call is bound because t_pending is cleared.
  if (code == HCBT_CREATEWND && t_pending) {
    CWnd* w = t_pending;
    t_pending = nullptr;
    w->Bind(reinterpret_cast<HWND>(wParam), true);
    w->PreSubclassWindow();
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  // Without a class name, a registered default class with double-click support is used.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName,
                    DWORD style, const RECT& rect, CWnd* parent, UINT id, void* param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCTW cs{};
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = (LONG)style;
  cs.x = rect.left;
  cs.y = rect.top;
  // A left edge of CW_USEDEFAULT requests the default size too; rectDefault gives x = cx =
  // CW_USEDEFAULT.
  if (rect.left == CW_USEDEFAULT) {
    cs.cx = CW_USEDEFAULT;  // default placement and size
    cs.cy = CW_USEDEFAULT;
  } else {
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
  }
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  // For a child window, hMenu carries the control id (for example, id 1001 becomes hMenu 1001);
  // top-level windows get no menu here.
  cs.hMenu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
  cs.hInstance = ::GetModuleHandleW(nullptr);
  cs.lpCreateParams = param;
  // PreCreateWindow may change any field, including the class, and can cancel creation.
  if (!PreCreateWindow(cs)) return FALSE;

  HWND h = CreateHooked([&] {
    return ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x,
                             cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                             cs.lpCreateParams);
  });
  return h != nullptr;
}

HWND CWnd::CreateHooked(const std::function<HWND()>& make) {
  // The previous pending object is saved and restored, so a window created inside another window's
  // creation handlers binds correctly.
  CWnd* saved = t_pending;
  t_pending = this;
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, &CWnd::CbtHook, nullptr, ::GetCurrentThreadId());
  HWND h = make();
  if (hook) ::UnhookWindowsHookEx(hook);
  // A cleared t_pending means the hook bound a window to this object.
  bool boundByHook = (t_pending == nullptr);
  t_pending = saved;
  if (!h) {
    // If the hook bound a window but creation then failed, for example in WM_CREATE, the object is
    // unbound again.
    if (m_hWnd) Unbind();
    return nullptr;
  }
  // If the hook did not bind a window, the window is subclassed after creation, and the messages
  // sent during creation were missed.
  if (!boundByHook && !m_hWnd) SubclassWindow(h);
  return h;
}

BOOL CWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, void* param) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK CWnd::StaticWndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* w = FromHandlePermanent(h);
  // A handle without a routed object gets plain default handling.
  if (!w || !w->m_pfnSuper) return ::DefWindowProcW(h, msg, wParam, lParam);
  // Only the outermost message of a thread is timed: what it calls is part of its time.
  static thread_local int depth = 0;
  struct Depth {
    ~Depth() { --depth; }
  } nested;
  // depth counts nested calls on this thread; the Depth guard decrements it even when an exception
  // leaves.
  const bool outermost = depth++ == 0;
  port::pace::Scope timed(port::pace::kWindowMessage, msg, outermost,
                          outermost && port::pace::On() ? typeid(*w).name() : nullptr);
  try {
    return w->Dispatch(msg, wParam, lParam);
  } catch (...) {
    // A failing handler must not unwind through the system's code.
    return 0;
  }
}

LRESULT CWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r;
  {
    // Default() of a nested message must not see this one, nor this one the
    // nested one; the guard also restores it when a handler throws.
    struct Restore {
      CurrentMsg& slot;
      CurrentMsg saved;
      ~Restore() { slot = saved; }
    } restore{m_current, m_current};
    m_current = {msg, wParam, lParam};
    r = WindowProc(msg, wParam, lParam);
  }
  // Unbind runs after WindowProc, so WM_NCDESTROY handlers still see the handle. r is held in a
  // local because the object may be deleted in PostNcDestroy.
  if (msg == WM_NCDESTROY) {
    // The window is gone: forget the handle, then let the object finish
    // (a self-owning object may delete itself in PostNcDestroy).
    Unbind();
    PostNcDestroy();
  }
  return r;
}

LRESULT CWnd::Default() {
  // Replays the message being dispatched, with its original parameters, to the replaced procedure,
  // or to DefWindowProc when there is none.
  WNDPROC proc = m_pfnSuper ? m_pfnSuper : ::DefWindowProcW;
  return ::CallWindowProcW(proc, m_hWnd, m_current.msg, m_current.wParam, m_current.lParam);
}

// Finds the control a message concerns from where each message keeps it, such as NMHDR.hwndFrom or
// WM_MEASUREITEM's control id looked up as a child; menu items have no window.
bool CWnd::ReflectToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND child = nullptr;
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      child = reinterpret_cast<HWND>(lParam);
      break;
    case WM_NOTIFY:
      child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (dis->CtlType != ODT_MENU) child = dis->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (mis->CtlType != ODT_MENU) child = ::GetDlgItem(m_hWnd, (int)mis->CtlID);
      break;
    }
    case WM_DELETEITEM:
      child = reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_COMPAREITEM:
      child = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
      break;
    default:
      if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC)
        child = reinterpret_cast<HWND>(lParam);
      break;
  }
  // A message from this window itself, or from a child without a bound object, stays with the
  // parent.
  if (!child || child == m_hWnd) return false;
  CWnd* w = FromHandlePermanent(child);
  if (!w) return false;
  *result = 0;
  return w->OnChildNotify(msg, wParam, lParam, result) != FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (msg) {
    case WM_COMMAND:
      if (lParam && ReflectToChild(msg, wParam, lParam, &result)) return result;
      if (OnCommand(wParam, lParam)) return 0;
      return Default();
    case WM_NOTIFY:
      if (ReflectToChild(msg, wParam, lParam, &result)) return result;
      if (OnNotify(wParam, lParam, &result)) return result;
      return Default();
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
      if (ReflectToChild(msg, wParam, lParam, &result)) return result;
      return Default();
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Scroll messages from the window's own scroll bars have lParam zero and are not reflected.
      if (lParam && ReflectToChild(msg, wParam, lParam, &result)) return result;
      return Default();
    default:
      // The control-colour messages form a contiguous range, so msg - WM_CTLCOLORMSGBOX is the
      // control-type index, 0 for a message box.
      if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
        return reinterpret_cast<LRESULT>(
            OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                       FromHandle(reinterpret_cast<HWND>(lParam)), msg - WM_CTLCOLORMSGBOX));
      }
      return Default();
  }
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
  LRESULT result = 0;
  // Reads the raw message from m_current, because its own parameters carry only wrapped handles.
  if (ReflectToChild(m_current.msg, m_current.wParam, m_current.lParam, &result))
    return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
    // stop bounds the climb at a given window; DoModal passes its dialog.
    if (h == stop) break;
    // The climb ends at the top-level window: above it GetParent gives the owner of a
    // popup, another window that the message is not for.
    if (!(::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}

BOOL CWnd::CloseOnAltF4(const MSG* msg) {
  // Matches only Alt+F4: WM_SYSKEYDOWN with VK_F4 and lParam bit 29, the context code set while
  // Alt is held.
  if (msg->message != WM_SYSKEYDOWN || msg->wParam != VK_F4 || !(msg->lParam & (1 << 29))) return FALSE;
  HWND top = msg->hwnd;
  while (top && (::GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
  // A disabled top-level window, such as the owner of a modal dialog, is not closed.
  if (!top || !::IsWindowEnabled(top)) return FALSE;
  ::SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  while (h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  // Returns a temporary wrapper when the top-level window is not bound.
  return FromHandle(h);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetStyle();
  // For example, style 0x10C00000 with remove 0x00C00000 and add 0 gives 0x10000000.
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (LONG_PTR)next);
  // swpFlags such as SWP_FRAMECHANGED make the system apply the new style; without them, only the
  // stored value changes.
  if (swpFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetExStyle();
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (LONG_PTR)next);
  if (swpFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

// A RECT is two POINTs in a row, so both corners are mapped in one call.
void CWnd::ScreenToClient(LPRECT rc) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rc), 2);
}

void CWnd::ClientToScreen(LPRECT rc) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rc), 2);
}

namespace {

// The work area of the monitor that holds `h` (or the nearest one). The primary monitor's is
// the one the system settings give (Wine keeps a changed work area there only).
RECT WorkAreaOf(HWND h) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  RECT area{};
  // A non-primary monitor uses its own work area; the primary one falls through to the system
  // setting.
  if (::GetMonitorInfoW(::MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &info) &&
      !(info.dwFlags & MONITORINFOF_PRIMARY))
    return info.rcWork;
  // When the setting fails or is empty, the monitor's work area from above is used instead.
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) || ::IsRectEmpty(&area)) return info.rcWork;
  return area;
}

// The left (or top) edge that keeps a span of `size` from `at` inside [lo, hi); the low edge
// wins when the span is longer than the room.
int Inside(int at, int size, LONG lo, LONG hi) {
  // For example, at 900 with size 300 in [0, 1024) moves to 724; size 1200 gives -176, which lo
  // then clamps to 0.
  if (at + size > hi) at = static_cast<int>(hi) - size;
  if (at < lo) at = static_cast<int>(lo);
  return at;
}

}  // namespace

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT me{}, area{};
  ::GetWindowRect(m_hWnd, &me);
  // Centres over the given window, or else over the owner.
  HWND over = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  const int w = me.right - me.left, h = me.bottom - me.top;
  // Child windows are centred in the parent's client area without clamping to the work area.
  if (GetStyle() & WS_CHILD) {
    over = ::GetParent(m_hWnd);
    ::GetClientRect(over, &area);
    ::SetWindowPos(m_hWnd, nullptr, area.left + ((area.right - area.left) - w) / 2,
                   area.top + ((area.bottom - area.top) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // A hidden or minimised owner is ignored, and the window is centred on the work area of its own
  // monitor.
  const bool seen = over && ::IsWindowVisible(over) && !::IsIconic(over);
  const RECT work = WorkAreaOf(seen ? over : m_hWnd);
  if (seen)
    ::GetWindowRect(over, &area);
  else
    area = work;
  // For example, an area spanning 0 to 1920 and a width of 400 give x = 760.
  const int x = area.left + ((area.right - area.left) - w) / 2;
  const int y = area.top + ((area.bottom - area.top) - h) / 2;
  ::SetWindowPos(m_hWnd, nullptr, Inside(x, w, work.left, work.right), Inside(y, h, work.top, work.bottom), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::KeepInsideWorkArea() {
  // Only top-level windows are moved; child coordinates are relative to the parent.
  if (GetStyle() & WS_CHILD) return;
  RECT me{};
  ::GetWindowRect(m_hWnd, &me);
  const RECT work = WorkAreaOf(m_hWnd);
  const int x = Inside(me.left, me.right - me.left, work.left, work.right);
  const int y = Inside(me.top, me.bottom - me.top, work.top, work.bottom);
  if (x != me.left || y != me.top)
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowText(CString& out) const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  // A zero length or an error gives an empty string without allocating a buffer.
  if (n <= 0) {
    out.Empty();
    return;
  }
  wchar_t* buf = out.GetBuffer(n + 1);
  int got = ::GetWindowTextW(m_hWnd, buf, n + 1);
  // got can be less than n if the text changed between the two calls; ReleaseBuffer cuts the
  // string at got.
  out.ReleaseBuffer(got);
}

CString CWnd::GetWindowTextString() const {
  CString s;
  GetWindowText(s);
  return s;
}

void CWnd::GetDlgItemText(int id, CString& out) const {
  HWND h = ::GetDlgItem(m_hWnd, id);
  if (!h) {
    out.Empty();
    return;
  }
  // Goes through FromHandle, so unbound controls get a temporary wrapper.
  FromHandle(h)->GetWindowText(out);
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle((HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

const wchar_t* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background,
                                   HICON icon) {
  static std::mutex lock;
  static std::map<std::wstring, bool> names;
  // A null cursor becomes the standard arrow before naming, so null and the arrow share one class.
  if (!cursor) cursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wchar_t name[96];
  // The name encodes style, cursor, brush and icon, so equal arguments share one registration;
  // handles are truncated to 32 bits in the name.
  wsprintfW(name, L"Fx:%x:%x:%x:%x", classStyle, (UINT)(UINT_PTR)cursor,
            (UINT)(UINT_PTR)background, (UINT)(UINT_PTR)icon);
  std::lock_guard<std::mutex> g(lock);
  auto it = names.find(name);
  // Each name is registered once, under the lock.
  if (it == names.end()) {
    WNDCLASSW wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    ::RegisterClassW(&wc);
    it = names.emplace(name, true).first;
  }
  // Returns the map key's storage, which stays valid because entries are never erased.
  return it->first.c_str();
}
