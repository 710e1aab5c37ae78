// libFuzzer target: the rating of a whole image from its bytes.
//
// Each input is rated under three names and attribute words (an ".exe" with
// no attribute bits, a hidden read-only file of an unknown extension, a name
// without a dot whose attribute query failed), in two places: as the program rates it, at the start of the zeroed 2 MiB work buffer, and
// on a buffer of exactly the input's size, where AddressSanitizer catches
// any read past the bytes the rules may see. The two verdicts must agree,
// since the reader makes everything past the buffer read as zero.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "platform/attributes.h"
#include "rating/rate_image.h"
#include "rating/work_buffer.h"

namespace {

bool SameVerdict(const drevlin::Verdict& a, const drevlin::Verdict& b) {
  if (a.outcome != b.outcome || a.points != b.points || a.divisor != b.divisor || a.percent != b.percent ||
      a.level != b.level || a.company != b.company) {
    return false;
  }
  return a.hits == b.hits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using drevlin::WorkBuffer;
  if (size > WorkBuffer::kSize) return -1;  // no file that large is ever rated
  static std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Allocate();

  buffer->Clear();
  auto room = buffer->Fill(size);
  if (size > 0) std::memcpy(room.data(), data, size);
  // libFuzzer hands over a heap copy of exactly `size` bytes.
  const std::span<const std::uint8_t> exact(data, size);

  static constexpr struct {
    const char* path;
    std::uint32_t attributes;
  } kAs[] = {{"/scan/sample.exe", 0},
             {"/scan/.sample.qqz", drevlin::kAttrHidden | drevlin::kAttrReadOnly},
             {"/scan/noextension", drevlin::kAttrQueryFailed}};
  for (const auto& as : kAs) {
    const drevlin::Verdict inBuffer = drevlin::RateImage(buffer->Bytes(), size, as.path, as.attributes);
    const drevlin::Verdict onExact = drevlin::RateImage(exact, size, as.path, as.attributes);
    if (!SameVerdict(inBuffer, onExact)) std::abort();
  }
  return 0;
}
