/*
 * Labels faces in one group of photos by matching boxes that sit at the same place. Lineup sorts
 * the faces into targets and sources, and PositionMatcher turns each fitting pair into a claim
 * scored by how far the boxes overlap. Face vectors can veto a claim or make it strong enough to
 * confirm, but a pair without them is judged by its boxes alone. winning_claims then chooses among
 * the claims, and the lineup writes the chosen labels to the faces.
 */
#include <optional>
#include <utility>
#include <vector>

#include "interop/number.hpp"
#include "quillmere/duplicates/face_boxes.hpp"
#include "quillmere/duplicates/face_loaders.hpp"
#include "quillmere/duplicates/face_rules.hpp"
#include "quillmere/duplicates/propagation.hpp"

namespace quillmere::duplicates {
namespace {

// The constructor call below fills these by position, and all four are doubles, so the order of
// the fields must not change unnoticed.
struct Limits {
    double iou;
    double size_ratio;
    double veto;
    double confirm;
};

/// Decides which faces sit at the same place in their photos.
class PositionMatcher {
  public:
    // boxes_ runs parallel to lineup.faces() and is indexed by FaceKey::index, so a face without a
    // usable box still takes a slot. The matcher refers to the lineup, which must outlive it.
    PositionMatcher(const Module& module, const Lineup& lineup, py::handle dimensions,
                    Limits limits)
        : lineup_(lineup), iou_(module), limits_(limits) {
        const Rebindable<normalized_box> normalize(module);
        for (const Face& face : lineup.faces()) {
            boxes_.push_back(
                normalize(face.bounding_box(), dimensions.attr("get")(face.file_id())));
        }
    }

    std::vector<core::Claim> gather_claims(py::handle vectors) const {
        std::vector<core::Claim> claims;
        for (const core::FaceKey& target : lineup_.targets()) {
            // The loops compare each target with each source, so signals are checked once per
            // target to keep a long run interruptible.
            check_signals();
            for (const core::FaceKey& source : lineup_.sources()) {
                if (const auto found = claim(target, source, vectors)) {
                    claims.push_back(*found);
                }
            }
        }
        return claims;
    }

  private:
    std::optional<core::Claim> claim(const core::FaceKey& target, const core::FaceKey& source,
                                     py::handle vectors) const {
        const std::optional<double> score = overlap(target, source);
        // The same face can turn up as target and source, and would overlap itself perfectly, so
        // equal ids are refused.
        if (!score || target.id == source.id || !lineup_.may_claim(target, source)) {
            return std::nullopt;
        }
        const std::optional<double> similarity = cosine(target, source, vectors);
        // A missing similarity passes this test, so lacking a vector never rules a pair out.
        if (similarity && *similarity < limits_.veto) {
            return std::nullopt;
        }
        // With the default limits, a similarity of 0.40 is dropped above, 0.60 makes a claim that
        // never confirms, and 0.75 one that confirms on correction. A pair without vectors is
        // treated like 0.60.
        const bool is_convincing = similarity && *similarity >= limits_.confirm;
        return core::Claim{
            *score, target, source,
            is_convincing ? core::Confirmation::on_correction : core::Confirmation::never};
    }

    /// Nothing unless both boxes are known, and alike enough in place and size.
    std::optional<double> overlap(const core::FaceKey& target, const core::FaceKey& source) const {
        const std::optional<core::Box>& a = boxes_[target.index];
        const std::optional<core::Box>& b = boxes_[source.index];
        if (!a || !b) {
            return std::nullopt;
        }
        const double score = iou_(*a, *b);
        // An overlap exactly at the limit is still enough.
        if (score < limits_.iou || !core::similar_in_size(*a, *b, limits_.size_ratio)) {
            return std::nullopt;
        }
        return score;
    }

    // This is a plain dot product, which equals the cosine only for vectors of length 1. Nothing
    // here scales them, so the limits presume that they come normalized.
    static std::optional<double> cosine(const core::FaceKey& target, const core::FaceKey& source,
                                        py::handle vectors) {
        const auto a = from_python<std::optional<Number>>(vectors.attr("get")(target.id));
        const auto b = from_python<std::optional<Number>>(vectors.attr("get")(source.id));
        return a && b ? std::optional(to_float(matmul(*a, *b).object())) : std::nullopt;
    }

    const Lineup& lineup_;
    Rebindable<core::iou> iou_;
    Limits limits_;
    std::vector<std::optional<core::Box>> boxes_;
};

/// Answers how many faces were labelled, and how many of those corrected.
std::pair<std::size_t, std::size_t> propagate_faces_by_position(
    const Module& module, py::handle session, py::handle member_ids, py::handle named_clusters,
    py::handle open_clusters, py::handle dimensions, py::handle faiss_store, py::handle stored,
    double iou_threshold, double size_ratio, double veto, double confirm,
    const std::optional<std::vector<Face>>& given_faces, py::handle given_vectors) {
    const py::list ids = to_ints(member_ids);
    // Faces that the caller has already loaded replace the query, and the member ids then select
    // nothing.
    std::vector<Face> faces =
        given_faces ? *given_faces : Database(module, session).active_faces(ids);
    if (faces.size() < 2) {
        return {};
    }
    const FaceRules rules(module, named_clusters);
    // The faces are moved away here, so later steps must take them from the lineup.
    const Lineup lineup(std::move(faces), rules, open_clusters);
    // Without a target or without a source no claim is possible, so the boxes and vectors are not
    // prepared at all.
    if (!lineup.has_both_roles()) {
        return {};
    }
    const PositionMatcher matcher(module, lineup, dimensions,
                                  {iou_threshold, size_ratio, veto, confirm});
    // Vectors given by the caller are used as they are, and faiss_store and stored then play no
    // part.
    const py::object vectors =
        given_vectors.is_none() ? module.call<prefetch_vectors>(faiss_store, lineup.faces(), stored)
                                : borrow(given_vectors);
    const auto winners = core::winning_claims(matcher.gather_claims(vectors));
    // The confirmation is written before the cluster here, the reverse of the order used for
    // nested faces.
    return {winners.size(), lineup.carry_out(winners, WriteOrder::confirmed_first)};
}

}  // namespace

void define_position_match(const TopLevel& module) {
    module.function<propagate_faces_by_position>(
        "_propagate_faces_by_position",
        {"session",
         "member_ids",
         "*",
         "named_clusters",
         "open_clusters",
         "dimensions",
         {"faiss_store", py::none()},
         {"stored", builtin("frozenset")()},
         {"iou_threshold", module["DUP_FACE_IOU"]},
         {"size_ratio", module["DUP_FACE_SIZE_RATIO"]},
         {"veto", module["DUP_FACE_VETO_SIMILARITY"]},
         {"confirm", module["DUP_FACE_CONFIRM_SIMILARITY"]},
         {"faces", py::none()},
         {"vectors", py::none()}},
        "Match one group's faces by where they sit; answers (labelled, corrected).");
}

}  // namespace quillmere::duplicates
