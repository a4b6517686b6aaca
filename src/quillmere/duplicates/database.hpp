#pragma once

#include <optional>
#include <vector>

#include "interop/module.hpp"
#include "quillmere/duplicates/models.hpp"

namespace quillmere::duplicates {

/// Every statement that the module runs on the caller's session. None asks for an order. Lists of
/// ids hold integers and may have any length.
class Database {
  public:
    Database(const Module& module, py::handle session) : module_(module), session_(session) {}

    py::handle session() const { return session_; }
    void commit() const { session_.attr("commit")(); }

    std::vector<File> files(const py::list& ids) const;
    std::vector<File> files_without_hash() const;
    std::vector<File> grouped_files_to_measure(py::handle metrics_version) const;

    /// Rows of (id, hash text) for the files that take part in the grouping.
    py::object hashes() const;
    void clear_groups() const;
    void record_group(const py::list& members, py::handle primary) const;
    py::set groups_of(const py::list& file_ids) const;
    /// Rows of (id, group id).
    py::object members_of(const py::list& group_ids) const;

    /// Maps of file id to (width, height).
    py::dict dimensions(const py::list& file_ids) const;
    py::dict dimensions_of_grouped_files() const;

    /// Of the whole library, unless narrowed to some files.
    std::vector<Face> all_active_faces(const std::optional<py::list>& file_ids) const;
    std::vector<Face> active_faces(const py::list& file_ids) const;
    std::vector<Face> active_faces_with_vector(const py::list& file_ids) const;

    py::set named_clusters() const;
    py::set open_clusters() const;
    /// Flushes, removes the clusters left without faces, and answers how many.
    py::object prune_empty_clusters() const;

  private:
    class Column;

    Column file(const char* name) const;
    Column face(const char* name) const;
    Column cluster(const char* name) const;

    template <class... Selected>
    py::object select(const Selected&... selected) const;
    template <class... Conditions>
    std::vector<File> files_where(const Conditions&... conditions) const;
    template <class... Conditions>
    std::vector<Face> faces_where(const Conditions&... conditions) const;
    py::dict dimensions_where(py::handle condition) const;
    py::set unrestricted_clusters_where(py::handle condition) const;

    py::object execute(py::handle statement) const { return session_.attr("execute")(statement); }
    py::object scalars(py::handle statement) const { return session_.attr("scalars")(statement); }

    Module module_;
    py::handle session_;
};

}  // namespace quillmere::duplicates
