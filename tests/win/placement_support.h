// What the placement tests share: a main window put where a user may have left it (with the
// work area of the screen then), the rules of where a window opens and where it goes when its
// size changes, and steps run with a modal window in front.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fx/app.h"
#include "fx/fx.h"
#include "tests/win/kit_controls_support.h"

namespace placement {

// Where the main window is, and the work area of the screen then (empty: the whole screen).
struct Place {
  const char* name;
  CRect main;
  CRect work;
};

inline CRect Screen() { return CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)); }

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
    AfxGetApp()->m_pMainWnd = this;
    kittest::Pump();
  }
  ~Main() override {
    AfxGetApp()->m_pMainWnd = nullptr;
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

inline std::string Text(const CRect& r) {
  std::ostringstream s;
  s << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return s.str();
}

// The left (or top) edge of a span of `size` from `at`, moved the least that puts it inside
// [lo, hi) (the low edge when it is longer).
inline int Inside(int at, int size, int lo, int hi) {
  if (at + size > hi) at = hi - size;
  return at < lo ? lo : at;
}

inline CRect At(int x, int y, const CSize& size) { return CRect(x, y, x + size.cx, y + size.cy); }

inline CRect RectOf(HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  return r;
}

// Whether two rectangles are the same but for one pixel of rounding in the centring.
inline bool Near(const CRect& a, const CRect& b) {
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
inline HWND Front(HWND main) {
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
inline void Drive(const Main& main, const std::function<void()>& open, std::vector<Step> steps, const std::string& what) {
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

// Steps that look at the window in front.
inline Step Opened(const Check& c, const std::string& what, HWND* seen = nullptr, CRect* at = nullptr) {
  return [&c, what, seen, at](HWND front) {
    c.Opened(front, c.main.m_hWnd, what);
    if (seen) *seen = front;
    if (at) *at = RectOf(front);
    return true;
  };
}
inline Step Resized(const Check& c, const std::string& what, const CRect* before, bool grows = true) {
  return [&c, what, before, grows](HWND front) {
    c.Resized(front, *before, what, grows);
    return true;
  };
}

}  // namespace placement
