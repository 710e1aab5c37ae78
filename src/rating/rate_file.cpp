#include "rating/rate_file.h"

#include <cstdint>
#include <string>

#include "platform/attributes.h"
#include "platform/read_only_file.h"
#include "rating/rate_image.h"
#include "rating/work_buffer.h"

namespace drevlin {
namespace {

constexpr std::uint64_t kSmallestRated = 1'024;
constexpr std::uint64_t kLargestRated = WorkBuffer::kSize;

Verdict Stopped(RatingOutcome outcome) {
  Verdict verdict;
  verdict.outcome = outcome;
  return verdict;
}

}  // namespace

Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened) {
  std::uint64_t size = 0;
  {
    auto file = ReadOnlyFile::Open(path);
    if (!file) return Stopped(RatingOutcome::kCannotOpen);
    if (opened) *opened = file->Identity();
    size = file->Size();  // the whole 64-bit size: a 4 GiB + 2,000-byte file is not small
    if (size < kSmallestRated) return Stopped(RatingOutcome::kTooSmall);
    if (size > kLargestRated) return Stopped(RatingOutcome::kTooLarge);
    // The outcome is not examined: bytes not read stay zero.
    file->ReadFromStart(buffer.Fill(static_cast<std::size_t>(size)).first(static_cast<std::size_t>(size)));
  }  // closed right after use

  const auto bytes = buffer.Bytes();
  // Only images ask the file system for attributes; the rest stop here anyway.
  if (const auto notAnImage = CheckIdentity(bytes, size)) return Stopped(*notAnImage);
  return RateImage(bytes, size, path, QueryAttributes(path));
}

}  // namespace drevlin
