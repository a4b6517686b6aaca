/*
 * Spreads the best position within a group of files to the members that lack one or may give
 * theirs up. best_placed picks the donor by rank, same_position leaves out members that are
 * already close enough, and inheritance_mark decides whether a member takes the position and under
 * which mark. propagate_location runs these steps in that order and counts the outcomes. The
 * changes are set on the file objects without a commit here.
 */
#include <array>
#include <optional>
#include <vector>

#include "quillmere/duplicates/core/places.hpp"
#include "quillmere/duplicates/propagation.hpp"

namespace quillmere {

// Maps a Python pair to Coordinates and back, latitude first. The specialization has to stand
// before the functions that are bound with this type, since C++ requires it to be declared before
// its first use.
template <>
struct interop::Convert<duplicates::core::Coordinates> {
    static duplicates::core::Coordinates from(py::handle pair) {
        return {from_python<double>(pair[py::int_(0)]), from_python<double>(pair[py::int_(1)])};
    }
    static py::object to(duplicates::core::Coordinates position) {
        return py::make_tuple(position.latitude, position.longitude);
    }
};

namespace duplicates {
namespace {

struct Donor {
    File file;
    core::Coordinates position;
    core::DonorRank rank;
};

// The smallest rank wins in best_placed, so each flag is negated to make the wanted case false: a
// file placed by hand has automatic = false and goes ahead of one where it is true.
core::DonorRank rank(const File& file) {
    return {.automatic = !file.is_placed_by_hand(),
            .inherited = !file.inheritance().is_none(),
            .secondary = !file.is_primary(),
            .id = file.id()};
}

std::optional<Donor> best_placed(const std::vector<File>& files) {
    std::optional<Donor> best;
    for (const File& file : files) {
        // A position with an infinite or NaN part can never be donated, even if no other file in
        // the group has one.
        if (const auto position = file.position(); position && position->is_finite()) {
            const Donor candidate{file, *position, rank(file)};
            if (!best || candidate.rank < best->rank) {
                best = candidate;
            }
        }
    }
    return best;
}

// The limit is inclusive. A missing or non-finite position gives false, so such a file stays open
// to inheriting.
bool same_position(const Module& module, const File& file, core::Coordinates position,
                   double match_km) {
    const auto own = file.position();
    return own && own->is_finite() && position.is_finite() &&
           module.call<core::haversine_km>(*own, position) <= match_km;
}

/// The mark that the file gets with the donor's position; none when it must keep its own.
py::object inheritance_mark(const Module& module, const File& file, py::handle conflict) {
    // A file without a position is FILLED even if it still carries an earlier mark, so this test
    // comes first.
    if (!file.position()) {
        return module["LocationInheritance"].attr("FILLED");
    }
    // A position that was itself inherited follows the donor whatever the conflict setting says,
    // and keeps its first mark.
    if (py::object earlier = file.inheritance(); !earlier.is_none()) {
        return earlier;
    }
    if (conflict.equal(py::getattr(module["config"], "LOCATION_CONFLICT_OVERWRITE"))) {
        return module["LocationInheritance"].attr("OVERWRITTEN");
    }
    return py::none();
}

std::array<std::size_t, 3> propagate_location(const Module& module, py::handle session,
                                              py::handle member_ids, py::handle conflict,
                                              double match_km) {
    const py::list ids = to_ints(member_ids);
    // A single id has nobody to inherit from, so the database is not asked.
    const auto files = ids.size() < 2 ? std::vector<File>() : Database(module, session).files(ids);
    const std::optional<Donor> donor = best_placed(files);
    if (!donor) {
        return {};
    }
    std::size_t filled = 0;
    std::size_t overwritten = 0;
    std::size_t conflicted = 0;
    for (const File& file : files) {
        if (file.id() == donor->rank.id || file.is_placed_by_hand() ||
            module.call<same_position>(file, donor->position, match_km)) {
            continue;
        }
        const py::object mark = inheritance_mark(module, file, conflict);
        if (mark.is_none()) {
            ++conflicted;
            continue;
        }
        file.inherit_location(donor->file, donor->position, mark);
        // A kept earlier mark counts too: a file once FILLED that now moves with its donor adds to
        // filled, not to overwritten.
        ++(mark.is(py::getattr(module["LocationInheritance"], "FILLED")) ? filled : overwritten);
    }
    return {filled, overwritten, conflicted};
}

}  // namespace

void define_location_inheritance(const TopLevel& module) {
    module.function<core::haversine_km>("_haversine_km", {"a", "b"},
                                        "The great-circle distance of two (latitude, longitude).");
    module.function<same_position>(
        "_same_position", {"file", "position", "match_km"},
        "Whether the file lies within `match_km` of `position`, both being finite.");
    module.function<propagate_location>(
        "_propagate_location",
        {"session", "member_ids", "*", "conflict", {"match_km", module["DUP_LOCATION_MATCH_KM"]}},
        "Spread a group's best position; answers (filled, overwritten, conflicted).");
}

}  // namespace duplicates
}  // namespace quillmere
