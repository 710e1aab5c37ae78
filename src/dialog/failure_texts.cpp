#include "dialog/failure_texts.h"

#include <array>
#include <utility>

#include "scan/scan_session.h"

namespace drevlin {

namespace {

struct Reason {
  std::errc code;
  std::string_view text;
};

constexpr std::array<Reason, 9> kReasons{{
    {std::errc::permission_denied, "没有权限"},
    {std::errc::operation_not_permitted, "没有权限"},
    {std::errc::read_only_file_system, "只读的文件系统"},
    {std::errc::no_space_on_device, "磁盘空间不足"},
    {std::errc::is_a_directory, "已有同名的目录"},
    {std::errc::no_such_file_or_directory, "目录不存在"},
    {std::errc::not_a_directory, "目录不存在"},
    {std::errc::too_many_files_open, "打开的文件过多"},
    {std::errc::filename_too_long, "路径过长"},
}};

}  // namespace

std::string ReasonText(const std::error_code& error) {
  for (const Reason& reason : kReasons) {
    if (error == reason.code) return std::string(reason.text) + " (" + error.message() + ")";
  }
  return error.message();
}

std::string ScanFailedText(std::string_view folder, const std::error_code& error) {
  return "无法扫描目录:\n" + std::string(folder) + "\n\n原因: " + ReasonText(error);
}

std::string LogFailedText(std::string_view logPath, const std::error_code& error) {
  return "无法写入扫描日志:\n" + std::string(logPath) + "\n\n原因: " + ReasonText(error);
}

std::string FailureList(const std::vector<FailureLine>& listed, std::size_t total) {
  std::string text;
  for (const FailureLine& line : listed) text += "\n" + line.path + "\n    " + line.reason;
  if (total > listed.size()) text += "\n……另有 " + std::to_string(total - listed.size()) + " 个";
  return text;
}

std::string IncompleteScanText(const ScanSummary& summary, std::size_t maxListed) {
  const int files = summary.UnreadableFiles();
  const int folders = summary.UnreadableFolders();
  std::string counts;
  if (files > 0) counts = std::to_string(files) + " 个文件";
  if (files > 0 && folders > 0) counts += "和 ";
  if (folders > 0) counts += std::to_string(folders) + " 个文件夹";
  std::vector<FailureLine> listed;
  for (const UnreadableEntry& entry : summary.unreadable) {
    if (listed.size() == maxListed) break;
    listed.push_back({entry.path, ReasonText(entry.error)});
  }
  return "扫描不完整：" + counts + "无法读取。\n" + FailureList(listed, summary.unreadable.size());
}

std::string OpenFolderFailedText(std::string_view folder, std::string_view reason) {
  return "无法打开文件夹:\n" + std::string(folder) + "\n\n原因: " + std::string(reason);
}

}  // namespace drevlin
