// Face boxes. Doubles cannot overflow, and hold the areas of pixel boxes exactly up to sides of
// 67 million, so the final division is the only rounding.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace quillmere::duplicates::core {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double area() const { return width * height; }
};

/// Intersection over union.
double iou(Box a, Box b);

/// The share of `smaller` that lies inside `larger`.
double containment(Box smaller, Box larger);

/// Whether neither area exceeds `ratio` times the other.
bool similar_in_size(Box a, Box b, double ratio);

struct NestedPair {
    double score = 0;
    std::size_t inner = 0;
    std::size_t outer = 0;
};

void sort_best_first(std::span<NestedPair> pairs);

/// The pairs of boxes for which `score(inner, outer)` exceeds `threshold`, best first. Of two boxes
/// with equal areas, the earlier is the inner one.
template <class Score>
std::vector<NestedPair> nested_pairs(std::span<const std::optional<Box>> boxes, double threshold,
                                     const Score& score) {
    struct Measured {
        Box box;
        std::size_t position;
    };
    std::vector<Measured> earlier;
    std::vector<NestedPair> pairs;
    for (std::size_t position = 0; position < boxes.size(); ++position) {
        const Measured second{boxes[position].value_or(Box{}), position};
        if (second.box.width > 0 && second.box.height > 0) {
            for (const Measured& first : earlier) {
                const bool first_is_inner = first.box.area() <= second.box.area();
                const Measured& inner = first_is_inner ? first : second;
                const Measured& outer = first_is_inner ? second : first;
                if (const double share = score(inner.box, outer.box); share > threshold) {
                    pairs.push_back({share, inner.position, outer.position});
                }
            }
            earlier.push_back(second);
        }
    }
    sort_best_first(pairs);
    return pairs;
}

}  // namespace quillmere::duplicates::core
