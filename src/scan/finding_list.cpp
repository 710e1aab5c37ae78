#include "scan/finding_list.h"

#include <algorithm>
#include <iterator>

namespace drevlin {

int CompareByPercent(const Finding& a, const Finding& b) {
  if (a.Percent() == b.Percent()) return 0;
  return a.Percent() > b.Percent() ? -1 : 1;
}

bool FindingList::GoesBefore(const Finding& a, const Finding& b) const {
  const int order = compare_(a, b);
  return order != 0 ? order < 0 : a.discovery < b.discovery;
}

FindingList::Place FindingList::Locate(int row) const {
  // The last chunk that starts at or before `row`.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), row);
  const auto chunk = static_cast<std::size_t>(after - starts_.begin()) - 1;
  return {chunk, static_cast<std::size_t>(row - starts_[chunk])};
}

const FindingList::Row& FindingList::RowAt(int row) const {
  const Place place = Locate(row);
  return *chunks_[place.chunk][place.offset];
}

const Finding& FindingList::At(int row) const { return RowAt(row).finding; }

int FindingList::InsertionRow(const Finding& finding) const {
  // One binary search over the row numbers, as over a flat array: the
  // comparator sees no more calls than there are halvings of the whole list
  // (a search per chunk level would add one or two). The first row the
  // finding goes before, so it follows the rows it ties with.
  int low = 0;
  int high = count_;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (GoesBefore(finding, At(middle))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

void FindingList::Clear() {
  if (observer_) observer_->BeginReset();
  archives_.clear();
  chunks_.clear();
  starts_.clear();
  count_ = 0;
  if (observer_) observer_->EndReset();
}

void FindingList::Split(std::size_t chunk) {
  Chunk& full = chunks_[chunk];
  const std::size_t half = full.size() / 2;
  Chunk tail(std::make_move_iterator(full.begin() + static_cast<std::ptrdiff_t>(half)),
             std::make_move_iterator(full.end()));
  full.resize(half);
  const int tailStart = starts_[chunk] + static_cast<int>(half);
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(tail));
  starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, tailStart);
}

void FindingList::Insert(int row, std::unique_ptr<Row> entry) {
  if (chunks_.empty()) {
    chunks_.emplace_back();
    starts_.push_back(0);
  }
  // A row past the end joins the last chunk; any other takes the place of
  // the row that holds it now, in that row's chunk.
  std::size_t chunk = row == count_ ? chunks_.size() - 1 : Locate(row).chunk;
  if (chunks_[chunk].size() >= kMaxChunkRows) {
    Split(chunk);
    if (row > starts_[chunk] + static_cast<int>(chunks_[chunk].size())) ++chunk;
  }
  Chunk& rows = chunks_[chunk];
  rows.insert(rows.begin() + (row - starts_[chunk]), std::move(entry));
  for (std::size_t later = chunk + 1; later < starts_.size(); ++later) ++starts_[later];
  ++count_;
}

int FindingList::Add(Finding finding) {
  auto entry = std::make_unique<Row>();
  entry->finding = std::move(finding);
  const int row = InsertionRow(entry->finding);
  if (entry->finding.path.InArchive()) {
    std::vector<Row*>& members = archives_[entry->finding.path.OnDisk().Whole()];
    entry->ticked = !members.empty() && members.front()->ticked;
    members.push_back(entry.get());
  }
  if (observer_) observer_->BeginInsert(row);
  Insert(row, std::move(entry));
  if (observer_) observer_->EndInsert();
  return row;
}

bool FindingList::Remove(int row) {
  if (!Valid(row)) return false;
  if (observer_) observer_->BeginRemove(row);
  const Place place = Locate(row);
  Chunk& rows = chunks_[place.chunk];
  const Row* gone = rows[place.offset].get();
  if (gone->finding.path.InArchive()) {
    const auto members = archives_.find(gone->finding.path.OnDisk().Whole());
    if (members != archives_.end()) {
      std::erase(members->second, gone);
      if (members->second.empty()) archives_.erase(members);
    }
  }
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(place.offset));
  std::size_t later = place.chunk + 1;
  if (rows.empty()) {
    // No empty chunk stays behind, so every start names a real row.
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(place.chunk));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(place.chunk));
    later = place.chunk;
  }
  for (; later < starts_.size(); ++later) --starts_[later];
  --count_;
  if (observer_) observer_->EndRemove();
  return true;
}

int FindingList::RowOf(const Finding& finding) const {
  // The finding ties with itself, so it stands just before its insertion row.
  const int row = InsertionRow(finding) - 1;
  return Valid(row) && At(row).discovery == finding.discovery ? row : -1;
}

void FindingList::FreezeTicks(bool frozen) {
  if (ticksFrozen_ == frozen) return;
  ticksFrozen_ = frozen;
  if (observer_) observer_->TicksFrozenChanged();
}

void FindingList::SetTicked(int row, bool ticked) {
  if (!Valid(row) || ticksFrozen_) return;
  const Place place = Locate(row);
  Row& entry = *chunks_[place.chunk][place.offset];
  entry.ticked = ticked;
  if (observer_) observer_->RowChanged(row);
  if (!entry.finding.path.InArchive()) return;
  const auto members = archives_.find(entry.finding.path.OnDisk().Whole());
  if (members == archives_.end()) return;
  for (Row* member : members->second) {
    if (member == &entry || member->ticked == ticked) continue;
    member->ticked = ticked;
    if (observer_) observer_->RowChanged(RowOf(member->finding));
  }
}

int FindingList::RowsOfSameFile(int row) const {
  if (!Valid(row)) return 0;
  const Finding& finding = At(row);
  if (!finding.path.InArchive()) return 1;
  const auto members = archives_.find(finding.path.OnDisk().Whole());
  return members == archives_.end() ? 1 : static_cast<int>(members->second.size());
}

}  // namespace drevlin
