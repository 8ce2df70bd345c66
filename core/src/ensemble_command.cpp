#include "lomarek/ensemble_command.h"

#include <cstdint>
#include <limits>
#include <ostream>

#include "lomarek/decimal.h"
#include "lomarek/ensemble.h"
#include "lomarek/shown_path.h"

namespace lomarek {
namespace {

constexpr std::uint64_t kMaxMembers = 1000000;
const std::string kMembersNeeded = "a number of members from 1 to " + std::to_string(kMaxMembers);
const std::string kSeedNeeded = "a whole number from 0 to 18446744073709551615";
const std::string kPercentsNeeded = "percentages from 0 to 100 separated by commas, such as 2.5,50,97.5";
const std::vector<double> kDefaultPercents{2.5, 50, 97.5};
const std::vector<std::string> kDefaultPercentTexts{"2.5", "50", "97.5"};

// A decimal whole number without sign, or nothing when it is not one or does not fit.
std::optional<std::uint64_t> WholeNumber(std::string_view text)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// "2.5,50,97.5": each a decimal from 0 to 100, kept as typed too.
bool ReadPercents(std::string_view text, EnsembleCommand& command)
{
    std::vector<double> percents;
    std::vector<std::string> texts;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (item.empty() || DecimalLength(item) != item.size() || item.front() == ' ' || item.front() == '\t' ||
            item.front() == '+')
            return false;
        const double percent = ParseDecimal(item);
        if (!(percent >= 0 && percent <= 100))
            return false;
        percents.push_back(percent);
        texts.emplace_back(item);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    command.percents = std::move(percents);
    command.percentTexts = std::move(texts);
    return true;
}

} // namespace

const std::vector<double>& EnsembleCommand::Percents() const
{
    return percents ? *percents : kDefaultPercents;
}

const std::vector<std::string>& EnsembleCommand::PercentTexts() const
{
    return percents ? percentTexts : kDefaultPercentTexts;
}

std::vector<Option> EnsembleOptionList(EnsembleCommand& command)
{
    return {
        {{"--ensemble"}, kMembersNeeded, false,
         [&command](const std::string& value) -> UsageProblem {
             const auto size = WholeNumber(value);
             if (!size || *size < 1 || *size > kMaxMembers)
                 return "option '--ensemble' needs " + kMembersNeeded;
             command.members = static_cast<std::uint32_t>(*size);
             return std::nullopt;
         }},
        {{"--seed"}, kSeedNeeded, false,
         [&command](const std::string& value) -> UsageProblem {
             const auto seed = WholeNumber(value);
             if (!seed)
                 return "option '--seed' needs " + kSeedNeeded;
             command.seed = *seed;
             return std::nullopt;
         }},
        FlagOption("--keep-reversals", command.keepReversals),
        {{"--quantiles"}, kPercentsNeeded, false,
         [&command](const std::string& value) -> UsageProblem {
             if (!ReadPercents(value, command))
                 return "option '--quantiles' needs " + kPercentsNeeded;
             return std::nullopt;
         }},
    };
}

std::optional<std::vector<double>> DrawEnsembleMembers(std::string_view program, const std::string& modelPath,
                                                       const ModelTable& model, const EnsembleCommand& command,
                                                       std::ostream& err)
{
    const auto n = static_cast<std::uint32_t>(model.depths.size());
    for (std::uint32_t r = 0; r < n; ++r) {
        const double error = model.ageErrors[r];
        if (!(error >= 0 && error <= std::numeric_limits<double>::max())) {
            const std::string where = r < model.rowLines.size() ? ":" + std::to_string(model.rowLines[r]) : "";
            err << program << ": " << ShownPath(modelPath) << where << ": "
                << (HasAgeError(model, r) ? "the age error is not a number of 0 or more"
                                          : "the row has no age error, which an ensemble needs")
                << "\n";
            return std::nullopt;
        }
    }
    EnsembleSettings settings;
    settings.members = command.Members();
    settings.seed = command.seed;
    settings.reversals = command.keepReversals ? Reversals::Keep : Reversals::Redraw;
    std::vector<double> members;
    DrawFailure failure;
    if (!DrawAgeModels(model.depths.data(), model.ages.front().data(), model.ageErrors.data(), n, settings, members,
                       &failure)) {
        err << program << ": " << ShownPath(modelPath) << ": " << DescribeDrawFailure(failure)
            << "; --keep-reversals keeps such members\n";
        return std::nullopt;
    }
    return members;
}

} // namespace lomarek
