/*
 * Checks that archives are recognised by their first bytes and that ReadArchive hands over the
 * right members, stops at its limits and reports damage. Most tests build an archive in memory
 * with the fixture, pass it to ReadAll and compare the collected Seen with what went in; KindOf
 * reduces a status to its error kind. The EachForm tests run once for each of six forms, with
 * expectations that differ where a form stores its data or can seek past it. The later tests cover
 * nesting, encryption, shared zip data, junk and files on disk. ReadAll keeps one static work
 * buffer, so its reads must follow one another.
 */
#include "archive/archive_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "archive/archive_signature.h"
#include "platform/read_only_file.h"
#include "rating/work_buffer.h"
#include "support/error_print.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

using testing::ArchiveFile;
using testing::ArchiveForm;
using testing::NoiseBytes;
using testing::StoredZip;
using testing::WriteArchive;
using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

// Built once and returned by reference, so the bytes put into an archive and the bytes expected
// back are the same object.
const Bytes& Image() {
  static const Bytes image = testing::PeImageBuilder::Typical().Build();
  return image;
}

// "MZ" and then `size` - 2 bytes from `rest`.
Bytes MzOf(Bytes rest) {
  // at() throws when there are fewer than two bytes. `rest` is a copy, so the caller's bytes stay
  // as they were.
  rest.at(0) = 'M';
  rest.at(1) = 'Z';
  return rest;
}

// names[i] and bytes[i] belong to the same member. A name is a chain: the nested archives from the
// outermost inwards, then the member itself. What was handed over before a failure stays here
// beside the failing status.
struct Seen {
  Status status;
  std::vector<Names> names;
  std::vector<Bytes> bytes;
  ArchiveTally tally;
};

// Reads `archive` from memory through a work buffer, as the scan does.
Seen ReadAll(const Bytes& archive, const ArchiveLimits& limits = {}, int stopAfter = -1) {
  // Allocated on the first call and reused by the later ones. This is why the visitor below copies
  // a member's names and bytes instead of keeping its views.
  static std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Allocate();
  auto room = buffer->Fill(WorkBuffer::kSize);
  Seen seen;
  MemorySource source(archive);
  seen.status = ReadArchive(
      source, room, limits,
      [&](const ArchiveMember& member) {
        seen.names.emplace_back(member.names.begin(), member.names.end());
        seen.bytes.emplace_back(member.bytes.begin(), member.bytes.end());
        // The member is recorded before the count is compared, so stopAfter = 1 keeps one member
        // and then stops. The default of -1 equals no count, and the read goes on to the end.
        return static_cast<int>(seen.names.size()) != stopAfter;
      },
      &seen.tally);
  return seen;
}

// Success becomes nullopt, which equals no ErrorKind. A test that expects a certain failure
// therefore also fails when the read succeeds.
std::optional<ErrorKind> KindOf(const Status& status) {
  if (status) return std::nullopt;
  return status.error().kind;
}

