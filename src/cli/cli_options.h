#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/rate_entry.h"
#include "text/language.h"

namespace drevlin::cli {

struct CliOptions {
  std::string folder;               // the folder to scan
  std::vector<std::string> files;   // with --explain: the files to explain
  // The same as typed: a member's names inside its archive keep their '/'
  // where the system's separator is '\'.
  std::vector<std::string> filesAsTyped;
  std::vector<std::string> stored;  // with --restore or --delete: the stored names
  std::string restoreTo;            // with --restore-to: the folder to restore into
  bool explain = false;
  bool listQuarantined = false;
  bool restore = false;
  bool deleteStored = false;        // --delete: delete the stored files for good
  bool listRules = false;
  bool json = false;
  bool jsonl = false;               // a JSON line per finding as found, then a summary line
  bool log = false;
  bool quarantine = false;
  bool quiet = false;
  bool pace = false;
  bool crossFileSystems = false;
  int jobs = 0;                     // threads that rate files; 0: one per core
  bool archives = true;             // --no-archives: rate files only, open no archive
  int archiveDepth = 5;             // --archive-depth: the top-level archive is 1
  std::uint64_t archiveMaxBytes = 400ull << 20;  // --archive-max-bytes: decompressed, per top-level archive
  Language language = Language::kEnglish;  // --lang: the messages' language (never the JSON's)
  // The user's lists: marking files safe, and what a scan leaves alone.
  bool allow = false;                 // --allow: mark `files` safe by their content
  std::string note;                   // with --allow: why
  bool listAllowed = false;           // --allowed: print the allow-list
  bool disallow = false;              // --disallow: remove the entries of `digests`
  std::vector<std::string> digests;
  bool showAllowed = false;           // list findings marked safe too, apart
  std::vector<std::string> exclude;   // --exclude: patterns besides excluded.txt's
  bool noLists = false;               // read neither allowed.txt nor excluded.txt
  bool watch = false;               // --watch: rate what lands in the folders until stopped
  std::vector<std::string> watchFolders;  // with --watch: the folders to watch
};

// What parsing the command line came to: options to run with, or an exit
// status (after --help, --version or a usage error, already printed).
struct ParsedCommandLine {
  std::optional<CliOptions> options;
  int exitStatus = 0;
};

// With `watchByDefault`, --watch naming no folder watches that one.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const std::optional<std::string>& watchByDefault = std::nullopt);

// A count of bytes as --archive-max-bytes takes it: digits, then nothing or
// K, M or G (or k, m, g, KiB, MiB, GiB: the same) for 1,024, 1,024² or 1,024³. None
// for anything else, for zero, and for a count past 64 bits.
std::optional<std::uint64_t> ByteCountOf(std::string_view text);

// How the files are rated, as the options ask: archives opened or not, and
// within which limits (a scan's, --explain's and a watch's alike).
EntryRules RatingRules(const CliOptions& options);

}  // namespace drevlin::cli
