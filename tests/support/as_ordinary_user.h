#pragma once

// POSIX users and rights; no Windows counterpart.
#ifndef _WIN32

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace drevlin::testing {

// Expects `check` to hold when run without root's rights. Root passes every
// permission check, so under root the check runs in a child process that
// has become the unprivileged user 65534 first; the case is never skipped.
template <typename Check>
void ExpectAsOrdinaryUser(Check check) {
  if (::geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  EXPECT_EXIT(
      {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
        std::_Exit(check() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace drevlin::testing

#endif  // _WIN32
