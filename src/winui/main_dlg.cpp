#include "winui/main_dlg.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/quarantine_view.h"
#include "dialog/row_menu.h"
#include "dialog/window_layout.h"
#include "platform/pause.h"
#include "platform/win32/wide_text.h"
#include "platform/default_folder.h"
#include "platform/path_separator.h"
#include "scan/scan_session.h"
#include "text/window_texts.h"
#include "text/error_texts.h"
#include "text/failure_texts.h"
#include "winui/clipboard.h"
#include "winui/folder_chooser.h"
#include "winui/program_name.h"
#include "winui/quarantine_dlg.h"
#include "winui/show_in_folder.h"

namespace drevlin::winui {

namespace {

// Carries a step from another thread to the window's: lParam points to it.
constexpr UINT kRunStep = WM_APP + 1;
// The worker posted events: the window applies them.
constexpr UINT kDrainEvents = WM_APP + 3;
// Shows the warnings waiting in the queue.
constexpr UINT kShowNotice = WM_APP + 2;
// The system menu's entry for the 隔离区 dialog (below 0xF000, a multiple of 16).
constexpr UINT kSysQuarantineView = 0x0010;

// A place in dialog units as pixels of `window`'s present font and DPI.
RECT TemplateRect(HWND window, int x, int y, int width, int height) {
  RECT rect{x, y, x + width, y + height};
  // Mapped as the dialog manager maps a control: the size on its own.
  RECT size{0, 0, width, height};
  ::MapDialogRect(window, &rect);
  ::MapDialogRect(window, &size);
  rect.right = rect.left + size.right;
  rect.bottom = rect.top + size.bottom;
  return rect;
}

}  // namespace

MainDlg::MainDlg(HINSTANCE instance, Language language) : instance_(instance), language_(language) {
  openFolder_ = [this](const std::string& file) {
    if (const Status shown = ShowInFolder(file); !shown) {
      const std::string folder = FolderOf(file);
      ShowMessage(OpenFolderFailedText(folder, ReasonText(shown.error(), TextLanguage()), TextLanguage()),
                  MessageStyle::kOwnedWarning);
    }
  };
}

MainDlg::~MainDlg() {
  // Run() has normally let the worker finish; this covers a dialog that
  // never ran its messages to the end.
  StopAndWaitForWorker();
  list_.SetList(nullptr);
  if (HWND window = window_.exchange(nullptr)) ::DestroyWindow(window);
  if (bigIcon_) ::DestroyIcon(bigIcon_);
  if (smallIcon_) ::DestroyIcon(smallIcon_);
}

int MainDlg::Run() {
  windowThread_ = ::GetCurrentThreadId();
  HWND window = ::CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_MAIN), nullptr, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
  if (window == nullptr) return 1;
  ::ShowWindow(window, SW_SHOW);

  MSG message;
  while (!ended_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Only Start answers Enter, and only while it is enabled: a focused
    // 退出 or 选择 must not take Enter as a click.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
        (message.hwnd == window || ::IsChild(window, message.hwnd))) {
      if (IsEnabled(IDC_BTN_START)) OnStartScan();
      continue;
    }
    // Ctrl+Shift+Q opens the 隔离区 dialog (never Ctrl+Q, which quits programs elsewhere).
    if (message.message == WM_KEYDOWN && message.wParam == 'Q' && (::GetKeyState(VK_CONTROL) & 0x8000) &&
        (::GetKeyState(VK_SHIFT) & 0x8000) && (message.hwnd == window || ::IsChild(window, message.hwnd))) {
      OnQuarantineView();
      continue;
    }
    if (!::IsDialogMessageW(window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return 0;
}

INT_PTR CALLBACK MainDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainDlg*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_.store(window);
    self->OnInitDialog();
    // The focus starts on the default button, as it did before the tab
    // order was changed (the first tab stop is now 选择).
    ::SetFocus(::GetDlgItem(window, IDC_BTN_START));
    return FALSE;
  }
  auto* self = reinterpret_cast<MainDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR MainDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_.load();
  switch (message) {
    case kRunStep:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return TRUE;
    case kShowNotice:
      ShowNotices();
      return TRUE;
    case kDrainEvents:
      scan_.DrainEvents();
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED || lParam == 0) OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!list_.OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return FALSE;
      ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      // The list's header and the dialog itself have no menu.
      if (reinterpret_cast<HWND>(wParam) != list_.Handle()) return FALSE;
      OnListContextMenu(lParam);
      return TRUE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != kSysQuarantineView) return FALSE;
      OnQuarantineView();
      return TRUE;
    case WM_HELP:
      OnHelp();
      return TRUE;
    case WM_PAINT:
      if (!::IsIconic(window)) return FALSE;
      OnPaintMinimised();
      return TRUE;
    case WM_GETMINMAXINFO: {
      // Never smaller than the template, at the dialog's present DPI.
      if (!window) return FALSE;
      RECT frame = TemplateRect(window, 0, 0, kDialogWidthDu, kDialogHeightDu);
      ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)));
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      return TRUE;
    }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) OnSize();
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(bigIcon_);
    default:
      return FALSE;
  }
}

