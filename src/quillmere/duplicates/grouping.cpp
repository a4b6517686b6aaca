/*
 * Builds duplicate groups from perceptual hashes and elects a primary member for a group. Usable
 * hashes are collected with their ids, linked by bit distance while the interpreter lock is
 * released, and turned back into sorted id lists. Progress and signals are handled in a callback
 * that takes the lock again. The election is separate: it scores the members by their summed
 * distance to one another and picks the lowest.
 */
#include "quillmere/duplicates/grouping.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "quillmere/duplicates/core/election.hpp"
#include "quillmere/duplicates/core/hamming_groups.hpp"
#include "quillmere/duplicates/perceptual_hash.hpp"

namespace quillmere::duplicates {
namespace {

// Two parallel vectors: the hash at a position belongs to the id at the same position. They must
// grow together, since the linking answers positions only.
struct HashedFiles {
    std::vector<py::object> ids;
    std::vector<core::Hash> hashes;
};

HashedFiles usable_entries(const Module& module, py::handle entries) {
    const Rebindable<&HashText::is_hashed> is_hashed(module);
    const HashReader read_hash(module);
    HashedFiles files;
    for (const py::handle entry : entries) {
        check_signals();
        const auto [id, text] = unpack<2>(entry);
        // The text is read only after passing the hash test, and an entry failing either step is
        // left out without an error.
        if (const auto hash = is_hashed(text) ? read_hash(text) : std::nullopt) {
            files.hashes.push_back(*hash);
            files.ids.push_back(to_int(id));
        }
    }
    return files;
}

/// One progress report for each block of hashes, paid out as the work advances.
class BlockReports {
  public:
    BlockReports(py::handle progress, std::size_t count, py::handle block)
        : progress_(progress), count_(count), starts_(builtin("range")(0, count, block)) {}

    std::size_t size() const { return py::len(starts_); }

    // Pays out all reports that have become due, so a jump in `share` yields several calls. With
    // 250 hashes and blocks of 100 there are three reports: a share of 0.5 rounds down to one,
    // which says 100, and 1.0 brings 200 and then 250. Without a callback nothing is counted.
    void advance_to(double share) {
        const auto due = static_cast<std::size_t>(share * static_cast<double>(size()));
        while (reported_ < due && !progress_.is_none()) {
            ++reported_;
            const py::object done =
                reported_ < size() ? borrow(starts_[py::int_(reported_)]) : to_python(count_);
            progress_(py::make_tuple(done, count_));
        }
    }

