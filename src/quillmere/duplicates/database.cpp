/*
 * Builds SQLAlchemy statements out of the module's Python models and runs them on the caller's
 * session. A `Column` wraps one model attribute and turns comparisons into SQL conditions, which
 * `where` joins with AND. Queries for whole files and faces end in `files_where` and
 * `faces_where`, which convert the scalars to C++ objects, while the others hand back Python rows,
 * sets or dicts. `clear_groups` and `record_group` only execute their updates, so the changes last
 * only once the session is committed.
 */
#include "quillmere/duplicates/database.hpp"

namespace quillmere::duplicates {
namespace {

/// Some builds of SQLite accept no more than 999 parameters in a statement.
constexpr std::size_t max_bound_ids = 900;

template <class... Conditions>
py::object where(py::handle statement, const Conditions&... conditions) {
    return statement.attr("where")(conditions...);
}

}  // namespace

class Database::Column : public View {
  public:
    using View::View;

    py::object is_null() const { return attr("is_")(py::none()); }
    py::object is_not_null() const { return attr("is_not")(py::none()); }
    // Keeps the rows where the column is NULL as well, which a plain `!=` would drop.
    py::object is_not_true() const { return attr("is_not")(true); }
    // SQLAlchemy overloads the comparison operators, so `compare` yields a condition for the
    // statement and not a truth value.
    py::object equals(py::handle value) const { return compare(*this, Py_EQ, value); }
    py::object differs_from(py::handle value) const { return compare(*this, Py_NE, value); }
    py::object is_below(py::handle value) const { return compare(*this, Py_LT, value); }
    py::object is_selected_by(py::handle subquery) const { return attr("in_")(subquery); }

