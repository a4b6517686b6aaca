/*
 * Runs a full duplicate search as a fixed chain of stages on one `DetectionRun`. Missing hashes
 * are filled in, all groups are rebuilt, the grouped files are measured, and then locations and
 * face labels are carried over where the switches allow it. `regroup` fills `groups_`, which the
 * location and matching stages read, so it has to come before them. The stages write their counts
 * into the shared `result_`, which is the answer of the run.
 */
#include "quillmere/duplicates/detection_run.hpp"

#include <array>

#include "quillmere/duplicates/face_loaders.hpp"
#include "quillmere/duplicates/grouping.hpp"
#include "quillmere/duplicates/propagation.hpp"

namespace quillmere::duplicates {
namespace {

/// The stages of one run. Each adds to the run's `DuplicateResult`.
class DetectionRun {
  public:
    DetectionRun(const Module& module, py::handle session, py::handle project, py::handle progress)
        : module_(module),
          database_(module, session),
          project_(project),
          progress_(progress),
          result_(module["DuplicateResult"]()) {}

    const Counters& result() const { return result_; }
    bool found_groups() const { return !groups_.empty(); }

    void hash_files() const { result_.set("hashed", backfill("backfill_phashes")); }

    /// The old groups give way to the new ones in one transaction.
    void regroup(py::handle threshold) {
        const py::list entries = load_entries();
        // The entries are pairs, so the list converts directly: [(7, h)] becomes {7: h}.
        const py::dict hashes_by_id(entries);
        // Grouping ends before anything is cleared, so an error here, or one raised by the
        // progress callback, leaves the old groups in place.
        groups_ = from_python<Groups>(
            module_["group_files"](entries, "threshold"_a = threshold, "progress"_a = progress_));
        database_.clear_groups();
        for (const py::list& members : groups_) {
            database_.record_group(members, module_.call<elect_primary>(members, hashes_by_id));
            // Groups of 2 and 3 files add up to 2 in `groups` and 5 in `members`.
            result_.add("groups", 1);
            result_.add("members", members.size());
        }
        database_.commit();
    }

    void measure_groups() const {
        const auto [measured, sized] = unpack<2>(backfill("backfill_group_stats"));
        result_.set("measured", measured);
        result_.set("sized", sized);
    }

    void inherit_locations(py::handle location_conflict) const {
        // None and any other falsy value, such as an empty string, fall back to the setting, which
        // is read once for all groups.
        const py::object conflict = truthy(location_conflict)
                                        ? borrow(location_conflict)
                                        : module_["config"].attr("duplicate_location_conflict")();
        for (const py::list& members : groups_) {
            const auto [filled, overwritten, conflicted] =
                from_python<std::array<std::size_t, 3>>(module_["_propagate_location"](
                    database_.session(), members, "conflict"_a = conflict));
            result_.add("locations_filled", filled);
            result_.add("locations_overwritten", overwritten);
            result_.add("locations_conflicted", conflicted);
        }
        database_.commit();
    }

    /// Has no commit of its own: unless `match_faces` follows, that is left to the caller.
    void label_nested_faces() const {
        const Counters nested(module_["propagate_nested_faces"](database_.session()));
        result_.add("faces_nested", nested.get("filled"));
        // Corrections and confirmations share their counters with `match_faces`, which adds to
        // them later: 2 corrected here and 3 there are reported as 5.
        result_.add("faces_corrected", nested.get("corrected"));
        result_.add("faces_confirmed", nested.get("confirmed"));
    }

    void match_faces(const py::object& store, py::handle threshold, bool by_position) const {
        // The dimensions sit behind a callback, so they are queried only if the matching asks for
        // them.
        const Matching matching{
            .store = store,
            .embedding_threshold = borrow(threshold),
            .by_position = by_position,
            .load_dimensions = [this] { return database_.dimensions_of_grouped_files(); },
        };
        const MatchCounts counts = match_groups(module_, database_, groups_, matching);
        result_.add("faces_assigned", counts.by_embedding);
        result_.add("faces_positioned", counts.by_position);
        result_.add("faces_corrected", counts.corrected);
        result_.add("faces_confirmed", counts.twins_confirmed);
        // Looks at the run's totals, so labels set earlier by `label_nested_faces` lead to pruning
        // even when no face was matched by position. Labels by embedding alone do not. Pruning
        // comes before the commit, which then covers its changes too.
        if (result_.get("faces_positioned") != 0 || result_.get("faces_nested") != 0) {
            result_.set("clusters_emptied", database_.prune_empty_clusters());
        }
        database_.commit();
    }

  private:
    py::object backfill(Name name) const {
        return module_[name](database_.session(), project_, "progress"_a = progress_);
    }

    py::list load_entries() const {
        py::list entries;
        for (const py::handle row : database_.hashes()) {
            const auto [id, phash] = unpack<2>(row);
            entries.append(py::make_tuple(to_int(id), phash));
        }
        return entries;
    }

    Module module_;
    Database database_;
    py::handle project_;
    py::handle progress_;
    Counters result_;
    Groups groups_;
};

Counters find_duplicates(const Module& module, py::handle session, py::handle project,
                         py::handle faiss_store, py::handle hamming_threshold,
                         py::handle face_threshold, py::handle match_faces_by_position,
                         py::handle assign_nested, py::handle inherit_location,
                         py::handle location_conflict, py::handle progress) {
    DetectionRun run(module, session, project, progress);
    // New hashes have to be in before `regroup` loads them, and groups have to exist before their
    // files can be measured.
    run.hash_files();
    run.regroup(hamming_threshold);
    run.measure_groups();
    if (switched_on(module, inherit_location, "inherit_duplicate_location") && run.found_groups()) {
        run.inherit_locations(location_conflict);
    }
    // None stands for a store that cannot be used; the matching below then runs only if matching
    // by position is switched on.
    const py::object store = store_if_filled(faiss_store);
    const bool by_position =
        switched_on(module, match_faces_by_position, "match_duplicate_faces_by_position");
    // Runs even when no groups were found, and before `match_faces`, which reads its count and
    // commits its changes.
    if (switched_on(module, assign_nested, "assign_nested_faces")) {
        run.label_nested_faces();
    }
    if (run.found_groups() && (!store.is_none() || by_position)) {
        run.match_faces(store, face_threshold, by_position);
    }
    return run.result();
}

}  // namespace

void define_detection_run(const TopLevel& module) {
    // The two thresholds are read from the module while the function is being defined, so they
    // must be set on it by then. The parameters after the star are keyword-only.
    module.function<find_duplicates>(
        "find_duplicates",
        {"session",
         "project",
         {"faiss_store", py::none()},
         "*",
         {"hamming_threshold", module["DUP_HAMMING_THRESHOLD"]},
         {"face_threshold", module["DUP_FACE_SIMILARITY"]},
         {"match_faces_by_position", py::none()},
         {"assign_nested", py::none()},
         {"inherit_location", py::none()},
         {"location_conflict", py::none()},
         {"progress", py::none()}},
        "Bring the library's duplicate groups up to date, and answer a DuplicateResult.\n\n"
        "Hashes new files, regroups all, measures the grouped ones, and carries locations and\n"
        "face labels between them. A switch left at None follows the settings. `progress` is\n"
        "called with (done, total) by the hashing, the grouping and the measuring in turn.\n\n"
        "Commits as it goes and never rolls back. Changes to nested faces stay uncommitted when\n"
        "no faces are matched across groups.");
}

}  // namespace quillmere::duplicates
