#include "scan/rate_file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/attributes.h"
#include "platform/folder.h"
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
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::error_code& error) override {
    return file_.ReadAt(offset, out, error);
  }

 private:
  ReadOnlyFile& file_;
};

// The sizes rated: smaller files cannot hold the headers the rules read,
// larger ones do not fit the work buffer. Others are never opened.
constexpr SizeWindow kRatedSizes{kSmallestRated, kLargestRated};

// The rating once the file is (or is not) open; `attributes` looks up the
// entry's attribute word, asked only for images. A read that fails is put
// in `why`.
Verdict RateOpened(std::optional<ReadOnlyFile> file, OpenRefusal& why, std::string_view path, WorkBuffer& buffer,
                   FileIdentity* opened, const std::function<std::uint32_t()>& attributes) {
  if (!file) {
    // The whole 64-bit size: a 4 GiB + 2,000-byte file is not small.
    if (why.outsideWindow) return Stopped(why.size < kSmallestRated ? RatingOutcome::kTooSmall : RatingOutcome::kTooLarge);
    return Stopped(RatingOutcome::kCannotOpen);
  }
  if (opened) *opened = file->Identity();
  OpenFileBlocks source(*file);
  return RateBlocks(source, file->Size(), path, buffer, attributes, &why.error);
}

}  // namespace

Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened) {
  OpenRefusal why;
  auto file = ReadOnlyFile::Open(path, &why, kRatedSizes);
  return RateOpened(std::move(file), why, path, buffer, opened, [&] { return QueryAttributes(path); });
}

Verdict RateFile(const Folder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
                 FileIdentity* opened, OpenRefusal* why) {
  OpenRefusal refusal;
  auto file = ReadOnlyFile::OpenIn(folder, name, &refusal, kRatedSizes);
  Verdict verdict =
      RateOpened(std::move(file), refusal, path, buffer, opened, [&] { return QueryAttributesIn(folder, name); });
  if (why) *why = refusal;
  return verdict;
}

}  // namespace drevlin
