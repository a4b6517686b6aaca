#include "quillmere/duplicates/core/search_plan.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillmere::duplicates::core {
namespace {

constexpr int max_width = 22;
constexpr int max_pieces = 16;

// Measured, in units of one comparison of two hashes.
constexpr double cost_per_hash = 40;
constexpr double cost_per_bucket = 10;
constexpr double cost_per_neighbour = 14;

/// How many values of `width` bits lie within `radius` of a given one.
double ball_size(int width, int radius) {
    double size = 1;
    double shell = 1;
    for (int flips = 1; flips <= std::min(width, radius); ++flips) {
        shell = shell * (width - flips + 1) / flips;
        size += shell;
    }
    return size;
}

/// What searching one piece should cost, when the hashes spread evenly over its buckets.
double piece_cost(double count, int width, int radius) {
    const double buckets = std::ldexp(1.0, width);
    const double load = count / buckets;
    const double occupied = buckets * -std::expm1(-load);
    const double per_neighbour = (occupied * cost_per_neighbour) + (count * load);
    return (count * cost_per_hash) + (buckets * cost_per_bucket) +
           (ball_size(width, radius) / 2 * per_neighbour);
}

/// Several pieces of one shape.
struct Share {
    int pieces = 0;
    int radius = 0;
    int width = 0;
};

struct Plan {
    std::array<Share, 2> shares;
    double cost = 0;
};

/// Shares out threshold + 1 as evenly as it goes, and gives the wider radius the bits it deserves.
Plan best_with(int pieces, double count, int threshold) {
    const int radius = ((threshold + 1) / pieces) - 1;
    const int wider = (threshold + 1) % pieces;
    const int others = pieces - wider;
    Plan best{.shares = {}, .cost = HUGE_VAL};
    for (int width = 1; width <= max_width && others * width <= hash_bits - wider; ++width) {
        const double cost_of_others = others * piece_cost(count, width, radius);
        const int widest = std::min(max_width, (hash_bits - (others * width)) / std::max(wider, 1));
        for (int wide = std::min(width, widest); wide <= widest; ++wide) {
            const double cost = cost_of_others + (wider * piece_cost(count, wide, radius + 1));
            if (cost < best.cost) {
                best = {{Share{others, radius, width}, Share{wider, radius + 1, wide}}, cost};
            }
        }
    }
    return best;
}

}  // namespace

std::vector<Piece> plan_search(std::size_t count, int threshold) {
    const auto size = static_cast<double>(count);
    Plan best{.shares = {Share{.pieces = 1}}, .cost = piece_cost(size, 0, 0)};
    for (int pieces = 1; pieces <= std::min(threshold + 1, max_pieces); ++pieces) {
        best = std::ranges::min(best, best_with(pieces, size, threshold), {}, &Plan::cost);
    }
    std::vector<Piece> plan;
    int shift = 0;
    for (const Share& share : best.shares) {
        for (int index = 0; index < share.pieces; ++index, shift += share.width) {
            plan.push_back({shift, share.width, share.radius});
        }
    }
    return plan;
}

}  // namespace quillmere::duplicates::core
