/*
 * Shows the held files in a modal dialog and turns clicks, selection changes and resizes into
 * calls on a HeldControl. That object answers through the private HeldSurface overrides, which
 * write the summary, the notes, the rows and the enabled state of the buttons, or put up message
 * boxes. Its worker only posts kHeldWake, so results are taken up on the dialog's thread. control_
 * exists from the end of OnInitDialog until WM_DESTROY, and messages outside that span find it
 * null. The layout is worked out from the control places recorded at opening, so these must be
 * taken before the first resize.
 */
#include "winui/quarantine_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "platform/win32/wide_text.h"
#include "text/held_texts.h"
#include "winui/folder_chooser.h"
#include "winui/program_name.h"
#include "winui/select_all.h"
#include "winui/quarantine_ids.h"

namespace drevlin::winui {

namespace {

// Posted by the worker: it has handed something over.
constexpr UINT kHeldWake = WM_APP + 1;

// How each control follows a resized dialog: moves right, moves down, grows
// wider, grows taller.
struct Follow {
  int id;
  bool right, down, wider, taller;
};

// OnSize pairs entry i here with recorded place i, so the order counts. With the client 100 pixels
// wider and 40 taller than at opening, the list grows by both amounts, the notes line moves down
// 40 and widens by 100, and the IDCANCEL button moves by both.
constexpr std::array<Follow, 11> kFollow{{
    {IDC_HELD_SUMMARY, false, false, true, false},
    {IDC_HELD_ORDER, true, false, false, false},
    {IDC_HELD_LIST, false, false, true, true},
    {IDC_HELD_NOTES, false, true, true, false},
    {IDC_HELD_RESTORE, false, true, false, false},
    {IDC_HELD_RESTORE_TO, false, true, false, false},
    {IDC_HELD_MARK_SAFE, false, true, false, false},
    {IDC_HELD_DELETE, false, true, false, false},
    {IDC_HELD_DROP, false, true, false, false},
    {IDC_HELD_OPEN, false, true, false, false},
    {IDCANCEL, true, true, false, false},
}};

void SetText(HWND window, int id, std::string_view text) {
  ::SetDlgItemTextW(window, id, win32::ToWide(text).c_str());
}

}  // namespace

QuarantineDlg::QuarantineDlg(HINSTANCE instance, Language language,
                             std::function<void(const std::string&)> openFolder)
    : instance_(instance), language_(language), openFolder_(std::move(openFolder)) {}

// DialogBoxParamW runs its own message loop and returns only once the dialog has ended. `this`
// travels as the init parameter and reaches DialogProc with WM_INITDIALOG.
void QuarantineDlg::Run(HWND owner) {
  ::DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_QUARANTINE), owner, DialogProc, reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
}

void QuarantineDlg::Refresh() {
  // Null before the dialog is set up and again after WM_DESTROY, which makes a call at those times
  // do nothing.
  if (control_) control_->Refresh();
}

INT_PTR CALLBACK QuarantineDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Some messages, WM_SETFONT among them, come before WM_INITDIALOG. DWLP_USER is still zero then,
  // so they get FALSE, the default handling.
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<QuarantineDlg*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    // Set before OnInitDialog, which reaches the controls through window_.
    self->window_ = window;
    self->OnInitDialog();
    // TRUE leaves the first keyboard focus to the system.
    return TRUE;
  }
  auto* self = reinterpret_cast<QuarantineDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

// TRUE tells the dialog manager that the message was handled; FALSE lets it do its default work.
INT_PTR QuarantineDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const bool clicked = HIWORD(wParam) == BN_CLICKED;
      switch (LOWORD(wParam)) {
        case IDC_HELD_RESTORE:
          if (clicked) OnRestore(false);
          return TRUE;
        case IDC_HELD_RESTORE_TO:
          if (clicked) OnRestore(true);
          return TRUE;
        case IDC_HELD_MARK_SAFE:
          if (clicked && control_) control_->MarkSafe(SelectedRows());
          return TRUE;
        case IDC_HELD_DELETE:
          if (clicked && control_) control_->Delete(SelectedRows());
          return TRUE;
        case IDC_HELD_DROP:
          if (clicked && control_) control_->DropGone(SelectedRows());
          return TRUE;
        case IDC_HELD_OPEN:
          if (clicked && control_ && !control_->Folder().empty()) openFolder_(control_->Folder());
          return TRUE;
        case IDC_HELD_NOTES:
          if (HIWORD(wParam) == STN_CLICKED && !notes_.empty()) ShowMessage(notes_, true);
          return TRUE;
        case IDC_HELD_ORDER:
          // The order is the one last read, sorted anew: nothing to wait for.
          if (HIWORD(wParam) == CBN_SELCHANGE && control_) {
            // Index 1 is the second string OnInitDialog adds, by time. Anything else, CB_ERR (-1)
            // included, means by percent.
            const bool newest = ::SendDlgItemMessageW(window_, IDC_HELD_ORDER, CB_GETCURSEL, 0, 0) == 1;
            control_->SetOrder(newest ? HeldOrder::kNewest : HeldOrder::kPercent);
          }
          return TRUE;
        // No notification code is checked here: Esc and the title bar's close button arrive as
        // IDCANCEL too, and Enter can arrive as IDOK.
        case IDCANCEL:
        case IDOK:
          ::EndDialog(window_, 0);
          return TRUE;
        default:
          return FALSE;
      }
    }
    // Carries no data and is only a signal; it is handled here on the dialog's thread, whichever
    // thread posted it.
    case kHeldWake:
      if (control_) control_->OnWake();
      return TRUE;
    case WM_DESTROY:
      // Ends a wait for another Drevlin, with nothing done, while the
      // window is still there.
      control_.reset();
      return FALSE;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      // The notification describes one row's change, so the whole selection is read anew each
      // time. Changes during set-up are passed over because control_ is not made yet.
      if (header.idFrom == IDC_HELD_LIST && header.code == LVN_ITEMCHANGED && control_) {
        control_->OnSelection(SelectedRows());
      }
      return FALSE;
    }
    case WM_GETMINMAXINFO:
      // Zero until FitWorkArea has run; the system's own minimum stands until then.
      if (smallestFrame_.cx > 0) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {smallestFrame_.cx, smallestFrame_.cy};
      return TRUE;
    case WM_SIZE:
      // A minimized window has an empty client area, which would squeeze the list to nothing.
      if (wParam != SIZE_MINIMIZED) OnSize();
      return TRUE;
    default:
      return FALSE;
  }
}

