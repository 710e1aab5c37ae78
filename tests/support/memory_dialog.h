#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dialog/dialog.h"

namespace drevlin {

// A dialog held in memory for the tests: the fields as a map, and the scan
// whose findings the list shows. Every operation takes one lock, so the
// worker and the caller's thread serialize.
class MemoryDialog : public Dialog {
 public:
  struct Message {
    std::string text;
    MessageStyle style;
  };

  MemoryDialog();

  void SetText(int id, std::string_view text) override;
  std::string GetText(int id) override;
  void Enable(int id, bool on) override;
  void ShowMessage(std::string_view text, MessageStyle style) override;
  void Exclusive(const std::function<void()>& step) override;
  void ShowFindings(ScanSession& session) override;
  // Never waits: what drives an in-memory dialog runs at full speed.
  void Pace(PaceStep /*step*/) override {}

  bool IsEnabled(int id);
  std::vector<Message> Messages();
  // The scan the list shows; null before the first.
  ScanSession* ShownSession();

 protected:
  // Called under the lock after every SetText, for front ends that echo.
  virtual void OnTextSet(int /*id*/, std::string_view /*text*/) {}

 private:
  std::recursive_mutex mutex_;
  std::map<int, std::string> texts_;
  std::map<int, bool> enabled_;
  std::vector<Message> messages_;
  ScanSession* shown_ = nullptr;
};

}  // namespace drevlin
