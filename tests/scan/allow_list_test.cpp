// The allow-list: what a line says, which lines are skipped and why, that
// a change loses nothing else in the file, and who may steer it.
#include "scan/allow_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/config_folder.h"
#include "platform/folder.h"
#include "platform/read_only_file.h"
#include "platform/sha256.h"
#include "support/error_print.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;

// The list knows content by its SHA-256 digest, so the tests name an entry by the short content it
// stands for and hash it on the spot.
std::string Hex(std::string_view content) { return HexText(Sha256Of(content)); }

std::string Upper(std::string text) {
  // std::toupper is undefined for negative values other than EOF, and a plain char may be
  // negative, hence the step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The iterator pair sets the length, so a zero byte inside the file does not end the text early in
// a comparison.
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// googletest makes a new fixture object for each test, so each one starts with its own
// configuration folder and no list in it.
class AllowListTest : public ::testing::Test {
 protected:
  // Opens the folder anew on each call. ASSERT_TRUE would not compile in a function that returns a
  // value, so a failed open is recorded by EXPECT_TRUE, with its error, before the value is taken.
  Folder Config() const {
    auto folder = Folder::Open(config_.Path().string());
    EXPECT_TRUE(folder) << folder.error();
    return std::move(folder).value();
  }
  // Passed along with the open folder; the paths the tests expect in skipped lines and in errors
  // begin with it.
  std::string ConfigPath() const { return config_.Path().string(); }
  fs::path ListPath() const { return config_.Path() / "allowed.txt"; }
  void WriteList(std::string_view text) const { config_.Write("allowed.txt", text); }

  TempFolder config_;
};

TEST_F(AllowListTest, EntriesAreFoundByDigestAndSizeAndDamagedLinesAreSkippedAndNamed) {
  // One byte past the longest line the reader takes, so it tests the limit itself.
  const std::string longLine(kMaxListLine + 1, 'x');
  WriteList("# marked by hand\n" +
            Hex("a") + " 1 2026-01-02  setup of the old printer\n"
            "\n" +
            Hex("b") + " 1\n" +
            Upper(Hex("c")) + " 1  upper case digits are read too\n" +
            Hex("a").substr(1) + " 1  one digit short\n" +
            Hex("a") + "0 1  one digit more\n" +
            Hex("a") + " one\n" +
            Hex("a") + " 18446744073709551616  past 64 bits\n" +
            Hex("a") + " 2 note set off by one space\n" +
            Hex("a") + " 2 2026-13-01  no such month\n" +
            Hex("d") + " 1  \xe6\x89\x93\xe5\x8d\xb0\xe6\x9c\xba  \r\n" +
            longLine + "\n" +
            Hex("e") + " 1 2025-12-31");
  const auto list = ReadAllowList(Config(), ConfigPath());
  ASSERT_TRUE(list) << list.error();

  struct Lookup {
    std::string content;
    std::uint64_t size;
    bool found;
    const char* date;
    const char* note;
  };
  const Lookup lookups[] = {
      {"a", 1, true, "2026-01-02", "setup of the old printer"},
      {"a", 2, false, "", ""},  // the same digest with another size is another file
      {"b", 1, true, "", ""},
      {"c", 1, true, "", "upper case digits are read too"},
      {"d", 1, true, "", "\xe6\x89\x93\xe5\x8d\xb0\xe6\x9c\xba  "},  // the '\r' of a Windows line end is no part of it
      {"e", 1, true, "2025-12-31", ""},  // the last line needs no line end
      {"f", 1, false, "", ""},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.content);
    const AllowEntry* entry = list->Find(Sha256Of(l.content), l.size);
    // Stops the test when an entry that should be there is missing. Past this line a null entry is
    // one that was expected, and the loop goes on to the next lookup.
    ASSERT_EQ(entry != nullptr, l.found);
    if (entry == nullptr) continue;
    EXPECT_EQ(entry->size, l.size);
    EXPECT_EQ(entry->date, l.date);
    EXPECT_EQ(entry->note, l.note);
  }

  const std::string path = ListPath().string();
  // Lines are counted from 1, with comments and blank lines included, though neither is itself
  // reported as skipped. A digest of 63 or 65 digits is a bad digest; a word or an overflow in the
  // place of the size is a bad size; what follows the size wrongly is a bad field.
  const std::vector<std::pair<int, ListLineFault>> expected = {
      {6, ListLineFault::kBadDigest},  {7, ListLineFault::kBadDigest}, {8, ListLineFault::kBadSize},
      {9, ListLineFault::kBadSize},    {10, ListLineFault::kBadField}, {11, ListLineFault::kBadField},
      {13, ListLineFault::kTooLong},
  };
  // The loop below indexes both lists by the same i, so their lengths must agree first.
  ASSERT_EQ(list->Skipped().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list->Skipped()[i].line, expected[i].first) << i;
    EXPECT_EQ(list->Skipped()[i].fault, expected[i].second) << i;
    EXPECT_EQ(list->Skipped()[i].path, path);
  }
}

