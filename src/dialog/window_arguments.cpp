#include "dialog/window_arguments.h"

namespace drevlin {

WindowArguments ReadWindowArguments(const std::vector<std::string>& args) {
  WindowArguments read;
  std::vector<std::string> folders;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      return {WindowArguments::Action::kHelp, {}, {}};
    } else if (options && arg == "--version") {
      return {WindowArguments::Action::kVersion, {}, {}};
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return {WindowArguments::Action::kRefused, {}, "未知选项：" + arg + "（drevlin --help 列出可用的选项）"};
    } else if (!arg.empty()) {
      folders.push_back(arg);
    }
  }
  if (folders.size() > 1) {
    std::string named;
    for (const std::string& folder : folders) named += "\n" + folder;
    read.action = WindowArguments::Action::kRefused;
    read.refusal = "一次只能扫描一个目录，收到了 " + std::to_string(folders.size()) + " 个，都未扫描：" + named;
    return read;
  }
  if (!folders.empty()) read.folder = folders.front();
  return read;
}

std::string WindowHelpText(std::string_view manual) {
  return "用法：drevlin [目录]\n"
         "打开 Drevlin 窗口；给出目录时立即扫描该目录（一次一个）。\n"
         "\n"
         "  -h, --help     显示本帮助后退出\n"
         "  --version      显示版本后退出\n"
         "  --             其后的参数都是目录（目录名以 - 开头时）\n"
         "\n"
         "终端中扫描请用 drevlin-scan。详见 " +
         std::string(manual) + "。\n";
}

}  // namespace drevlin
