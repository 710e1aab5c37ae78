#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dialog/dialog.h"

namespace drevlin {

// A dialog held in memory for the tests: the fields as a map. The test's
// own thread is the window's: it applies what a worker posted by calling
// ScanControl::DrainEvents (or WaitForWorker); Wake only counts.
class MemoryDialog : public Dialog {
 public:
  struct Message {
    std::string text;
    MessageStyle style;
  };

  explicit MemoryDialog(Language language = Language::kChinese);

  void SetText(int id, std::string_view text) override;
  std::string GetText(int id) override;
  void Enable(int id, bool on) override;
  void ShowMessage(std::string_view text, MessageStyle style) override;
  void Wake() override { ++wakes_; }
  // Never waits: what drives an in-memory dialog runs at full speed.
  void Pace(PaceStep /*step*/) override {}
  Language TextLanguage() const override { return language_; }

  bool IsEnabled(int id);
  std::vector<Message> Messages();
  // How often a worker asked for its events to be applied.
  int Wakes() const { return wakes_.load(); }

 protected:
  // Called under the lock after every SetText, for front ends that echo.
  virtual void OnTextSet(int /*id*/, std::string_view /*text*/) {}

 private:
  const Language language_;
  std::recursive_mutex mutex_;
  std::map<int, std::string> texts_;
  std::map<int, bool> enabled_;
  std::vector<Message> messages_;
  std::atomic<int> wakes_{0};
};

}  // namespace drevlin
