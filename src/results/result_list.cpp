/*
 * Keeps rows in display order along with a hash index from parameter to row, and tells an observer
 * before and after structural changes. Changes that can upset the order lower sortedPrefix_, and
 * Sort later places the rows from there on. Sort hands the comparator parameters, not rows, so a
 * row needs its parameter and percentage set before it is sorted.
 */
#include "results/result_list.h"

#include <algorithm>
#include <limits>

namespace drevlin {

void ResultList::Clear() {
  if (observer_) observer_->BeginReset();
  rows_.clear();
  // The index holds raw pointers to the rows just destroyed, so it must be emptied with them.
  byParam_.clear();
  sortedPrefix_ = 0;
  if (observer_) observer_->EndReset();
}

int ResultList::Insert(int index, std::string_view pathText) {
  index = std::clamp(index, 0, Count());
  auto row = std::make_unique<Row>();
  row->texts[kColumnPath] = std::string(pathText);
  if (observer_) observer_->BeginInsert(index);
  rows_.insert(rows_.begin() + index, std::move(row));
  // The new row has no known place yet. Inserting at 2 among 5 sorted rows leaves a prefix of 2,
  // and Sort places the rest again.
  sortedPrefix_ = std::min(sortedPrefix_, index);
  if (observer_) observer_->EndInsert();
  return index;
}

bool ResultList::SetColumnText(int row, int column, std::string_view text) {
  if (!Valid(row) || column < 0 || column >= kColumnCount) return false;
  rows_[row]->texts[column] = std::string(text);
  if (column == kColumnPercent) MarkUnsorted(row);
  if (observer_) observer_->RowChanged(row);
  return true;
}

bool ResultList::SetParam(int row, std::int32_t param) {
  if (!Valid(row)) return false;
  Row& r = *rows_[row];
  // The old key must go first, while r.param still names it; otherwise it would keep finding this
  // row.
  Unindex(r);
  r.param = param;
  r.hasParam = true;
  // Parameters are unique keys; should two rows share one, the later one wins.
  byParam_[param] = &r;
  MarkUnsorted(row);
  return true;
}

void ResultList::Sort(Compare compare) {
  // A stable insertion of each row that is not yet in place into the ordered
  // rows before it: a binary search for its place, then one rotation.
  for (int r = sortedPrefix_; r < Count(); ++r) {
    const std::int32_t param = rows_[r]->param;
    const auto first = rows_.begin();
    // upper_bound lands after equal rows, which keeps the sort stable. With 80, 45, 45 in order
    // and 60 next, the place is 1 and the rotation gives 80, 60, 45, 45. The prefix was ordered by
    // earlier calls, so they must have used the same ordering.
    const auto place = std::upper_bound(first, first + r, param,
                                        [&](std::int32_t p, const std::unique_ptr<Row>& row) {
                                          return compare(p, row->param, *this) < 0;
                                        });
    const int to = static_cast<int>(place - first);
    if (to != r) {
      if (observer_) observer_->BeginMove(r, to);
      std::rotate(place, first + r, first + r + 1);
      if (observer_) observer_->EndMove();
    }
  }
  sortedPrefix_ = Count();
}

std::string ResultList::RowText(int row, int column) const {
  if (!Valid(row) || column < 0 || column >= kColumnCount) return {};
  return rows_[row]->texts[column];
}

std::int32_t ResultList::Param(int row) const { return Valid(row) ? rows_[row]->param : 0; }

bool ResultList::IsTicked(int row) const { return Valid(row) && rows_[row]->ticked; }

void ResultList::SetTicked(int row, bool ticked) {
  if (!Valid(row)) return;
  rows_[row]->ticked = ticked;
  if (observer_) observer_->RowChanged(row);
}

bool ResultList::DeleteRow(int row) {
  if (!Valid(row)) return false;
  if (observer_) observer_->BeginRemove(row);
  // Must come before the erase, which frees the row that the index points to.
  Unindex(*rows_[row]);
  rows_.erase(rows_.begin() + row);
  // Removing a row leaves the others in order, so the prefix just shrinks by one.
  if (row < sortedPrefix_) --sortedPrefix_;
  if (observer_) observer_->EndRemove();
  return true;
}

const std::string* ResultList::PercentTextByParam(std::int32_t param) const {
  const auto it = byParam_.find(param);
  return it == byParam_.end() ? nullptr : &it->second->texts[kColumnPercent];
}

void ResultList::Unindex(const Row& row) {
  if (!row.hasParam) return;
  const auto it = byParam_.find(row.param);
  // When two rows shared a parameter, the entry may belong to the other row and must then stay.
  if (it != byParam_.end() && it->second == &row) byParam_.erase(it);
}

void ResultList::MarkUnsorted(int row) { sortedPrefix_ = std::min(sortedPrefix_, row); }

std::int64_t LeadingNumber(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tests before multiplying, so the product cannot overflow. Once value is kMax, further digits
    // leave it there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

int CompareByPercent(std::int32_t param1, std::int32_t param2, const ResultList& list) {
  const std::string* text2 = list.PercentTextByParam(param2);
  const std::string* text1 = list.PercentTextByParam(param1);
  const std::int64_t p2 = text2 ? LeadingNumber(*text2) : 0;
  const std::int64_t p1 = text1 ? LeadingNumber(*text1) : 0;
  // Compares numbers, not texts: "100%" goes before "45%", though as text it would sort after it.
  if (p1 == p2) return 0;
  return p1 > p2 ? -1 : 1;
}

}  // namespace drevlin
