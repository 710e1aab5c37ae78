#include "winui/result_list.h"

#include <commctrl.h>

#include <algorithm>

#include "dialog/columns.h"
#include "dialog/elide_path.h"
#include "dialog/finding_texts.h"
#include "dialog/window_layout.h"
#include "platform/win32/wide_text.h"
#include "winui/select_all.h"

namespace drevlin::winui {

namespace {

// Check-box state images: 1 unticked, 2 ticked.
constexpr UINT kUnticked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kTicked = INDEXTOSTATEIMAGEMASK(2);

// `capacity` counts the terminator and longer text is cut: with capacity 4, "abcdef" becomes "abc"
// and the zero. A null or empty buffer is left alone.
void CopyText(const std::wstring& text, LPWSTR out, int capacity) {
  if (out == nullptr || capacity <= 0) return;
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
  std::copy_n(text.data(), n, out);
  out[n] = L'\0';
}

}  // namespace

ResultList::~ResultList() {
  // Unregisters this view so that the list does not call a destroyed observer. The list must
  // therefore still exist here, unless SetList(nullptr) came before.
  if (findings_) findings_->SetObserver(nullptr);
}

void ResultList::Attach(HWND list, Language language) {
  language_ = language;
  list_ = list;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  // The list's keys come here first, for Space over several rows.
  ::SetWindowSubclass(list_, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
  SelectAllOnCtrlA(list_);
  for (int column = 0; column < kColumnCount; ++column) {
    std::wstring heading = win32::ToWide(TextOf(kResultColumns[column].heading, language_));
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    info.fmt = LVCFMT_CENTER;  // the list view shows column 0 left-aligned whatever it is told
    // Starting widths only; FitColumns below adjusts them to the room there is.
    info.cx = TemplateWidths()[column];
    info.pszText = heading.data();
    info.iSubItem = column;
    ListView_InsertColumn(list_, column, &info);
  }
  FitColumns();
}

std::array<int, kColumnCount> ResultList::TemplateWidths() const {
  // In the dialog's units, so the columns scale with its DPI and font as
  // the controls do.
  std::array<int, kColumnCount> widths{};
  for (int column = 0; column < kColumnCount; ++column) {
    RECT width{0, 0, kResultColumns[column].widthDu, 0};
    ::MapDialogRect(::GetParent(list_), &width);
    // The units belong to the dialog, so the list's parent does the conversion, and the right edge
    // comes back as the width.
    widths[column] = width.right;
  }
  return widths;
}

void ResultList::FitColumns() {
  // Setting a width can add or remove a scroll bar, which sends WM_SIZE and leads back here
  // through ListProc. fitting_ ends that recursion.
  if (!list_ || fitting_) return;
  fitting_ = true;
  const std::array<int, kColumnCount> widths = TemplateWidths();
  RECT client{};
  ::GetClientRect(list_, &client);
  // An empty company column needs its heading only.
  const int heading = ListView_GetStringWidth(list_, win32::ToWide(TextOf(kResultColumns[kColumnCompany].heading, language_)).c_str()) +
                      4 * ::GetSystemMetrics(SM_CXEDGE) + 8;
  // Until a finding names a company, the column asks for its heading's width only and leaves the
  // rest to the others.
  const int companyNeeded = anyCompany_ ? widths[kColumnCompany] : heading;
  const auto fitted = drevlin::FitColumns(widths, client.right - client.left, companyNeeded, heading);
  for (int column = 0; column < kColumnCount; ++column) {
    // Widths that already fit are not set again, which spares needless redrawing.
    if (ListView_GetColumnWidth(list_, column) != fitted[column]) ListView_SetColumnWidth(list_, column, fitted[column]);
  }
  fitting_ = false;
}

void ResultList::NoteCompany(int row) {
  // Only the first row with a company gets past this test; later ones return at once. EndReset
  // clears the flag, but removing a row does not, so the column stays wide until the next reset.
  if (anyCompany_ || !findings_ || !findings_->Valid(row) || findings_->At(row).verdict.company.empty()) return;
  anyCompany_ = true;
  FitColumns();
}

void ResultList::SetList(FindingList* findings) {
  // The old list is released before the new one is taken. Null is allowed and leaves the view
  // empty.
  if (findings_) findings_->SetObserver(nullptr);
  findings_ = findings;
  if (findings_) findings_->SetObserver(this);
  EndReset();
}

void ResultList::EndReset() {
  if (!list_) return;
  // Inserting and ticking rows sends LVN_ITEMCHANGED; without the flag OnNotify would write those
  // states back into the list.
  syncing_ = true;
  ListView_DeleteAllItems(list_);
  const int count = findings_ ? findings_->Count() : 0;
  // Cleared before the rows go in, since InsertRow sets it again through NoteCompany.
  anyCompany_ = false;
  for (int row = 0; row < count; ++row) InsertRow(row);
  syncing_ = false;
  FitColumns();
}

void ResultList::InsertRow(int row) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  // The control stores no text and asks for it with LVN_GETDISPINFOW, so a repaint shows the
  // finding as it is now.
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.lParam = row;  // the index it was inserted at
  ListView_InsertItem(list_, &item);
  for (int column = 1; column < kColumnCount; ++column) ListView_SetItemText(list_, row, column, LPSTR_TEXTCALLBACKW);
  // Comes after the insertion because a list view with check boxes gives a new item the unticked
  // image itself.
  ShowTick(row);
  NoteCompany(row);
}

void ResultList::ShowTick(int row) {
  const bool ticked = findings_ && findings_->IsTicked(row);
  ListView_SetItemState(list_, row, ticked ? kTicked : kUnticked, LVIS_STATEIMAGEMASK);
}

void ResultList::EndInsert() {
  // -1 means that no row is waiting. It is put back after use, so a second call does nothing.
  if (!list_ || pendingRow_ < 0) return;
  syncing_ = true;
  InsertRow(pendingRow_);
  syncing_ = false;
  pendingRow_ = -1;
}

void ResultList::EndRemove() {
  if (!list_ || pendingRow_ < 0) return;
  syncing_ = true;
  ListView_DeleteItem(list_, pendingRow_);
  syncing_ = false;
  pendingRow_ = -1;
}

void ResultList::RowChanged(int row) {
  if (!list_) return;
  // Also told while a tick of the user's is taken (the other rows of its
  // archive follow it): that one's syncing goes on after.
  const bool was = syncing_;
  syncing_ = true;
  ShowTick(row);
  ListView_Update(list_, row);
  syncing_ = was;
}

int ResultList::Count() const { return list_ ? ListView_GetItemCount(list_) : 0; }

std::vector<int> ResultList::SelectedRows() const {
  std::vector<int> rows;
  if (!list_) return rows;
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

int ResultList::FocusedRow() const { return list_ ? ListView_GetNextItem(list_, -1, LVNI_FOCUSED) : -1; }

int ResultList::RowAt(POINT point) const {
  if (!list_) return -1;
  // The subitem test: a point over any column of a row finds that row.
  LVHITTESTINFO hit{};
  // The point is in the list's client coordinates; -1 comes back when no row is there.
  hit.pt = point;
  return ListView_SubItemHitTest(list_, &hit);
}

POINT ResultList::KeyboardMenuPoint() const {
  // The list's top left corner serves when no row has the focus or its rectangle can't be had.
  POINT point{0, 0};
  const int row = FocusedRow();
  if (row >= 0) {
    // Scrolled into view first, so that the rectangle read next lies inside the visible list.
    ListView_EnsureVisible(list_, row, FALSE);
    RECT rect{};
    if (ListView_GetItemRect(list_, row, &rect, LVIR_LABEL)) point = {rect.left, rect.bottom};
  }
  ::ClientToScreen(list_, &point);
  return point;
}

std::vector<std::string> ResultList::PathsOf(const std::vector<int>& rows) const {
  std::vector<std::string> paths;
  if (!findings_) return paths;
  for (const int row : rows) {
    // Rows that are no longer valid are skipped, so the result can be shorter than `rows`.
    if (findings_->Valid(row)) paths.push_back(findings_->At(row).path);
  }
  return paths;
}

std::vector<std::string> ResultList::FilesOf(const std::vector<int>& rows) const {
  std::vector<std::string> files;
  if (!findings_) return files;
  for (const int row : rows) {
    if (findings_->Valid(row)) files.push_back(findings_->At(row).path.OnDisk());
  }
  return files;
}

void ResultList::SetTicked(const std::vector<int>& rows, bool ticked) {
  // The list tells this view of each change (RowChanged).
  if (!findings_) return;
  for (const int row : rows) findings_->SetTicked(row, ticked);
}

void ResultList::SetAllTicked(bool ticked) {
  if (!findings_) return;
  for (int row = 0; row < findings_->Count(); ++row) findings_->SetTicked(row, ticked);
}

std::wstring ResultList::FittedPath(int row, const std::string& path) const {
  RECT label{};
  if (!ListView_GetSubItemRect(list_, row, kColumnPath, LVIR_LABEL, &label)) return win32::ToWide(path);
  // The list view's own margins around a label's text.
  const int width = label.right - label.left - 2 * ::GetSystemMetrics(SM_CXEDGE) - 6;
  HDC dc = ::GetDC(list_);
  if (dc == nullptr) return win32::ToWide(path);
  const HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(list_, WM_GETFONT, 0, 0)));
  const std::string fitted = ElidePath(
      path, width,
      [dc](std::string_view text) {
        const std::wstring wide = win32::ToWide(text);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &size);
        return static_cast<int>(size.cx);
      },
      KeptTailStart(findings_->At(row), path));
  ::SelectObject(dc, font);
  ::ReleaseDC(list_, dc);
  return win32::ToWide(fitted);
}

