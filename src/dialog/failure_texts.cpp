#include "dialog/failure_texts.h"

#include <array>
#include <utility>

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

}  // namespace drevlin