void MainDlg::OnInitDialog() {
  HWND window = window_.load();
  bigIcon_ = static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                             ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

  list_.Attach(::GetDlgItem(window, IDC_RESULT_LIST), language_);
  list_.SetList(&scan_.Shown());
  if (HMENU system = ::GetSystemMenu(window, FALSE)) {
    ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(system, MF_STRING, kSysQuarantineView, win32::ToWide(TextOf(WindowText::kQuarantineViewItem, language_)).c_str());
  }


  // The template keeps the layout; the texts come from the catalog in the
  // window's language. Without a default folder the field stays empty and
  // Start asks for one.
  ::SetWindowTextW(window, win32::ToWide(TextOf(WindowText::kCaption, language_)).c_str());
  for (const ControlTemplate& control : kDialogControls) {
    if (control.text) SetText(control.id, InitialText(control, language_));
  }
  SetText(IDC_SCAN_PATH, DefaultScanFolder());
  if (!startFolder_.empty()) {
    SetText(IDC_SCAN_PATH, startFolder_);
    // Started once the window shows and runs its messages, as a click would be.
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_BTN_START, BN_CLICKED), 0);
  }
  // Shown from the window's queue, once it runs its messages.
  if (!startRefusal_.empty()) ShowMessage(startRefusal_, MessageStyle::kOwnedWarning);

  // The tab stops follow the eye, whatever order the template creates them
  // in: the dialog manager tabs in the controls' z-order.
  HWND previous = HWND_TOP;
  for (const int id : kTabOrder) {
    HWND control = ::GetDlgItem(window, id);
    ::SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
  }

  Enable(IDC_BTN_STOP, false);
  Enable(IDC_BTN_QUARANTINE, false);
}

void MainDlg::OnCommand(int id) {
  switch (id) {
    case IDC_BTN_START:
      if (IsEnabled(IDC_BTN_START)) OnStartScan();
      break;
    case IDC_BTN_STOP:
      if (IsEnabled(IDC_BTN_STOP)) scan_.OnStopScan();
      break;
    case IDC_BTN_CHOOSE:
      OnChooseFolder();
      break;
    case IDC_BTN_QUARANTINE:
      if (IsEnabled(IDC_BTN_QUARANTINE)) OnQuarantine();
      break;
    case IDCANCEL:
      OnClose();
      break;
    default:
      break;  // IDOK included: Enter is handled where it is typed
  }
}

void MainDlg::OnStartScan() { scan_.OnStartScan(); }

void MainDlg::OnChooseFolder() {
  auto chosen = ChooseFolder(window_.load(), TextOf(WindowText::kPickerTitle, language_), GetText(IDC_SCAN_PATH));
  if (chosen) scan_.OnFolderChosen(*chosen);
}

void MainDlg::OnQuarantine() { scan_.OnQuarantine(); }

void MainDlg::OnQuarantineView() {
  QuarantineDlg view(instance_, language_, [this](const std::string& folder) {
    if (const Status shown = OpenFolderWindow(folder); !shown) {
      ShowMessage(OpenFolderFailedText(folder, ReasonText(shown.error(), TextLanguage()), TextLanguage()),
                  MessageStyle::kOwnedWarning);
    }
  });
  // A quarantine that ends while the view is open changes what it lists.
  scan_.OnQuarantineEnded([&view] { view.Refresh(); });
  view.Run(window_.load());
  scan_.OnQuarantineEnded({});
}

