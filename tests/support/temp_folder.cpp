#include "support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace drevlin::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
  // No mkdtemp: a random name, created exclusively.
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("drevlin-test-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      break;
    }
    if (attempt == 100) throw std::runtime_error("cannot create a temporary folder");
  }
#else
  std::string pattern = (fs::temp_directory_path() / "drevlin-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // A folder made unlistable by a test: give its rights back before removing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (int pass = 0; pass < 3; ++pass) {
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(path_, ec);
}

fs::path TempFolder::Write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
#ifdef _WIN32
  // The names are UTF-8; a narrow path would be read in the ANSI code page.
  const fs::path target = path_ / fs::path(std::u8string(relative.begin(), relative.end()));
#else
  const fs::path target = path_ / fs::path(std::string(relative));
#endif
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return target;
}

fs::path TempFolder::Write(std::string_view relative, std::string_view text) const {
  return Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace drevlin::testing
