#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/held_work.h"
#include "dialog/quarantine_view.h"

namespace drevlin {

// One row of the 隔离区 list as a window draws it.
struct HeldRow {
  std::string cells[kHeldColumnCount];
  bool gone = false;  // its stored file is no longer in the folder
  std::string tip;    // the original path and, for an archive, its members
};

// Which of the 隔离区 dialog's commands can be used now.
struct HeldCommands {
  bool restore = false;  // the selection holds files still there, nothing runs
  bool remove = false;   // 永久删除: the same
  bool drop = false;     // 移除记录: the selection holds rows whose file is gone, nothing runs
  bool markSafe = false; // 标记为安全: as restore
  bool open = false;     // the folder is known
};

// What the 隔离区 dialog draws, in either window: its controls by role. The
// calls come on the window's own thread only.
class HeldSurface {
 public:
  virtual ~HeldSurface() = default;
  // The line above the list: how many files are held, or why not.
  virtual void SetSummary(std::string_view text) = 0;
  // The warning line under the list (empty hides it) and the notes whole,
  // a sentence a line, for a window that can show them on demand.
  virtual void SetNotes(std::string_view line, std::string_view whole) = 0;
  // Replaces the list's rows, drawn at once; the selection is cleared.
  virtual void ShowRows(std::span<const HeldRow> rows) = 0;
  virtual void EnableCommands(const HeldCommands& on) = 0;
  // A question with Yes and No, owned by the dialog; true for Yes.
  virtual bool Confirm(std::string_view text) = 0;
  // A box with OK, owned by the dialog, with a warning icon when `warning`.
  virtual void ShowMessage(std::string_view text, bool warning) = 0;
  // The language of the window it belongs to; it never changes.
  virtual Language TextLanguage() const { return Language::kChinese; }
};

// The 隔离区 dialog's logic, shared by both windows: it reads the quarantine
// (off the window's thread, through HeldWork), draws the rows in the order
// asked for, marks the rows whose file is gone and says the listing's notes,
// restores, deletes for good and drops records of gone files (after asking),
// and says how each went once the list shows what is left. The window calls
// OnWake on its own thread whenever `wake` was called (from any thread).
class HeldControl {
 public:
  HeldControl(HeldSurface& surface, std::function<void()> wake);
  ~HeldControl();
  HeldControl(const HeldControl&) = delete;
  HeldControl& operator=(const HeldControl&) = delete;

  // Reads the quarantine anew: at once, or after the run under way (its
  // listing may predate what changed).
  void Refresh();
  // Takes what the worker handed over and draws it.
  void OnWake();
  void SetOrder(HeldOrder order);
  // The selected rows (as last drawn) changed.
  void OnSelection(std::span<const int> rows);

  // Restores the files of `rows` that are still there: to where they came
  // from, or into `intoFolder` when not empty. The quarantine folder itself
  // is refused as the target.
  void Restore(std::span<const int> rows, const std::string& intoFolder);

  // 标记为安全: after asking, adds the recorded SHA-256 and size of the
  // stored files of `rows` that are still there to the user's allowed.txt
  // (dated today, no note) and then restores them to where they came from.
  // The list is changed first: when that fails nothing is restored; a file
  // that cannot be restored stays marked, and the box says both.
  void MarkSafe(std::span<const int> rows);
  // 永久删除: after asking, deletes the stored files of `rows` that are still
  // there for good.
  void Delete(std::span<const int> rows);
  // 移除记录: after asking, drops the records of `rows` whose file is gone.
  void DropGone(std::span<const int> rows);

  // True while a read, restore or delete is under way.
  bool Busy() const;
  // The quarantine folder ("" when there is no home folder).
  const std::string& Folder() const { return folder_; }
  // The rows as last drawn, in the order shown.
  const std::vector<QuarantineRecord>& Shown() const { return shown_; }
  // Ends any wait for another Drevlin, with nothing done, and joins the
  // worker: the window is closing. Nothing is drawn after.
  void Close();

 private:
  void Draw();
  void UpdateCommands();
  std::vector<std::string> Names(std::span<const int> rows, bool gone) const;
  void Start(const Status& started);

  HeldSurface& surface_;
  std::string folder_;
  HeldOrder order_ = HeldOrder::kPercent;
  // The records last read, in the order they were taken, and the stored
  // names of those whose file is gone.
  std::vector<QuarantineRecord> held_;
  std::vector<std::string> gone_;
  std::vector<QuarantineRecord> shown_;
  std::vector<int> selected_;
  // A restore or delete whose box waits for the listing that follows it.
  std::optional<HeldWork::Outcome> done_;
  RestoreTarget target_ = RestoreTarget::kOriginal;  // of the restore under way
  bool dropping_ = false;  // the delete under way drops records of gone files
  bool readAgain_ = false;  // something changed while a read was under way
  // Last, so that it stops and joins its thread before the rest goes.
  std::unique_ptr<HeldWork> work_;
};

}  // namespace drevlin
