/*
 * Splits a command line in one pass from left to right, with the program's name taken first under
 * its own simpler rule. The result has at least one element, since the name is pushed even when
 * the line is empty.
 */
#include "platform/command_line.h"

namespace drevlin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  // The program's name: no escapes in it.
  std::string program;
  if (i < line.size() && line[i] == '"') {
    const std::size_t end = line.find('"', 1);
    program = std::string(line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    // Text right after the closing quote still belongs to the name, up to the next blank; without
    // a closing quote the whole line is the name.
    i = end == std::string_view::npos ? line.size() : end + 1;
  }
  while (i < line.size() && !IsBlank(line[i])) program += line[i++];
  args.push_back(std::move(program));

  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (i >= line.size() || line[i] != '"') {
          arg.append(backslashes, '\\');
          continue;
        }
        arg.append(backslashes / 2, '\\');
        // Leaves `i` on the quote, so the next turn opens or closes quoting with it.
        if (backslashes % 2 == 0) continue;  // the quote that follows is a quote
        const bool endsArgument = i + 1 >= line.size() || IsBlank(line[i + 1]);
        if (quoted && endsArgument) {
          arg += '\\';  // "C:\folder\": a backslash, then the closing quote
          quoted = false;
        } else {
          arg += '"';
        }
        ++i;
        continue;
      }
      if (line[i] == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      arg += line[i++];
    }
    // Pushed even when empty, so "" on the line counts as an argument.
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace drevlin