  private:
    py::handle progress_;
    std::size_t count_;
    py::object starts_;
    std::size_t reported_ = 0;
};

// Copies the Python table into plain doubles while the lock is still held, so the linking never
// has to read a Python object for its weights.
core::ByteWeights byte_weights(const Module& module) {
    const py::object table = module["_POPCOUNT"];
    core::ByteWeights weights;
    for (std::size_t byte = 0; byte < weights.size(); ++byte) {
        weights[byte] = from_python<double>(table[py::int_(byte)]);
    }
    return weights;
}

core::ConnectedSets link_without_gil(std::span<const core::Hash> hashes, double threshold,
                                     const core::ByteWeights& weights, BlockReports& reports) {
    // Lets other Python threads run during the linking. Everything in the callback touches Python,
    // so the lock must be reacquired before its first line.
    const py::gil_scoped_release released;
    return core::hamming_groups(hashes, threshold, weights, [&](double share) {
        const py::gil_scoped_acquire acquired;
        check_signals();
        reports.advance_to(share);
    });
}

std::vector<py::list> sorted_id_lists(const core::ConnectedSets& groups,
                                      std::span<const py::object> ids) {
    std::vector<py::list> lists(groups.size());
    for (std::size_t group = 0; group < groups.size(); ++group) {
        for (const core::Position position : groups[group]) {
            lists[group].append(ids[position]);
        }
        // Must precede the sorting of the groups, which takes the first id of each list as its
        // smallest. Groups [9, 5] and [7, 2] end up as [2, 7] and [5, 9].
        checked(PyList_Sort(lists[group].ptr()));
    }
    std::ranges::stable_sort(lists,
                             [](const py::list& a, const py::list& b) { return a[0] < b[0]; });
    return lists;
}

std::vector<py::list> group_files(const Module& module, py::handle entries, py::handle threshold,
                                  py::handle progress) {
    const auto [ids, hashes] = usable_entries(module, entries);
    // Fewer than two hashes cannot form a group, so this returns without any progress report.
    if (hashes.size() < 2) {
        return {};
    }
    BlockReports reports(progress, hashes.size(), module["_HAMMING_BLOCK"]);
    const core::ConnectedSets groups =
        link_without_gil(hashes, to_comparable(threshold), byte_weights(module), reports);
    // Pays out whatever reports remain, so the last one says that all hashes are done; it does
    // nothing if they were already paid.
    reports.advance_to(1.0);
    return sorted_id_lists(groups, ids);
}

py::dict representative_scores(const Module& module, const std::vector<py::object>& member_ids,
                               py::handle hashes_by_id) {
    const HashReader read_hash(module);
    std::vector<std::optional<core::Hash>> hashes;
    for (const py::object& id : member_ids) {
        // An unknown id becomes an empty entry instead of being skipped, which keeps the sums
        // aligned with `member_ids`. Errors other than KeyError are passed on.
        const auto text = attempt(PyExc_KeyError, [&] { return borrow(hashes_by_id[id]); });
        hashes.push_back(text ? read_hash(*text) : std::nullopt);
    }
    const std::vector<std::size_t> sums = core::summed_distances(hashes);
    py::dict scores;
    for (std::size_t member = 0; member < sums.size(); ++member) {
        scores[to_int(member_ids[member])] = sums[member];
    }
    return scores;
}

py::object bit_count_table(const Module& module) {
    py::list counts;
    for (unsigned byte = 0; byte < core::ByteWeights().size(); ++byte) {
        // The counter is unsigned because `std::popcount` accepts no signed type. Byte 7, for
        // example, gives 3, and no byte exceeds 8, so `uint8` is wide enough.
        counts.append(std::popcount(byte));
    }
    return module["np"].attr("array")(counts, "dtype"_a = "uint8");
}

}  // namespace

// The scores come from the module's function by name, so a replacement there is honoured. If A and
// B differ by 2 bits, A and C by 3, and B and C by 5, the sums are 5, 7 and 8, and A wins.
py::object elect_primary(const Module& module, const py::list& member_ids,
                         py::handle hashes_by_id) {
    const py::object scores = module["representative_scores"](member_ids, hashes_by_id);
    py::object best_id = py::none();
    py::object best_score;
    for (const py::object& id : from_python<std::vector<py::object>>(member_ids)) {
        const py::object score = scores[to_int(id)];
        // The score starts as a null object, so the first member is taken unconditionally. On
        // equal scores the smaller id wins, which makes the result independent of the member
        // order.
        if (!best_score || score < best_score || (score.equal(best_score) && id < best_id)) {
            best_id = id;
            best_score = score;
        }
    }
    return to_int(best_id);
}

void define_grouping(const TopLevel& module) {
    // Needs `np` in the module already, just as the default below needs the threshold constant.
    // The block size, by contrast, is read on each call.
    module.constant("_POPCOUNT", bit_count_table(module));
    module.function<group_files>(
        "group_files",
        {"entries", "*", {"threshold", module["DUP_HAMMING_THRESHOLD"]}, {"progress", py::none()}},
        "Group (file id, hash text) pairs whose hashes chain within `threshold` bits.\n\n"
        "Answers the groups of two or more, ids ascending, ordered by their smallest id. Unusable\n"
        "hashes are left out. `progress` is called with (done, total).");
    module.function<representative_scores>(
        "representative_scores", {"member_ids", "hashes_by_id"},
        "Each member's summed bit distance to the others; 0 for a member without a usable hash.");
    module.function<elect_primary>(
        "elect_primary", {"member_ids", "hashes_by_id"},
        "The member that is nearest to all the others; of equals, the smallest id.");
}

}  // namespace quillmere::duplicates