void QuarantineDlg::OnInitDialog() {
  const auto text = [this](HeldText id) { return TextOf(id, language_); };
  ::SetWindowTextW(window_, win32::ToWide(text(HeldText::kTitle)).c_str());
  SetText(window_, IDC_HELD_RESTORE, text(HeldText::kRestore));
  SetText(window_, IDC_HELD_RESTORE_TO, text(HeldText::kRestoreTo));
  SetText(window_, IDC_HELD_MARK_SAFE, text(HeldText::kMarkSafe));
  SetText(window_, IDC_HELD_DELETE, text(HeldText::kDelete));
  SetText(window_, IDC_HELD_DROP, text(HeldText::kDropRecords));
  SetText(window_, IDC_HELD_OPEN, text(HeldText::kOpenFolder));
  SetText(window_, IDCANCEL, text(HeldText::kClose));
  HWND order = ::GetDlgItem(window_, IDC_HELD_ORDER);
  // The order of these strings fixes the indexes that the IDC_HELD_ORDER case reads: 0 by percent,
  // 1 by time. CB_SETCURSEL below sends no CBN_SELCHANGE, so this first choice does not reach
  // SetOrder.
  for (const HeldText id : {HeldText::kByPercent, HeldText::kByTime}) {
    ::SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::ToWide(text(id)).c_str()));
  }
  ::SendMessageW(order, CB_SETCURSEL, 0, 0);

  HWND list = ::GetDlgItem(window_, IDC_HELD_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  SelectAllOnCtrlA(list);
  // Widths in the dialog's units, so they scale with its DPI.
  constexpr int kWidthsDu[kHeldColumnCount] = {80, 80, 40, 200};
  for (int column = 0; column < kHeldColumnCount; ++column) {
    std::wstring heading = win32::ToWide(text(kHeldHeadings[column]));
    // MapDialogRect converts the right edge as a horizontal measure: with a base unit of 8 pixels,
    // 80 becomes 80 * 8 / 4 = 160.
    RECT width{0, 0, kWidthsDu[column], 0};
    ::MapDialogRect(window_, &width);
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    info.fmt = column == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
    info.cx = width.right;
    info.pszText = heading.data();
    info.iSubItem = column;
    ListView_InsertColumn(list, column, &info);
  }

  RECT client{};
  ::GetClientRect(window_, &client);
  // A client rectangle starts at 0,0, so its right and bottom are its width and height.
  openedClient_ = {client.right, client.bottom};
  for (const Follow& follow : kFollow) {
    // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into the
    // dialog's client area, the coordinates SetWindowPos takes for a child window.
    RECT place{};
    ::GetWindowRect(::GetDlgItem(window_, follow.id), &place);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    openedPlaces_.emplace_back(follow.id, place);
  }
  // Comes after the places are recorded, since it may shrink the frame and lays the controls out
  // relative to them.
  FitWorkArea();
  // The handle is copied so that the callback does not read this object from another thread.
  // Posting, unlike sending, does not make the worker wait for the dialog.
  HWND window = window_;
  // The cast has to be made here: HeldSurface is a private base, and make_unique could not do the
  // conversion itself.
  control_ = std::make_unique<HeldControl>(static_cast<HeldSurface&>(*this), [window] { ::PostMessageW(window, kHeldWake, 0, 0); });
  control_->Refresh();
}