    /// A long list is written into the statement. It stays one statement, so the rows keep their
    /// order, and `to_ints` sees to it that nothing but digits gets in.
    py::object is_among(const py::list& ids) const {
        // Up to 900 ids are bound one by one, which leaves room under 999 for the statement's
        // other parameters, such as the new group id in `record_group`. With 901 the values are
        // rendered into the text instead. An empty list matches no row.
        if (ids.size() <= max_bound_ids) {
            return attr("in_")(ids);
        }
        return attr("in_")(import_from("sqlalchemy", "bindparam")(
            py::none(), to_ints(ids), "expanding"_a = true, "literal_execute"_a = true));
    }
};

Database::Column Database::file(const char* name) const {
    return Column(module_["File"].attr(name));
}

Database::Column Database::face(const char* name) const {
    return Column(module_["Face"].attr(name));
}

Database::Column Database::cluster(const char* name) const {
    return Column(module_["Cluster"].attr(name));
}

template <class... Selected>
py::object Database::select(const Selected&... selected) const {
    return module_["select"](selected...);
}

template <class... Conditions>
std::vector<File> Database::files_where(const Conditions&... conditions) const {
    return from_python<std::vector<File>>(scalars(where(select(module_["File"]), conditions...)));
}

template <class... Conditions>
std::vector<Face> Database::faces_where(const Conditions&... conditions) const {
    return from_python<std::vector<Face>>(scalars(where(select(module_["Face"]), conditions...)));
}

std::vector<File> Database::files(const py::list& ids) const {
    return files_where(file("id").is_among(ids));
}

std::vector<File> Database::files_without_hash() const {
    return files_where(file("phash").is_null(),
                       file("status").equals(module_["FileStatus"].attr("PROCESSED")));
}

// NULL compared with the current version is not true in SQL, so files never measured need the
// `is_null` test beside `is_below`. With version 3, files at NULL, 1 and 2 are picked, and one at
// 3 only if it lacks a width or has an active face without sharpness.
std::vector<File> Database::grouped_files_to_measure(py::handle metrics_version) const {
    const py::object unmeasured_faces =
        where(select(face("file_id")), face("sharpness").is_null(), face("exclusion").is_null());
    return files_where(file("dup_group_id").is_not_null(),
                       module_["or_"](file("width").is_null(), file("quality_metrics").is_null(),
                                      file("quality_metrics").is_below(metrics_version),
                                      file("id").is_selected_by(unmeasured_faces)));
}

py::object Database::hashes() const {
    const py::object statement =
        where(select(file("id"), file("phash")),
              file("status").differs_from(module_["FileStatus"].attr("MISSING")),
              file("phash").is_not_null(), file("phash").differs_from(module_["UNHASHABLE"]));
    return execute(statement).attr("all")();
}

void Database::clear_groups() const {
    // Has no condition, so files that end up in no new group lose their old id too.
    execute(module_["update"](module_["File"]).attr("values")("dup_group_id"_a = py::none()));
}

// The value of `primary` is written to every member and so doubles as the id of the group.
void Database::record_group(const py::list& members, py::handle primary) const {
    const py::object statement =
        where(module_["update"](module_["File"]), file("id").is_among(members))
            .attr("values")("dup_group_id"_a = primary);
    // By default the session would test every object it has loaded, once for each group.
    execute(statement.attr("execution_options")("synchronize_session"_a = "fetch"));
}

// Several files of one group yield its id once, and files without a group yield nothing.
py::set Database::groups_of(const py::list& file_ids) const {
    const Column group = file("dup_group_id");
    return {
        to_ints(scalars(where(select(group), file("id").is_among(file_ids), group.is_not_null())))};
}

py::object Database::members_of(const py::list& group_ids) const {
    const Column group = file("dup_group_id");
    return execute(where(select(file("id"), group), group.is_among(group_ids)));
}

py::dict Database::dimensions(const py::list& file_ids) const {
    return dimensions_where(file("id").is_among(file_ids));
}

py::dict Database::dimensions_of_grouped_files() const {
    return dimensions_where(file("dup_group_id").is_not_null());
}

py::dict Database::dimensions_where(py::handle condition) const {
    py::dict sizes;
    for (const py::handle row :
         execute(where(select(file("id"), file("width"), file("height")), condition))) {
        // Width and height go in as they are, so a NULL in the database becomes None in the tuple.
        const auto [id, width, height] = unpack<3>(row);
        sizes[to_int(id)] = py::make_tuple(width, height);
    }
    return sizes;
}

// Only a missing list means the whole library; an empty one means no files and gives no faces.
std::vector<Face> Database::all_active_faces(const std::optional<py::list>& file_ids) const {
    const py::object is_active = face("exclusion").is_null();
    return file_ids ? faces_where(is_active, face("file_id").is_among(*file_ids))
                    : faces_where(is_active);
}

std::vector<Face> Database::active_faces(const py::list& file_ids) const {
    return faces_where(face("file_id").is_among(file_ids), face("exclusion").is_null());
}

std::vector<Face> Database::active_faces_with_vector(const py::list& file_ids) const {
    return faces_where(face("file_id").is_among(file_ids), face("exclusion").is_null(),
                       face("vector_index_id").is_not_null());
}

py::set Database::named_clusters() const {
    return unrestricted_clusters_where(cluster("person_name").is_not_null());
}

py::set Database::open_clusters() const {
    return unrestricted_clusters_where(cluster("person_name").is_null());
}

// Clusters whose `restricted` is NULL count as unrestricted, because of `is_not_true`.
py::set Database::unrestricted_clusters_where(py::handle condition) const {
    return {to_ints(
        scalars(where(select(cluster("id")), condition, cluster("restricted").is_not_true())))};
}

py::object Database::prune_empty_clusters() const {
    const py::object prune = import_from("quillmere.ml_engine.clustering", "prune_empty_clusters");
    // With autoflush off, a query for empty clusters would otherwise miss label changes still
    // pending in the session.
    session_.attr("flush")();
    return prune(session_);
}

}  // namespace quillmere::duplicates
