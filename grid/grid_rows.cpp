/*
 * Keeps each row's data in m_rows and each parent's ordered child list in m_children, and every
 * public method holds m_lock for its whole run, while the Locked helpers expect the caller to hold
 * it already. The m_checkable and m_checked counters are changed in the same step as the rows, so
 * AllChecked only reads them. For sorting, m_orderKnown says every child list is in the last
 * SortAll order. Insert and key-cell changes go through NoteOutOfOrderLocked, which lowers that to
 * m_orderKnownBut with one noted row, or to no known order after a second row. SortAll then
 * returns at once, places the one row by binary search, or sorts every list.
 */
#include "grid/grid_rows.h"

#include <algorithm>

#include "grid/grid_sort.h"

namespace {
// Only such rows count in m_checkable and may ever have checked set, which keeps GetCheckedRows
// equal to the ticked boxes.
bool Checkable(const RowData& r) { return r.hasCheckBox && r.checkBoxEnabled; }
}  // namespace

std::vector<RowHandle>* GridRowStore::ChildList(RowHandle parent) {
  auto it = m_children.find(parent);
  return it == m_children.end() ? nullptr : &it->second;
}

bool GridRowStore::Insert(RowHandle row, RowHandle parent, const std::wstring& text,
                          bool markerShown, bool hasCheckBox) {
  std::lock_guard<std::mutex> l(m_lock);
  // Handle 0 is refused because in m_children it names the root; a duplicate is refused so each
  // row sits once in the counters and in one child list.
  if (row == kRootRow || m_rows.count(row) != 0) return false;
  if (parent != kRootRow && m_rows.count(parent) == 0) return false;
  RowData d;
  d.markerShown = markerShown;
  d.hasCheckBox = hasCheckBox;
  d.parent = parent;
  d.cells.push_back(text);
  if (Checkable(d)) ++m_checkable;
  m_rows.emplace(row, std::move(d));
  // operator[] makes the parent's list on its first child; Erase drops a list when it empties, so
  // a null ChildList means no children.
  m_children[parent].push_back(row);
  // Does nothing unless an order is known, so rows inserted before the first SortAll cost no
  // bookkeeping.
  NoteOutOfOrderLocked(row);
  return true;
}

std::vector<RowHandle> GridRowStore::Erase(RowHandle row) {
  std::lock_guard<std::mutex> l(m_lock);
  std::vector<RowHandle> removed;
  auto it = m_rows.find(row);
  if (it == m_rows.end()) return removed;
  // The row leaves its parent's list before the walk, because the parent itself is not erased.
  if (auto* siblings = ChildList(it->second.parent)) {
    siblings->erase(std::remove(siblings->begin(), siblings->end(), row), siblings->end());
    if (siblings->empty()) m_children.erase(it->second.parent);
  }
  // Breadth-first over the rows below; the removed list doubles as the work queue.
  removed.push_back(row);
  // Example: erasing A with child B, whose child is C: removed grows [A], [A,B], [A,B,C], so the
  // list is in breadth-first order with A first.
  for (std::size_t i = 0; i < removed.size(); ++i) {
    auto c = m_children.find(removed[i]);
    if (c != m_children.end()) {
      removed.insert(removed.end(), c->second.begin(), c->second.end());
      m_children.erase(c);
    }
    auto gone = m_rows.find(removed[i]);
    if (gone == m_rows.end()) continue;
    if (Checkable(gone->second)) --m_checkable;
    if (gone->second.checked) --m_checked;
    m_rows.erase(gone);
    // A removed row must leave m_outOfOrder, or SortAll would try to place a handle that no longer
    // exists.
    m_outOfOrder.erase(std::remove(m_outOfOrder.begin(), m_outOfOrder.end(), removed[i]), m_outOfOrder.end());
  }
  return removed;
}

std::vector<RowHandle> GridRowStore::Clear() {
  std::lock_guard<std::mutex> l(m_lock);
  std::vector<RowHandle> removed;
  removed.reserve(m_rows.size());
  for (const auto& r : m_rows) removed.push_back(r.first);
  m_rows.clear();
  m_children.clear();
  m_checkable = m_checked = 0;
  // With no rows left, no order is known; the next SortAll sorts whatever has been inserted since.
  m_orderKnown = false;
  m_orderKnownBut = false;
  m_outOfOrder.clear();
  return removed;
}

