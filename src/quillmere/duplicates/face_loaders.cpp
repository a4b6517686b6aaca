/*
 * Loads what face matching needs in bulk, so that later steps can work from dictionaries. The ids
 * of stored vectors are fetched first, then faces are gathered by file in chunks, and finally
 * vectors are requested for just those faces whose vector is stored. A missing store is accepted
 * by the context and vector loaders and leads to empty collections.
 */
#include "quillmere/duplicates/face_loaders.hpp"

#include <algorithm>
#include <iterator>

#include "quillmere/duplicates/database.hpp"

namespace quillmere::duplicates {

// None is tested first because asking for its length would raise.
py::object store_if_filled(py::handle faiss_store) {
    return !faiss_store.is_none() && py::len(faiss_store) > 0 ? borrow(faiss_store) : py::none();
}

py::object reconstruct(py::handle faiss_store, const std::vector<Face>& faces) {
    py::list ids;
    for (const Face& face : faces) {
        ids.append(to_int(face.vector_id()));
    }
    return faiss_store.attr("reconstruct")(ids);
}

void append_under(const py::dict& lists, py::handle key, py::handle item) {
    if (!contains(lists, key)) {
        lists[key] = py::list();
    }
    // Wrapping an existing list takes a new reference, not a copy, so the append reaches the list
    // held in the dictionary.
    py::list(lists[key]).append(item);
}

std::pair<py::object, py::object> propagation_context(const Module& module, py::handle session,
                                                      py::handle faiss_store) {
    // An empty set stands in for a missing store, so membership tests still work.
    const py::object stored = faiss_store.is_none() ? py::set() : faiss_store.attr("stored_ids")();
    return {stored, Database(module, session).named_clusters()};
}

py::dict active_faces_by_file(const Module& module, py::handle session, py::handle file_ids) {
    const py::list ids = to_ints(file_ids);
    py::dict by_file;
    for (const py::handle id : ids) {
        // Seeding each id gives files without active faces an empty list instead of a missing key.
        by_file[id] = py::list();
    }
    const Database database(module, session);
    const py::object chunk = module["_PREFETCH_CHUNK"];
    for (const py::handle start : builtin("range")(0, ids.size(), chunk)) {
        // The last slice may run past the end, which Python clips. With 1200 ids and a chunk of
        // 500, the slices start at 0, 500 and 1000, and the last holds 200 ids.
        const py::slice span(builtin("slice")(start, borrow(start) + chunk));
        for (const Face& face : database.active_faces(ids[span])) {
            append_under(by_file, face.file_id(), face);
        }
    }
    return by_file;
}

py::object prefetch_vectors(py::handle faiss_store, const std::vector<Face>& faces,
                            py::handle stored) {
    std::vector<Face> embedded;
    if (!faiss_store.is_none() && truthy(stored)) {
        std::ranges::copy_if(faces, std::back_inserter(embedded),
                             [&](const Face& face) { return face.has_vector_in(stored); });
    }
    py::object vectors = py::dict();
    if (!embedded.empty()) {
        // Rows are matched to faces by position, so `embedded` must keep its order between the
        // request and the loop.
        const py::object rows = reconstruct(faiss_store, embedded);
        for (std::size_t row = 0; row < embedded.size(); ++row) {
            vectors[embedded[row].id()] = borrow(rows[py::int_(row)]);
        }
    }
    return vectors;
}

void define_face_loaders(const TopLevel& module) {
    module.function<propagation_context>(
        "_propagation_context", {"session", "faiss_store"},
        "The ids of the stored vectors, and the ids of the named clusters.");
    module.function<active_faces_by_file>("_active_faces_by_file", {"session", "file_ids"},
                                          "Each file's active faces, by file id.");
    module.function<prefetch_vectors>("_prefetch_vectors", {"faiss_store", "faces", "stored"},
                                      "The stored vectors of the faces, by face id.");
}

}  // namespace quillmere::duplicates
