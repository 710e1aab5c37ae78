#include "dialog/held_work.h"

namespace drevlin {

HeldWork::~HeldWork() {
  // Ends a wait for another holder (and a restore between files); the
  // worker is joined when worker_ goes, before anything it uses.
  stop_ = true;
}

Status HeldWork::List() {
  return Run([this] {
    Outcome done;
    done.listing = ListQuarantined(Wait());
    Hand(std::move(done));
  });
}

Status HeldWork::Restore(std::vector<std::string> names, std::string intoFolder) {
  return Run([this, names = std::move(names), into = std::move(intoFolder)] {
    Outcome restored;
    restored.restore = RestoreQuarantined(names, into, Wait());
    Hand(std::move(restored));
    Outcome listed;
    listed.listing = ListQuarantined(Wait());
    Hand(std::move(listed));
  });
}

Status HeldWork::MarkSafeAndRestore(std::vector<std::string> names, std::vector<AllowEntry> entries) {
  return Run([this, names = std::move(names), entries = std::move(entries)] {
    Outcome done;
    Marking marking;
    // Marked first: a file is never given back unmarked without a word,
    // and one that cannot be given back stays marked, as the box says.
    const auto changed = ChangeAllowList(
        [&](AllowList& list) {
          for (const AllowEntry& entry : entries) marking.marked += list.Add(entry) ? 1 : 0;
          return marking.marked > 0;
        },
        &marking.refused);
    if (changed) {
      marking.marked = entries.size();  // those listed before count as marked too
      done.restore = RestoreQuarantined(names, {}, Wait());
    } else {
      marking.marked = 0;
      marking.error = changed.error();
    }
    done.marking = std::move(marking);
    Hand(std::move(done));
    Outcome listed;
    listed.listing = ListQuarantined(Wait());
    Hand(std::move(listed));
  });
}

Status HeldWork::Delete(std::vector<std::string> names) {
  return Run([this, names = std::move(names)] {
    Outcome deleted;
    deleted.deleted = DeleteQuarantined(names, Wait());
    Hand(std::move(deleted));
    Outcome listed;
    listed.listing = ListQuarantined(Wait());
    Hand(std::move(listed));
  });
}

Status HeldWork::Run(std::function<void()> step) {
  {
    std::lock_guard lock(mutex_);
    // Counted before posting, so Busy is true however soon the step ends. A failed post takes it
    // back, since no listing will come to do so.
    ++running_;
  }
  Status posted = worker_.Post(std::move(step));
  if (posted) return posted;
  std::lock_guard lock(mutex_);
  --running_;
  return posted;
}

bool HeldWork::Busy() const {
  std::lock_guard lock(mutex_);
  return running_ > 0;
}

std::vector<HeldWork::Outcome> HeldWork::Take() {
  std::lock_guard lock(mutex_);
  std::vector<Outcome> taken(std::make_move_iterator(outcomes_.begin()), std::make_move_iterator(outcomes_.end()));
  outcomes_.clear();
  for (const Outcome& outcome : taken) {
    // Only the listing ends a run: counting down at the restore or delete outcome would make Busy
    // false while the listing is still being read.
    if (outcome.listing) --running_;
  }
  return taken;
}

// The lock is released before wake_ is called, so a wake that leads straight to Take cannot
// deadlock on mutex_.
void HeldWork::Hand(Outcome outcome) {
  {
    std::lock_guard lock(mutex_);
    outcomes_.push_back(std::move(outcome));
  }
  // A window that is closing takes nothing more.
  if (!stop_) wake_();
}

VaultWait HeldWork::Wait() {
  VaultWait wait;
  wait.stop = &stop_;
  wait.waiting = [this] {
    Outcome waiting;
    waiting.waiting = true;
    Hand(std::move(waiting));
  };
  return wait;
}

}  // namespace drevlin