bool ResultList::TickSelection() {
  const std::vector<int> rows = SelectedRows();
  // With fewer than two rows selected, Space is left to the list view's own handling.
  if (rows.size() < 2 || !findings_) return false;
  const int focused = FocusedRow();
  // One row decides for all, so a mixed selection ends up uniform. With rows 2, 5 and 7 selected
  // and the focus on a ticked row 5, all three are unticked.
  const int lead = focused >= 0 ? focused : rows.front();
  SetTicked(rows, !findings_->IsTicked(lead));
  return true;
}

LRESULT CALLBACK ResultList::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR data) {
  auto* self = reinterpret_cast<ResultList*>(data);
  switch (message) {
    case WM_KEYDOWN: {
      self->spaceTaken_ = false;
      // Ctrl+Space stays the list's: it adds or drops the focused row from the selection.
      if (wParam != VK_SPACE || (::GetKeyState(VK_CONTROL) & 0x8000) != 0) break;
      // A held key repeats; the rows change once, on the first press.
      const bool repeat = (lParam & (1L << 30)) != 0;
      // A repeated press is swallowed over several rows without toggling them again. Returning 0
      // keeps the control from also toggling the focused row.
      if (repeat ? self->SelectedRows().size() > 1 : self->TickSelection()) {
        self->spaceTaken_ = true;
        return 0;
      }
      break;
    }
    case WM_CHAR:
      // The same key press also brings a WM_CHAR; it is swallowed once, so that the list does not
      // act on the space itself.
      if (wParam == L' ' && self->spaceTaken_) {
        self->spaceTaken_ = false;
        return 0;
      }
      break;
    case WM_SIZE: {
      // Grown, or a scroll bar came or went: the columns fill the list again.
      const LRESULT sized = ::DefSubclassProc(list, message, wParam, lParam);
      self->FitColumns();
      return sized;
    }
    case WM_PAINT: {
      // Texts asked for while painting are fitted to their column.
      self->painting_ = true;
      const LRESULT painted = ::DefSubclassProc(list, message, wParam, lParam);
      self->painting_ = false;
      return painted;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(list, ListProc, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(list, message, wParam, lParam);
}

bool ResultList::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != list_) return false;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if ((info.item.mask & LVIF_TEXT) && findings_ && findings_->Valid(info.item.iItem)) {
        const std::string shown = ColumnText(findings_->At(info.item.iItem), info.item.iSubItem, language_);
        // Drawn, a long path leaves out its middle, not its file name (nor a
        // member's archive); read (copied, tested), it is whole.
        const std::wstring text = painting_ && info.item.iSubItem == kColumnPath ? FittedPath(info.item.iItem, shown)
                                                                                 : win32::ToWide(shown);
        CopyText(text, info.item.pszText, info.item.cchTextMax);
      }
      result = 0;
      return true;
    }
    case LVN_GETINFOTIPW: {
      auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
      if (findings_ && findings_->Valid(tip.iItem)) {
        tip_ = win32::ToWide(RulesTooltip(findings_->At(tip.iItem), language_));
        CopyText(tip_, tip.pszText, tip.cchTextMax);
      }
      result = 0;
      return true;
    }
    case NM_SETFOCUS:
      // Focused with no focused row, the list would show no focus cue: the
      // first row takes it (without being selected).
      if (Count() > 0 && FocusedRow() < 0) ListView_SetItemState(list_, 0, LVIS_FOCUSED, LVIS_FOCUSED);
      result = 0;
      return true;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if (!syncing_ && findings_ && (change.uChanged & LVIF_STATE) &&
          ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) && findings_->Valid(change.iItem)) {
        const bool ticked = (change.uNewState & LVIS_STATEIMAGEMASK) == kTicked;
        syncing_ = true;
        findings_->SetTicked(change.iItem, ticked);
        // Frozen while a quarantine waits or runs: the box shows the tick kept.
        if (findings_->IsTicked(change.iItem) != ticked) ShowTick(change.iItem);
        syncing_ = false;
      }
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace drevlin::winui
