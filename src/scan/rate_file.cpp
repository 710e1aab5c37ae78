#include "scan/rate_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/attributes.h"
#include "platform/folder.h"
#include "platform/read_only_file.h"
#include "rating/file_blocks.h"
#include "rating/rate_blocks.h"
#include "rating/work_buffer.h"

namespace drevlin {
namespace {

static_assert(kLargestRated == WorkBuffer::kSize, "a rated file fits the work buffer");

Verdict Stopped(RatingOutcome outcome) {
  Verdict verdict;
  verdict.outcome = outcome;
  return verdict;
}

// The open file as the source of the blocks a rating asks for.
class OpenFileBlocks final : public BlockReader {
 public:
  explicit OpenFileBlocks(ReadOnlyFile& file) : file_(file) {}
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return file_.ReadAt(offset, out);
  }

 private:
  ReadOnlyFile& file_;
};

constexpr SizeWindow kRatedSizes{kSmallestRated, kLargestRated};

// The rating once the file is (or is not) open; `attributes` looks up the
// entry's attribute word, asked only for images. Why it was not opened or
// read goes to `why`.
Verdict RateOpened(Result<ReadOnlyFile> file, std::string_view path, WorkBuffer& buffer, FileIdentity* opened,
                   const std::function<std::uint32_t()>& attributes, Error* why) {
  if (!file) {
    // The whole 64-bit size: a 4 GiB + 2,000-byte file is not small.
    if (file.error().Is(ErrorKind::kTooSmallToRead)) return Stopped(RatingOutcome::kTooSmall);
    if (file.error().Is(ErrorKind::kTooLargeToRead)) return Stopped(RatingOutcome::kTooLarge);
    if (why) *why = std::move(file).error();
    return Stopped(RatingOutcome::kCannotOpen);
  }
  if (opened) *opened = file->Identity();
  OpenFileBlocks source(*file);
  return RateBlocks(source, file->Size(), path, buffer, attributes, why);
}

}  // namespace

Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened, Error* why) {
  return RateOpened(ReadOnlyFile::Open(path, kRatedSizes), path, buffer, opened, [&] { return QueryAttributes(path); },
                    why);
}

Verdict RateFile(const Folder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
                 FileIdentity* opened, Error* why) {
  return RateOpened(ReadOnlyFile::OpenIn(folder, name, kRatedSizes), path, buffer, opened,
                    [&] { return QueryAttributesIn(folder, name); }, why);
}

Verdict RateFile(BlockReader& bytes, std::uint64_t size, std::string_view path, WorkBuffer& buffer,
                 const std::function<std::uint32_t()>& attributes, Error* why) {
  if (size < kSmallestRated) return Stopped(RatingOutcome::kTooSmall);
  if (size > kLargestRated) return Stopped(RatingOutcome::kTooLarge);
  return RateBlocks(bytes, size, path, buffer, attributes, why);
}

}  // namespace drevlin
