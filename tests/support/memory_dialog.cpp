/*
 * Stores a dialog's texts, enabled states and messages behind one lock, so that a test can read
 * them back while another thread sets them.
 */
#include "support/memory_dialog.h"

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"

namespace drevlin {

MemoryDialog::MemoryDialog(Language language) : language_(language) {
  for (const auto& control : kDialogControls) {
    if (control.text) texts_[control.id] = std::string(InitialText(control, language));
    enabled_[control.id] = true;
  }
}

void MemoryDialog::SetText(int id, std::string_view text) {
  std::lock_guard lock(mutex_);
  texts_[id] = std::string(text);
  // The new text is already stored when the hook runs, and the recursive mutex lets an override
  // call back into this object, such as GetText, without deadlock.
  OnTextSet(id, text);
}

std::string MemoryDialog::GetText(int id) {
  std::lock_guard lock(mutex_);
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

void MemoryDialog::Enable(int id, bool on) {
  std::lock_guard lock(mutex_);
  enabled_[id] = on;
}

bool MemoryDialog::IsEnabled(int id) {
  std::lock_guard lock(mutex_);
  const auto it = enabled_.find(id);
  // An id without an entry counts as enabled.
  return it == enabled_.end() || it->second;
}

void MemoryDialog::ShowMessage(std::string_view text, MessageStyle style) {
  std::lock_guard lock(mutex_);
  messages_.push_back({std::string(text), style});
}

std::vector<MemoryDialog::Message> MemoryDialog::Messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace drevlin
