// Archives in a scan: every form the scan opens, each with a member found,
// members passed over, nesting, and each way a reading stops; the names,
// counts and unreadable entries the session keeps, the log naming the
// chain, and the same outcome for any number of rating threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "rating/work_buffer.h"
#include "scan/entry_path.h"
#include "scan/recording_observer.h"
#include "scan/scan_session.h"
#include "support/log_bytes.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"
#include "text/error_texts.h"

namespace drevlin {
namespace {

using testing::ArchiveFile;
using testing::ArchiveForm;
using testing::NoiseBytes;
using testing::RecordingObserver;
using testing::StoredZip;
using testing::TempFolder;
using testing::WriteArchive;
using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

// An image the rules list.
const Bytes& Listed() {
  // Built once on first use and shared by the tests; a test that alters the image works on a copy.
  static const Bytes image = testing::PeImageBuilder::Dropper().Build();
  return image;
}

// Puts the image signature on filler bytes, so that a member is taken up for rating although it is
// no real image. `rest` needs at least two bytes; at() throws on fewer.
Bytes MzOf(Bytes rest) {
  rest.at(0) = 'M';
  rest.at(1) = 'Z';
  return rest;
}

// For the forms as the fixture writes them: cpio, ISO and CAB store their members here. Cases that
// need a small or highly packed archive ask this first.
bool Compresses(ArchiveForm form) {
  return form != ArchiveForm::kCpio && form != ArchiveForm::kIso && form != ArchiveForm::kCab;
}

Bytes Zip(const std::vector<ArchiveFile>& files) { return WriteArchive(ArchiveForm::kZip, files); }

// A zip named "l2.zip" holding "l3.zip" ... down to "l<last>.zip", which holds x.exe.
ArchiveFile ZipChain(int last) {
  // Builds from the inside out. For last = 3, the zip with x.exe is the content of l3.zip, one
  // turn of the loop wraps it, and the result is named l2.zip. For last = 2 the loop does not run
  // and l2.zip holds x.exe directly.
  Bytes inner = Zip({{"x.exe", Listed()}});
  for (int level = last; level > 2; --level) inner = Zip({{"l" + std::to_string(level) + ".zip", inner}});
  return {"l2.zip", inner};
}

// The path of the innermost zip in a ZipChain: ChainTo(4) gives "l2.zip!l3.zip!l4.zip".
std::string ChainTo(int last) {
  std::string chain = "l2.zip";
  for (int level = 3; level <= last; ++level) chain += "!l" + std::to_string(level) + ".zip";
  return chain;
}

// The defaults describe an archive read to its end with nothing listed, so a case states just what
// differs from that.
struct Expected {
  Names found;                       // members listed, by their chain in the archive
  bool foundAtMost = false;          // `found` bounds what is listed (the stop point is the form's own)
  std::int64_t archives = 1;         // opened, nested included
  std::int64_t rated = -1;           // members rated; -1: as many as listed
  std::optional<ErrorKind> stopped;  // why the reading stopped
  std::optional<std::string> where;  // the chain it stopped at ("" the archive itself); none: any
};

// Content and expectation are functions of the form, since some cases need another layout, and
// with it other counts and chains, in forms that are zips themselves or that do not compress.
struct Case {
  const char* name;
  std::function<Bytes(ArchiveForm)> write;
  std::function<Expected(ArchiveForm)> expected;
  ArchiveLimits limits = {};
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"found",
       [](ArchiveForm f) {
         // At 3000 bytes the text is large enough to be rated, but its content is no image, so the
         // count of rated members stays at the one listed.
         return WriteArchive(f, {{"bin/tool.exe", Listed()}, {"readme.txt", NoiseBytes(3000)}});
       },
       [](ArchiveForm) { return Expected{.found = {"bin/tool.exe"}}; }},
      {"too-small",
       [](ArchiveForm f) {
         // 1023 bytes, one under the smallest size that is rated. The bytes still begin as an
         // image, so size alone keeps the member out.
         return WriteArchive(f, {{"tiny.exe", Bytes(Listed().begin(), Listed().begin() + 1023)}});
       },
       [](ArchiveForm) { return Expected{.rated = 0}; }},
      {"not-mz",
       [](ArchiveForm f) {
         Bytes image = Listed();
         // One changed byte breaks the signature while name and size stay those of an image: a
         // member is picked by its content, not by its ".exe".
         image[0] = 'X';
         return WriteArchive(f, {{"tool.exe", image}});
       },
       [](ArchiveForm) { return Expected{.rated = 0}; }},
      {"nested",
       [](ArchiveForm f) {
         return WriteArchive(f, {{"inner.zip", Zip({{"x.exe", Listed()}})}, {"y.exe", Listed()}});
       },
       [](ArchiveForm) {
         // Two archives, the outer one and inner.zip. A nested zip does not end the reading, so
         // y.exe after it is still found.
         return Expected{.found = {"inner.zip!x.exe", "y.exe"}, .archives = 2};
       }},
      {"too-deep",
       // a.exe comes first in every form, so it is read before the stop.
       [](ArchiveForm f) {
         return WriteArchive(f, {{"a.exe", Listed()}, ZipChain(6)});
       },
       [](ArchiveForm) {
         // The archive itself is level 1 and l2.zip to l5.zip are levels 2 to 5, which makes five
         // opened. l6.zip would be the sixth and is refused, and the chain ends with its name.
         return Expected{.found = {"a.exe"}, .archives = 5, .stopped = ErrorKind::kArchiveTooDeep, .where = ChainTo(6)};
       }},
      {"encrypted",
       [](ArchiveForm f) {
         return WriteArchive(
             f, {{"a.exe", Listed()}, {"secret.zip", WriteArchive(ArchiveForm::kZip, {{"x.exe", Listed()}}, "pw")}});
       },
       [](ArchiveForm) {
         // secret.zip can be opened and counts as an archive; it is the member in it that cannot
         // be read, so the chain goes down to x.exe.
         return Expected{
             .found = {"a.exe"}, .archives = 2, .stopped = ErrorKind::kArchiveEncrypted, .where = "secret.zip!x.exe"};
       }},
      {"damaged",
       [](ArchiveForm f) {
         const Bytes whole =
             WriteArchive(f, {{"a.exe", Listed()}, {"noise.bin", NoiseBytes(200'000)}, {"b.exe", Listed()}});
         // An image cut short of a whole sector is no ISO image at all.
         std::size_t cut = whole.size() * 2 / 5;
         // Rounds down to whole 2048-byte sectors: a cut at 90,000 bytes would move to 88,064.
         if (f == ArchiveForm::kIso) cut -= cut % 2048;
         return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
       },
       [](ArchiveForm) {
         // How far a cut archive can be read depends on its form: zip and 7z keep their directory
         // at the end, which the cut takes away, while a tar can be read up to the cut. So a.exe
         // may or may not be listed, and the place of the stop is left open.
         return Expected{.found = {"a.exe"}, .foundAtMost = true, .stopped = ErrorKind::kArchiveDamaged};
       }},
      {"overlapping",
       // Three members whose entries all point at one member's data.
       [](ArchiveForm f) {
         // The last argument gives, for each entry, the index of the member whose data it points
         // to; three zeros point all of them at a.exe.
         const Bytes bomb = StoredZip({{"a.exe", Listed()}, {"b.exe", Listed()}, {"c.exe", Listed()}}, {0, 0, 0});
         return f == ArchiveForm::kZip ? bomb : WriteArchive(f, {{"bomb.zip", bomb}});
       },
       [](ArchiveForm f) {
         const bool top = f == ArchiveForm::kZip;
         // Nothing is listed or rated, not even a.exe, whose own entry is right: the overlap stops
         // the zip before a member of it is rated. As a zip the archive is the bomb itself, so the
         // chain is empty; in other forms the bomb is a second archive inside.
         return Expected{
             .archives = top ? 1 : 2, .stopped = ErrorKind::kArchiveOverlap, .where = top ? "" : "bomb.zip"};
       }},
      {"too-many-members",
       [](ArchiveForm f) {
         std::vector<ArchiveFile> files;
         // Twelve members against the case's limit of 10. At 100 bytes each they are too small to
         // be rated, so the count of members alone can stop the reading. The index varies the
         // noise from file to file.
         for (int i = 0; i < 12; ++i) files.push_back({"f" + std::to_string(i) + ".txt", NoiseBytes(100, i)});
         return WriteArchive(f, files);
       },
       [](ArchiveForm) { return Expected{.stopped = ErrorKind::kArchiveTooManyMembers}; },
       ArchiveLimits{.maxMembers = 10}},
      {"ratio",
       // A forms' own compression, or a zip inside one that stores.
       [](ArchiveForm f) {
         // Zeros pack down to almost nothing, which drives the ratio up. At 1,600,000 bytes the
         // member is still under the 2 MiB that a file is rated to, and with its signature it
         // would be rated if the ratio did not stop it first.
         const ArchiveFile padded{"padded.exe", MzOf(Bytes(1'600'000, 0))};
         return Compresses(f) ? WriteArchive(f, {padded}) : WriteArchive(f, {{"z.zip", Zip({padded})}});
       },
       [](ArchiveForm f) {
         return Compresses(f)
                    ? Expected{.rated = 0, .stopped = ErrorKind::kArchiveRatio, .where = "padded.exe"}
                    : Expected{
                          .archives = 2, .rated = 0, .stopped = ErrorKind::kArchiveRatio, .where = "z.zip!padded.exe"};
       }},
      {"larger-than-an-image",
       // Past the 2 MiB a file is rated to, and still opened as an archive.
       [](ArchiveForm f) {
         // Noise hardly compresses, so the archive itself exceeds 2,097,152 bytes in the
         // compressing forms too. The image comes after the noise, so the reading has to get past
         // a member too large to be rated.
         return WriteArchive(f, {{"noise.bin", NoiseBytes(2'200'000)}, {"tool.exe", Listed()}});
       },
       [](ArchiveForm) { return Expected{.found = {"tool.exe"}}; }},
      {"smaller-than-an-image",
       // Under the 1 KiB a file is rated from (in the forms that compress).
       [](ArchiveForm f) {
         // The member's 1500 bytes are enough for rating, though the packed archive is under 1024.
         // The size limit is thus applied to the member and not to the archive around it. It is
         // rated, but not listed.
         return WriteArchive(f, {{"pad.exe", MzOf(Bytes(1500, 0))}});
       },
       [](ArchiveForm) { return Expected{.rated = 1}; }},
  };
  return cases;
}

struct Scanned {
  ScanSummary summary;
  std::vector<std::string> listed;  // in list order
  RecordingObserver observer;
};

// Fills `out` rather than returning it, because ASSERT_TRUE needs a function returning void. If
// the buffer cannot be had, `out` stays empty and the caller's own checks go on to fail.
void Scan(const std::string& folder, const ScanOptions& options, Scanned& out) {
  ScanSession session(options);
  const auto buffer = WorkBuffer::Allocate();
  ASSERT_TRUE(buffer);
  session.Run(folder, *buffer, out.observer);
  out.summary = session.Summary();
  // The findings are read within the session's Exclusive call, and the paths are copied out, so
  // nothing in `out` refers to the session once it is gone.
  session.Exclusive([&] {
    for (int r = 0; r < session.Findings().Count(); ++r) out.listed.push_back(session.Findings().At(r).path.Whole());
  });
}

// Adds nothing of its own; it ties the form under test to the suite, so that each case runs once
// for each form.
class EachForm : public ::testing::TestWithParam<ArchiveForm> {};

TEST_P(EachForm, EveryCaseIsNamedCountedAndSaid) {
  const ArchiveForm form = GetParam();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    const std::string name = std::string(c.name) + "." + testing::NameOf(form);
    const Bytes bytes = c.write(form);
    // Checks the case itself: had the archive not come out this small, the test would pass without
    // touching the lower size limit. The storing forms hold the 1500 bytes as they are and cannot
    // get there.
    if (std::string_view(c.name) == "smaller-than-an-image" && Compresses(form)) {
      ASSERT_LT(bytes.size(), 1024u);
    }
    if (std::string_view(c.name) == "larger-than-an-image") {
      ASSERT_GT(bytes.size(), WorkBuffer::kSize);
    }
    root.Write("dl/" + name, bytes);
    const std::string archive = root.Slash("dl/" + name);

    ScanOptions options{.writeLog = false};
    // Limits are part of the rating options; most cases leave them at their defaults.
    options.rating.limits = c.limits;
    Scanned scanned;
    Scan(root.Slash(), options, scanned);
    const Expected want = c.expected(form);

    // The archive is one file scanned, however many members it has.
    EXPECT_EQ(scanned.summary.scanned, 1);
    Names listed;
    for (const std::string& path : scanned.listed) {
      // rfind from position 0 tests for a prefix without searching further. It has to hold before
      // substr cuts off the archive's path and the one-character separator.
      ASSERT_EQ(path.rfind(archive + kMemberSeparator, 0), 0u) << path;
      listed.push_back(path.substr(archive.size() + 1));
    }
    // The expected names are compared as a sorted list, and std::includes needs both ranges
    // sorted, so `found` in a case must be written in sorted order.
    std::sort(listed.begin(), listed.end());
    if (want.foundAtMost) {
      // Holds for an empty list as well; what it rules out is a name that was not expected, or one
      // listed twice.
      EXPECT_TRUE(std::includes(want.found.begin(), want.found.end(), listed.begin(), listed.end())) << listed.size();
    } else {
      EXPECT_EQ(listed, want.found);
      EXPECT_EQ(scanned.summary.membersRated,
                want.rated < 0 ? static_cast<std::int64_t>(want.found.size()) : want.rated);
      EXPECT_EQ(scanned.summary.archives, want.archives);
    }
    EXPECT_EQ(scanned.summary.suspicious, static_cast<std::int32_t>(listed.size()));

    if (!want.stopped) {
      // front() is evaluated only when the check fails, and then the list has an entry; on an
      // empty list the call would be undefined.
      EXPECT_TRUE(scanned.summary.unreadable.empty()) << scanned.summary.unreadable.front().path;
      continue;
    }
    // A stop ends the reading of the whole file, so even one deep inside a nested zip gives a
    // single entry.
    ASSERT_EQ(scanned.summary.unreadable.size(), 1u);
    const UnreadableEntry& entry = scanned.summary.unreadable.front();
    EXPECT_EQ(entry.error.kind, *want.stopped) << ErrorText(entry.error, Language::kEnglish);
    EXPECT_FALSE(entry.folder);
    // Tells an archive read in part, which may have findings all the same, from a file that was
    // read to its end.
    EXPECT_TRUE(entry.NotFullyRead());
    if (want.where) {
      // A stop at the archive itself gives its plain path, with no separator after it.
      EXPECT_EQ(entry.path, want.where->empty() ? archive : archive + kMemberSeparator + *want.where);
    } else {
      EXPECT_EQ(entry.path.rfind(archive, 0), 0u) << entry.path;
    }
    if (*want.stopped == ErrorKind::kArchiveTooManyMembers) {
      // The words name the limit in use, not the default.
      EXPECT_EQ(ErrorText(entry.error, Language::kEnglish), "archive limit: more than 10 members");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, EachForm,
                         ::testing::Values(ArchiveForm::kZip, ArchiveForm::kSevenZip, ArchiveForm::kTarGz,
                                           ArchiveForm::kTarXz, ArchiveForm::kCpio, ArchiveForm::kIso,
                                           ArchiveForm::kCab),
                         [](const auto& info) {
                           std::string name = testing::NameOf(info.param);
                           // googletest allows only letters, digits and underscores in a test
                           // name, so "tar.gz" becomes "tar_gz".
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// A tree of archives in every form, with nesting and stops, among plain
// files and images.
void MakeArchiveTree(const TempFolder& root) {
  const Bytes typical = testing::PeImageBuilder::Typical().Build();
  int n = 0;
  for (ArchiveForm form : {ArchiveForm::kZip, ArchiveForm::kSevenZip, ArchiveForm::kTarGz, ArchiveForm::kTarXz,
                           ArchiveForm::kCpio, ArchiveForm::kIso, ArchiveForm::kCab}) {
    // n runs on over all the forms, from 0 to 20, so file names do not repeat and n % 4 spreads
    // the forms over the folders d0 to d3.
    for (int copy = 0; copy < 3; ++copy, ++n) {
      const std::string folder = "d" + std::to_string(n % 4) + "/";
      root.Write(folder + "a" + std::to_string(n) + "." + testing::NameOf(form),
                 WriteArchive(form, {{"bin/tool.exe", Listed()},
                                     {"inner.zip", Zip({{"x.exe", typical}, {"y.exe", Listed()}})},
                                     {"note.txt", NoiseBytes(2000, n)}}));
      root.Write(folder + "plain" + std::to_string(n) + ".exe", n % 2 ? typical : Listed());
    }
    // The file is named by the form alone, such as "deep/zip", and must still be opened. l6.zip is
    // already too deep, so l7.zip is not reached, and each of these seven archives ends in one
    // unreadable entry.
    root.Write("deep/" + std::string(testing::NameOf(form)), WriteArchive(form, {{"a.exe", typical}, ZipChain(7)}));
  }
  root.Write("bomb.zip", StoredZip({{"a.exe", Listed()}, {"b.exe", Listed()}}, {0, 0}));
}

// The scan with one job is the reference. Order counts as well as content: the listed paths, the
// started files and the unreadable entries are compared place by place, so threads that finish out
// of turn must not show in the results.
TEST(ArchiveScan, AnyNumberOfJobsListsCountsAndSaysTheSame) {
  TempFolder root;
  MakeArchiveTree(root);
  const auto scan = [&](int jobs, Scanned& out) {
    Scan(root.Slash(), ScanOptions{.writeLog = false, .jobs = jobs}, out);
  };
  Scanned one;
  scan(1, one);
  // The 21 archives in d0 to d3 hold one nested zip each, which makes 42 without the deep ones.
  ASSERT_GT(one.summary.archives, 40);
  // Seven archives nested too deep, one for each form, and the overlapping bomb.zip.
  ASSERT_EQ(one.summary.unreadable.size(), 8u);
  for (int jobs : {2, 4}) {
    Scanned many;
    scan(jobs, many);
    EXPECT_EQ(many.listed, one.listed) << jobs;
    EXPECT_EQ(many.observer.started, one.observer.started) << jobs;
    EXPECT_EQ(many.summary.scanned, one.summary.scanned) << jobs;
    EXPECT_EQ(many.summary.archives, one.summary.archives) << jobs;
    EXPECT_EQ(many.summary.membersRated, one.summary.membersRated) << jobs;
    // Must hold before the loop, which indexes both lists up to the length of the reference.
    ASSERT_EQ(many.summary.unreadable.size(), one.summary.unreadable.size()) << jobs;
    for (std::size_t i = 0; i < one.summary.unreadable.size(); ++i) {
      EXPECT_EQ(many.summary.unreadable[i].path, one.summary.unreadable[i].path) << jobs;
      EXPECT_EQ(many.summary.unreadable[i].error.kind, one.summary.unreadable[i].error.kind) << jobs;
    }
  }
}

TEST(ArchiveScan, TheLogNamesTheChain) {
  TempFolder root;
  root.Write("a.zip", Zip({{"bin/tool.exe", Listed()},
                           {"inner.7z", WriteArchive(ArchiveForm::kSevenZip, {{"x.exe", Listed()}})}}));
  Scanned scanned;
  Scan(root.Slash(), ScanOptions{.writeLog = true}, scanned);
  ASSERT_TRUE(scanned.summary.logWritten);
  const std::string log = testing::LogOf(root);
  // The second chain runs through two different forms, a 7z inside a zip, with the same separator
  // at each step.
  for (const char* chain : {"a.zip!bin/tool.exe", "a.zip!inner.7z!x.exe"}) {
    EXPECT_NE(log.find(root.Slash() + chain), std::string::npos) << chain << "\n" << log;
  }
  EXPECT_NE(log.find(testing::Totals(1, 2)), std::string::npos) << log;
}

TEST(ArchiveScan, ASelfExtractorIsRatedAsTheImageItIs) {
  TempFolder root;
  Bytes sfx = Listed();
  const Bytes zip = Zip({{"payload.exe", Listed()}});
  // A zip is found from the directory at its end, so the file is an image and a readable zip at
  // once. Its first bytes decide: it is rated as an image, and payload.exe is neither opened nor
  // listed.
  sfx.insert(sfx.end(), zip.begin(), zip.end());
  root.Write("setup.exe", sfx);
  Scanned scanned;
  Scan(root.Slash(), ScanOptions{.writeLog = false}, scanned);
  EXPECT_EQ(scanned.listed, std::vector<std::string>{root.Slash("setup.exe")});
  EXPECT_EQ(scanned.summary.archives, 0);
  EXPECT_EQ(scanned.summary.membersRated, 0);
}

TEST(ArchiveScan, WithoutArchivesOnlyFilesAreRated) {
  TempFolder root;
  root.Write("a.zip", Zip({{"tool.exe", Listed()}}));
  // The noise makes this archive larger than a file is rated to. With archives turned off, that
  // size is no reason for an unreadable entry.
  root.Write("big.tar.gz", WriteArchive(ArchiveForm::kTarGz, {{"n.bin", NoiseBytes(2'200'000)}, {"t.exe", Listed()}}));
  root.Write("tool.exe", Listed());
  ScanOptions options{.writeLog = false};
  options.rating.archives = false;
  Scanned scanned;
  Scan(root.Slash(), options, scanned);
  EXPECT_EQ(scanned.listed, std::vector<std::string>{root.Slash("tool.exe")});
  // Both archives still count as files scanned, though neither is opened.
  EXPECT_EQ(scanned.summary.scanned, 3);
  EXPECT_EQ(scanned.summary.archives, 0);
  EXPECT_TRUE(scanned.summary.unreadable.empty());
}

}  // namespace
}  // namespace drevlin
