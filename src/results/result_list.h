#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "results/columns.h"

namespace drevlin {

// Told of every change, so a view can follow the list. Each Begin/End pair
// brackets one change, as item models expect.
class ResultListObserver {
 public:
  virtual ~ResultListObserver() = default;
  virtual void BeginReset() {}
  virtual void EndReset() {}
  virtual void BeginInsert(int /*row*/) {}
  virtual void EndInsert() {}
  virtual void BeginRemove(int /*row*/) {}
  virtual void EndRemove() {}
  // Row `from` is about to move so that it stands before the row now at `to`
  // (to may equal Count()).
  virtual void BeginMove(int /*from*/, int /*to*/) {}
  virtual void EndMove() {}
  virtual void RowChanged(int /*row*/) {}
};

// The findings of a scan: rows of four texts, a check box and a parameter.
// The list is the only store of findings; the log and the quarantine read
// their data back from it. Not thread-safe: its owner serializes access.
class ResultList {
 public:
  using Compare = int (*)(std::int32_t param1, std::int32_t param2, const ResultList& list);

  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  void SetObserver(ResultListObserver* observer) { observer_ = observer; }

  // Deletes every row.
  void Clear();
  // Inserts a row before `index` (clamped to 0..Count()) with its column-0
  // text; returns the index it got.
  int Insert(int index, std::string_view pathText);
  // Sets the text of column 1, 2 or 3 (or 0); false when row or column does not exist.
  bool SetColumnText(int row, int column, std::string_view text);
  // Sets a row's parameter, the key by which the comparator finds it.
  bool SetParam(int row, std::int32_t param);
  // Orders the rows with `compare` (negative: param1's row goes first). The
  // sort is stable, and rows already in order are not compared again, so
  // adding one row to n sorted rows costs O(log n) comparisons.
  void Sort(Compare compare);

  int Count() const { return static_cast<int>(rows_.size()); }
  // The text of (row, column); empty when either does not exist.
  std::string RowText(int row, int column) const;
  std::int32_t Param(int row) const;
  bool IsTicked(int row) const;
  // The check box belongs to the user.
  void SetTicked(int row, bool ticked);
  // Removes one row; later rows move up by one.
  bool DeleteRow(int row);

  // The column-1 text of the row whose parameter is `param`, or nullptr.
  // A hash lookup, not a search through the rows.
  const std::string* PercentTextByParam(std::int32_t param) const;

 private:
  struct Row {
    std::array<std::string, kColumnCount> texts;
    bool ticked = false;
    std::int32_t param = 0;
    bool hasParam = false;
  };

  bool Valid(int row) const { return row >= 0 && row < Count(); }
  void Unindex(const Row& row);
  void MarkUnsorted(int row);

  // Rows are held by pointer so that moving one is cheap and the index below
  // stays valid.
  std::vector<std::unique_ptr<Row>> rows_;
  std::unordered_map<std::int32_t, const Row*> byParam_;
  // Rows [0, sortedPrefix_) are known to be in order; only later ones are
  // placed by Sort().
  int sortedPrefix_ = 0;
  ResultListObserver* observer_ = nullptr;
};

// Orders rows by their column-1 percentage, highest first: -1 when param1's
// row has the greater percentage, +1 when the smaller, 0 when equal. A row
// that cannot be found counts as 0 %.
int CompareByPercent(std::int32_t param1, std::int32_t param2, const ResultList& list);

// The value of the leading decimal digits of `text` ("45%" gives 45, "" gives
// 0), saturating rather than overflowing.
std::int64_t LeadingNumber(std::string_view text);

}  // namespace drevlin
