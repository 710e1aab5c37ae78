#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drevlin {

// What the window's command line (`drevlin [FOLDER]`) asks for.
struct WindowArguments {
  enum class Action {
    kOpen,     // open the window; scan `folder` at once when it is not empty
    kHelp,     // -h, --help: say how to start it, then end
    kVersion,  // --version
    kRefused,  // open the window, scan nothing, and say `refusal`
  };
  Action action = Action::kOpen;
  std::string folder;
  std::string refusal;  // for kRefused, in the window's language
};

// Reads the arguments after the program's name. One folder at most: a file
// manager that passes several (or a typo) gets a refusal naming them, never a
// silent choice of one. "--" ends the options, so a folder may start with '-';
// another argument that starts with '-' is refused as an unknown option.
WindowArguments ReadWindowArguments(const std::vector<std::string>& args);

// The --help text: Chinese, as the window is; `manual` is where more is said.
std::string WindowHelpText(std::string_view manual);

}  // namespace drevlin
