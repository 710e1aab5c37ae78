#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/memory_dialog.h"
#include "results/columns.h"
#include "results/result_list.h"
#include "scan/scan_state.h"

namespace drevlin::testing {

// A memory dialog that records the files the walk shows, can stand in for
// the rating by listing every file whose name ends in ".exe" as a finding,
// and can hold the worker at its next pause until released.
class RecordingDialog : public MemoryDialog {
 public:
  // Every text shown in IDC_CURRENT_FILE, in order.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    Exclusive([&] { out = shown_; });
    return out;
  }

  // Whether Start was enabled each time "扫描完成!" was shown.
  std::vector<bool> StartEnabledAtDone() {
    std::vector<bool> out;
    Exclusive([&] { out = startEnabledAtDone_; });
    return out;
  }

  void ListExeFiles(std::string_view percent) {
    Exclusive([&] { findingPercent_ = std::string(percent); });
  }

  // While held, a worker that reaches a pause waits there until the next
  // Release(), even if the dialog is held again straight after.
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

  void Pace(int milliseconds) override {
    {
      std::unique_lock lock(gateMutex_);
      if (held_) {
        const int ticket = releases_;
        waiting_ = true;
        gateChanged_.notify_all();
        gateChanged_.wait(lock, [&] { return releases_ != ticket; });
      }
    }
    MemoryDialog::Pace(milliseconds);
  }

 protected:
  // Runs under the dialog's lock, as one step.
  void OnTextSet(int id, std::string_view text) override {
    if (id != IDC_CURRENT_FILE) return;
    shown_.emplace_back(text);
    if (text == kTextScanDone) startEnabledAtDone_.push_back(IsEnabled(IDC_BTN_START));
    if (findingPercent_.empty() || !text.ends_with(".exe")) return;
    // Reported the way the rating reports a finding.
    const std::int32_t number = ++g_suspiciousCount;
    SetText(IDC_SUSPICIOUS_COUNT, std::to_string(number));
    ResultList& list = List();
    const int row = list.Insert(list.Count(), text);
    list.SetColumnText(row, kColumnPercent, findingPercent_);
    list.SetParam(row, number);
    list.Sort(CompareByPercent);
  }

 private:
  std::vector<std::string> shown_;
  std::vector<bool> startEnabledAtDone_;
  std::string findingPercent_;

  std::mutex gateMutex_;
  std::condition_variable gateChanged_;
  bool held_ = false;
  bool waiting_ = false;
  int releases_ = 0;
};

}  // namespace drevlin::testing
