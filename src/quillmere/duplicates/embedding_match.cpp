/*
 * Carries labels between the faces of one group by comparing their embeddings. A `Lineup` splits
 * the faces into targets and sources, their vectors are stacked in that same order, and one matrix
 * product scores the targets against the sources. Pairs that reach the threshold and that the
 * lineup allows become claims, the winning claims are written to the faces, and targets left over
 * may then be confirmed through a twin. Row and column numbers of the matrix are places in the
 * lineup, so the order of the vectors must match it throughout.
 */
#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "interop/number.hpp"
#include "quillmere/duplicates/face_loaders.hpp"
#include "quillmere/duplicates/face_rules.hpp"
#include "quillmere/duplicates/propagation.hpp"

namespace quillmere::duplicates {
namespace {

/// A target's place among the targets, and a source's among the sources.
using Cell = std::pair<std::size_t, std::size_t>;

/// The similarity of every target to every source. NumPy computes it and holds it against the
/// threshold, because both depend on the element type: float32(0.7) is below the double 0.7.
class Similarities {
  public:
    // Each cell is the dot product of a target and a source vector. With 3 targets and 5 sources
    // of 512 numbers each, (3, 512) times (512, 5) gives a matrix of 3 rows and 5 columns.
    Similarities(py::handle targets, py::handle sources, py::handle threshold)
        : matrix_(matmul(Number(borrow(targets)), Number(sources.attr("T"))).object()),
          threshold_(threshold) {}

    std::size_t rows() const { return py::len(matrix_); }
    double score(Cell cell) const { return to_float(at(cell)); }
    bool reaches_threshold(Cell cell) const { return truthy(compare(at(cell), Py_GE, threshold_)); }

    /// For one row only: in a large group of like faces, a list of all such cells would dwarf the
    /// matrix.
    std::vector<std::size_t> columns_reaching_threshold(std::size_t row) const {
        // The row is compared in one go. `nonzero` answers a tuple with one array per dimension,
        // hence one for a row: [0.9, 0.2, 0.8] against 0.7 gives the columns 0 and 2.
        const py::object reached = compare(matrix_[to_python(row)], Py_GE, threshold_);
        const auto [columns] = unpack<1>(call_method(reached, "nonzero"));
        return from_python<std::vector<std::size_t>>(call_method(columns, "tolist"));
    }

  private:
    py::object at(Cell cell) const { return matrix_[to_python(cell)]; }

