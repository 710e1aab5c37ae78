/*
 * Runs the dialog on a second thread while the test's thread reads and drives it, mostly through
 * window messages. The constructor returns once the window exists or about 20 seconds have passed.
 * The thread signals ended_ when Run returns, and the destructor closes the window, joins the
 * thread and frees the dialog in that order.
 */
#include "dialog_thread.h"

#include <commctrl.h>
#include <objbase.h>

#include <chrono>

#include "dialog/control_ids.h"

namespace drevlin::testing {

DialogThread::DialogThread(Language language) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  dialog_ = std::make_unique<winui::MainDlg>(::GetModuleHandleW(nullptr), language);
  // Manual reset: once the thread has ended, each later WaitForEnd succeeds at once.
  ended_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this] {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    dialog_->Run();
    ::CoUninitialize();
    ::SetEvent(ended_);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((window_ = dialog_->Window()) == nullptr && std::chrono::steady_clock::now() < deadline) ::Sleep(5);
}

DialogThread::~DialogThread() {
  if (dialog_->Window()) ::PostMessageW(window_, WM_CLOSE, 0, 0);
  // The thread uses dialog_ and ended_ until it finishes, so neither may go before the join.
  thread_.join();
  dialog_.reset();
  ::CloseHandle(ended_);
}

std::wstring DialogThread::Text(int id) const {
  wchar_t text[2048] = {};
  ::GetWindowTextW(Control(id), text, 2048);
  return text;
}

int DialogThread::Rows() const {
  return static_cast<int>(::SendMessageW(Control(drevlin::IDC_RESULT_LIST), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring DialogThread::Cell(int row, int column) const {
  wchar_t text[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 1024;
  ::SendMessageW(Control(drevlin::IDC_RESULT_LIST), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

bool DialogThread::WaitForWorker(int timeoutMs) {
  for (int waited = 0; dialog_->WorkerRunning(); waited += 10) {
    // Counts sleeps, not clock time: with timeoutMs 20000 it gives up after 2001 sleeps of 10 ms.
    if (waited > timeoutMs) return false;
    ::Sleep(10);
  }
  // What the worker posted last may still be being applied: a round trip
  // through the window's thread waits for that.
  dialog_->Exclusive([] {});
  return true;
}

bool DialogThread::WaitForEnd(int timeoutMs) {
  return ::WaitForSingleObject(ended_, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

}  // namespace drevlin::testing
