#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "archive/archive_signature.h"

namespace drevlin {

// What a scan's threads may spend at once on costly archives, beside their
// work buffers: a decompressor's large dictionary (a 7z's or an xz's LZMA,
// 8 MiB at the writers' usual level, pages of it touched as the data is
// decoded; a rar's window, bzip2's blocks), and nested zips and 7z
// archives held whole in memory to be read (their directories lie at their
// ends). Other archives cost little and pass freely. A reader that spends
// nothing yet waits until what the others spend leaves room for what it
// needs (or they spend nothing); one that already spends takes more at once,
// so a reader never waits while it holds room, and no two readers wait for
// each other.
class ArchiveGate {
 public:
  // What a dictionary of the writers' usual level costs, the most a reader
  // of those kinds is counted for.
  static constexpr std::uint64_t kDictionaryCost = 8ull << 20;

  explicit ArchiveGate(std::uint64_t budget) : budget_(budget) {}
  ArchiveGate(const ArchiveGate&) = delete;
  ArchiveGate& operator=(const ArchiveGate&) = delete;

  // Whether reading an archive of this kind costs a dictionary.
  static bool Gated(ArchiveKind kind) {
    return kind == ArchiveKind::kSevenZip || kind == ArchiveKind::kXz || kind == ArchiveKind::kRar ||
           kind == ArchiveKind::kBzip2;
  }

  // One reader's spending: all of it is given back when it goes.
  class Account {
   public:
    explicit Account(ArchiveGate& gate) : gate_(gate) {}
    ~Account() { Give(held_); }
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // Takes `bytes` more, first waiting for room when nothing is held yet.
    void Take(std::uint64_t bytes) {
      std::unique_lock lock(gate_.mutex_);
      if (held_ == 0) {
        gate_.freed_.wait(lock, [&] { return gate_.used_ == 0 || gate_.used_ + bytes <= gate_.budget_; });
      }
      gate_.used_ += bytes;
      held_ += bytes;
    }
    // Gives `bytes` of what was taken back.
    void Give(std::uint64_t bytes) {
      if (bytes == 0) return;
      {
        std::lock_guard lock(gate_.mutex_);
        gate_.used_ -= bytes;
        held_ -= bytes;
      }
      gate_.freed_.notify_all();
    }

   private:
    ArchiveGate& gate_;
    std::uint64_t held_ = 0;
  };

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  const std::uint64_t budget_;
  std::uint64_t used_ = 0;
};

}  // namespace drevlin