// A missing allowed.txt is the normal state before the first change, so it reads as success with
// no entries and not as an error.
TEST_F(AllowListTest, NoListIsAnEmptyList) {
  const auto list = ReadAllowList(Config(), ConfigPath());
  ASSERT_TRUE(list) << list.error();
  EXPECT_TRUE(list->Entries().empty());
  EXPECT_TRUE(list->Skipped().empty());
}

// Adding and removing rewrite the file whole, yet every other line (the
// user's comments, blank and damaged lines, notes with any bytes, Windows
// line ends) comes back byte for byte.
TEST_F(AllowListTest, AChangeKeepsEveryOtherLineByteForByte) {
  // Mixes both kinds of line end, trailing spaces, a blank line and a line that does not parse. A
  // writer that rebuilt lines from parsed entries would lose some of these.
  const std::string kept = "# keep me\r\n" + Hex("a") + " 1 2026-01-02  \xe4\xbf\x9d\xe7\x95\x99 trailing  \n\n" +
                           "not an entry at all\n" + Hex("c") + " 1  crlf line\r\n";
  const std::string removed = Hex("b") + " 1  goes\n" + Hex("b") + " 2  goes too, whatever its size\n";
  // The first line, "# keep me" with its "\r\n", is 11 bytes long, so the lines to be removed land
  // right after it, in the middle of the file. Taking them out must join the two halves exactly.
  WriteList(kept.substr(0, 11) + removed + kept.substr(11));

  const auto removing = ChangeAllowListIn(Config(), ConfigPath(), [](AllowList& list) {
    // Remove goes by digest alone and gives the number of entries it dropped: here both entries
    // for "b", of sizes 1 and 2.
    return list.Remove(Sha256Of(std::string_view("b"))) == 2;
  });
  ASSERT_TRUE(removing) << removing.error();
  EXPECT_EQ(Text(ReadBytes(ListPath())), kept);

  const auto adding = ChangeAllowListIn(Config(), ConfigPath(), [](AllowList& list) {
    // The note holds a line feed, a carriage return and a tab. Each becomes one space, so "\r\t"
    // turns into two, and the entry stays on a single line.
    return list.Add({.digest = Sha256Of(std::string_view("d")), .size = 1, .date = "2026-12-15",
                     .note = "two\nlines\r\tand a tab"});
  });
  ASSERT_TRUE(adding) << adding.error();
  const std::string added = Hex("d") + " 1 2026-12-15  two lines  and a tab\n";
  // The new entry goes to the end of the file, after the last kept line, which has its own line
  // end.
  EXPECT_EQ(Text(ReadBytes(ListPath())), kept + added);
  const auto reread = ReadAllowList(Config(), ConfigPath());
  ASSERT_TRUE(reread) << reread.error();
  ASSERT_NE(reread->Find(Sha256Of(std::string_view("d")), 1), nullptr);
  // The two spaces inside the note do not start another field: after the first pair of spaces, the
  // rest of the line is the note.
  EXPECT_EQ(reread->Find(Sha256Of(std::string_view("d")), 1)->note, "two lines  and a tab");
  EXPECT_EQ(reread->Skipped().size(), 1u);  // "not an entry at all", still there

  // Content already listed is not listed twice.
  const auto again = ChangeAllowListIn(Config(), ConfigPath(), [](AllowList& list) {
    // The digest and size match the first entry, while the note differs. The change succeeds, yet
    // the old entry keeps its own date and note.
    return list.Add({.digest = Sha256Of(std::string_view("a")), .size = 1, .note = "again"});
  });
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(Text(ReadBytes(ListPath())), kept + added);
}

