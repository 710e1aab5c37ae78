#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "archive/archive_limits.h"
#include "archive/byte_source.h"
#include "platform/error.h"

namespace drevlin {

// A member that may be a 32-bit image: within the size window and starting
// with "MZ".
struct ArchiveMember {
  // The member's name in each archive, outermost first: {"inner.zip",
  // "bin/x.exe"} for x.exe inside inner.zip inside the archive read. Names
  // are the archive's own bytes (UTF-8 where the archive says so): untrusted
  // text, never a path on disk.
  std::span<const std::string> names;
  // The member's decompressed bytes, at the start of the caller's buffer.
  std::span<const std::uint8_t> bytes;
};

// What reading one archive came to, nested archives included.
struct ArchiveTally {
  std::uint64_t archives = 0;  // opened: the archive itself and each nested one
  std::uint64_t members = 0;   // entries met, of every type
  std::uint64_t handed = 0;    // members handed to the visitor
  std::uint64_t decompressed = 0;  // bytes decompressed, read or skipped
};

// Called for each member that may be an image; returns false to stop.
using ArchiveVisitor = std::function<bool(const ArchiveMember&)>;

// Reads the archive in `source` (one whose first bytes are an archive
// signature) and hands `visit` each member whose declared size lies within
// the limits' window and whose first two bytes are "MZ", decompressed into
// `buffer` (the 2 MiB work buffer, all zero on entry; every byte past the
// member's is zero again when it is handed on, so the rules can read the
// buffer as they read a file's). Other members are
// decompressed no further than needed to skip them. A member that is itself
// an archive is opened from memory, nested to the limits' depth. Nothing is
// written to disk.
//
// Returns the first limit passed (each its own ErrorKind, ending the read),
// the damage met (kArchiveDamaged: what came before was read), a failed
// read of the source (the system's error), kStopped when `visit` said so,
// or else the first member left unread on the way (kArchiveEncrypted,
// kArchiveNestedTooLarge: the rest was read). The error's path is the chain
// of member names where it happened, joined with '!', or empty for the
// archive itself.
Status ReadArchive(ByteSource& source, std::span<std::uint8_t> buffer, const ArchiveLimits& limits,
                   const ArchiveVisitor& visit, ArchiveTally* tally = nullptr);

}  // namespace drevlin
