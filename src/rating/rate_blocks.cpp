#include "rating/rate_blocks.h"

#include "rating/file_blocks.h"
#include "rating/image_reader.h"
#include "rating/rate_image.h"
#include "rating/work_buffer.h"

namespace drevlin {
namespace {

Verdict Stopped(RatingOutcome outcome) {
  Verdict verdict;
  verdict.outcome = outcome;
  return verdict;
}

}  // namespace

Verdict RateBlocks(BlockReader& source, std::uint64_t size, std::string_view path, WorkBuffer& buffer,
                   const std::function<std::uint32_t()>& attributes, Error* readError) {
  // Only the blocks the rules look at are read: most files stop in the first.
  FileBlocks blocks(buffer, source, size);
  const ImageReader image(buffer.Bytes(), blocks);
  // Only images ask the file system for attributes; the rest stop here anyway.
  const auto notAnImage = CheckIdentity(image, size);
  Verdict verdict = notAnImage ? Stopped(*notAnImage) : RateImage(image, size, path, attributes());
  // Whatever a failed read left as zeros was rated as if it were the file:
  // that verdict says nothing, and the file was not read.
  if (blocks.ReadError()) {
    if (readError) *readError = *blocks.ReadError();
    return Stopped(RatingOutcome::kCannotOpen);
  }
  return verdict;
}

}  // namespace drevlin
