#include "scan/file_pipeline.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/folder.h"
#include "rating/work_buffer.h"
#include "scan/descriptor_shares.h"
#include "scan/rate_file.h"
#include "scan/scan_sink.h"

namespace drevlin {

namespace {

// How often a file is tried again, a moment apart, while other threads hold
// the descriptors it needs, before it is recorded as unreadable.
constexpr int kDescriptorWaits = 50;

bool ShortOfDescriptors(const RatingStep& step) { return step.why && OutOfDescriptors(*step.why); }

// Settles a rated file into the sink: listed, or recorded unreadable. What
// turned out to be no regular file is neither: it was counted, never opened.
void Report(ScanSink& sink, RatingStep& step, const std::string& path) {
  if (step.verdict.Listed()) {
    sink.FileListed(std::move(step.path), std::move(step.verdict), step.file);
  } else if (step.verdict.outcome == RatingOutcome::kCannotOpen && step.why &&
             !step.why->Is(ErrorKind::kNotRegularFile)) {
    sink.Unreadable({path, false, ReasonOf(*step.why)});
  }
}

// Keeps why a rating found nothing to rate.
void Rated(RatingStep& step, Verdict verdict, Error why) {
  step.verdict = std::move(verdict);
  step.why.reset();
  if (step.verdict.outcome == RatingOutcome::kCannotOpen) step.why = std::move(why);
}

// Settles a file no walk met: started, rated by `rate`, reported, counted.
template <typename Rate>
Verdict SettleOne(const EntryPath& path, ScanSink& sink, Error* why, Rate rate) {
  RatingStep step;
  step.path = path;
  const std::string whole = path.Whole();
  sink.FileStarted(whole);
  Error failure;
  Verdict rated = rate(whole, step.file, failure);
  Rated(step, std::move(rated), std::move(failure));
  Verdict verdict = step.verdict;
  if (why && step.why) *why = *step.why;
  Report(sink, step, whole);
  sink.FileSettled();
  return verdict;
}

}  // namespace

FilePipeline::FilePipeline(ScanSink& sink, WorkBuffer& buffer, int workers, std::function<void()> makeRoom)
    : sink_(sink), buffer_(buffer), makeRoom_(std::move(makeRoom)) {
  if (workers > 0) {
    pool_.emplace(workers, buffer_, [this](RatingStep& step) { Settle(step, nullptr); });
    if (!pool_->HasWorkers()) pool_.reset();
  }
}

void FilePipeline::Hand(EntryPath path, std::shared_ptr<const Folder> folder) {
  RatingStep step;
  step.path = std::move(path);
  step.rate = true;
  step.folder = std::move(folder);
  if (pool_ && step.folder) {
    pool_->Push(std::move(step));
    return;
  }
  // No worker to take it: rated here, in its turn.
  Drain();
  Settle(step, step.folder.get());
}

void FilePipeline::RateHere(EntryPath path, const Folder& folder) {
  RatingStep step;
  step.path = std::move(path);
  step.rate = true;
  // After everything handed over before it.
  Drain();
  Settle(step, &folder);
}

void FilePipeline::Count(EntryPath path, std::optional<Error> unreadable) {
  RatingStep step;
  step.path = std::move(path);
  step.typeError = std::move(unreadable);
  if (pool_) {
    pool_->Push(std::move(step));
  } else {
    Settle(step, nullptr);
  }
}

void FilePipeline::Unreadable(UnreadableEntry entry) {
  Note([this, e = std::move(entry)]() mutable { sink_.Unreadable(std::move(e)); });
}

void FilePipeline::FolderWalked() {
  Note([this] { sink_.FolderWalked(); });
}

void FilePipeline::Drain() {
  if (pool_) pool_->Drain();
}

void FilePipeline::Note(std::function<void()> report) {
  if (!pool_) {
    report();
    return;
  }
  RatingStep step;
  step.report = std::move(report);
  pool_->Push(std::move(step));
}

// One step in its turn: a note reported, or a file started, rated (here
// when no worker rated it, in `here` or the folder it was handed over
// with), reported and counted.
void FilePipeline::Settle(RatingStep& step, const Folder* here) {
  if (step.report) {
    step.report();
    return;
  }
  settlePath_.clear();
  step.path.AppendTo(settlePath_);
  sink_.FileStarted(settlePath_);
  if (step.typeError) {
    sink_.Unreadable({settlePath_, false, ReasonOf(*step.typeError)});
  } else if (step.rate) {
    const Folder& folder = step.folder ? *step.folder : *here;
    const auto rateHere = [&] {
      buffer_.Clear();
      Error why;
      Verdict verdict = RateFile(folder, step.path.Name(), settlePath_, buffer_, &step.file, &why);
      Rated(step, std::move(verdict), std::move(why));
    };
    if (!step.rated) rateHere();
    if (ShortOfDescriptors(step) && makeRoom_) {
      makeRoom_();
      rateHere();
    }
    // What the workers hold now they let go of within a file or two; with
    // none, there is nothing to wait for.
    for (int wait = 0; pool_ && wait < kDescriptorWaits && ShortOfDescriptors(step); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      rateHere();
    }
    Report(sink_, step, settlePath_);
  }
  // Shown first, then advanced: the count ends at the number of files rated.
  sink_.FileSettled();
}

Verdict SettleFile(const std::string& path, WorkBuffer& buffer, ScanSink& sink, Error* why) {
  return SettleOne(path, sink, why, [&](const std::string& whole, FileIdentity& file, Error& failure) {
    buffer.Clear();
    return RateFile(whole, buffer, &file, &failure);
  });
}

Verdict SettleFile(const EntryPath& path, BlockReader& bytes, std::uint64_t size, WorkBuffer& buffer, ScanSink& sink,
                   const std::function<std::uint32_t()>& attributes, Error* why) {
  return SettleOne(path, sink, why, [&](const std::string& whole, FileIdentity&, Error& failure) {
    buffer.Clear();
    // A member has no attribute word of its own: nothing hidden, nothing read-only.
    const std::function<std::uint32_t()> none = [] { return std::uint32_t{0}; };
    return RateFile(bytes, size, whole, buffer, attributes ? attributes : none, &failure);
  });
}

}  // namespace drevlin