bool GridRowStore::Contains(RowHandle row) const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_rows.count(row) != 0;
}

std::size_t GridRowStore::Size() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_rows.size();
}

std::vector<RowHandle> GridRowStore::Rows() const {
  std::lock_guard<std::mutex> l(m_lock);
  std::vector<RowHandle> out;
  out.reserve(m_rows.size());
  for (const auto& r : m_rows) out.push_back(r.first);
  return out;
}

std::optional<RowData> GridRowStore::GetRow(RowHandle row) const {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end()) return std::nullopt;
  return it->second;
}

std::optional<std::wstring> GridRowStore::GetCell(RowHandle row, int index) const {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  // The negative check comes before the cast, which would otherwise turn -1 into a huge index.
  if (it == m_rows.end() || index < 0) return std::nullopt;
  const auto& cells = it->second.cells;
  if (static_cast<std::size_t>(index) >= cells.size()) return std::nullopt;
  return cells[static_cast<std::size_t>(index)];
}

std::optional<std::wstring> GridRowStore::SetCellText(RowHandle row, int index,
                                                      const std::wstring& text) {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end() || index < 0) return std::nullopt;
  auto& cells = it->second.cells;
  // A new or changed key cell may put the row out of order.
  const std::size_t key = static_cast<std::size_t>(m_orderIndex);
  // Both tests read cells.size() before the resize below changes it. Example: key column 2, a row
  // with one cell, index 3: the resize creates cell 2 empty, so keyCreated is true; writing the
  // same text into an existing key cell notes nothing.
  const bool keyCreated = cells.size() <= key && static_cast<std::size_t>(index) >= key;
  const bool keyChanged = index == m_orderIndex && key < cells.size() && cells[key] != text;
  if (keyCreated || keyChanged) NoteOutOfOrderLocked(row);
  if (cells.size() <= static_cast<std::size_t>(index))
    cells.resize(static_cast<std::size_t>(index) + 1);
  cells[static_cast<std::size_t>(index)] = text;
  // Cell 0 exists here because Insert always adds it.
  return cells[0];
}

void GridRowStore::GetCheckedRows(std::vector<RowHandle>& out) const {
  std::lock_guard<std::mutex> l(m_lock);
  for (const auto& r : m_rows)
    if (r.second.checked) out.push_back(r.first);
}

bool GridRowStore::IsChecked(RowHandle row) const {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  return it != m_rows.end() && it->second.checked;
}

bool GridRowStore::IsCheckable(RowHandle row) const {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  return it != m_rows.end() && Checkable(it->second);
}

bool GridRowStore::SetChecked(RowHandle row, bool checked) {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end() || !Checkable(it->second)) return false;
  // The counter moves only on a real change, so setting the same state twice leaves m_checked
  // right.
  if (it->second.checked != checked) {
    if (checked) ++m_checked;
    else --m_checked;
  }
  it->second.checked = checked;
  return true;
}

std::optional<bool> GridRowStore::ToggleChecked(RowHandle row) {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end() || !Checkable(it->second)) return std::nullopt;
  it->second.checked = !it->second.checked;
  if (it->second.checked) ++m_checked;
  else --m_checked;
  return it->second.checked;
}

// Every checkable row is returned, including those already in the wanted state, and m_checked is
// then set directly from m_checkable.
std::vector<RowHandle> GridRowStore::CheckAll(bool checked) {
  std::lock_guard<std::mutex> l(m_lock);
  std::vector<RowHandle> changed;
  for (auto& r : m_rows) {
    if (!Checkable(r.second)) continue;
    r.second.checked = checked;
    changed.push_back(r.first);
  }
  m_checked = checked ? m_checkable : 0;
  return changed;
}

