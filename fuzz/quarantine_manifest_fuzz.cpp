// libFuzzer target: reading the quarantine's manifest, a file any user can
// edit.
//
// Parsing must never crash and must name every line it skipped by its
// number. What it accepts must survive being written again: the held
// records, written as the journal writes them, read back as the same records
// with no damage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "scan/quarantine_manifest.h"

namespace {

using drevlin::QuarantineRecord;

bool SameRules(const std::vector<drevlin::RuleHit>& a, const std::vector<drevlin::RuleHit>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A section below 0 means none, and is written as none.
    const auto section = [](std::int32_t s) { return s < 0 ? -1 : s; };
    if (a[i].rule != b[i].rule || a[i].points != b[i].points || section(a[i].section) != section(b[i].section) ||
        a[i].sections != b[i].sections) {
      return false;
    }
  }
  return true;
}

bool SameRecord(const QuarantineRecord& a, const QuarantineRecord& b) {
  if (a.stored != b.stored || a.original != b.original || a.time != b.time || a.percent != b.percent ||
      a.kept.mode != b.kept.mode || a.kept.owner != b.kept.owner || a.kept.group != b.kept.group ||
      a.kept.size != b.kept.size || a.kept.digest != b.kept.digest || a.kept.accessList != b.kept.accessList ||
      a.root != b.root || !SameRules(a.rules, b.rules) || a.members.size() != b.members.size() ||
      a.membersLeftOut != b.membersLeftOut) {
    return false;
  }
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    if (a.members[i].member != b.members[i].member || a.members[i].percent != b.members[i].percent ||
        !SameRules(a.members[i].rules, b.members[i].rules)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using drevlin::QuarantineManifest;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QuarantineManifest manifest = QuarantineManifest::Parse(bytes);
  // Every line skipped is named by its number.
  for (const drevlin::QuarantineNote& damaged : manifest.Damaged()) {
    if (damaged.line < 1) std::abort();
  }

  // Read a piece at a time, as from the disk, it reads the same wherever
  // the pieces break.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
  drevlin::QuarantineManifestReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  const QuarantineManifest pieces = std::move(reader).Finish();
  if (pieces.Lines() != manifest.Lines() || pieces.Damaged().size() != manifest.Damaged().size() ||
      pieces.Held().size() != manifest.Held().size() || pieces.EndsInsideALine() != manifest.EndsInsideALine()) {
    std::abort();
  }

  std::string again;
  const auto held = manifest.Held();
  for (const QuarantineRecord* record : held) {
    if (manifest.FindHeld(record->stored) != record) std::abort();
    again += QuarantineManifest::QuarantinedLine(*record);
  }
  const QuarantineManifest reread = QuarantineManifest::Parse(again);
  if (!reread.Damaged().empty()) std::abort();
  const auto heldAgain = reread.Held();
  if (heldAgain.size() != held.size()) std::abort();
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!SameRecord(*held[i], *heldAgain[i])) std::abort();
  }
  return 0;
}
