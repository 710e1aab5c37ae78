#include "scan/finding_list.h"

#include <algorithm>

namespace drevlin {

int CompareByPercent(const Finding& a, const Finding& b) {
  if (a.Percent() == b.Percent()) return 0;
  return a.Percent() > b.Percent() ? -1 : 1;
}

bool FindingList::GoesBefore(const Finding& a, const Finding& b) const {
  const int order = compare_(a, b);
  return order != 0 ? order < 0 : a.discovery < b.discovery;
}

void FindingList::Clear() {
  if (observer_) observer_->BeginReset();
  rows_.clear();
  if (observer_) observer_->EndReset();
}

int FindingList::Add(Finding finding) {
  auto row = std::make_unique<Row>();
  row->finding = std::move(finding);
  const auto place = std::upper_bound(rows_.begin(), rows_.end(), row->finding,
                                      [&](const Finding& f, const std::unique_ptr<Row>& r) {
                                        return GoesBefore(f, r->finding);
                                      });
  const int index = static_cast<int>(place - rows_.begin());
  if (observer_) observer_->BeginInsert(index);
  rows_.insert(place, std::move(row));
  if (observer_) observer_->EndInsert();
  return index;
}

bool FindingList::Remove(int row) {
  if (!Valid(row)) return false;
  if (observer_) observer_->BeginRemove(row);
  rows_.erase(rows_.begin() + row);
  if (observer_) observer_->EndRemove();
  return true;
}

void FindingList::SetTicked(int row, bool ticked) {
  if (!Valid(row)) return;
  rows_[static_cast<std::size_t>(row)]->ticked = ticked;
  if (observer_) observer_->RowChanged(row);
}

}  // namespace drevlin