bool GridRowStore::SetCheckBoxEnabled(RowHandle row, bool enabled) {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end()) return false;
  RowData& d = it->second;
  const bool was = Checkable(d);
  d.checkBoxEnabled = enabled;
  // Example: a checked, enabled box being disabled: checked is cleared and m_checked drops by one,
  // then m_checkable drops by one; enabling it again adds one to m_checkable but leaves the box
  // unchecked.
  if (!enabled && d.checked) {
    d.checked = false;
    --m_checked;
  }
  if (was && !Checkable(d)) --m_checkable;
  if (!was && Checkable(d)) ++m_checkable;
  return true;
}

bool GridRowStore::AllChecked() const {
  std::lock_guard<std::mutex> l(m_lock);
  // With no checkable row, the check-all box shows unchecked.
  return m_checkable > 0 && m_checked == m_checkable;
}

bool GridRowStore::SetBlocked(RowHandle row, bool blocked) {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end()) return false;
  it->second.blocked = blocked;
  return true;
}

bool GridRowStore::SetMarkerTip(RowHandle row, const std::wstring& text) {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end()) return false;
  it->second.markerTip = text;
  return true;
}

bool GridRowStore::SetStatusColour(RowHandle row, std::uint32_t colour) {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_rows.find(row);
  if (it == m_rows.end()) return false;
  it->second.statusColour = colour;
  return true;
}

std::vector<RowHandle> GridRowStore::Children(RowHandle parent) const {
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_children.find(parent);
  if (it == m_children.end()) return {};
  return it->second;
}

RowHandle GridRowStore::FindByIp(const std::wstring& ip) const {
  std::lock_guard<std::mutex> l(m_lock);
  for (const auto& r : m_rows)
    if (!r.second.cells.empty() && r.second.cells[0] == ip) return r.first;
  // m_rows is walked in ascending handle order; 0 doubles as "not found" because no row can have
  // it.
  return kRootRow;
}

namespace {

// Sorts [first, last) stably. Rows mostly arrive in order, one at a time: the sorted
// prefix is kept, only the rest is sorted and merged in. False when nothing moved.
template <class It, class Less>
bool SortStable(It first, It last, Less less) {
  // Example: keys [1,3,5,2,4] give tail at 2; [2,4] is sorted and merged to [1,2,3,4,5].
  // inplace_merge puts prefix elements before equal tail ones, so the whole is stable.
  It tail = std::is_sorted_until(first, last, less);
  if (tail == last) return false;
  std::stable_sort(tail, last, less);
  std::inplace_merge(first, tail, last, less);
  return true;
}

}  // namespace

