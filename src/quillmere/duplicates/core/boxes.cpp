/*
 * Scores how far two boxes overlap and puts scored pairs in order. Both scores divide the shared
 * area by a whole, and a whole of zero yields 0 instead of a division by zero.
 */
#include "quillmere/duplicates/core/boxes.hpp"

#include <algorithm>
#include <tuple>

namespace quillmere::duplicates::core {
namespace {

/// Boxes that only touch share nothing.
double shared_area(Box a, Box b) {
    const double left = std::max(a.x, b.x);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double top = std::max(a.y, b.y);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    return right <= left || bottom <= top ? 0.0 : (right - left) * (bottom - top);
}

double share(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

}  // namespace

double iou(Box a, Box b) {
    const double shared = shared_area(a, b);
    // The sum counts the shared area twice. Two 10 by 10 boxes, offset by 5 both ways, share 25
    // and score 25 / 175.
    return share(shared, a.area() + b.area() - shared);
}

double containment(Box smaller, Box larger) {
    return share(shared_area(smaller, larger), smaller.area());
}

bool similar_in_size(Box a, Box b, double ratio) {
    const auto [smaller, larger] = std::minmax({a.area(), b.area()});
    // The bound is inclusive: with a ratio of 4, areas of 100 and 400 pass.
    return !(larger > ratio * smaller);
}

void sort_best_first(std::span<NestedPair> pairs) {
    std::ranges::sort(pairs, {}, [](const NestedPair& pair) {
        // The positions settle equal scores, as this sort is not stable.
        return std::tuple(-pair.score, pair.inner, pair.outer);
    });
}

}  // namespace quillmere::duplicates::core
