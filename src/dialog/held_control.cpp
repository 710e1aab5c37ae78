/*
 * Turns row selections and button presses in a window into runs on a HeldWork worker, and the
 * worker's results into rows, notes, command states and message boxes. A command resolves rows to
 * stored names, asks where needed, and posts a run; the worker then wakes the window, whose OnWake
 * takes the outcomes on its own thread. One run goes at a time, because HeldWork counts as busy
 * until the run's listing has been taken. Row numbers are indices into shown_, so they hold only
 * until the next Draw.
 */
#include "dialog/held_control.h"

#include <algorithm>
#include <ctime>

#include "text/held_texts.h"


namespace drevlin {

HeldControl::HeldControl(HeldSurface& surface, std::function<void()> wake)
    : surface_(surface), work_(std::make_unique<HeldWork>(std::move(wake))) {
  // A first guess so the folder can be opened before any listing arrives; a listing that names its
  // folder replaces it.
  folder_ = QuarantineFolder().value_or(std::string());
}

HeldControl::~HeldControl() { Close(); }

// Destroying the worker joins its thread; from then on a null work_ makes the entry points that
// need it return early.
void HeldControl::Close() { work_.reset(); }

bool HeldControl::Busy() const { return work_ && work_->Busy(); }

void HeldControl::Start(const Status& started) {
  if (!started) surface_.SetSummary(TextOf(HeldText::kNoThread, surface_.TextLanguage()));
  // Needed on both paths: a posted run already counts as busy and disables the commands, while a
  // failed post has been uncounted and enables them again.
  UpdateCommands();
}

void HeldControl::Refresh() {
  if (!work_) return;
  // A listing read before the change would be stale: read once more after.
  if (work_->Busy()) {
    // A flag rather than a count: three requests during one run lead to a single further read.
    readAgain_ = true;
    return;
  }
  surface_.SetSummary(TextOf(HeldText::kReading, surface_.TextLanguage()));
  Start(work_->List());
}

void HeldControl::OnWake() {
  if (!work_) return;  // closing
  for (HeldWork::Outcome& outcome : work_->Take()) {
    if (outcome.waiting) surface_.SetSummary(TextOf(HeldText::kWaiting, surface_.TextLanguage()));
    if (outcome.marking || outcome.restore || outcome.deleted) done_ = std::move(outcome);
    if (!outcome.listing) continue;
    const QuarantineListing& listing = *outcome.listing;
    if (!listing.folder.empty()) folder_ = listing.folder;
    held_ = listing.held;
    gone_ = GoneStoredNames(listing);
    surface_.SetSummary(HeldSummaryText(listing, surface_.TextLanguage()));
    surface_.SetNotes(NotesLineText(listing.notes, surface_.TextLanguage()), NotesWholeText(listing.notes, surface_.TextLanguage()));
    Draw();
  }
  // Must come before the box below: this read makes the worker busy again, so a finished delete is
  // reported only after the second listing is drawn.
  if (readAgain_ && !work_->Busy()) {
    readAgain_ = false;
    Refresh();
  }
  UpdateCommands();
  // The box once the list shows what is left; nothing runs behind it.
  if (done_ && !work_->Busy()) {
    // Moved out and cleared first, so an OnWake that runs while the box is open cannot show it
    // twice.
    const HeldWork::Outcome done = std::move(*done_);
    done_.reset();
    // Tested before restore, since a marking outcome carries a restore as well once the list was
    // changed.
    if (done.marking) {
      const bool failed = done.marking->error || (done.restore && (done.restore->Failed() > 0 || done.restore->error));
      surface_.ShowMessage(MarkSafeResultText(*done.marking, done.restore ? &*done.restore : nullptr, surface_.TextLanguage()),
                           failed);
    } else if (done.restore) {
      const RestoreRun& run = *done.restore;
      surface_.ShowMessage(RestoreResultText(run, target_, surface_.TextLanguage()), run.Failed() > 0 || run.error.has_value());
    } else {
      const DeleteRun& run = *done.deleted;
      surface_.ShowMessage(DeleteResultText(run, dropping_, surface_.TextLanguage()), run.Failed() > 0 || run.error.has_value());
    }
  }
}

void HeldControl::SetOrder(HeldOrder order) {
  order_ = order;
  Draw();
}

void HeldControl::Draw() {
  shown_ = SortedHeld(held_, order_);
  std::vector<HeldRow> rows(shown_.size());
  for (std::size_t r = 0; r < shown_.size(); ++r) {
    rows[r].gone = std::find(gone_.begin(), gone_.end(), shown_[r].stored) != gone_.end();
    for (int column = 0; column < kHeldColumnCount; ++column) {
      rows[r].cells[column] = HeldColumnText(shown_[r], column, rows[r].gone, surface_.TextLanguage());
    }
    rows[r].tip = HeldToolTipText(shown_[r], surface_.TextLanguage());
  }
  // The old indices would point at other records in the new order.
  selected_.clear();
  surface_.ShowRows(rows);
  UpdateCommands();
}

void HeldControl::OnSelection(std::span<const int> rows) {
  selected_.assign(rows.begin(), rows.end());
  UpdateCommands();
}

// Numbers outside the list are skipped. With three rows shown and row 2 gone, rows {0, 2, 5} give
// row 0's name for gone false and row 2's for gone true.
std::vector<std::string> HeldControl::Names(std::span<const int> rows, bool gone) const {
  std::vector<std::string> names;
  for (const int row : rows) {
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) continue;
    const std::string& stored = shown_[static_cast<std::size_t>(row)].stored;
    if ((std::find(gone_.begin(), gone_.end(), stored) != gone_.end()) == gone) names.push_back(stored);
  }
  return names;
}

