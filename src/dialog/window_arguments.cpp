/*
 * Turns the window's command line into one WindowArguments in two passes over the same list. The
 * first pass looks at nothing but --lang and settles the language; the second sorts the rest into
 * options and folders, and needs that language for the refusals it words. Bad input is no separate
 * error: it comes back as kRefused with a finished text, and the remaining fields stay usable for
 * opening the window.
 */
#include "dialog/window_arguments.h"

#include <optional>

#include "text/fill.h"
#include "text/window_texts.h"

namespace drevlin {

WindowArguments ReadWindowArguments(const std::vector<std::string>& args, Language system) {
  WindowArguments read;
  read.language = system;
  // --lang first, wherever it stands among the options: every refusal and
  // the help are said in the language it names.
  std::optional<std::string> badLanguage;
  // Stops at "--" as the second pass does, so a "--lang" behind it is a folder name in both.
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    std::string word;
    if (args[i] == "--lang") {
      word = i + 1 < args.size() ? args[i + 1] : std::string();
    } else if (args[i].starts_with("--lang=")) {
      word = args[i].substr(7);
    } else {
      continue;
    }
    // The last known language wins, while the first bad word is kept and refused below even when
    // another --lang was good.
    if (const std::optional<Language> asked = LanguageOfOption(word)) {
      read.language = *asked;
    } else if (!badLanguage) {
      badLanguage = word;
    }
  }

  std::vector<std::string> folders;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--lang") {
      ++i;  // its word was read above
    } else if (options && arg.starts_with("--lang=")) {
      continue;
    } else if (options && (arg == "-h" || arg == "--help")) {
      // Returns at once, so help is given even when a bad --lang word or several folders were also
      // passed; an unknown option standing earlier is refused first.
      read.action = WindowArguments::Action::kHelp;
      return read;
    } else if (options && arg == "--version") {
      read.action = WindowArguments::Action::kVersion;
      return read;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      read.action = WindowArguments::Action::kRefused;
      read.refusal = Fill(TextOf(WindowText::kUnknownOption, read.language), {arg});
      return read;
    } else if (!arg.empty()) {
      // A lone "-" gets here as a folder name, and an empty argument is dropped.
      folders.push_back(arg);
    }
  }
  if (badLanguage) {
    read.action = WindowArguments::Action::kRefused;
    read.refusal = Fill(TextOf(WindowText::kLanguageOptionWord, read.language), {*badLanguage});
    return read;
  }
  if (folders.size() > 1) {
    std::string named;
    for (const std::string& folder : folders) named += "\n" + folder;
    read.action = WindowArguments::Action::kRefused;
    read.refusal = Fill(TextOf(WindowText::kOneFolderAtATime, read.language), {std::to_string(folders.size()), named});
    return read;
  }
  if (!folders.empty()) read.folder = folders.front();
  return read;
}

std::string WindowHelpText(std::string_view manual, Language language) {
  return Fill(TextOf(WindowText::kWindowHelp, language), {manual});
}

}  // namespace drevlin
