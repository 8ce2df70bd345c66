// Converts a stream of depths through an ensemble of age models drawn from a
// model with errors, as lomarek-convert --ensemble does, and prints the
// seconds it took: ensemble_bench MEMBERS DEPTHS ROWS [THREADS]. The depths
// are evenly spaced over the model, as a core's come; they are made and
// reduced in pieces, so memory stays that of one piece however many there are.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lomarek/ensemble.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: ensemble_bench MEMBERS DEPTHS ROWS [THREADS]\n");
        return 2;
    }
    const auto members = static_cast<std::uint32_t>(std::stoul(argv[1]));
    const std::size_t values = std::stoull(argv[2]);
    const auto rows = static_cast<std::uint32_t>(std::stoul(argv[3]));
    const unsigned threads = argc > 4 ? static_cast<unsigned>(std::stoul(argv[4])) : 0;
    constexpr std::size_t kPiece = 1 << 13;

    const auto start = std::chrono::steady_clock::now();
    // The model of ensemble_bench.py: 10 m, 10,000 years, errors of 2 % of the age plus 20 years.
    std::vector<double> depths(rows), ages(rows), errors(rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
        depths[r] = 10.0 * r / (rows - 1);
        ages[r] = 10000.0 * r / (rows - 1);
        errors[r] = 20 + 0.02 * ages[r];
    }
    std::vector<double> drawn;
    lomarek::DrawAgeModels(depths.data(), ages.data(), errors.data(), rows, {members, 1, lomarek::Reversals::Keep},
                           drawn);
    const lomarek::EnsembleConverter converter(lomarek::Interpolation::Linear, lomarek::Direction::ToAge,
                                               depths.data(), drawn.data(), rows, members,
                                               lomarek::Outside::Reject, threads);
    const double percents[] = {2.5, 50, 97.5};
    std::vector<double> xs(kPiece), quantiles(kPiece * 3);
    std::vector<lomarek::Coverage> coverage(kPiece);
    double checksum = 0;
    for (std::size_t done = 0; done < values; done += kPiece) {
        const std::size_t count = std::min(kPiece, values - done);
        for (std::size_t k = 0; k < count; ++k)
            xs[k] = 10.0 * static_cast<double>(done + k) / static_cast<double>(values - 1);
        converter.Convert(xs.data(), count, percents, 3, quantiles.data(), coverage.data());
        checksum += quantiles[count * 3 / 2];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %.6f\n", seconds, checksum);
    return 0;
}
