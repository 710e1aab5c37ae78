#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/language.h"

namespace drevlin {

// What the window's command line (`drevlin [--lang zh|en] [FOLDER]`) asks for.
struct WindowArguments {
  enum class Action {
    kOpen,     // open the window; scan `folder` at once when it is not empty
    kHelp,     // -h, --help: say how to start it, then end
    kVersion,  // --version
    kRefused,  // open the window, scan nothing, and say `refusal`
  };
  Action action = Action::kOpen;
  std::string folder;
  std::string refusal;  // for kRefused, in `language`
  // What --lang asked for, else the system's language given.
  Language language = Language::kChinese;
};

// Reads the arguments after the program's name. One folder at most: a file
// manager that passes several (or a typo) gets a refusal naming them, never a
// silent choice of one. "--" ends the options, so a folder may start with '-';
// another argument that starts with '-' is refused as an unknown option.
// `--lang zh|en` (or `--lang=en`) chooses the language over `system`, the
// one the user's locale names; a --lang with another word is refused.
WindowArguments ReadWindowArguments(const std::vector<std::string>& args, Language system);

// The --help text in `language`; `manual` is where more is said.
std::string WindowHelpText(std::string_view manual, Language language);

}  // namespace drevlin
