#include "platform/rotating_log.h"

#include <span>
#include <utility>

namespace drevlin {

namespace {

constexpr std::uint32_t kLogMode = 0600;

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<RotatingLog> RotatingLog::Open(Folder folder, std::string name, std::uint64_t cap, int keep) {
  RotatingLog log(std::move(folder), std::move(name), cap, keep < 1 ? 1 : keep);
  if (Status opened = log.Reopen(); !opened) return std::move(opened).error();
  return log;
}

Status RotatingLog::Reopen() {
  file_.reset();
  auto file = AppendFile::Open(folder_, name_, kLogMode, true);
  if (!file) return std::move(file).error();
  const auto entry = folder_.Look(name_);
  size_ = entry ? entry->identity.size : 0;
  file_.emplace(std::move(file).value());
  return {};
}

Status RotatingLog::Append(std::string_view line) {
  // A log that cannot be rotated still takes the line: it only grows
  // past its cap until a later line rotates it.
  if (size_ > 0 && size_ + line.size() > cap_) Rotate();
  if (!file_) {
    if (Status opened = Reopen(); !opened) return opened;
  }
  if (Status written = file_->Append(BytesOf(line)); !written) return written;
  size_ += line.size();
  return {};
}

Status RotatingLog::Rotate() {
  // Closed first: Windows removes no file that is open without shared delete.
  file_.reset();
  // Oldest first, so each generation moves into a place already freed.
  for (int generation = keep_; generation >= 1; --generation) {
    const std::string from = generation == 1 ? name_ : Old(generation - 1);
    auto bytes = folder_.ReadFile(from);
    if (!bytes) {
      if (bytes.error().Is(std::errc::no_such_file_or_directory)) continue;
      return std::move(bytes).error();
    }
    if (Status copied = folder_.ReplaceFile(Old(generation), BytesOf(*bytes), kLogMode); !copied) return copied;
  }
  if (Status removed = folder_.RemoveFile(name_); !removed && !removed.error().Is(std::errc::no_such_file_or_directory)) {
    return removed;
  }
  return Reopen();
}

}  // namespace drevlin
