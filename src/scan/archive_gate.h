#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "archive/archive_signature.h"

namespace drevlin {

// How many archives whose decompressor keeps a large dictionary (a 7z's or
// an xz's LZMA: 8 MiB at the writers' usual level, and pages of it touched
// as the data is decoded; a rar's window, bzip2's blocks) are read at once
// by a scan's threads: those are most of what reading an archive costs
// beside the work buffer. Other archives pass freely.
class ArchiveGate {
 public:
  explicit ArchiveGate(std::size_t readers) : free_(readers) {}
  ArchiveGate(const ArchiveGate&) = delete;
  ArchiveGate& operator=(const ArchiveGate&) = delete;

  // Whether reading an archive of this kind waits for a share.
  static bool Gated(ArchiveKind kind) {
    return kind == ArchiveKind::kSevenZip || kind == ArchiveKind::kXz || kind == ArchiveKind::kRar ||
           kind == ArchiveKind::kBzip2;
  }

  // A share of the gate, held while one archive is read.
  class Share {
   public:
    explicit Share(ArchiveGate& gate) : gate_(gate) {
      std::unique_lock lock(gate_.mutex_);
      gate_.freed_.wait(lock, [&] { return gate_.free_ > 0; });
      --gate_.free_;
    }
    ~Share() {
      {
        std::lock_guard lock(gate_.mutex_);
        ++gate_.free_;
      }
      gate_.freed_.notify_one();
    }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

   private:
    ArchiveGate& gate_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t free_;
};

}  // namespace drevlin