// A line too long to hold is not lost by a change: the list is not written.
TEST_F(AllowListTest, AListWithALineTooLongToKeepIsNotRewritten) {
  // The note alone is as long as a whole line may be. With 64 digits and " 1  " before it, the
  // line is 68 bytes over the limit.
  const std::string text = Hex("a") + " 1  " + std::string(kMaxListLine, 'n') + "\n";
  WriteList(text);
  const auto changed = ChangeAllowListIn(Config(), ConfigPath(), [](AllowList& list) {
    return list.Add({.digest = Sha256Of(std::string_view("b")), .size = 1});
  });
  ASSERT_FALSE(changed);
  EXPECT_TRUE(changed.error().Is(ErrorKind::kListLineTooLong)) << changed.error();
  // The refused change leaves the old list in place to the byte, entry for "b" not included.
  EXPECT_EQ(Text(ReadBytes(ListPath())), text);

  // A note that long is cut to fit, so the list stays readable.
  fs::remove(ListPath());
  const auto added = ChangeAllowListIn(Config(), ConfigPath(), [](AllowList& list) {
    // The digest and size need room on the line too, so a note of kMaxListLine bytes cannot fit
    // whole. The empty skipped list below shows that the line as written is within what the reader
    // takes.
    return list.Add({.digest = Sha256Of(std::string_view("a")), .size = 1, .note = std::string(kMaxListLine, 'n')});
  });
  ASSERT_TRUE(added) << added.error();
  const auto reread = ReadAllowList(Config(), ConfigPath());
  ASSERT_TRUE(reread) << reread.error();
  EXPECT_TRUE(reread->Skipped().empty());
  EXPECT_NE(reread->Find(Sha256Of(std::string_view("a")), 1), nullptr);
}

// A file marked safe is known by what it holds: once it changes, its entry
// no longer matches it.
TEST_F(AllowListTest, AMarkedFileMatchesUntilItChanges) {
  TempFolder files;
  const fs::path file = files.Write("setup.exe", "MZ old printer");
  // 1700000000 seconds is 2023-11-14 22:13:20 UTC. A zone two hours to the east would already be
  // on the 15th, so the date expected below is the UTC one.
  const auto entry = AllowEntryForFile(file.string(), "printer", 1700000000);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->digest, Sha256Of(std::string_view("MZ old printer")));
  EXPECT_EQ(entry->size, 14u);
  EXPECT_EQ(entry->date, "2023-11-14");
  AllowList list;
  ASSERT_TRUE(list.Add(*entry));

  // In turn: the same bytes, one byte changed at the same size, one byte more, and a shorter
  // beginning of the same text. The second can be told apart by its digest alone.
  for (const std::string_view content : {"MZ old printer", "MZ old printeR", "MZ old printer!", "MZ old"}) {
    SCOPED_TRACE(content);
    files.Write("setup.exe", content);
    auto opened = ReadOnlyFile::Open(file.string());
    ASSERT_TRUE(opened);
    // Two answers in one: the outer value says whether the file could be read, the pointer inside
    // it whether an entry matches. A null pointer is a plain "not listed", not an error.
    const auto found = list.FindFile(*opened);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found != nullptr, content == "MZ old printer");
  }
  EXPECT_TRUE(AllowEntryForFile(files.Path().string(), "", 0).error().Is(ErrorKind::kNotRegularFile));
}