TEST(ArchiveSignature, IsTakenFromTheBytesAndAnImageIsNeverAnArchive) {
  struct Case {
    // A plain literal ends at its first NUL, so marks that contain one are given with their
    // length. The gzip case is given without, and is tested with three bytes. The xz mark is split
    // after \xFD because the 7 that follows would be read as part of the hex escape.
    std::string first;
    ArchiveKind kind;
  } cases[] = {
      {"PK\x03\x04rest", ArchiveKind::kZip},
      {std::string("7z\xBC\xAF\x27\x1C\0\x04", 8), ArchiveKind::kSevenZip},
      {std::string("Rar!\x1A\x07\0", 7), ArchiveKind::kRar},
      {std::string("Rar!\x1A\x07\x01\0", 8), ArchiveKind::kRar},
      {std::string("MSCF\0\0\0\0", 8), ArchiveKind::kCab},
      {std::string("\xFD" "7zXZ\0", 6), ArchiveKind::kXz},
      {"\x1F\x8B\x08\x00", ArchiveKind::kGzip},
      {"BZh91AY&SY", ArchiveKind::kBzip2},
      {"070701000000", ArchiveKind::kCpio},
      {"070707000000", ArchiveKind::kCpio},
      {"BZh0", ArchiveKind::kNone},       // no such block size
      {"MSCF", ArchiveKind::kNone},       // cut short
      {"MZPK\x03\x04", ArchiveKind::kNone},
      {"PK\x05\x06", ArchiveKind::kNone},  // an empty zip has nothing to read
      {"", ArchiveKind::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveKindOf({reinterpret_cast<const std::uint8_t*>(c.first.data()), c.first.size()}), c.kind)
        << c.first;
  }
  Bytes iso(kArchiveSignatureBytes, 0);
  // The five characters lie at 0x8001 to 0x8005, so a span of 0x8005 bytes ends one short of the
  // last and must not be taken for an ISO image.
  std::copy_n("CD001", 5, iso.begin() + 0x8001);
  EXPECT_EQ(ArchiveKindOf(iso), ArchiveKind::kIso);
  EXPECT_EQ(ArchiveKindOf(std::span(iso).first(0x8005)), ArchiveKind::kNone);
  Bytes tar(512, 0);
  std::copy_n("ustar", 5, tar.begin() + 257);
  EXPECT_EQ(ArchiveKindOf(tar), ArchiveKind::kTar);
  // A self-extractor is a PE image, whatever follows its headers.
  Bytes sfx = Image();
  // The image is cut or padded with zeros to the full signature length so that the ISO mark can be
  // set at its place. The "MZ" at the start must win over it.
  sfx.resize(kArchiveSignatureBytes);
  std::copy_n("CD001", 5, sfx.begin() + 0x8001);
  EXPECT_EQ(ArchiveKindOf(sfx), ArchiveKind::kNone);
}

// The fixture for tests that hold for each form. Write uses the fixture's default level, the
// lightest; a test that needs another calls WriteArchive itself.
class EachForm : public ::testing::TestWithParam<ArchiveForm> {
 protected:
  Bytes Write(const std::vector<ArchiveFile>& files) const { return WriteArchive(GetParam(), files); }
  // Cpio and ISO store members as they are, so their data never shrinks and cannot reach the ratio
  // limit.
  bool Compresses() const { return GetParam() != ArchiveForm::kCpio && GetParam() != ArchiveForm::kIso; }
};

TEST_P(EachForm, SignatureOfWhatTheWriterMakes) {
  const Bytes archive = Write({{"bin/tool.exe", Image()}});
  // span::first must not ask for more than there is, and a small archive is shorter than the
  // signature length.
  EXPECT_TRUE(IsArchiveSignature(std::span(archive).first(std::min(archive.size(), kArchiveSignatureBytes))));
}

TEST_P(EachForm, HandsOnlyImagesWithinTheSizeWindow) {
  // A narrower window than the scan's 2 MiB keeps the archives small.
  ArchiveLimits limits;
  // Puts both edges within reach: 1,023 bytes is too small and 1,024 is rated, 65,536 is rated and
  // 65,537 is too large.
  limits.largestMember = 64 * 1024;
  const Bytes archive = Write({
      {"readme.txt", NoiseBytes(3000)},                     // no "MZ"
      {"tiny.exe", MzOf(NoiseBytes(1023))},                 // too small
      {"bin/tool.exe", Image()},                            // rated
      {"large.exe", MzOf(NoiseBytes(64 * 1024 + 1))},       // too large
      {"edge.exe", MzOf(NoiseBytes(1024, 7))},              // the smallest rated
      {"top.exe", MzOf(NoiseBytes(64 * 1024, 8))},          // the largest rated
  });
  const Seen seen = ReadAll(archive, limits);
  ASSERT_TRUE(seen.status) << seen.status.error();
  ASSERT_EQ(seen.names, (std::vector<Names>{{"bin/tool.exe"}, {"edge.exe"}, {"top.exe"}}));
  EXPECT_EQ(seen.bytes[0], Image());
  // The seeds 7 and 8 differ from the default used for the other members, so bytes handed over
  // under the wrong name would not compare equal.
  EXPECT_EQ(seen.bytes[1], MzOf(NoiseBytes(1024, 7)));
  EXPECT_EQ(seen.bytes[2], MzOf(NoiseBytes(64 * 1024, 8)));
  EXPECT_EQ(seen.tally.handed, 3u);
  // The outer archive counts itself, so a read without nesting gives 1.
  EXPECT_EQ(seen.tally.archives, 1u);
}