    py::object matrix_;
    // Not owned, so the caller's threshold has to outlive this object.
    py::handle threshold_;
};

/// One row for each of the faces: from `vectors` if given, else from the store.
py::object stack_vectors(const Module& module, const Lineup& lineup,
                         std::span<const core::FaceKey> keys, py::handle store,
                         py::handle vectors) {
    if (vectors.is_none()) {
        std::vector<Face> faces;
        for (const core::FaceKey& key : keys) {
            faces.push_back(lineup[key]);
        }
        return reconstruct(store, faces);
    }
    // Rows follow the order of `keys`, and `vectors` has to have an entry for each face id.
    py::list rows;
    for (const core::FaceKey& key : keys) {
        rows.append(borrow(vectors[to_python(key.id)]));
    }
    return module["np"].attr("stack")(rows);
}

std::vector<core::Claim> gather_claims(const Lineup& lineup, const Similarities& similarities) {
    std::vector<core::Claim> claims;
    for (std::size_t row = 0; row < similarities.rows(); ++row) {
        check_signals();
        for (const std::size_t column : similarities.columns_reaching_threshold(row)) {
            // The matrix takes its size from the vectors and not from the lineup, so the places
            // are checked before they index the lineup.
            if (row >= lineup.targets().size() || column >= lineup.sources().size()) {
                fail(PyExc_IndexError, "the store answered more vectors than were asked for");
            }
            const core::FaceKey target = lineup.targets()[row];
            const core::FaceKey source = lineup.sources()[column];
            if (lineup.may_claim(target, source)) {
                claims.push_back({similarities.score({row, column}), target, source,
                                  core::Confirmation::always});
            }
        }
    }
    return claims;
}

bool has_confirmed_twin(const Lineup& lineup, const FaceRules& rules,
                        const Similarities& similarities, std::size_t row) {
    const core::FaceKey target = lineup.targets()[row];
    for (std::size_t column = 0; column < lineup.sources().size(); ++column) {
        const core::FaceKey source = lineup.sources()[column];
        // The checks on the faces come first, so the matrix, which is read through Python, is
        // consulted only for pairs that qualify. Faces in the target's own file are passed over.
        if (source.file != target.file && rules.is_twin_confirmed(lineup[target], lineup[source]) &&
            similarities.reaches_threshold({row, column})) {
            return true;
        }
    }
    return false;
}

std::size_t confirm_twins(const Lineup& lineup, const FaceRules& rules,
                          const Similarities& similarities, std::span<const core::Claim> winners) {
    // Targets that won a claim have just been handled by `carry_out` and are not counted a second
    // time as twins.
    std::set<std::int64_t> relabelled;
    for (const core::Claim& claim : winners) {
        relabelled.insert(claim.target.id);
    }
    std::size_t confirmed = 0;
    for (std::size_t row = 0; row < lineup.targets().size(); ++row) {
        const core::FaceKey target = lineup.targets()[row];
        if (!lineup[target].is_confirmed() && !relabelled.contains(target.id) &&
            has_confirmed_twin(lineup, rules, similarities, row)) {
            lineup[target].confirm();
            ++confirmed;
        }
    }
    return confirmed;
}

/// Answers how many faces were labelled, corrected, and confirmed as twins.
std::array<std::size_t, 3> propagate_faces(const Module& module, py::handle session,
                                           py::handle faiss_store, py::handle member_ids,
                                           py::handle stored, py::handle named_clusters,
                                           py::handle threshold,
                                           const std::optional<std::vector<Face>>& given_faces,
                                           py::handle vectors) {
    std::vector<Face> faces =
        given_faces ? *given_faces
                    : Database(module, session).active_faces_with_vector(to_ints(member_ids));
    // The query leaves out faces without a vector id, but a list given by the caller may still
    // hold some.
    std::erase_if(faces, [](const Face& face) { return face.vector_id().is_none(); });
    // A match takes two faces, so a smaller group ends here with three zeros, before the rules are
    // built or vectors are stacked.
    if (faces.size() < 2) {
        return {};
    }
    std::erase_if(faces, [&](const Face& face) { return !face.has_vector_in(stored); });
    const FaceRules rules(module, named_clusters);
    const Lineup lineup(std::move(faces), rules, /*open_clusters=*/py::tuple());
    if (!lineup.has_both_roles()) {
        return {};
    }
    const py::object sources =
        stack_vectors(module, lineup, lineup.sources(), faiss_store, vectors);
    const py::object targets =
        stack_vectors(module, lineup, lineup.targets(), faiss_store, vectors);
    // Targets go first: swapped, the matrix would be transposed and its rows would stand for
    // sources.
    const Similarities similarities(targets, sources, threshold);

    const auto winners = core::winning_claims(gather_claims(lineup, similarities));
    // Claims are carried out before the twins are looked at, so `confirm_twins` sees the faces as
    // they are after labelling.
    const std::size_t corrected = lineup.carry_out(winners, WriteOrder::cluster_first);
    return {winners.size(), corrected, confirm_twins(lineup, rules, similarities, winners)};
}

py::object propagate_faces_in_group(const Module& module, py::handle session,
                                    py::handle faiss_store, py::handle member_ids,
                                    py::handle threshold) {
    if (store_if_filled(faiss_store).is_none()) {
        return py::int_(0);
    }
    const auto [stored, named_clusters] = module.call<propagation_context>(session, faiss_store);
    const auto [labelled, corrected, confirmed] = unpack<3>(
        module["_propagate_faces"](session, faiss_store, member_ids, "stored"_a = stored,
                                   "named_clusters"_a = named_clusters, "threshold"_a = threshold));
    // The other two counts are dropped, though the corrections and confirmations behind them have
    // been made all the same.
    return labelled;
}

}  // namespace

void define_embedding_match(const TopLevel& module) {
    // A caller that already has the faces or their vectors can pass them in; left at None, the
    // faces are queried by `member_ids` and the vectors come from the store.
    module.function<propagate_faces>(
        "_propagate_faces",
        {"session",
         "faiss_store",
         "member_ids",
         "*",
         "stored",
         "named_clusters",
         "threshold",
         {"faces", py::none()},
         {"vectors", py::none()}},
        "Match one group's faces by embedding; answers (labelled, corrected, confirmed).");
    module.function<propagate_faces_in_group>(
        "propagate_faces_in_group",
        {"session", "faiss_store", "member_ids", "*", {"threshold", module["DUP_FACE_SIMILARITY"]}},
        "Carry face labels between the given files by the similarity of their embeddings.\n\n"
        "Answers how many faces were labelled, and does not commit.");
}

}  // namespace quillmere::duplicates
