/*
 * Turns the rule table, a file's verdict and an archive's member ratings into finished text, and
 * returns it as a string for the caller to print. The functions share no state, so they can be
 * called in any order. Fixed wording is looked up by language and joined with figures from the
 * verdict. File and archive explanations both word an outcome through OutcomeWords, and paths pass
 * through DisplayText before they reach the output.
 */
#include "cli/explain.h"

#include "cli/terminal_text.h"
#include "rating/rule_table.h"
#include "scan/entry_path.h"
#include "text/cli_texts.h"
#include "text/list_texts.h"
#include "text/error_texts.h"

namespace drevlin::cli {

namespace {

// Padded by the columns it takes, so a Chinese word lines up too.
std::string Padded(std::string_view text, std::size_t width) {
  // Text already as wide as the column comes back whole with no space added, so whatever follows
  // touches it. The test also guards the subtraction: these are unsigned, and a negative
  // difference would wrap to a huge count.
  std::string out(text);
  const std::size_t shown = DisplayWidth(text);
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

// std::to_string supplies the minus itself, so a plus is added just for zero and above: 5 gives
// "+5", 0 gives "+0", -3 gives "-3".
std::string Signed(std::int64_t points) { return (points >= 0 ? "+" : "") + std::to_string(points); }

// Outcomes that end the rating before the percentage.
bool StoppedEarly(RatingOutcome outcome) {
  // Written as an exclusion, so an outcome added to the enum later counts as stopped early until
  // it is named here.
  return outcome != RatingOutcome::kListed && outcome != RatingOutcome::kBelowThreshold;
}

// A rating's outcome in a few words: listed with its level, below the
// threshold, or why it stopped.
std::string OutcomeWords(const Verdict& verdict, Language language) {
  switch (verdict.outcome) {
    case RatingOutcome::kListed:
      return CliSays(CliText::kOutcomeListed, language, {{"level", CliLevelText(verdict.level, language)}});
    case RatingOutcome::kBelowThreshold:
      return std::string(CliWording(CliText::kOutcomeBelowThreshold, language));
    default:
      break;
  }
  std::string out(CliWording(CliText::kOutcomeNotListed, language));
  out += OutcomeText(verdict.outcome, language);
  // Section numbers start at 0 here, so a negative value is what marks a stop tied to no section.
  if (verdict.stopSection >= 0) {
    out += CliSays(CliText::kStopSection, language, {{"section", std::to_string(verdict.stopSection)}});
  }
  return out;
}

}  // namespace

std::string FormatRuleTable(Language language) {
  std::string out(CliWording(CliText::kRulesHeading, language));
  for (const RuleInfo& rule : kRuleTable) {
    // Both columns are padded by hand, so a rule name of 6 columns or more, or points text of 12
    // or more, would run into the next column.
    out += Padded(rule.name, 6) + Padded(rule.pointsText, 12) + std::string(RuleText(rule, language)) + "\n";
  }
  out += CliWording(CliText::kRulesFormula, language);
  return out;
}

std::string FormatExplanation(std::string_view path, const Verdict& verdict, Language language,
                              const AllowEntry* allowed) {
  std::string out = DisplayText(path);
  out += CliWording(CliText::kOutcome, language);
  out += OutcomeWords(verdict, language);
  out += "\n";
  // The mark adds its own text and changes nothing after it: the rating is still explained in
  // full.
  if (allowed != nullptr) {
    out += CliSays(CliText::kExplainAllowed, language, {{"marked", MarkedSafeText(*allowed, language)}});
  }

  if (!verdict.hits.empty()) {
    out += CliWording(StoppedEarly(verdict.outcome) ? CliText::kRulesFiredBeforeStop : CliText::kRulesFired, language);
  }
  for (const RuleHit& hit : verdict.hits) {
    const RuleInfo& rule = RuleInfoOf(hit.rule);
    // The count of sections wins over the single index. A hit with sections 3 shows the count, one
    // with sections 1 and section 0 names section 0, and a negative section leaves the column
    // blank.
    const std::string where =
        hit.sections > 1   ? CliSays(CliText::kHitSections, language, {{"count", std::to_string(hit.sections)}})
        : hit.section >= 0 ? CliSays(CliText::kHitSection, language, {{"section", std::to_string(hit.section)}})
                           : "";
    // The blank `where` is still padded, which keeps descriptions aligned at column 29 (4 + 5 + 7
    // + 13) as long as each value fits. "+25" takes 3 of its 7 columns and gets four spaces.
    out += "    " + Padded(rule.name, 5) + Padded(Signed(hit.points), 7) + Padded(where, 13) +
           std::string(RuleText(rule, language)) + "\n";
  }

  // A rating that stopped early has no percentage to show, so it ends here with the points
  // gathered so far, or with nothing more when no rule fired. The total and the company below are
  // reached just for listed and below-threshold files.
  if (StoppedEarly(verdict.outcome)) {
    if (!verdict.hits.empty()) {
      out += CliSays(CliText::kPointsSoFar, language, {{"points", std::to_string(verdict.points)}});
    }
    return out;
  }
  out += CliSays(CliText::kTotal, language,
                 {{"points", std::to_string(verdict.points)},
                  {"divisor", std::to_string(verdict.divisor)},
                  {"percent", std::to_string(verdict.percent)}});
  if (!verdict.company.empty()) out += CliSays(CliText::kCompany, language, {{"company", DisplayText(verdict.company)}});
  return out;
}

}  // namespace drevlin::cli

namespace drevlin::cli {

std::string FormatArchiveExplanation(std::string_view path, const EntryRating& rating, Language language) {
  std::string out = DisplayText(path);
  out += CliWording(CliText::kOutcome, language);
  // An error does not end the explanation: the members that were rated are still listed below it.
  if (const auto& error = rating.archiveError) {
    // Where the reading stopped: the archive, then the members that led there.
    std::string where(path);
    // An empty error path means the trouble lay with the archive itself, so no separator is left
    // dangling after its name. The joined text is escaped as a whole further down.
    if (!error->path.empty()) where += kMemberSeparator + error->path;
    out += CliSays(CliText::kOutcomeArchivePartly, language,
                   {{"path", DisplayText(where)}, {"reason", ReasonText(*error, language)}});
  } else {
    out += CliWording(CliText::kOutcomeArchive, language);
  }
  out += "\n";
  // Returns without the closing hint, which would have no member to refer to. This can follow
  // either outcome above, a partly read archive included.
  if (rating.members.empty()) {
    out += CliWording(CliText::kArchiveNoMembers, language);
    return out;
  }
  out += CliSays(CliText::kArchiveMembers, language, {{"count", std::to_string(rating.members.size())}});
  for (const MemberVerdict& member : rating.members) {
    // Nested names are joined in the order they are stored, with separators between them and none
    // in front, so two names give one separator.
    std::string chain;
    for (const std::string& name : member.names) {
      if (!chain.empty()) chain += kMemberSeparator;
      chain += name;
    }
    std::string outcome = OutcomeWords(member.verdict, language);
    // The percentage is added for listed members alone; the others show their outcome words
    // without a figure.
    if (member.verdict.Listed()) {
      outcome += CliSays(CliText::kMemberPercent, language, {{"percent", std::to_string(member.verdict.percent)}});
    }
    // Names inside an archive are whatever its maker wrote: escaped.
    out += CliSays(CliText::kArchiveMemberLine, language, {{"name", DisplayText(chain)}, {"outcome", outcome}});
  }
  out += CliWording(CliText::kArchiveMemberHint, language);
  return out;
}

}  // namespace drevlin::cli
