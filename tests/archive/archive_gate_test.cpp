// The room a scan's threads share for costly archives: a reader that holds
// none waits for it, one that holds some never does.
#include "archive/archive_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace drevlin {
namespace {

TEST(ArchiveGate, AReaderWaitsForRoomOnlyWhileItHoldsNone) {
  ArchiveGate gate(16);
  ArchiveGate::Account first(gate);
  first.Take(10);
  // Holding some, it takes past the room at once (an archive nested in one
  // it holds): were it to wait, it would wait for itself.
  first.Take(10);

  ArchiveGate::Account second(gate);
  auto taken = std::async(std::launch::async, [&] { second.Take(6); });
  EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  first.Give(10);  // 10 of 16 used: 6 more fit
  taken.get();

  // Any reader passes when nobody spends, however much it asks for.
  first.Give(10);
  second.Give(6);
  ArchiveGate::Account third(gate);
  third.Take(64);
}

}  // namespace
}  // namespace drevlin
