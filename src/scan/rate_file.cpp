/*
 * Rates one file through the wider entry rating with archives off, keeping only its verdict,
 * identity and error; bytes already open go straight to the block rules after a size check.
 */
#include "scan/rate_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/folder.h"
#include "rating/rate_blocks.h"
#include "rating/work_buffer.h"
#include "scan/rate_entry.h"

namespace drevlin {
namespace {

static_assert(kLargestRated == WorkBuffer::kSize, "a rated file fits the work buffer");

Verdict Stopped(RatingOutcome outcome) {
  Verdict verdict;
  verdict.outcome = outcome;
  return verdict;
}

// The file alone, as the rules see it: no archive opened, nothing hashed.
Verdict AsFile(const EntryRating& rating, FileIdentity* opened, Error* why) {
  if (opened) *opened = rating.file;
  // A size outside the window sets no error, so `*why` keeps its old value and only the outcome
  // tells.
  if (why && rating.why) *why = *rating.why;
  return rating.verdict;
}

}  // namespace

Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened, Error* why) {
  EntryRating rating;
  // The empty callback is never called: only the reading of archive members asks it.
  RateEntry(path, buffer, EntryRules{.archives = false}, {}, rating);
  return AsFile(rating, opened, why);
}

Verdict RateFile(const Folder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
                 FileIdentity* opened, Error* why) {
  EntryRating rating;
  RateEntry(folder, name, path, buffer, EntryRules{.archives = false}, {}, rating);
  return AsFile(rating, opened, why);
}

Verdict RateFile(BlockReader& bytes, std::uint64_t size, std::string_view path, WorkBuffer& buffer,
                 const std::function<std::uint32_t()>& attributes, Error* why) {
  // Both bounds are inclusive: 1,024 and 2,097,152 bytes are rated, 1,023 and 2,097,153 are not.
  if (size < kSmallestRated) return Stopped(RatingOutcome::kTooSmall);
  if (size > kLargestRated) return Stopped(RatingOutcome::kTooLarge);
  return RateBlocks(bytes, size, path, buffer, attributes, why);
}

}  // namespace drevlin
