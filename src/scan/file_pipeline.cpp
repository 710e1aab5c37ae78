#include "scan/file_pipeline.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/folder.h"
#include "platform/large_blocks.h"
#include "rating/work_buffer.h"
#include "archive/archive_gate.h"
#include "scan/descriptor_shares.h"
#include "scan/rate_file.h"
#include "scan/scan_sink.h"
#include "scan/allow_list.h"

namespace drevlin {

namespace {

// How often a file is tried again, a moment apart, while other threads hold
// the descriptors it needs, before it is recorded as unreadable.
constexpr int kDescriptorWaits = 50;

// What the workers may spend at once on costly archives, beside their
// buffers: a dictionary each, so that a worker reading a 7z never waits for
// another's. A nested zip held whole counts the most it may hold, so on
// two cores a chain of nested zips is read alone: beside a 7z or another
// chain it would pass 32 MiB on the archive bench.
EntryRules Gated(EntryRules rules, int workers) {
  if (workers > 0 && !rules.gate) {
    rules.gate = std::make_shared<ArchiveGate>(static_cast<std::uint64_t>(workers) * ArchiveGate::kDictionaryCost);
  }
  if (rules.gate) rules.limits.gate = rules.gate.get();
  return rules;
}

bool ShortOfDescriptors(const RatingStep& step) { return step.rating.why && OutOfDescriptors(*step.rating.why); }

// Where an archive's reading stopped: the archive's path, then the chain
// of members the error names.
std::string WhereArchiveStopped(const std::string& path, const Error& error) {
  if (error.path.empty()) return path;
  return path + kMemberSeparator + error.path;
}

// Settles a rated file into the sink: its findings listed (or, marked safe,
// allowed), its archive's reading counted, or recorded unreadable. What
// turned out to be no regular file is neither: it was counted, never opened.
void Report(ScanSink& sink, RatingStep& step, const std::string& path) {
  EntryRating& rating = step.rating;
  if (rating.verdict.outcome == RatingOutcome::kCannotOpen) {
    if (rating.why && !rating.why->Is(ErrorKind::kNotRegularFile)) sink.Unreadable({path, false, ReasonOf(*rating.why)});
    return;
  }
  const auto settle = [&](EntryPath where, Verdict verdict, const AllowEntry* safe) {
    if (safe != nullptr) {
      sink.FileAllowed(std::move(where), std::move(verdict), rating.file, *safe);
    } else {
      sink.FileListed(std::move(where), std::move(verdict), rating.file);
    }
  };
  if (rating.verdict.Listed()) settle(step.path, std::move(rating.verdict), rating.allowed);
  if (!rating.archive) return;
  for (MemberVerdict& member : rating.members) {
    if (!member.verdict.Listed()) continue;
    settle(step.path.WithMembers(member.names), std::move(member.verdict),
           rating.allowed != nullptr ? rating.allowed : member.allowed);
  }
  sink.ArchiveRead(rating.tally);
  if (rating.archiveError) {
    sink.Unreadable({WhereArchiveStopped(path, *rating.archiveError), false, ReasonOf(*rating.archiveError), true});
  }
}

}  // namespace

FilePipeline::FilePipeline(ScanSink& sink, WorkBuffer& buffer, int workers, EntryRules rules,
                           std::function<void()> makeRoom)
    : sink_(sink),
      buffer_(buffer),
      rules_(Gated(std::move(rules), workers)),
      // Asked between an archive's members, on whichever thread reads it.
      goingOn_([&sink] { return sink.GoingOn(); }),
      makeRoom_(std::move(makeRoom)) {
  // What an archive's reading allocated goes back once it is read.
  ReturnLargeBlocksWhenFreed();
  if (workers > 0) {
    pool_.emplace(
        workers, buffer_,
        [this](RatingStep& step, WorkBuffer& with, const std::string& path) { RateStep(step, *step.folder, with, path); },
        [this](RatingStep& step) { Settle(step, nullptr); });
    if (!pool_->HasWorkers()) pool_.reset();
  }
}

void FilePipeline::RateStep(RatingStep& step, const Folder& folder, WorkBuffer& buffer, const std::string& path) const {
  RateEntry(folder, step.path.Name(), path, buffer, rules_, goingOn_, step.rating);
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

void FilePipeline::Excluded(std::string path, bool folder) {
  Note([this, p = std::move(path), folder] { sink_.Excluded(p, folder); });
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
      step.rating = {};
      RateStep(step, folder, buffer_, settlePath_);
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

EntryRating SettleFile(const std::string& path, WorkBuffer& buffer, ScanSink& sink, const EntryRules& rules) {
  RatingStep step;
  step.path = path;
  sink.FileStarted(path);
  buffer.Clear();
  RateEntry(path, buffer, rules, [&sink] { return sink.GoingOn(); }, step.rating);
  EntryRating rating = step.rating;
  Report(sink, step, path);
  sink.FileSettled();
  return rating;
}

Verdict SettleFile(const EntryPath& path, BlockReader& bytes, std::uint64_t size, WorkBuffer& buffer, ScanSink& sink,
                   const std::function<std::uint32_t()>& attributes, Error* why) {
  RatingStep step;
  step.path = path;
  const std::string whole = path.Whole();
  sink.FileStarted(whole);
  buffer.Clear();
  // A member has no attribute word of its own: nothing hidden, nothing read-only.
  const std::function<std::uint32_t()> none = [] { return std::uint32_t{0}; };
  Error failure;
  step.rating.verdict = RateFile(bytes, size, whole, buffer, attributes ? attributes : none, &failure);
  if (step.rating.verdict.outcome == RatingOutcome::kCannotOpen) step.rating.why = failure;
  const Verdict verdict = step.rating.verdict;
  if (why && step.rating.why) *why = *step.rating.why;
  Report(sink, step, whole);
  sink.FileSettled();
  return verdict;
}

}  // namespace drevlin
