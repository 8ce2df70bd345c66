#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/model_table.h"
#include "lomarek/option_reader.h"

namespace lomarek {

inline constexpr std::uint32_t kDefaultEnsembleMembers = 1000;

// The ensemble options of both command-line tools, as given.
struct EnsembleCommand {
    std::optional<std::uint32_t> members;
    std::uint64_t seed = 1;
    bool keepReversals = false;
    std::optional<std::vector<double>> percents;
    // The percentages as typed, for labels: "2.5", not 2.5000.
    std::vector<std::string> percentTexts;

    std::uint32_t Members() const { return members.value_or(kDefaultEnsembleMembers); }
    // The percentages given, or 2.5, 50 and 97.5.
    const std::vector<double>& Percents() const;
    const std::vector<std::string>& PercentTexts() const;
};

// --ensemble, --seed, --keep-reversals, --quantiles.
std::vector<Option> EnsembleOptionList(EnsembleCommand& command);

// Draws the members of an ensemble from the model (read from modelPath) and
// its tie-age errors: members * rows ages, member by member. A row without a
// usable error, or a member that cannot be drawn, writes
// "PROGRAM: PATH[:LINE]: why" on err and gives nothing.
std::optional<std::vector<double>> DrawEnsembleMembers(std::string_view program, const std::string& modelPath,
                                                       const ModelTable& model, const EnsembleCommand& command,
                                                       std::ostream& err);

} // namespace lomarek
