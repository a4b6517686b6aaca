// Loading clusters, faces and vectors in bulk.
#pragma once

#include <utility>
#include <vector>

#include "interop/top_level.hpp"
#include "quillmere/duplicates/models.hpp"

namespace quillmere::duplicates {

/// `faiss_store`, or none when it holds no vector.
py::object store_if_filled(py::handle faiss_store);

/// One row for each face, in one request to the store.
py::object reconstruct(py::handle faiss_store, const std::vector<Face>& faces);

/// Appends `item` to `lists[key]`, starting that list if need be.
void append_under(const py::dict& lists, py::handle key, py::handle item);

/// The ids of the stored vectors, and those of the named clusters.
std::pair<py::object, py::object> propagation_context(const Module& module, py::handle session,
                                                      py::handle faiss_store);

py::dict active_faces_by_file(const Module& module, py::handle session, py::handle file_ids);

py::object prefetch_vectors(py::handle faiss_store, const std::vector<Face>& faces,
                            py::handle stored);

void define_face_loaders(const TopLevel& module);

}  // namespace quillmere::duplicates