#ifndef _WIN32
// A list someone else may change, or reached through another name, is
// neither read nor written; what a link points to stays as it was.
TEST_F(AllowListTest, AListThatIsNotTheUsersAloneIsRefused) {
  // One way to spoil a good list. `prepare` gets the list and a path in another folder, which the
  // link cases use for the second name or for the target.
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& list, const fs::path& elsewhere);
    ErrorKind kind;
    std::errc system;
    bool needsRoot;
  };
  const Case cases[] = {
      {"owned by another user",
       [](const fs::path& list, const fs::path&) { ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0); },
       ErrorKind::kListOwnedByOther, {}, true},
      {"others may write to it", [](const fs::path& list, const fs::path&) { fs::permissions(list, fs::perms(0666)); },
       ErrorKind::kListOpenToOthers, {}, false},
      {"its group may write to it",
       [](const fs::path& list, const fs::path&) { fs::permissions(list, fs::perms(0620)); },
       ErrorKind::kListOpenToOthers, {}, false},
      {"a symbolic link",
       [](const fs::path& list, const fs::path& elsewhere) {
         fs::rename(list, elsewhere);
         fs::create_symlink(elsewhere, list);
       },
       ErrorKind::kListIsLink, {}, false},
      {"another hard link", [](const fs::path& list, const fs::path& elsewhere) { fs::create_hard_link(list, elsewhere); },
       ErrorKind::kListHasLinks, {}, false},
      {"a folder",
       [](const fs::path& list, const fs::path&) {
         fs::remove(list);
         fs::create_directory(list);
       },
       ErrorKind::kListNotAFile, {}, false},
  };
  const std::string text = Hex("a") + " 1  mine\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Giving a file to another user takes root, so without it that one case is passed over with a
    // message and the rest still run.
    if (c.needsRoot && ::geteuid() != 0) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    TempFolder other;
    // Renaming and hard linking work only within one file system, so both temporary folders have
    // to lie on the same one.
    const fs::path elsewhere = other.Path() / "list.txt";
    // The case before may have left a folder, a link or a file with another owner in this place.
    // remove_all takes each of them, and removes a symbolic link without following it.
    fs::remove_all(ListPath());
    WriteList(text);
    // Sets the mode whatever the umask is, so that the fault `prepare` adds is the only one and
    // the error kind is sure to come from it.
    fs::permissions(ListPath(), fs::perms(0600));
    c.prepare(ListPath(), elsewhere);

    RefusedOwner refused;
    const auto read = ReadAllowList(Config(), ConfigPath(), &refused);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, c.kind) << read.error();
    if (c.kind == ErrorKind::kSystem) {
      EXPECT_TRUE(read.error().Is(c.system)) << read.error();
    }
    // The error names the list as the user knows it, also where that name is a link to somewhere
    // else.
    EXPECT_EQ(read.error().path, ListPath().string());
    if (c.kind == ErrorKind::kListOwnedByOther) {
      // Uid 65534, set by the first case, goes by this name in the user database of common Linux
      // systems; the test relies on that.
      EXPECT_EQ(refused.owner, "nobody");
    }

    // Shows that the refusal comes before the function is called: no change is even worked out on
    // a list that may not be used.
    bool changed = false;
    const auto change = ChangeAllowListIn(Config(), ConfigPath(), [&](AllowList& list) {
      changed = true;
      return list.Remove(Sha256Of(std::string_view("a"))) != 0;
    });
    ASSERT_FALSE(change);
    EXPECT_EQ(change.error().kind, c.kind) << change.error();
    EXPECT_FALSE(changed);
    // True in the two link cases alone, where `prepare` puts the user's text under the other name.
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(Text(ReadBytes(elsewhere)), text);
    }
  }
}

