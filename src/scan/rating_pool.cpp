#include "scan/rating_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "rating/work_buffer.h"
#include "scan/descriptor_shares.h"

namespace drevlin {

namespace {

// Steps a batch holds: enough that handing one over costs little per
// file, few enough that the workers start early and a stop comes soon.
constexpr std::size_t kBatchSize = 16;
// One batch in a worker's hands and one waiting: enough to keep it busy,
// and what a stop still rates stays small (the files in hand).
constexpr std::size_t kBatchesPerWorker = 2;

}  // namespace

RatingPool::RatingPool(int workers, WorkBuffer& own, RateOne rate, std::function<void(RatingStep&)> settle)
    : own_(own), rate_(std::move(rate)), settle_(std::move(settle)) {
  for (int i = 0; i < workers; ++i) {
    auto buffer = WorkBuffer::Allocate();
    if (!buffer) break;  // fewer workers, or none: the feeder rates in its own thread
    try {
      threads_.emplace_back([this, b = std::move(buffer)] { Work(*b); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the same
    }
  }
  capacity_ = threads_.size() * kBatchesPerWorker;
}

RatingPool::~RatingPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  toRate_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void RatingPool::Push(RatingStep step) {
  filling_.push_back(std::move(step));
  if (filling_.size() >= kBatchSize) Hand();
}

void RatingPool::Drain() {
  Hand();
  while (!inFlight_.empty()) SettleFront();
}

// Hands the batch being filled to the workers (or marks it rated when it
// holds no file for them), first making room, then settles what is ready.
void RatingPool::Hand() {
  if (filling_.empty()) return;
  // With every batch handed over, the feeder lends a hand rather than wait:
  // it joins the oldest batch that still has steps to take.
  while (inFlight_.size() >= capacity_) {
    if (FrontRated() || !RateWaiting()) SettleFront();
  }
  auto batch = std::make_unique<Batch>();
  batch->steps = std::move(filling_);
  filling_.clear();
  const bool toRate =
      std::any_of(batch->steps.begin(), batch->steps.end(), [](const RatingStep& step) { return step.ForWorkers(); });
  batch->rated = !toRate;
  if (toRate) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(batch.get());
  }
  inFlight_.push_back(std::move(batch));
  if (toRate) toRate_.notify_one();
  while (!inFlight_.empty() && FrontRated()) SettleFront();
}

bool RatingPool::FrontRated() {
  std::lock_guard lock(mutex_);
  return inFlight_.front()->rated;
}

// Waits for the oldest batch and settles its steps in order.
void RatingPool::SettleFront() {
  Batch& front = *inFlight_.front();
  {
    std::unique_lock lock(mutex_);
    // Steps are left to take while the feeder waits (a batch of archives,
    // or the walk's end): every idle worker may as well take one.
    if (!front.rated && !waiting_.empty()) toRate_.notify_all();
    rated_.wait(lock, [&] { return front.rated; });
  }
  for (RatingStep& step : front.steps) settle_(step);
  inFlight_.pop_front();
}

// Takes steps of the oldest batch that has some, on the feeder's thread;
// false when there is none.
bool RatingPool::RateWaiting() {
  Batch* batch = nullptr;
  {
    std::lock_guard lock(mutex_);
    batch = JoinLocked();
  }
  if (batch == nullptr) return false;
  RateJoined(*batch, own_, ownPath_);
  return true;
}

// Joins the oldest batch that may still have steps to take; none when no
// batch waits.
RatingPool::Batch* RatingPool::JoinLocked() {
  if (waiting_.empty()) return nullptr;
  Batch* batch = waiting_.front();
  ++batch->joined;
  return batch;
}

// Takes and rates the joined batch's steps until none is left, then leaves
// it; the last to leave marks it rated.
void RatingPool::RateJoined(Batch& batch, WorkBuffer& buffer, std::string& path) {
  for (;;) {
    const std::size_t i = batch.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= batch.steps.size()) break;
    RatingStep& step = batch.steps[i];
    if (!step.ForWorkers()) continue;
    buffer.Clear();
    path.clear();
    step.path.AppendTo(path);
    step.rating = {};
    rate_(step, buffer, path);
    // Short of descriptors, the feeder rates it again in its turn, when it
    // can make room.
    step.rated = !(step.rating.why && OutOfDescriptors(*step.rating.why));
  }
  bool whole = false;
  {
    std::lock_guard lock(mutex_);
    // Every step is taken: no thread joins it again.
    if (const auto at = std::find(waiting_.begin(), waiting_.end(), &batch); at != waiting_.end()) waiting_.erase(at);
    whole = --batch.joined == 0;
    batch.rated = whole;
  }
  if (whole) rated_.notify_one();
}

void RatingPool::Work(WorkBuffer& buffer) {
  std::string path;
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      toRate_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
      batch = JoinLocked();
      if (batch == nullptr) return;
    }
    RateJoined(*batch, buffer, path);
  }
}

}  // namespace drevlin
