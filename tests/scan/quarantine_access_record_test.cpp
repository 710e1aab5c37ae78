// A record keeps a stored file's access list (Windows' SDDL) when it has
// one, and older records without it still read.
#include <gtest/gtest.h>

#include <string>

#include "scan/quarantine_manifest.h"

namespace drevlin::testing {
namespace {

QuarantineRecord Record(std::string stored, std::string accessList) {
  QuarantineRecord record;
  record.stored = std::move(stored);
  record.original = "/home/u/" + record.stored;
  record.time = 1'700'000'000;
  record.percent = 40;
  record.kept.mode = 03;  // read-only and hidden
  record.kept.size = 2;
  record.kept.accessList = std::move(accessList);
  return record;
}

TEST(QuarantineAccessRecordTest, TheAccessListReadsBackAndIsOptional) {
  const std::string list = "D:AI(A;ID;FA;;;SY)(A;ID;0x1200a9;;;S-1-5-21-1-2-3-1001)";
  const std::string written = QuarantineManifest::QuarantinedLine(Record("a.exe", list)) +
                              QuarantineManifest::QuarantinedLine(Record("b.exe", ""));
  EXPECT_EQ(written.find("\"access\""), written.rfind("\"access\""));  // only a.exe's line has one

  const QuarantineManifest read = QuarantineManifest::Parse(written);
  ASSERT_TRUE(read.Damaged().empty()) << static_cast<int>(read.Damaged().front().kind);
  ASSERT_TRUE(read.FindHeld("a.exe") && read.FindHeld("b.exe"));
  EXPECT_EQ(read.FindHeld("a.exe")->kept.accessList, list);
  EXPECT_EQ(read.FindHeld("a.exe")->kept.mode, 03u);
  EXPECT_EQ(read.FindHeld("b.exe")->kept.accessList, "");

  // A list that is not text marks the line damaged.
  std::string bytes = written;
  bytes.replace(bytes.find("\"access\":\""), std::string("\"access\":\"").size() + list.size() + 1, "\"access\":7");
  const QuarantineManifest damaged = QuarantineManifest::Parse(bytes);
  ASSERT_EQ(damaged.Damaged().size(), 1u);
  EXPECT_EQ(damaged.Damaged()[0].kind, NoteKind::kLineBadField);
  EXPECT_EQ(damaged.FindHeld("a.exe"), nullptr);
  EXPECT_NE(damaged.FindHeld("b.exe"), nullptr);
}

}  // namespace
}  // namespace drevlin::testing
