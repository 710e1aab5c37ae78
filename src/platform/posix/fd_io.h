#pragma once

#include <cstdint>
#include <span>
#include <system_error>

// What the POSIX implementations share about plain file descriptors.
namespace drevlin::posix {

// The error errno names now.
std::error_code LastError();

// Writes all of `bytes` to `fd`, going on after short writes and
// interruptions; the first real error ends it.
std::error_code WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace drevlin::posix