void MainDlg::OnHelp() {
  ::MessageBoxW(window_.load(), win32::ToWide(TextOf(WindowText::kHelp, language_)).c_str(), ProgramName().c_str(), MB_OK | MB_ICONINFORMATION);
}

ListMenu MainDlg::ListContextMenu(int rowUnderPointer) {
  std::vector<int> rows = list_.SelectedRows();
  if (rowUnderPointer >= 0 && std::find(rows.begin(), rows.end(), rowUnderPointer) == rows.end()) {
    rows = {rowUnderPointer};
  }
  ListMenuState state;
  state.paths = list_.PathsOf(rows);
  state.files = list_.FilesOf(rows);
  state.archiveLines = ArchiveRowLines(scan_.Shown(), rows, language_);
  // While a quarantine waits or runs the ticks are its own.
  state.canTick = list_.Count() > 0 && !scan_.Shown().TicksFrozen();
  state.canMarkSafe = scan_.CanMarkSafe();
  state.rows = std::move(rows);
  return BuildListMenu(std::move(state), language_);
}

void MainDlg::OnListMenuCommand(const ListMenu& menu, UINT command) {
  switch (command) {
    case kCmdOpenFolder:
      // A member's archive is shown selected: what lies inside it has no place in Explorer.
      if (!menu.files.empty() && openFolder_) openFolder_(menu.files.front());
      break;
    case kCmdCopyPaths:
      if (!menu.paths.empty() && !CopyToClipboard(window_.load(), PathLines(menu.paths))) {
        ::MessageBeep(MB_ICONWARNING);
      }
      break;
    case kCmdTickAll:
      list_.SetAllTicked(true);
      break;
    case kCmdUntickAll:
      list_.SetAllTicked(false);
      break;
    case kCmdQuarantineView:
      OnQuarantineView();
      break;
    case kCmdMarkSafe:
      scan_.OnMarkSafe(menu.rows);
      break;
    default:
      break;  // the menu was dismissed
  }
}

void MainDlg::OnListContextMenu(LPARAM at) {
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  int row = -1;
  if (point.x == -1 && point.y == -1) {
    // Shift+F10 or the menu key: the menu acts on the selection and opens
    // at the focused row.
    point = list_.KeyboardMenuPoint();
  } else {
    POINT client = point;
    ::ScreenToClient(list_.Handle(), &client);
    row = list_.RowAt(client);
  }
  const ListMenu menu = ListContextMenu(row);
  if (menu.menu.Get() == nullptr) return;
  const UINT command = static_cast<UINT>(::TrackPopupMenu(menu.menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                          point.x, point.y, 0, window_.load(), nullptr));
  OnListMenuCommand(menu, command);
}

