#include "winui/quarantine_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "dialog/quarantine_view.h"
#include "platform/win32/wide_text.h"
#include "scan/quarantine_vault.h"
#include "winui/folder_chooser.h"
#include "winui/program_name.h"
#include "winui/select_all.h"
#include "winui/quarantine_ids.h"

namespace drevlin::winui {

namespace {

// Posted by the worker: it has handed something over.
constexpr UINT kHeldWake = WM_APP + 1;

// How each control follows a grown dialog: moves right, moves down, grows
// wider, grows taller.
struct Follow {
  int id;
  bool right, down, wider, taller;
};

constexpr std::array<Follow, 7> kFollow{{
    {IDC_HELD_SUMMARY, false, false, true, false},
    {IDC_HELD_ORDER, true, false, false, false},
    {IDC_HELD_LIST, false, false, true, true},
    {IDC_HELD_RESTORE, false, true, false, false},
    {IDC_HELD_RESTORE_TO, false, true, false, false},
    {IDC_HELD_OPEN, false, true, false, false},
    {IDCANCEL, true, true, false, false},
}};

void SetText(HWND window, int id, std::string_view text) {
  ::SetDlgItemTextW(window, id, win32::ToWide(text).c_str());
}

}  // namespace

QuarantineDlg::QuarantineDlg(HINSTANCE instance, std::function<void(const std::string&)> openFolder)
    : instance_(instance), openFolder_(std::move(openFolder)) {}

void QuarantineDlg::Run(HWND owner) {
  ::DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_QUARANTINE), owner, DialogProc, reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
}

INT_PTR CALLBACK QuarantineDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<QuarantineDlg*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
    self->OnInitDialog();
    return TRUE;
  }
  auto* self = reinterpret_cast<QuarantineDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR QuarantineDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_HELD_RESTORE:
          if (HIWORD(wParam) == BN_CLICKED) OnRestore(false);
          return TRUE;
        case IDC_HELD_RESTORE_TO:
          if (HIWORD(wParam) == BN_CLICKED) OnRestore(true);
          return TRUE;
        case IDC_HELD_OPEN:
          if (HIWORD(wParam) == BN_CLICKED && !folder_.empty()) openFolder_(folder_);
          return TRUE;
        case IDC_HELD_ORDER:
          // The order is the one last read, sorted anew: nothing to wait for.
          if (HIWORD(wParam) == CBN_SELCHANGE) ShowHeld();
          return TRUE;
        case IDCANCEL:
        case IDOK:
          ::EndDialog(window_, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case kHeldWake:
      OnWake();
      return TRUE;
    case WM_DESTROY:
      // Ends a wait for another Drevlin, with nothing restored, while the
      // window is still there.
      work_.reset();
      return FALSE;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.idFrom == IDC_HELD_LIST && header.code == LVN_ITEMCHANGED) UpdateButtons();
      return FALSE;
    }
    case WM_GETMINMAXINFO:
      // Never smaller than it opened.
      if (openedClient_.cx > 0) {
        RECT frame{0, 0, openedClient_.cx, openedClient_.cy};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(window_, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongW(window_, GWL_EXSTYLE)));
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      }
      return TRUE;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) OnSize();
      return TRUE;
    default:
      return FALSE;
  }
}

