/*
 * Runs the commands on the user's allow-list (mark files, list entries, remove digests) and
 * gathers the lists a scan takes. RunListCommand picks the command from the options; results go
 * out through `print`, messages to standard error through Tell. Marking and removing both gather
 * their input first and count what fails, then change the list once inside a callback that returns
 * whether it changed anything, and print results only after that change has succeeded. One bad
 * file or digest does not stop the others, but it turns the exit status into kExitError.
 */
#include "cli/allow_command.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

#include "cli/exit_status.h"
#include "cli/terminal_text.h"
#include "platform/config_folder.h"
#include "platform/path_separator.h"
#include "platform/sha256.h"
#include "scan/allow_list.h"
#include "scan/json_fields.h"
#include "scan/json_writer.h"
#include "text/cli_texts.h"
#include "text/error_texts.h"
#include "text/list_texts.h"

namespace drevlin::cli {

namespace {

// The message is an argument, not the format, so a percent sign in a path is printed as it stands.
void Tell(const std::string& message) { std::fprintf(stderr, "drevlin-scan: %s\n", message.c_str()); }

void Warn(const std::string& text, Language language) { Tell(CliSays(CliText::kWarning, language, {{"text", text}})); }

std::string ListPath() {
  const auto folder = ConfigFolderPath();
  return folder ? WithTrailingSeparator(*folder) + std::string(kAllowListName) : std::string();
}

// Damaged lines are kept as they stand, and named.
void WarnOfSkipped(const AllowList& list, Language language) {
  for (const SkippedLine& skipped : list.Skipped()) Warn(SkippedLineText(skipped, language), language);
}

// Pads by display columns, not bytes, so headings in either language line up. A text as wide as
// `width` or wider comes back whole with no gap after it; the test also keeps the unsigned
// subtraction from wrapping.
std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t shown = DisplayWidth(text);
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

// Counts bytes, which equal columns only for plain ASCII: fit for the decimal numbers passed here.
// "1234" at width 7 gets three spaces in front.
std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

int Allow(const CliOptions& options, const PrintOut& print) {
  const Language language = options.language;
  // `path` points into options.files, which outlives the marking; `added` is set inside the
  // callback and read when the lines are printed.
  struct Marking {
    const std::string* path;
    AllowEntry entry;
    bool added = false;
  };
  // Each file is hashed before the list is locked: a large one holds up no
  // other Drevlin meanwhile.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  std::vector<Marking> marked;
  int failed = 0;
  for (const std::string& file : options.files) {
    auto entry = AllowEntryForFile(file, options.note, now);
    if (!entry) {
      Tell(ErrorText(entry.error(), language));
      ++failed;
      continue;
    }
    marked.push_back({&file, std::move(entry).value()});
  }
  if (!marked.empty()) {
    RefusedOwner refused;
    const auto changed = ChangeAllowList(
        [&](AllowList& list) {
          bool any = false;
          // Add stands before `|| any` so that it runs for each file: with the operands swapped,
          // the first success would short-circuit the rest and they would never be added.
          for (Marking& m : marked) any = (m.added = list.Add(m.entry)) || any;
          return any;
        },
        &refused);
    if (!changed) {
      Tell(CliSays(CliText::kNothingAllowed, language, {{"error", ErrorText(changed.error(), refused, language)}}));
      return kExitError;
    }
    WarnOfSkipped(*changed, language);
    for (const Marking& m : marked) {
      print(CliSays(m.added ? CliText::kAllowedLine : CliText::kAlreadyAllowedLine, language,
                    {{"path", DisplayText(*m.path)},
                     {"sha256", HexText(m.entry.digest)},
                     {"size", std::to_string(m.entry.size)}}));
    }
  }
  if (failed > 0) {
    Tell(CliSays(CliText::kAllowFailedCount, language, {{"count", std::to_string(failed)}}));
    return kExitError;
  }
  return kExitNothingListed;
}

// Keys in sorted order, as every JSON document of ours.
std::string AllowedJson(const AllowList& list, const std::string& path) {
  std::string out;
  JsonWriter w(out, 2);
  w.BeginObject();
  w.Key("allowed");
  w.BeginArray();
  for (const AllowEntry& entry : list.Entries()) {
    w.BeginObject();
    w.Key("date");
    w.String(entry.date);
    w.Key("note");
    w.String(entry.note);
    w.Key("sha256");
    w.String(HexText(entry.digest));
    w.Key("size");
    w.Number(entry.size);
    w.EndObject();
  }
  w.EndArray();
  PutExactText(w, "list", path);
  w.Key("skipped");
  w.BeginArray();
  for (const SkippedLine& skipped : list.Skipped()) {
    w.BeginObject();
    w.Key("line");
    w.Number(skipped.line);
    w.Key("reason");
    // English whatever --lang says, so the document is the same in each language.
    w.String(ListLineFaultText(skipped.fault, Language::kEnglish));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  out += '\n';
  return out;
}

// An empty list gives only the count line, without a heading.
std::string AllowedTable(const AllowList& list, const std::string& path, Language language) {
  const std::vector<AllowEntry> entries = list.Entries();
  std::string out;
  if (!entries.empty()) {
    // The size column is as wide as its heading or its longest number: with a heading of 4 columns
    // and sizes 52 and 1048576 it is 7.
    std::size_t sizeWidth = DisplayWidth(CliWording(CliText::kAllowedHeadingSize, language));
    for (const AllowEntry& entry : entries) sizeWidth = std::max(sizeWidth, std::to_string(entry.size).size());
    // A SHA-256 is 64 hexadecimal digits, so 66 leaves the same two-space gap the rows add; the
    // size gets its two through sizeWidth + 2, and a ten-character date gets its two from the 12.
    out += PadRight(CliWording(CliText::kAllowedHeadingDigest, language), 66) +
           PadRight(CliWording(CliText::kAllowedHeadingSize, language), sizeWidth + 2) +
           PadRight(CliWording(CliText::kAllowedHeadingDate, language), 12) +
           std::string(CliWording(CliText::kAllowedHeadingNote, language)) + "\n";
    for (const AllowEntry& entry : entries) {
      // A note is whatever the user (or anyone who edited the file) wrote.
      out += HexText(entry.digest) + "  " + PadLeft(std::to_string(entry.size), sizeWidth) + "  " +
             PadRight(entry.date.empty() ? "-" : entry.date, 12) + DisplayText(entry.note) + "\n";
    }
    out += "\n";
  }
  out += CliSays(CliText::kAllowedCount, language,
                 {{"count", std::to_string(entries.size())}, {"list", DisplayText(path)}});
  return out;
}

int ListAllowed(const CliOptions& options, const PrintOut& print) {
  RefusedOwner refused;
  const auto list = LoadAllowList(&refused);
  if (!list) {
    Tell(ErrorText(list.error(), refused, options.language));
    return kExitError;
  }
  const std::string path = ListPath();
  print(options.json ? AllowedJson(*list, path) : AllowedTable(*list, path, options.language));
  WarnOfSkipped(*list, options.language);
  return kExitNothingListed;
}

int Disallow(const CliOptions& options, const PrintOut& print) {
  const Language language = options.language;
  // `removed` holds copies, since the entries must still be printed once they are gone from the
  // list; it stays empty for a digest that matched none.
  struct Asked {
    const std::string* text;
    Sha256Digest digest{};
    std::vector<AllowEntry> removed;
  };
  std::vector<Asked> asked;
  int failed = 0;
  for (const std::string& text : options.digests) {
    Asked one{&text};
    if (!ParseHexDigest(text, one.digest)) {
      Tell(CliSays(CliText::kNotADigest, language, {{"digest", DisplayText(text)}}));
      ++failed;
      continue;
    }
    asked.push_back(std::move(one));
  }
  if (!asked.empty()) {
    // No list yet holds nothing to remove: no folder is made for it.
    RefusedOwner refused;
    auto config = OpenConfigFolder(ConfigOpen::kExisting, &refused);
    if (config) {
      const auto changed = ChangeAllowListIn(
          *config, ConfigFolderPath().value_or(std::string()),
          [&](AllowList& list) {
            bool any = false;
            for (Asked& a : asked) {
              // Copied before Remove, which takes them off the list. A digest typed twice finds
              // its entries the first time and none the second, so the second is reported as not
              // listed.
              for (const AllowEntry& entry : list.Entries()) {
                if (entry.digest == a.digest) a.removed.push_back(entry);
              }
              any = list.Remove(a.digest) != 0 || any;
            }
            return any;
          },
          &refused);
      if (!changed) {
        Tell(CliSays(CliText::kNothingRemoved, language, {{"error", ErrorText(changed.error(), refused, language)}}));
        return kExitError;
      }
      WarnOfSkipped(*changed, language);
    } else if (!config.error().Is(std::errc::no_such_file_or_directory)) {
      Tell(CliSays(CliText::kNothingRemoved, language, {{"error", ErrorText(config.error(), refused, language)}}));
      return kExitError;
    }
    // With no configuration folder each `removed` is empty, so each digest is reported here as not
    // on the list and counted as failed.
    for (const Asked& a : asked) {
      if (a.removed.empty()) {
        Tell(ErrorText(Error::Of(ErrorKind::kNotOnAllowList, Operation::kNone, *a.text), language));
        ++failed;
      }
      for (const AllowEntry& entry : a.removed) {
        print(CliSays(CliText::kRemovedLine, language,
                      {{"sha256", HexText(entry.digest)},
                       {"size", std::to_string(entry.size)},
                       {"marked", MarkedSafeText(entry, language)}}));
      }
    }
  }
  if (failed > 0) {
    Tell(CliSays(CliText::kDisallowFailedCount, language, {{"count", std::to_string(failed)}}));
    return kExitError;
  }
  return kExitNothingListed;
}

}  // namespace

// Falls through to Disallow, so call it only with one of the three options set; the parser lets no
// two of them stand together.
int RunListCommand(const CliOptions& options, const PrintOut& print) {
  if (options.allow) return Allow(options, print);
  if (options.listAllowed) return ListAllowed(options, print);
  return Disallow(options, print);
}

// --no-lists drops the stored lists only: the --exclude patterns are still added, which relies on
// a default UserLists already holding an exclusions object to take them.
UserLists ListsForScan(const CliOptions& options) {
  UserLists lists = options.noLists ? UserLists() : LoadUserLists();
  for (const ListNotUsed& notUsed : lists.notUsed) Warn(ListNotUsedText(notUsed, options.language), options.language);
  for (const SkippedLine& skipped : lists.skipped) Warn(SkippedLineText(skipped, options.language), options.language);
  // Checked when the command line was read: each names something.
  for (const std::string& pattern : options.exclude) lists.exclusions->Add(pattern);
  return lists;
}

}  // namespace drevlin::cli
