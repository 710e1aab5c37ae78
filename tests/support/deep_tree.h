#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace drevlin::testing {

// Makes `depth` folders, each named `name` inside the one before, below
// `root`, through folder handles (so paths longer than the system takes are
// no obstacle), and calls `atEachLevel` with each new folder's descriptor
// and its depth (1 to `depth`). Returns the deepest folder's whole path.
std::string BuildChain(const std::filesystem::path& root, int depth, const std::string& name,
                       const std::function<void(int fd, int depth)>& atEachLevel = {});

// Writes a file `name` holding `bytes` into the folder open as `fd`.
void WriteAt(int fd, const std::string& name, std::string_view bytes);

}  // namespace drevlin::testing