void MainDlg::OnSize() {
  HWND window = window_.load();
  if (!window) return;
  // The template's places in the dialog's present units (so a change of
  // DPI is followed too), grown by what the client area has beyond it.
  RECT client{};
  ::GetClientRect(window, &client);
  const RECT size = TemplateRect(window, 0, 0, kDialogWidthDu, kDialogHeightDu);
  const int dx = client.right - size.right;
  const int dy = client.bottom - size.bottom;
  HDWP moves = ::BeginDeferWindowPos(static_cast<int>(kDialogControls.size()));
  for (const ControlTemplate& control : kDialogControls) {
    const RECT place = TemplateRect(window, control.x, control.y, control.width, control.height);
    const Place grown =
        GrownPlace(control.id, {place.left, place.top, place.right - place.left, place.bottom - place.top}, dx, dy);
    if (moves) {
      moves = ::DeferWindowPos(moves, ::GetDlgItem(window, control.id), nullptr, grown.x, grown.y, grown.width,
                               grown.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (moves) ::EndDeferWindowPos(moves);
  // The static texts are drawn anew where they now stand.
  ::InvalidateRect(window, nullptr, TRUE);
}

void MainDlg::OnPaintMinimised() {
  HWND window = window_.load();
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(window, &paint);
  ::SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  ::GetClientRect(window, &client);
  const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(dc, x, y, bigIcon_);
  ::EndPaint(window, &paint);
}

void MainDlg::OnClose() {
  // A second close while the worker winds down changes nothing.
  if (closing_ || ended_) return;
  closing_ = true;
  StopAndWaitForWorker();
  closing_ = false;
  ended_ = true;
  list_.SetList(nullptr);
  if (HWND window = window_.exchange(nullptr)) ::DestroyWindow(window);
}

void MainDlg::StopAndWaitForWorker() {
  // What it posts from now on is left unapplied: the window is going.
  scan_.StopAndWait();
}

bool MainDlg::IsEnabled(int id) const {
  HWND window = window_.load();
  return window && ::IsWindowEnabled(::GetDlgItem(window, id));
}

void MainDlg::Exclusive(const std::function<void()>& step) {
  HWND window = window_.load();
  if (window == nullptr || ::GetCurrentThreadId() == windowThread_) {
    step();
    return;
  }
  ::SendMessageW(window, kRunStep, 0, reinterpret_cast<LPARAM>(&step));
}

void MainDlg::Wake() {
  // Any thread: a posted message carries no data and waits for nothing.
  if (HWND window = window_.load()) ::PostMessageW(window, kDrainEvents, 0, 0);
}

// The field operations run on the window's thread; called from another
// thread (a test that drives the window), they are carried there.
void MainDlg::SetText(int id, std::string_view text) {
  Exclusive([&] {
    texts_[id] = std::string(text);
    if (HWND window = window_.load()) ::SetDlgItemTextW(window, id, win32::ToWide(text).c_str());
  });
}

std::string MainDlg::GetText(int id) {
  std::string text;
  Exclusive([&] {
    const auto it = texts_.find(id);
    if (it != texts_.end()) text = it->second;
  });
  return text;
}

void MainDlg::Enable(int id, bool on) {
  Exclusive([&] {
    HWND window = window_.load();
    if (!window) return;
    HWND control = ::GetDlgItem(window, id);
    // A button disabled while it has the focus would leave the focus
    // nowhere; the list takes it, as in the other window.
    if (!on && ::GetFocus() == control) ::SetFocus(::GetDlgItem(window, IDC_RESULT_LIST));
    ::EnableWindow(control, on ? TRUE : FALSE);
  });
}

void MainDlg::ShowMessage(std::string_view text, MessageStyle style) {
  std::wstring wide = win32::ToWide(text);
  if (style != MessageStyle::kOwnedWarning) {
    const UINT icon = IconOf(style) == MessageIcon::kInformation ? MB_ICONINFORMATION
                      : IconOf(style) == MessageIcon::kError     ? MB_ICONERROR
                                                                 : MB_ICONWARNING;
    Exclusive([&] { ::MessageBoxW(window_.load(), wide.c_str(), ProgramName().c_str(), MB_OK | icon); });
    return;
  }
  // Nothing waits for it: the box is shown from the window's own queue.
  Exclusive([&] {
    HWND window = window_.load();
    if (window == nullptr) return;  // nobody left to tell
    notices_.push_back(std::move(wide));
    ::PostMessageW(window, kShowNotice, 0, 0);
  });
}

void MainDlg::ShowNotices() {
  // A box already open runs this loop further down the stack: it shows the
  // next once the user has closed it, so boxes never stack.
  if (noticeOpen_) return;
  noticeOpen_ = true;
  for (;;) {
    if (notices_.empty()) break;
    std::wstring text = std::move(notices_.front());
    notices_.pop_front();
    HWND window = window_.load();
    if (window == nullptr) break;  // closed meanwhile
    // Owned and modal to the window, which cannot start another scan meanwhile.
    ::MessageBoxW(window, text.c_str(), ProgramName().c_str(), MB_OK | MB_ICONWARNING);
  }
  noticeOpen_ = false;
}

void MainDlg::Pace(PaceStep step) { Pause(PaceMilliseconds(step)); }

}  // namespace drevlin::winui