// A name beyond ASCII comes back as its characters, whatever locale the
// program runs in (a test, like drevlin-scan, never sets one).
TEST_P(EachForm, ANameBeyondAsciiKeepsItsCharacters) {
#ifdef _WIN32
  GTEST_SKIP() << "the fixture's writer takes names in the system's code page there";
#endif
  const Seen seen = ReadAll(Write({{"工具/更新程序.exe", Image()}}));
  ASSERT_TRUE(seen.status) << seen.status.error();
  EXPECT_EQ(seen.names, (std::vector<Names>{{"工具/更新程序.exe"}}));
}

TEST_P(EachForm, OpensANestedArchiveAndNamesTheChain) {
  const Bytes inner = WriteArchive(ArchiveForm::kZip, {{"x.exe", Image()}});
  const Seen seen = ReadAll(Write({{"inner.zip", inner}, {"y.exe", Image()}}));
  ASSERT_TRUE(seen.status) << seen.status.error();
  // The nested archive's members come at its own place in the order, before "y.exe" that follows
  // it.
  EXPECT_EQ(seen.names, (std::vector<Names>{{"inner.zip", "x.exe"}, {"y.exe"}}));
  EXPECT_EQ(seen.tally.archives, 2u);
}

TEST_P(EachForm, DamageIsAnOutcome) {
  // Noise does not compress, so it makes up a good part of the file in each form and the cut loses
  // real data.
  const Bytes whole = Write({{"a.exe", Image()}, {"noise.bin", NoiseBytes(200'000)}, {"b.exe", Image()}});
  // Cut inside the last image's data or the index after it, in every form.
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 5));
  const Seen seen = ReadAll(cut);
  EXPECT_EQ(KindOf(seen.status), ErrorKind::kArchiveDamaged);
  // One at most: a form that is read in order may hand over "a.exe" before it meets the cut, and a
  // form whose index is lost may hand over none.
  EXPECT_LE(seen.tally.handed, 1u);
}

TEST_P(EachForm, MoreMembersThanTheLimitStopsTheRead) {
  std::vector<ArchiveFile> files;
  for (int i = 0; i < 9; ++i) files.push_back({"f" + std::to_string(i) + ".exe", Image()});
  const Bytes archive = Write(files);
  // Folders count too (the ISO form has its own).
  const std::uint64_t entries = ReadAll(archive).tally.members;
  ASSERT_GE(entries, 9u);
  ArchiveLimits limits;
  limits.maxMembers = entries;
  EXPECT_TRUE(ReadAll(archive, limits).status);
  limits.maxMembers = entries - 1;
  EXPECT_EQ(KindOf(ReadAll(archive, limits).status), ErrorKind::kArchiveTooManyMembers);
}

TEST_P(EachForm, AMemberPastTheFloorThatShrankAHundredfoldIsALimit) {
  // 1,600,000 bytes is under the 2 MiB window and MzOf gives the member an image's start, so
  // neither its size nor its first bytes keep it from being handed over. What is left to refuse it
  // is how far the zeros shrink.
  Bytes zeros(1'600'000, 0);
  const Seen seen = ReadAll(Write({{"padded.exe", MzOf(zeros)}}));
  if (Compresses()) {
    EXPECT_EQ(KindOf(seen.status), ErrorKind::kArchiveRatio);
    EXPECT_EQ(seen.status.error().path, "padded.exe");
    // The limit is met before the visitor is called, so no part of the member is handed over.
    EXPECT_EQ(seen.tally.handed, 0u);
  } else {
    EXPECT_TRUE(seen.status);
    EXPECT_EQ(seen.tally.handed, 1u);
  }
}

TEST_P(EachForm, AMemberPastTheFloorThatDoesNotShrinkIsRead) {
  // First in the archive: a 7z's reader seeks back from its header to it.
  const Bytes big = MzOf(NoiseBytes(1'500'000));
  const Seen seen = ReadAll(Write({{"big.exe", big}, {"tool.exe", Image()}}));
  ASSERT_TRUE(seen.status) << seen.status.error();
  EXPECT_EQ(seen.tally.handed, 2u);
}

// A copy of an earlier member costs next to nothing in a solid block or a
// compressed stream whose window reaches back to the first: an ordinary
// archive (a program's folder holding a runtime twice) is no bomb.
TEST_P(EachForm, ASecondCopyOfALargeMemberIsNoBomb) {
  // Compressible as code is: a few bits a byte.
  Bytes big = NoiseBytes(1'500'000);
  // Keeps 16 possible values, four bits a byte, so 1,500,000 bytes can shrink to about 750,000 and
  // no further by much.
  for (std::uint8_t& b : big) b &= 0x0F;
  big = MzOf(big);
  Bytes near = big;
  // Flips two of the low four bits, so the byte surely changes and still is one of the 16 values.
  // The copies are then near but not equal.
  near[5000] ^= 0x05;  // another build of the same library
  // Level 6 instead of the default 0, so that the 7z and xz writers can look back over the
  // 1,500,000 bytes to the first copy.
  const Seen seen = ReadAll(WriteArchive(GetParam(), {{"a/runtime.dll", big}, {"b/runtime.dll", near}}, {}, 6));
  ASSERT_TRUE(seen.status) << seen.status.error();
  EXPECT_EQ(seen.tally.handed, 2u);
}

TEST_P(EachForm, DecompressedBytesAreCountedReadOrSkipped) {
  ArchiveLimits limits;
  // 262,144 bytes: two members of 100,000 fit and the third goes past it.
  limits.maxTotalBytes = 256 * 1024;
  const Bytes read = Write({{"a.exe", MzOf(NoiseBytes(100'000, 1))},
                            {"b.exe", MzOf(NoiseBytes(100'000, 2))},
                            {"c.exe", MzOf(NoiseBytes(100'000, 3))}});
  EXPECT_EQ(KindOf(ReadAll(read, limits).status), ErrorKind::kArchiveTooLarge);
  // Skipped members cost nothing where the format seeks past them, and
  // their whole size where it must decompress through them.
  const Bytes skipped = Write({{"a.bin", NoiseBytes(100'000, 1)},
                               {"b.bin", NoiseBytes(100'000, 2)},
                               {"c.bin", NoiseBytes(100'000, 3)}});
  const Seen seen = ReadAll(skipped, limits);
  // These forms give a member's size ahead of its data or in a directory, so the reader can step
  // over it. A compressed tar or a 7z block has to be decompressed to get to the next member.
  const bool seeks = GetParam() == ArchiveForm::kZip || GetParam() == ArchiveForm::kIso ||
                     GetParam() == ArchiveForm::kCpio;
  // The explicit std::optional gives both arms of the conditional a common type.
  EXPECT_EQ(KindOf(seen.status), seeks ? std::nullopt : std::optional(ErrorKind::kArchiveTooLarge));
}

INSTANTIATE_TEST_SUITE_P(Forms, EachForm,
                         ::testing::Values(ArchiveForm::kZip, ArchiveForm::kSevenZip, ArchiveForm::kTarGz,
                                           ArchiveForm::kTarXz, ArchiveForm::kCpio, ArchiveForm::kIso),
                         [](const auto& info) {
                           std::string name = testing::NameOf(info.param);
                           // GoogleTest allows letters, digits and underscores in a parameter's
                           // name, so "tar.gz" becomes "tar_gz".
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// Level 1 holds "l2.zip", which holds "l3.zip", ..., level `levels` holds x.exe.
Bytes ZipChain(int levels) {
  // Built from the inside out. For ZipChain(3) this zip is level 3; the loop wraps it as "l3.zip"
  // and then that as "l2.zip". ZipChain(1) skips the loop and is a plain zip with x.exe.
  Bytes inner = WriteArchive(ArchiveForm::kZip, {{"x.exe", Image()}});
  for (int level = levels - 1; level >= 1; --level) {
    inner = WriteArchive(ArchiveForm::kZip, {{"l" + std::to_string(level + 1) + ".zip", inner}});
  }
  return inner;
}

TEST(ArchiveNesting, FiveDeepIsReadASixthIsALimit) {
  const Seen five = ReadAll(ZipChain(5));
  ASSERT_TRUE(five.status) << five.status.error();
  // The outermost zip has no name of its own in the chain, so five levels give four archive names
  // and the member's.
  EXPECT_EQ(five.names, (std::vector<Names>{{"l2.zip", "l3.zip", "l4.zip", "l5.zip", "x.exe"}}));

  const Seen six = ReadAll(ZipChain(6));
  EXPECT_EQ(KindOf(six.status), ErrorKind::kArchiveTooDeep);
  // The path joins the chain with "!" and ends at the archive that was not opened, not at the
  // image inside it.
  EXPECT_EQ(six.status.error().path, "l2.zip!l3.zip!l4.zip!l5.zip!l6.zip");
  EXPECT_TRUE(six.names.empty());
}

TEST(ArchiveNesting, FormsNestInEachOther) {
  // Five archives, one in another, which is the deepest nesting the test above finds readable.
  // Each step wraps the bytes of the one before.
  Bytes bytes = WriteArchive(ArchiveForm::kIso, {{"X.EXE", Image()}});
  bytes = WriteArchive(ArchiveForm::kCpio, {{"disc.iso", bytes}});
  bytes = WriteArchive(ArchiveForm::kZip, {{"c.cpio", bytes}});
  bytes = WriteArchive(ArchiveForm::kTarXz, {{"z.zip", bytes}});
  bytes = WriteArchive(ArchiveForm::kSevenZip, {{"t.tar.xz", bytes}});
  const Seen seen = ReadAll(bytes);
  ASSERT_TRUE(seen.status) << seen.status.error();
  ASSERT_EQ(seen.names.size(), 1u);
  EXPECT_EQ(seen.names[0], (Names{"t.tar.xz", "z.zip", "c.cpio", "disc.iso", "X.EXE"}));
  EXPECT_EQ(seen.bytes[0], Image());
}

// A zip or a 7z (their directories at their ends) is held whole to be
// read; a tar, compressed or not, or an ISO image is read as its container
// decompresses it, whatever its size.
TEST(ArchiveNesting, ANestedArchiveTooLargeToHoldIsSkippedAndSaid) {
  ArchiveLimits limits;
  // The noise alone is 100,000 bytes and does not compress, so each inner archive is larger than
  // these 65,536. The outer zip is stored and adds nothing that could fail first.
  limits.maxNestedBytes = 64 * 1024;
  for (const ArchiveForm form : {ArchiveForm::kZip, ArchiveForm::kSevenZip}) {
    const std::string name = std::string("big.") + testing::NameOf(form);
    const Bytes big = WriteArchive(form, {{"noise.bin", NoiseBytes(100'000)}, {"x.exe", Image()}});
    const Seen seen = ReadAll(StoredZip({{name, big}, {"tool.exe", Image()}}), limits);
    EXPECT_EQ(KindOf(seen.status), ErrorKind::kArchiveNestedTooLarge) << name;
    EXPECT_EQ(seen.status.error().path, name);
    // The skipped archive is kept as the status while the read goes on: "tool.exe" comes after it
    // and is still handed over.
    EXPECT_EQ(seen.names, (std::vector<Names>{{"tool.exe"}})) << name;
  }

  for (const ArchiveForm form : {ArchiveForm::kTarGz, ArchiveForm::kTarXz, ArchiveForm::kIso}) {
    // The same limit and the same noise as above, but these forms are not held whole, so the read
    // must succeed and the chain must lead into them.
    const Bytes streamed = WriteArchive(form, {{"noise.bin", NoiseBytes(100'000)}, {"X.EXE", Image()}});
    const std::string name = std::string("big.") + testing::NameOf(form);
    const Seen read = ReadAll(StoredZip({{name, streamed}, {"tool.exe", Image()}}), limits);
    ASSERT_TRUE(read.status) << name << ": " << read.status.error();
    EXPECT_EQ(read.names, (std::vector<Names>{{name, "X.EXE"}, {"tool.exe"}})) << name;
  }
}

// The container's limits hold for what a nested archive's stream brings.
TEST(ArchiveNesting, AStreamedArchiveCountsAgainstItsContainersLimits) {
  ArchiveLimits limits;
  limits.maxTotalBytes = 256 * 1024;
  // The nested tar holds 200,000 bytes of noise and its gzip stream, which the zip brings, is
  // about as long. Neither reaches 262,144 by its noise alone; counted together they pass it.
  const Bytes inner = WriteArchive(ArchiveForm::kTarGz, {{"a.bin", NoiseBytes(100'000, 1)},
                                                         {"b.bin", NoiseBytes(100'000, 2)},
                                                         {"c.exe", Image()}});
  const Seen seen = ReadAll(WriteArchive(ArchiveForm::kZip, {{"in.tar.gz", inner}}), limits);
  EXPECT_EQ(KindOf(seen.status), ErrorKind::kArchiveTooLarge);
  EXPECT_EQ(seen.status.error().limit, limits.maxTotalBytes);
  // Cut short inside the container: the nested one's stream ends in damage.
  Bytes cut = WriteArchive(ArchiveForm::kTarGz, {{"in.tar.gz", inner}});
  // The inner stream hardly compresses a second time, so half of the outer file ends in the middle
  // of it.
  cut.resize(cut.size() / 2);
  EXPECT_EQ(KindOf(ReadAll(cut).status), ErrorKind::kArchiveDamaged);
}

TEST(ArchiveEncryption, EncryptedMembersAreSaidAndTheRestRead) {
  const Bytes secret = WriteArchive(ArchiveForm::kZip, {{"x.exe", Image()}}, "secret");
  const Seen alone = ReadAll(secret);
  EXPECT_EQ(KindOf(alone.status), ErrorKind::kArchiveEncrypted);
  EXPECT_TRUE(alone.names.empty());

  const Seen mixed = ReadAll(WriteArchive(ArchiveForm::kTarGz, {{"secret.zip", secret}, {"tool.exe", Image()}}));
  EXPECT_EQ(KindOf(mixed.status), ErrorKind::kArchiveEncrypted);
  // A zip leaves its names readable when the data is encrypted, so the error can name the member
  // within its chain. It is kept although "tool.exe" is read after it.
  EXPECT_EQ(mixed.status.error().path, "secret.zip!x.exe");
  EXPECT_EQ(mixed.names, (std::vector<Names>{{"tool.exe"}}));
}

TEST(ZipOverlap, MembersSharingDataAreALimitBeforeAnyIsRead) {
  const std::vector<ArchiveFile> files = {{"a.exe", Image()}, {"b.exe", Image()}, {"c.exe", Image()}};
  // The same files with an entry for each member's own data: this shows that the failures below
  // come from the sharing and not from the hand-written zip.
  const Seen apart = ReadAll(StoredZip(files));
  ASSERT_TRUE(apart.status) << apart.status.error();
  EXPECT_EQ(apart.tally.handed, 3u);

  // In {0, 1, 1} only the second and third entries share data. The first is sound and still must
  // not be handed over, which shows that the directory is checked before any member is read.
  for (const std::vector<std::size_t>& pointAt : {std::vector<std::size_t>{0, 0, 0}, {0, 1, 1}}) {
    const Seen shared = ReadAll(StoredZip(files, pointAt));
    EXPECT_EQ(KindOf(shared.status), ErrorKind::kArchiveOverlap);
    EXPECT_TRUE(shared.names.empty());
  }
  // Inside another archive the same, said of the nested one.
  const Seen nested = ReadAll(WriteArchive(ArchiveForm::kTarGz, {{"bomb.zip", StoredZip(files, {0, 0, 0})}}));
  EXPECT_EQ(KindOf(nested.status), ErrorKind::kArchiveOverlap);
  EXPECT_EQ(nested.status.error().path, "bomb.zip");
}

TEST(ArchiveReader, NoArchiveBehindTheSignatureIsDamage) {
  // Each string begins with an archive's mark and has no valid structure after it. In the last one
  // the name's length is 0xAAAAAAAA, 2,863,311,530 bytes, with a single byte behind the header.
  for (const std::string& junk : {std::string("PK\x03\x04 not a zip at all, no directory"),
                                  std::string("070701 not a cpio header at all, nothing more"),
                                  std::string("7z\xBC\xAF\x27\x1C garbage"),
                                  // A cpio header whose name would take 2.8 GB.
                                  "070701" + std::string(40, '0') + "00000010" + std::string(40, '0') + "AAAAAAAA" +
                                      std::string(8, '0') + "x"}) {
    const Bytes bytes(junk.begin(), junk.end());
    EXPECT_EQ(KindOf(ReadAll(bytes).status), ErrorKind::kArchiveDamaged) << junk;
  }
}

TEST(ArchiveReader, ACompressedFileWithoutAnArchiveIsItsOneMember) {
  // Gzip holds the image with no tar around it. The test compares the bytes and leaves the name
  // open.
  const Seen seen = ReadAll(testing::Gzip(Image()));
  ASSERT_TRUE(seen.status) << seen.status.error();
  ASSERT_EQ(seen.bytes.size(), 1u);
  EXPECT_EQ(seen.bytes[0], Image());
}

TEST(ArchiveReader, TheVisitorStopsTheRead) {
  const Seen seen = ReadAll(WriteArchive(ArchiveForm::kZip, {{"a.exe", Image()}, {"b.exe", Image()}}), {}, 1);
  EXPECT_EQ(KindOf(seen.status), ErrorKind::kStopped);
  // The member on which the visitor returned false was handed over and counts.
  EXPECT_EQ(seen.tally.handed, 1u);
}

TEST(ArchiveReader, ReadsFromAFileOnDisk) {
  testing::TempFolder folder;
  const Bytes zip = WriteArchive(ArchiveForm::kZip, {{"noise.bin", NoiseBytes(300'000)}, {"bin/tool.exe", Image()}});
  const Bytes seven = WriteArchive(ArchiveForm::kSevenZip, {{"noise.bin", NoiseBytes(300'000)}, {"tool.exe", Image()}});
  // The noise comes first, so the image lies some 300,000 bytes into the file and the source is
  // asked for more than its beginning.
  for (const auto& [name, bytes] : {std::pair{"setup.zip", zip}, std::pair{"setup.7z", seven}}) {
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is opened for reading.
    std::ofstream(folder.Path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto file = ReadOnlyFile::Open((folder.Path() / name).string());
    ASSERT_TRUE(file) << name;
    FileSource source(*file);
    std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Allocate();
    std::vector<Names> names;
    const Status status = ReadArchive(source, buffer->Fill(WorkBuffer::kSize), {}, [&](const ArchiveMember& member) {
      names.emplace_back(member.names.begin(), member.names.end());
      EXPECT_TRUE(std::equal(member.bytes.begin(), member.bytes.end(), Image().begin(), Image().end()));
      return true;
    });
    ASSERT_TRUE(status) << status.error();
    // `name` is a const char*, so one side is made a std::string; two pointers would be compared
    // by address.
    EXPECT_EQ(names, (std::vector<Names>{{name == std::string("setup.zip") ? "bin/tool.exe" : "tool.exe"}}));
  }
}

}  // namespace
}  // namespace drevlin
