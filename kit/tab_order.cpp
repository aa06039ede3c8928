#include "kit/tab_order.h"

#include <algorithm>
#include <vector>

namespace {

struct Placed {
  HWND window;
  RECT rect;
  int middle() const { return (rect.top + rect.bottom) / 2; }
};

}  // namespace

void SortTabOrder(HWND parent) {
  if (!parent) return;
  std::vector<Placed> children;
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    Placed p{c, {}};
    ::GetWindowRect(c, &p.rect);
    children.push_back(p);
  }
  if (children.size() < 2) return;
  // Lines: from the highest control down, each line takes what stands level with its first
  // control, each one's middle within the other's height (a check box beside a taller list;
  // not a tall image beside two rows of buttons, which is a line of its own).
  std::stable_sort(children.begin(), children.end(), [](const Placed& a, const Placed& b) {
    return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
  });
  std::vector<Placed> ordered;
  ordered.reserve(children.size());
  std::vector<bool> taken(children.size(), false);
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (taken[i]) continue;
    const RECT& first = children[i].rect;
    std::vector<Placed> line;
    for (std::size_t j = i; j < children.size(); ++j) {
      if (taken[j]) continue;
      const bool level = children[j].middle() >= first.top && children[j].middle() < first.bottom &&
                         children[i].middle() >= children[j].rect.top && children[i].middle() < children[j].rect.bottom;
      if (j == i || level) {
        taken[j] = true;
        line.push_back(children[j]);
      }
    }
    std::stable_sort(line.begin(), line.end(), [](const Placed& a, const Placed& b) { return a.rect.left < b.rect.left; });
    ordered.insert(ordered.end(), line.begin(), line.end());
  }
  // Only what is out of place moves: a window put behind the one before it.
  HWND previous = HWND_TOP;
  HWND expected = ::GetWindow(parent, GW_CHILD);
  for (const Placed& p : ordered) {
    if (p.window != expected)
      ::SetWindowPos(p.window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    previous = p.window;
    expected = ::GetWindow(p.window, GW_HWNDNEXT);
  }
}