bool GridRowStore::SortLocked(std::vector<RowHandle>& list, int index, bool ascending) const {
  // Each row's key cell is looked up once, not at every comparison.
  std::vector<std::pair<const std::wstring*, RowHandle>> keyed;
  keyed.reserve(list.size());
  for (RowHandle h : list) keyed.emplace_back(KeyCellLocked(h, index), h);
  // Column 0 is compared by GridIpKey, worked out once per row into a number.
  if (index == 0) {
    std::vector<std::pair<std::uint32_t, RowHandle>> ips;
    ips.reserve(keyed.size());
    for (const auto& k : keyed) ips.emplace_back(GridIpKey(k.first), k.second);
    if (!SortStable(ips.begin(), ips.end(), [ascending](const auto& a, const auto& b) {
          // Descending swaps the operands instead of negating the result, so equal keys stay
          // unordered in both directions and keep their places.
          return ascending ? a.first < b.first : b.first < a.first;
        }))
      return false;
    // The list is written back only when something moved; otherwise it is untouched and false is
    // returned.
    for (std::size_t i = 0; i < ips.size(); ++i) list[i] = ips[i].second;
    return true;
  }
  if (!SortStable(keyed.begin(), keyed.end(), [index, ascending](const auto& a, const auto& b) {
        return ascending ? CompareGridCells(a.first, b.first, index) < 0
                         : CompareGridCells(b.first, a.first, index) < 0;
      }))
    return false;
  for (std::size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
  return true;
}

void GridRowStore::NoteOutOfOrderLocked(RowHandle row) {
  // A known order becomes "known but for the rows noted".
  if (m_orderKnown) {
    m_orderKnown = false;
    m_orderKnownBut = true;
    m_outOfOrder.clear();
  }
  if (!m_orderKnownBut) return;
  // The same row noted again changes nothing.
  if (std::find(m_outOfOrder.begin(), m_outOfOrder.end(), row) != m_outOfOrder.end()) return;
  m_outOfOrder.push_back(row);
  // A second distinct row gives up on placing rows one by one; both flags are then false, and
  // SortAll sorts everything.
  if (m_outOfOrder.size() > 1) {
    m_orderKnownBut = false;
    m_outOfOrder.clear();
  }
}

const std::wstring* GridRowStore::KeyCellLocked(RowHandle row, int index) const {
  auto it = m_rows.find(row);
  if (it == m_rows.end() || index < 0 || static_cast<std::size_t>(index) >= it->second.cells.size())
    return nullptr;
  return &it->second.cells[static_cast<std::size_t>(index)];
}

bool GridRowStore::KeyLessLocked(RowHandle a, RowHandle b, int index, bool ascending) const {
  // For descending, the operands are swapped, so a comes first when b's key is the smaller.
  const std::wstring *x = KeyCellLocked(ascending ? a : b, index), *y = KeyCellLocked(ascending ? b : a, index);
  if (index == 0) return GridIpKey(x) < GridIpKey(y);
  return CompareGridCells(x, y, index) < 0;
}

bool GridRowStore::PlaceLocked(RowHandle row, int index, bool ascending) {
  auto r = m_rows.find(row);
  if (r == m_rows.end()) return false;
  std::vector<RowHandle>* list = ChildList(r->second.parent);
  if (!list) return false;
  auto at = std::find(list->begin(), list->end(), row);
  if (at == list->end()) return false;
  const std::size_t from = static_cast<std::size_t>(at - list->begin());
  list->erase(at);
  // The others are in order; of those equal to the row, the ones that stood before it
  // stay before it, as in a stable sort of the whole list.
  std::size_t lo = 0, hi = list->size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const RowHandle other = (*list)[mid];
    // Indices below from are exactly the rows that stood before it. Example: the other rows have
    // keys [1,2,2,3] and row r sat at from=1 with new key 2: at mid 2 and mid 1 the keys are equal
    // and mid is not below from, so hi falls; mid 0 is less, so lo becomes 1, and r goes back
    // before both 2s.
    const bool before = KeyLessLocked(other, row, index, ascending) ||
                        (!KeyLessLocked(row, other, index, ascending) && mid < from);
    if (before)
      lo = mid + 1;
    else
      hi = mid;
  }
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(lo), row);
  // Erasing and inserting at the same index leaves the list as it was, so comparing the positions
  // tells whether it changed.
  return lo != from;
}

std::vector<std::pair<RowHandle, std::vector<RowHandle>>> GridRowStore::SortAll(int index,
                                                                                 bool ascending) {
  std::lock_guard<std::mutex> l(m_lock);
  std::vector<std::pair<RowHandle, std::vector<RowHandle>>> orders;
  // An empty result means no child order changed.
  if (m_orderKnown && m_orderIndex == index && m_orderAscending == ascending) return orders;
  if (m_orderKnownBut && m_orderIndex == index && m_orderAscending == ascending) {
    // Here m_outOfOrder holds at most one row, and none if that row was erased since.
    for (RowHandle row : m_outOfOrder)
      if (PlaceLocked(row, index, ascending)) {
        // PlaceLocked returned true, so the row and its parent's list exist.
        const RowHandle parent = m_rows.find(row)->second.parent;
        orders.emplace_back(parent, *ChildList(parent));
      }
    m_outOfOrder.clear();
    m_orderKnownBut = false;
    m_orderKnown = true;
    return orders;
  }
  // m_children is ordered by handle with the root (0) first: the root's rows, then the
  // children of every row in map order.
  for (auto& c : m_children)
    if (SortLocked(c.second, index, ascending)) orders.emplace_back(c.first, c.second);
  // Recorded so that a repeated call with the same column and direction returns at once.
  m_orderKnown = true;
  m_orderKnownBut = false;
  m_outOfOrder.clear();
  m_orderIndex = index;
  m_orderAscending = ascending;
  return orders;
}
