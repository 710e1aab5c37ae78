#include "rating/rate_file.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/attributes.h"
#include "platform/folder_listing.h"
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

// The rating once the file is (or is not) open; `attributes` looks up the
// entry's attribute word, asked only for images.
template <typename Attributes>
Verdict RateOpened(std::optional<ReadOnlyFile> file, std::string_view path, WorkBuffer& buffer,
                   FileIdentity* opened, Attributes attributes) {
  std::uint64_t size = 0;
  {
    if (!file) return Stopped(RatingOutcome::kCannotOpen);
    if (opened) *opened = file->Identity();
    size = file->Size();  // the whole 64-bit size: a 4 GiB + 2,000-byte file is not small
    if (size < kSmallestRated) return Stopped(RatingOutcome::kTooSmall);
    if (size > kLargestRated) return Stopped(RatingOutcome::kTooLarge);
    // The outcome is not examined: bytes not read stay zero.
    file->ReadFromStart(buffer.Fill(static_cast<std::size_t>(size)).first(static_cast<std::size_t>(size)));
    file.reset();  // closed right after use
  }

  const auto bytes = buffer.Bytes();
  // Only images ask the file system for attributes; the rest stop here anyway.
  if (const auto notAnImage = CheckIdentity(bytes, size)) return Stopped(*notAnImage);
  return RateImage(bytes, size, path, attributes());
}

}  // namespace

Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened) {
  return RateOpened(ReadOnlyFile::Open(path), path, buffer, opened, [&] { return QueryAttributes(path); });
}

Verdict RateFile(const OpenedFolder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
                 FileIdentity* opened, OpenRefusal* why) {
  return RateOpened(ReadOnlyFile::OpenIn(folder, name, why), path, buffer, opened,
                    [&] { return QueryAttributesIn(folder, name); });
}

}  // namespace drevlin
