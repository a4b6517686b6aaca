/*
 * Spreads face labels among files recorded as duplicates of one another. The given files are
 * widened to their whole groups, and faces, vectors and cluster sets for all these groups are
 * loaded in one go. Each group is then matched by embedding, by position, or both, and the counts
 * are summed into one result. Emptied clusters are pruned at the end if anything was labelled.
 */
#include <array>
#include <vector>

#include "quillmere/duplicates/face_loaders.hpp"
#include "quillmere/duplicates/propagation.hpp"

namespace quillmere::duplicates {
namespace {

/// The items of all the lists, one list after the other.
template <class Lists>
py::list concatenate(const Lists& lists) {
    py::list all;
    for (const py::handle list : lists) {
        for (const py::handle item : list) {
            all.append(item);
        }
    }
    return all;
}

/// Holds everything that the matchers need, so that they touch neither database nor store.
class GroupMatcher {
  public:
    // Order matters here: the stored ids must be known before vectors can be chosen, and the faces
    // must be loaded before their vectors. `matching` is kept by reference and the session as a
    // non-owning handle, so both must outlive the matcher.
    GroupMatcher(const Module& module, const Database& database, const Groups& groups,
                 const Matching& matching)
        : module_(module), session_(database.session()), matching_(matching) {
        std::tie(stored_, named_clusters_) =
            module.call<propagation_context>(session_, matching.store);
        // Only matching by position uses these two, so the extra queries are skipped when it is
        // off and the members stay empty.
        if (matching.by_position) {
            open_clusters_ = database.open_clusters();
            dimensions_ = matching.load_dimensions();
        }
        // Joining the members of all groups lets one load serve every later call to `match`.
        faces_by_file_ = module.call<active_faces_by_file>(session_, concatenate(groups));
        const auto all_faces =
            from_python<std::vector<Face>>(concatenate(faces_by_file_.attr("values")()));
        vectors_ = module.call<prefetch_vectors>(matching.store, all_faces, stored_);
    }

    void match(const py::list& members, MatchCounts& counts) const {
        std::vector<py::object> lists;
        for (const py::object& id : from_python<std::vector<py::object>>(members)) {
            // A file without an entry contributes an empty tuple, and so no faces.
            lists.push_back(faces_by_file_.attr("get")(id, py::tuple()));
        }
        const py::list faces = concatenate(lists);
        // Embedding goes first, and both passes receive the same face list. Without a store,
        // matching by position can still run.
        if (!matching_.store.is_none()) {
            match_by_embedding(members, faces, counts);
        }
        if (matching_.by_position) {
            match_by_position(members, faces, counts);
        }
    }

  private:
    void match_by_embedding(py::handle members, py::handle faces, MatchCounts& counts) const {
        // The function is looked up in the module by name for each group, and must answer exactly
        // three counts in this order.
        const auto [labelled, corrected, confirmed] =
            from_python<std::array<std::size_t, 3>>(module_["_propagate_faces"](
                session_, matching_.store, members, "stored"_a = stored_,
                "named_clusters"_a = named_clusters_, "threshold"_a = matching_.embedding_threshold,
                "faces"_a = faces, "vectors"_a = vectors_));
        counts.by_embedding += labelled;
        counts.corrected += corrected;
        counts.twins_confirmed += confirmed;
    }

    void match_by_position(py::handle members, py::handle faces, MatchCounts& counts) const {
        // This one answers two counts, as it reports no confirmed twins. Its corrections join the
        // same total as those made by embedding.
        const auto [labelled, corrected] =
            from_python<std::array<std::size_t, 2>>(module_["_propagate_faces_by_position"](
                session_, members, "named_clusters"_a = named_clusters_,
                "open_clusters"_a = open_clusters_, "dimensions"_a = dimensions_,
                "faiss_store"_a = matching_.store, "stored"_a = stored_, "faces"_a = faces,
                "vectors"_a = vectors_));
        counts.by_position += labelled;
        counts.corrected += corrected;
    }

    Module module_;
    py::handle session_;
    const Matching& matching_;
    py::object stored_;
    py::object named_clusters_;
    py::set open_clusters_;
    py::dict dimensions_;
    py::dict faces_by_file_;
    py::object vectors_;
};

/// The whole groups that the files belong to, in the database's order.
Groups groups_around(const Database& database, const py::list& file_ids) {
    // With no file ids the query is skipped, and an empty set leads to the early return.
    const py::set group_ids = file_ids.empty() ? py::set() : database.groups_of(file_ids);
    if (group_ids.empty()) {
        return {};
    }
    const py::dict members;
    for (const py::handle row : database.members_of(py::list(group_ids))) {
        const auto [id, group] = unpack<2>(row);
        // Rows (7, 1), (8, 1) and (9, 2) become group 1 with files 7 and 8, and group 2 with file
        // 9.
        append_under(members, to_int(group), to_int(id));
    }
    auto groups = from_python<Groups>(members.attr("values")());
    // A group with a single listed file has nothing to pass a label to. In the example above,
    // group 2 is dropped.
    std::erase_if(groups, [](const py::list& group) { return group.size() < 2; });
    return groups;
}

Counters propagate_within_duplicate_groups(const Module& module, py::handle session,
                                           py::handle faiss_store, py::handle file_ids,
                                           py::handle match_by_position) {
    Counters result(module["GroupPropagation"]());
    const Database database(module, session);
    const Groups groups = groups_around(database, to_ints(file_ids));
    // Returns the fresh result before the store or the settings are consulted.
    if (groups.empty()) {
        return result;
    }
    const Matching matching{
        .store = store_if_filled(faiss_store),
        .embedding_threshold = module["DUP_FACE_SIMILARITY"],
        .by_position = switched_on(module, match_by_position, "match_duplicate_faces_by_position"),
        .load_dimensions = [&] { return database.dimensions(concatenate(groups)); },
    };
    const MatchCounts counts = match_groups(module, database, groups, matching);
    result.add("labelled", counts.by_embedding + counts.by_position);
    result.add("corrected", counts.corrected);
    result.add("confirmed", counts.twins_confirmed);
    // Relabelling can leave a cluster without faces. Confirmed twins alone do not trigger the
    // pruning.
    if (result.get("labelled") != 0) {
        result.set("clusters_emptied", database.prune_empty_clusters());
    }
    return result;
}

}  // namespace

// One matcher serves all groups, so the bulk loading happens once, before the first group. The
// counts accumulate across groups.
MatchCounts match_groups(const Module& module, const Database& database, const Groups& groups,
                         const Matching& matching) {
    const GroupMatcher matcher(module, database, groups, matching);
    MatchCounts counts;
    for (const py::list& members : groups) {
        matcher.match(members, counts);
    }
    return counts;
}

// None means the setting decides; any other argument wins by its truth value. Passing False
// therefore switches matching off even when the setting is on.
bool switched_on(const Module& module, py::handle argument, const char* setting) {
    return truthy(argument.is_none() ? module["config"].attr(setting)() : borrow(argument));
}

void define_group_propagation(const TopLevel& module) {
    // The asterisk makes `match_by_position` keyword-only, and its None default hands the choice
    // to the setting.
    module.function<propagate_within_duplicate_groups>(
        "propagate_within_duplicate_groups",
        {"session", "faiss_store", "file_ids", "*", {"match_by_position", py::none()}},
        "Carry face labels through the recorded duplicate groups that the given files are in.\n\n"
        "Matches by embedding when the store holds vectors, and by position when that is switched\n"
        "on here or in the settings. Answers a GroupPropagation and does not commit.");
}

}  // namespace quillmere::duplicates
