#pragma once

#include <windows.h>

#include <string>

#include "scan/finding_list.h"

namespace drevlin::winui {

// The report list view (IDC_RESULT_LIST) as a view of one scan's findings.
// It follows the FindingList through its observer: rows are inserted and
// removed where the list says, their texts are asked for when drawn
// (LPSTR_TEXTCALLBACKW), and a check box the user ticks is the finding's
// tick. Lives on the window's thread, as every change to the list does.
class ResultList : public FindingListObserver {
 public:
  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;
  ~ResultList() override;

  // Sets up `list`: the four columns, check boxes, full-row selection.
  void Attach(HWND list);
  // Shows `findings` (null: none) from now on.
  void SetList(FindingList* findings);

  // The list's WM_NOTIFY messages; true when handled, with the result in `result`.
  bool OnNotify(const NMHDR& header, LRESULT& result);

  // FindingListObserver
  void EndReset() override;
  void BeginInsert(int row) override { pendingRow_ = row; }
  void EndInsert() override;
  void BeginRemove(int row) override { pendingRow_ = row; }
  void EndRemove() override;
  void RowChanged(int row) override;

 private:
  void InsertRow(int row);
  void ShowTick(int row);

  HWND list_ = nullptr;
  FindingList* findings_ = nullptr;
  int pendingRow_ = -1;
  // Set while the view is changed to match the list, so that the change is
  // not taken for the user's.
  bool syncing_ = false;
  std::wstring tip_;
};

}  // namespace drevlin::winui