// A change holds the folder's lock, under which every write into it is
// made: the temporaries a crash left are stale and go, and nothing else.
TEST_F(AllowListTest, AChangeRemovesOnlyTheStaleTemporariesOfItsOwnWrites) {
  WriteList(Hex("a") + " 1\n");
  // Ten lower-case letters or digits after the stem make up the form of a temporary's name. The
  // names kept below each miss it in one point: length, case or stem.
  const fs::path stale = config_.Write(".drevlin-write.0a1b2c3d4e", std::string_view("half a list"));
  const std::vector<fs::path> kept = {
      config_.Write(".drevlin-write.short", std::string_view("not of the form")),
      config_.Write(".drevlin-write.0A1B2C3D4E", std::string_view("upper case: not ours")),
      config_.Write(".drevlin-copy.0a1b2c3d4e", std::string_view("another stem")),
      config_.Write("notes.txt", std::string_view("the user's")),
  };
  // This name and the link's have the right form, so it must be their type that spares them: a
  // temporary is a regular file.
  const fs::path folder = config_.Path() / ".drevlin-write.9z8y7x6w5v";
  fs::create_directory(folder);
  const fs::path link = config_.Path() / ".drevlin-write.linklinkli";
  fs::create_symlink(kept.back(), link);

  // Returning false says that nothing changed. The call still succeeds, and the clearing up takes
  // place all the same.
  const auto changed = ChangeAllowListIn(Config(), ConfigPath(), [](AllowList&) { return false; });
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::is_directory(folder));
  // is_symlink looks at the link itself, whereas exists would follow it to notes.txt and say
  // nothing about a link that was removed.
  EXPECT_TRUE(fs::is_symlink(link));
}

// The user's own list lies in $XDG_CONFIG_HOME/drevlin (else
// ~/.config/drevlin); reading makes nothing there, the first change makes
// the folders for the user alone and the list 0600.
TEST_F(AllowListTest, TheUsersListLivesInTheConfigurationFolder) {
  TempFolder home;
  const fs::path base = home.Path() / "settings";
  // With both variables pointing into the temporary folder, the test stays away from the list of
  // whoever runs it.
  testing::ScopedVariable homeVariable("HOME", home.Path().string());
  testing::ScopedVariable xdg("XDG_CONFIG_HOME", base.string());

  const auto none = LoadAllowList();
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->Entries().empty());
  EXPECT_FALSE(fs::exists(base));

  // With no umask the modes on disk are just those asked for, so a mode left to the umask would
  // show up as too wide. The umask belongs to the whole process, so it is put back before an
  // assertion can leave the test.
  const mode_t old = ::umask(0);
  const auto added = ChangeAllowList([](AllowList& list) {
    return list.Add({.digest = Sha256Of(std::string_view("a")), .size = 1, .note = "mine"});
  });
  ::umask(old);
  ASSERT_TRUE(added) << added.error();
  for (const auto& [path, mode] : {std::pair{base, 0700u}, {base / "drevlin", 0700u},
                                   {base / "drevlin" / "allowed.txt", 0600u}}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type but keeps the set-id and sticky bits, so a stray one of those
    // fails the test too.
    EXPECT_EQ(st.st_mode & 07777, mode) << path;
  }
  const auto loaded = LoadAllowList();
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_NE(loaded->Find(Sha256Of(std::string_view("a")), 1), nullptr);

  // A relative setting is not used: ~/.config is.
  xdg.Set("relative/settings");
  // The XDG rules call for absolute paths. A relative one would make the list depend on the folder
  // the program was started in.
  EXPECT_EQ(ConfigFolderPath(), (home.Path() / ".config" / "drevlin").string());
  xdg.Set(std::nullopt);
  EXPECT_EQ(ConfigFolderPath(), (home.Path() / ".config" / "drevlin").string());
}
#endif

}  // namespace
}  // namespace drevlin
