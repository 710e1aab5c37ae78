#include "scan/rate_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/attributes.h"
#include "platform/folder_listing.h"
#include "platform/read_only_file.h"
#include "rating/file_blocks.h"
#include "rating/image_reader.h"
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

// The open file as the source of the blocks a rating asks for.
class OpenFileBlocks final : public BlockReader {
 public:
  explicit OpenFileBlocks(ReadOnlyFile& file) : file_(file) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override { return file_.ReadAt(offset, out); }

 private:
  ReadOnlyFile& file_;
};

// The sizes rated: smaller files cannot hold the headers the rules read,
// larger ones do not fit the work buffer. Others are never opened.
constexpr SizeWindow kRatedSizes{kSmallestRated, kLargestRated};

// The rating once the file is (or is not) open; `attributes` looks up the
// entry's attribute word, asked only for images.
template <typename Attributes>
Verdict RateOpened(std::optional<ReadOnlyFile> file, const OpenRefusal& why, std::string_view path,
                   WorkBuffer& buffer, FileIdentity* opened, Attributes attributes) {
  if (!file) {
    // The whole 64-bit size: a 4 GiB + 2,000-byte file is not small.
    if (why.outsideWindow) return Stopped(why.size < kSmallestRated ? RatingOutcome::kTooSmall : RatingOutcome::kTooLarge);
    return Stopped(RatingOutcome::kCannotOpen);
  }
  if (opened) *opened = file->Identity();
  const std::uint64_t size = file->Size();

  // Only the blocks the rules look at are read: most files stop in the first.
  OpenFileBlocks source(*file);
  FileBlocks blocks(buffer, source, size);
  const ImageReader image(buffer.Bytes(), blocks);
  // Only images ask the file system for attributes; the rest stop here anyway.
  if (const auto notAnImage = CheckIdentity(image, size)) return Stopped(*notAnImage);
  return RateImage(image, size, path, attributes());
}

}  // namespace

Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened) {
  OpenRefusal why;
  auto file = ReadOnlyFile::Open(path, &why, kRatedSizes);
  return RateOpened(std::move(file), why, path, buffer, opened, [&] { return QueryAttributes(path); });
}

Verdict RateFile(const OpenedFolder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
                 FileIdentity* opened, OpenRefusal* why) {
  OpenRefusal refusal;
  auto file = ReadOnlyFile::OpenIn(folder, name, &refusal, kRatedSizes);
  if (why) *why = refusal;
  return RateOpened(std::move(file), refusal, path, buffer, opened, [&] { return QueryAttributesIn(folder, name); });
}

}  // namespace drevlin