// At a high DPI on a small screen the template can be larger than the work
// area: the dialog is cut down to it, whole and with its title bar on the
// screen, and may not be sized smaller than what fits.
void QuarantineDlg::FitWorkArea() {
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // Without monitor data the frame stays as the template made it, and smallestFrame_ is left
  // unchanged.
  if (!::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT work = monitor.rcWork;
  // A frame of 900 by 800 on a work area of 1366 by 728 becomes 900 by 728.
  const int width = std::min<int>(frame.right - frame.left, work.right - work.left);
  const int height = std::min<int>(frame.bottom - frame.top, work.bottom - work.top);
  smallestFrame_ = {width, height};
  // Neither clamp can have crossed bounds, because width and height were just limited to the work
  // area. Its left and top need not be 0: a taskbar or a second monitor shifts them, even below
  // zero.
  const int x = std::clamp<int>(frame.left, work.left, work.right - width);
  const int y = std::clamp<int>(frame.top, work.top, work.bottom - height);
  ::SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  OnSize();
}

void QuarantineDlg::OnSize() {
  // Nothing can be laid out until OnInitDialog has recorded the places.
  if (openedPlaces_.empty()) return;
  RECT client{};
  ::GetClientRect(window_, &client);
  // Smaller than the template only when the screen is: the list gives up
  // the room.
  const int dx = client.right - openedClient_.cx;
  // With a client 400 high at opening and 360 now, dy is -40: the buttons move up 40 and the list
  // loses 40.
  const int dy = client.bottom - openedClient_.cy;
  for (std::size_t i = 0; i < openedPlaces_.size(); ++i) {
    const Follow& follow = kFollow[i];
    // Starts from the place at opening, not the present one, so repeated resizing adds up no error
    // and returning to the first size restores the first layout.
    RECT place = openedPlaces_[i].second;
    if (follow.right) ::OffsetRect(&place, dx, 0);
    if (follow.down) ::OffsetRect(&place, 0, dy);
    // Never narrower than one pixel, so a large negative dx cannot turn the rectangle inside out;
    // the height below is kept the same way.
    if (follow.wider) place.right = std::max(place.left + 1, place.right + dx);
    if (follow.taller) place.bottom = std::max(place.top + 1, place.bottom + dy);
    ::SetWindowPos(::GetDlgItem(window_, follow.id), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

// Ascending row numbers. ShowRows inserts in the order of its span, so they are positions in the
// rows last shown.
std::vector<int> QuarantineDlg::SelectedRows() const {
  HWND list = ::GetDlgItem(window_, IDC_HELD_LIST);
  std::vector<int> rows;
  // The search starts after the row it is given: -1 begins at the top, and a result of -1 ends the
  // loop.
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

void QuarantineDlg::OnRestore(bool chooseFolder) {
  if (!control_ || control_->Busy()) return;
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // Empty means back to where each file came from. A cancelled or empty choice must therefore
  // return below, or it would be taken as that request.
  std::string into;
  if (chooseFolder) {
    auto chosen = ChooseFolder(window_, TextOf(HeldText::kRestorePickerTitle, language_), {});
    if (!chosen || chosen->empty()) return;
    into = std::move(*chosen);
  }
  control_->Restore(rows, into);
}

void QuarantineDlg::SetSummary(std::string_view text) { SetText(window_, IDC_HELD_SUMMARY, text); }

void QuarantineDlg::SetNotes(std::string_view line, std::string_view whole) {
  SetText(window_, IDC_HELD_NOTES, line);
  // Copied, as the view need not outlive this call while the click on the notes line comes later.
  // Empty notes make that click do nothing.
  notes_ = whole;
}

void QuarantineDlg::ShowRows(std::span<const HeldRow> rows) {
  HWND list = ::GetDlgItem(window_, IDC_HELD_LIST);
  // Filled with drawing held off, then drawn whole at once, so that a long
  // list shows as soon as it is read.
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // The selection goes with the old rows.
  ListView_DeleteAllItems(list);
  // Reserves room for the rows in advance; it adds none.
  ListView_SetItemCount(list, static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const HeldRow& held = rows[static_cast<std::size_t>(row)];
    // Inserting an item sets only its first column, so the others follow through
    // ListView_SetItemText. The list keeps its own copy of each text, which lets these strings be
    // local.
    std::wstring text = win32::ToWide(held.cells[0]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text.data();
    ListView_InsertItem(list, &item);
    for (int column = 1; column < kHeldColumnCount; ++column) {
      std::wstring cell = win32::ToWide(held.cells[column]);
      ListView_SetItemText(list, row, column, cell.data());
    }
  }
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// One flag, on.restore, governs both restore buttons, with and without a chosen folder.
void QuarantineDlg::EnableCommands(const HeldCommands& on) {
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_RESTORE), on.restore);
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_RESTORE_TO), on.restore);
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_MARK_SAFE), on.markSafe);
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_DELETE), on.remove);
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_DROP), on.drop);
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_OPEN), on.open);
}

// No is the default button, so a stray Enter does not agree, and a box that fails to open returns
// 0 and counts as no. The box runs its own message loop, so a kHeldWake can be handled before this
// returns.
bool QuarantineDlg::Confirm(std::string_view text) {
  return ::MessageBoxW(window_, win32::ToWide(text).c_str(), ProgramName().c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void QuarantineDlg::ShowMessage(std::string_view text, bool warning) {
  ::MessageBoxW(window_, win32::ToWide(text).c_str(), ProgramName().c_str(),
                MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace drevlin::winui