// A mixed selection enables both restore and drop, as each command later filters out the rows that
// are not its own.
void HeldControl::UpdateCommands() {
  HeldCommands on;
  const bool idle = work_ && !work_->Busy();
  on.restore = idle && !Names(selected_, false).empty();
  on.remove = on.restore;
  on.drop = idle && !Names(selected_, true).empty();
  on.markSafe = on.restore;
  on.open = !folder_.empty();
  surface_.EnableCommands(on);
}

void HeldControl::Restore(std::span<const int> rows, const std::string& intoFolder) {
  if (!work_ || work_->Busy()) return;
  std::vector<std::string> names = Names(rows, false);
  if (names.empty()) return;
  if (!intoFolder.empty() && IsOwnQuarantineFolder(intoFolder)) {
    surface_.ShowMessage(TextOf(HeldText::kRestoreIntoQuarantine, surface_.TextLanguage()), true);
    return;
  }
  target_ = intoFolder.empty() ? RestoreTarget::kOriginal : RestoreTarget::kChosenFolder;
  Start(work_->Restore(std::move(names), intoFolder));
}

void HeldControl::MarkSafe(std::span<const int> rows) {
  if (!work_ || work_->Busy()) return;
  std::vector<std::string> names = Names(rows, false);
  if (names.empty() || !surface_.Confirm(MarkSafeQuestionText(names.size(), surface_.TextLanguage()))) return;
  // The content as the record has it: the restore checks the stored file
  // against the same SHA-256 before it gives it back.
  std::vector<AllowEntry> entries;
  // The day is counted in UTC, so around midnight it can differ from the local date.
  const std::string today = UtcTimeText(std::time(nullptr)).substr(0, 10);
  for (const QuarantineRecord& record : shown_) {
    if (std::find(names.begin(), names.end(), record.stored) == names.end()) continue;
    entries.push_back({.digest = record.kept.digest, .size = record.kept.size, .date = today, .note = {}});
  }
  target_ = RestoreTarget::kOriginal;
  Start(work_->MarkSafeAndRestore(std::move(names), std::move(entries)));
}

void HeldControl::Delete(std::span<const int> rows) {
  if (!work_ || work_->Busy()) return;
  std::vector<std::string> names = Names(rows, false);
  if (names.empty() || !surface_.Confirm(DeleteQuestionText(names.size(), surface_.TextLanguage()))) return;
  dropping_ = false;
  Start(work_->Delete(std::move(names)));
}

void HeldControl::DropGone(std::span<const int> rows) {
  if (!work_ || work_->Busy()) return;
  std::vector<std::string> names = Names(rows, true);
  if (names.empty() || !surface_.Confirm(DropQuestionText(names.size(), surface_.TextLanguage()))) return;
  // Dropping runs the same worker call as Delete; this flag only picks the wording of the result.
  dropping_ = true;
  Start(work_->Delete(std::move(names)));
}

}  // namespace drevlin
