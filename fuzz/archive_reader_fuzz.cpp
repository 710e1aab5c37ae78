// libFuzzer target: an archive read from arbitrary bytes, and the rating of
// every member it hands on.
//
// The input is read as an archive from memory with limits scaled down (so
// a bomb is met within the fuzzer's time), whatever its first bytes say.
// Each member handed on must lie at the start of the buffer, be named,
// start with "MZ" and fit the size window; it is then rated as the scan
// rates it (RateMember: from the reader's own 2 MiB buffer, by its last
// name, with no attributes), and rated again from a fresh buffer holding
// only its bytes: the two verdicts differ only if the reader left stale
// bytes past the member, which the rules would read. AddressSanitizer
// catches any read out of bounds, in our reader or in the library behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "archive/archive_reader.h"
#include "rating/work_buffer.h"
#include "scan/rate_entry.h"

namespace {

bool Same(const drevlin::Verdict& a, const drevlin::Verdict& b) {
  return a.outcome == b.outcome && a.points == b.points && a.divisor == b.divisor && a.percent == b.percent &&
         a.level == b.level && a.company == b.company && a.hits == b.hits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using drevlin::WorkBuffer;
  static std::unique_ptr<WorkBuffer> scratch = WorkBuffer::Allocate();
  static std::unique_ptr<WorkBuffer> fresh = WorkBuffer::Allocate();

  drevlin::ArchiveLimits limits;
  limits.maxMembers = 200;
  limits.maxTotalBytes = 16u << 20;
  limits.maxNestedBytes = 1u << 20;
  // The scan clears its buffer before each file; the reader keeps it clean
  // from member to member.
  scratch->Clear();
  const std::span<std::uint8_t> room = scratch->Fill(WorkBuffer::kSize);
  drevlin::MemorySource source({data, size});
  drevlin::ReadArchive(source, room, limits, [&](const drevlin::ArchiveMember& member) {
    const auto* begin = member.bytes.data();
    if (member.names.empty() || member.bytes.size() < limits.smallestMember ||
        member.bytes.size() > limits.largestMember || begin != room.data() || begin[0] != 'M' || begin[1] != 'Z') {
      std::abort();
    }
    const drevlin::Verdict scanned = drevlin::RateMember(room, member);
    fresh->Clear();
    std::memcpy(fresh->Fill(member.bytes.size()).data(), begin, member.bytes.size());
    const drevlin::ArchiveMember copy{member.names, fresh->Bytes().first(member.bytes.size())};
    if (!Same(scanned, drevlin::RateMember(fresh->Bytes(), copy))) std::abort();
    return true;
  });
  return 0;
}