void QuarantineDlg::OnInitDialog() {
  ::SetWindowTextW(window_, win32::ToWide(kTextQuarantineTitle).c_str());
  SetText(window_, IDC_HELD_RESTORE, kTextRestore);
  SetText(window_, IDC_HELD_RESTORE_TO, kTextRestoreTo);
  SetText(window_, IDC_HELD_OPEN, kTextOpenQuarantine);
  SetText(window_, IDCANCEL, kTextClose);
  HWND order = ::GetDlgItem(window_, IDC_HELD_ORDER);
  for (const std::string_view text : {kTextByPercent, kTextByTime}) {
    ::SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::ToWide(text).c_str()));
  }
  ::SendMessageW(order, CB_SETCURSEL, 0, 0);

  HWND list = ::GetDlgItem(window_, IDC_HELD_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  SelectAllOnCtrlA(list);
  // Widths in the dialog's units, so they scale with its DPI.
  constexpr int kWidthsDu[kHeldColumnCount] = {80, 80, 40, 200};
  for (int column = 0; column < kHeldColumnCount; ++column) {
    std::wstring heading = win32::ToWide(kHeldHeadings[column]);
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
  openedClient_ = {client.right, client.bottom};
  for (const Follow& follow : kFollow) {
    RECT place{};
    ::GetWindowRect(::GetDlgItem(window_, follow.id), &place);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    openedPlaces_.emplace_back(follow.id, place);
  }
  HWND window = window_;
  work_ = std::make_unique<HeldWork>([window] { ::PostMessageW(window, kHeldWake, 0, 0); });
  folder_ = QuarantineFolder().value_or(std::string());
  Refresh();
}

void QuarantineDlg::OnSize() {
  if (openedPlaces_.empty()) return;
  RECT client{};
  ::GetClientRect(window_, &client);
  const int dx = std::max(0L, client.right - openedClient_.cx);
  const int dy = std::max(0L, client.bottom - openedClient_.cy);
  for (std::size_t i = 0; i < openedPlaces_.size(); ++i) {
    const Follow& follow = kFollow[i];
    RECT place = openedPlaces_[i].second;
    if (follow.right) ::OffsetRect(&place, dx, 0);
    if (follow.down) ::OffsetRect(&place, 0, dy);
    if (follow.wider) place.right += dx;
    if (follow.taller) place.bottom += dy;
    ::SetWindowPos(::GetDlgItem(window_, follow.id), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

void QuarantineDlg::Refresh() {
  if (work_->Busy()) return;  // the run under way reads it when it ends
  SetText(window_, IDC_HELD_SUMMARY, kTextHeldReading);
  if (!work_->List()) SetText(window_, IDC_HELD_SUMMARY, kTextHeldNoThread);
  UpdateButtons();
}

void QuarantineDlg::OnWake() {
  if (!work_) return;
  for (HeldWork::Outcome& outcome : work_->Take()) {
    if (outcome.waiting) SetText(window_, IDC_HELD_SUMMARY, kTextHeldWaiting);
    if (outcome.restore) restored_ = std::move(outcome.restore);
    if (outcome.listing) {
      const QuarantineListing& listing = *outcome.listing;
      if (!listing.folder.empty()) folder_ = listing.folder;
      SetText(window_, IDC_HELD_SUMMARY, HeldSummaryText(listing));
      held_ = listing.held;
      ShowHeld();
    }
  }
  UpdateButtons();
  // The box once the list shows what is left; nothing runs behind it.
  if (restored_ && !work_->Busy()) {
    const RestoreRun run = std::move(*restored_);
    restored_.reset();
    const UINT icon = run.Failed() > 0 || run.error ? MB_ICONWARNING : MB_ICONINFORMATION;
    ::MessageBoxW(window_, win32::ToWide(RestoreResultText(run)).c_str(), ProgramName().c_str(), MB_OK | icon);
  }
}

void QuarantineDlg::ShowHeld() {
  const bool newest = ::SendDlgItemMessageW(window_, IDC_HELD_ORDER, CB_GETCURSEL, 0, 0) == 1;
  shown_ = SortedHeld(held_, newest ? HeldOrder::kNewest : HeldOrder::kPercent);

  HWND list = ::GetDlgItem(window_, IDC_HELD_LIST);
  ListView_DeleteAllItems(list);
  for (int row = 0; row < static_cast<int>(shown_.size()); ++row) {
    const QuarantineRecord& record = shown_[static_cast<std::size_t>(row)];
    std::wstring text = win32::ToWide(HeldColumnText(record, 0));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text.data();
    ListView_InsertItem(list, &item);
    for (int column = 1; column < kHeldColumnCount; ++column) {
      std::wstring cell = win32::ToWide(HeldColumnText(record, column));
      ListView_SetItemText(list, row, column, cell.data());
    }
  }
  UpdateButtons();
}

void QuarantineDlg::UpdateButtons() {
  // Restoring needs a selection and no run under way.
  const bool ready = ListView_GetSelectedCount(::GetDlgItem(window_, IDC_HELD_LIST)) > 0 && work_ && !work_->Busy();
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_RESTORE), ready);
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_RESTORE_TO), ready);
  ::EnableWindow(::GetDlgItem(window_, IDC_HELD_OPEN), !folder_.empty());
}

void QuarantineDlg::OnRestore(bool chooseFolder) {
  if (!work_ || work_->Busy()) return;
  HWND list = ::GetDlgItem(window_, IDC_HELD_LIST);
  std::vector<std::string> names;
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    if (row < static_cast<int>(shown_.size())) names.push_back(shown_[static_cast<std::size_t>(row)].stored);
  }
  if (names.empty()) return;
  std::string into;
  if (chooseFolder) {
    auto chosen = ChooseFolder(window_, kTextRestorePickerTitle, {});
    if (!chosen || chosen->empty()) return;
    into = std::move(*chosen);
  }
  if (!work_->Restore(std::move(names), std::move(into))) SetText(window_, IDC_HELD_SUMMARY, kTextHeldNoThread);
  UpdateButtons();
}

}  // namespace drevlin::winui
