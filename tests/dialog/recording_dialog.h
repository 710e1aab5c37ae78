#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "support/memory_dialog.h"

namespace drevlin::testing {

// A memory dialog that records the files the walk shows and can hold the
// worker at its next pause until released.
class RecordingDialog : public MemoryDialog {
 public:
  // Every text shown in IDC_CURRENT_FILE, in order.
  std::vector<std::string> Shown() { return shown_; }

  // Whether Start was enabled each time "扫描完成!" was shown.
  std::vector<bool> StartEnabledAtDone() { return startEnabledAtDone_; }

  // While held, a worker that reaches the pause after an entry (a file rated
  // or a folder walked) waits there until the next Release(), even if the
  // dialog is held again straight after. The shorter pause after a finding
  // passes, so each entry is held once.
  void Hold() {
    std::lock_guard lock(gateMutex_);
    held_ = true;
    waiting_ = false;
  }
  // Waits until a worker is held at a pause.
  void WaitUntilHeld() {
    std::unique_lock lock(gateMutex_);
    gateChanged_.wait(lock, [&] { return waiting_; });
  }
  void Release() {
    std::lock_guard lock(gateMutex_);
    held_ = false;
    ++releases_;
    gateChanged_.notify_all();
  }

  void Pace(PaceStep step) override {
    {
      std::unique_lock lock(gateMutex_);
      if (held_ && step == PaceStep::kAfterEntry) {
        const int ticket = releases_;
        waiting_ = true;
        gateChanged_.notify_all();
        gateChanged_.wait(lock, [&] { return releases_ != ticket; });
      }
    }
    MemoryDialog::Pace(step);
  }

 protected:
  // On the test's thread, which applies what the worker posted.
  void OnTextSet(int id, std::string_view text) override {
    if (id != IDC_CURRENT_FILE) return;
    shown_.emplace_back(text);
    if (text == std::string_view("扫描完成!")) startEnabledAtDone_.push_back(IsEnabled(IDC_BTN_START));
  }

 private:
  std::vector<std::string> shown_;
  std::vector<bool> startEnabledAtDone_;

  std::mutex gateMutex_;
  std::condition_variable gateChanged_;
  bool held_ = false;
  bool waiting_ = false;
  int releases_ = 0;
};

}  // namespace drevlin::testing
