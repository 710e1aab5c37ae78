// libFuzzer target: an archive read from arbitrary bytes, and the rating of
// every member it hands on.
//
// The input is read as an archive from memory with limits scaled down (so
// a bomb is met within the fuzzer's time), whatever its first bytes say.
// Each member handed on must lie in the buffer, be named, start with "MZ"
// and fit the size window; it is then rated from the 2 MiB work buffer, as
// the scan rates a member. AddressSanitizer catches any read out of bounds,
// in our reader or in the library behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "archive/archive_reader.h"
#include "rating/rate_image.h"
#include "rating/work_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using drevlin::WorkBuffer;
  static std::unique_ptr<WorkBuffer> scratch = WorkBuffer::Allocate();
  static std::unique_ptr<WorkBuffer> rated = WorkBuffer::Allocate();

  drevlin::ArchiveLimits limits;
  limits.maxMembers = 200;
  limits.maxTotalBytes = 16u << 20;
  limits.maxNestedBytes = 1u << 20;
  const std::span<std::uint8_t> room = scratch->Fill(WorkBuffer::kSize);
  drevlin::MemorySource source({data, size});
  drevlin::ReadArchive(source, room, limits, [&](const drevlin::ArchiveMember& member) {
    const auto* begin = member.bytes.data();
    if (member.names.empty() || member.bytes.size() < limits.smallestMember ||
        member.bytes.size() > limits.largestMember || begin != room.data() || begin[0] != 'M' || begin[1] != 'Z') {
      std::abort();
    }
    rated->Clear();
    std::memcpy(rated->Fill(member.bytes.size()).data(), begin, member.bytes.size());
    drevlin::RateImage(rated->Bytes(), member.bytes.size(), member.names.back(), 0);
    return true;
  });
  return 0;
}
