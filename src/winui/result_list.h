#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "dialog/columns.h"
#include "scan/finding_list.h"
#include "text/language.h"

namespace drevlin::winui {

// The report list view (IDC_RESULT_LIST) as a view of one scan's findings.
// It follows the FindingList through its observer: rows are inserted and
// removed where the list says, their texts are asked for when drawn
// (LPSTR_TEXTCALLBACKW), and a check box the user ticks is the finding's
// tick. Hovering a row shows the rules that fired. Space with several rows
// selected ticks or unticks them all. Lives on the window's thread, as every
// change to the list does.
class ResultList : public FindingListObserver {
 public:
  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;
  ~ResultList() override;

  // Sets up `list`: the four columns, check boxes, full-row selection; its
  // texts in `language`.
  void Attach(HWND list, Language language);
  // Fits the columns to the list's width: the path column takes the room
  // that an empty company column does not need, and the columns fill the list.
  void FitColumns();
  // Shows `findings` (null: none) from now on.
  void SetList(FindingList* findings);

  // The list's WM_NOTIFY messages; true when handled, with the result in `result`.
  bool OnNotify(const NMHDR& header, LRESULT& result);

  HWND Handle() const { return list_; }
  // The number of rows shown.
  int Count() const;
  // The selected rows, top to bottom.
  std::vector<int> SelectedRows() const;
  // The row with the focus rectangle, or -1.
  int FocusedRow() const;
  // The row at `point` (the list's client coordinates), or -1.
  int RowAt(POINT point) const;
  // Where a menu opened from the keyboard goes, in screen coordinates: below
  // the focused row (scrolled into view), else the list's top left corner.
  POINT KeyboardMenuPoint() const;
  // The paths of those of `rows` that are rows of the findings, as shown
  // (a member's with its chain), or of the files on the disk (a member's
  // archive).
  std::vector<std::string> PathsOf(const std::vector<int>& rows) const;
  std::vector<std::string> FilesOf(const std::vector<int>& rows) const;
  // The findings shown; null before SetList.
  const FindingList* Findings() const { return findings_; }
  // Ticks or unticks each of `rows` / every row.
  void SetTicked(const std::vector<int>& rows, bool ticked);
  void SetAllTicked(bool ticked);

  // FindingListObserver
  void EndReset() override;
  void BeginInsert(int row) override { pendingRow_ = row; }
  void EndInsert() override;
  void BeginRemove(int row) override { pendingRow_ = row; }
  void EndRemove() override;
  void RowChanged(int row) override;

 private:
  void InsertRow(int row);
  // The template's column widths in the list's pixels at its present DPI.
  std::array<int, kColumnCount> TemplateWidths() const;
  // Refits the columns when `row` is the first to show a company.
  void NoteCompany(int row);
  void ShowTick(int row);
  // Space with more than one row selected gives them all the opposite of
  // the focused row's tick; false (nothing done) otherwise.
  bool TickSelection();
  // `path`, the text of `row`'s first column, cut (ElidePath) so that it
  // fits the column.
  std::wstring FittedPath(int row, const std::string& path) const;
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);

  HWND list_ = nullptr;
  FindingList* findings_ = nullptr;
  int pendingRow_ = -1;
  // Set while the view is changed to match the list, so that the change is
  // not taken for the user's.
  bool syncing_ = false;
  // Set when TickSelection took a Space key: its WM_CHAR is dropped too, so
  // neither the list's own toggle nor its type-ahead search sees the key.
  bool spaceTaken_ = false;
  std::wstring tip_;
  // Set while the list paints itself.
  bool painting_ = false;
  // Whether a row shows a company (the company column then keeps its width).
  bool anyCompany_ = false;
  bool fitting_ = false;
  Language language_ = Language::kChinese;
};

}  // namespace drevlin::winui
