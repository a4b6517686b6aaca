/*
 * Gives files that lack a perceptual hash one, taking it from the cached thumbnail where there is
 * one and from the original file otherwise. HashSources holds the two ways of getting a hash,
 * while Backfill hands out the files and decides when a batch is committed. The original is read
 * under watch_for_stall, so that a stalled storage can end the run with the count reached so far.
 * A file that gives no hash from either source gets the UNHASHABLE mark instead.
 */
#include "quillmere/duplicates/backfill.hpp"

namespace quillmere::duplicates {
namespace {

/// The two places that a file's hash can come from. Each answers none when it has none to give.
class HashSources {
  public:
    HashSources(const Module& module, py::handle project)
        : module_(module),
          project_(project),
          thumbs_(import_from("quillmere", "thumbs")),
          read_for_decode_(import_from("quillmere._imgio", "read_for_decode")),
          confirm_empty_(import_from("quillmere.bounded_io", "confirm_empty")) {}

    py::object from_thumbnail(const File& file) const {
        const py::object content_hash = file.content_hash();
        if (!truthy(content_hash)) {
            return py::none();
        }
        const py::object cached = thumbs_.attr("thumb_path")(project_, content_hash);
        return truthy(cached.attr("exists")()) ? module_["phash_from_path"](cached) : py::none();
    }

    // The hash starts as none and is assigned inside the guarded block, so a read that fails there
    // leaves none to return.
    py::object from_original(const File& file) const {
        py::object phash = py::none();
        completes(PyExc_OSError, [&] {
            const py::object path = file.path();
            const py::object data = read_for_decode_(path);
            phash = module_["phash_from_path"](path, "data"_a = data);
            // phash_from_path turns a Python Exception into none, so a none hash alone cannot tell
            // a broken picture from a read that got stuck. The check runs outside that guard, and
            // just when no data came back either.
            if (phash.is_none() && data.is_none()) {
                confirm_empty_(path);  // The decoder's guard may have hidden a stall.
            }
        });
        return phash;
    }

  private:
    Module module_;
    py::handle project_;
    py::object thumbs_;
    py::object read_for_decode_;
    py::object confirm_empty_;
};

std::size_t backfill_phashes(const Module& module, py::handle session, py::handle project,
                             const Number& batch_size, py::handle progress) {
    const HashSources sources(module, project);
    const py::object stall_error = import_from("quillmere.bounded_io", "MediaStalledError");
    const Database database(module, session);
    Backfill backfill(database, database.files_without_hash(), batch_size, progress, stall_error);
    // With nothing to hash, the function leaves before any commit or progress call.
    if (!backfill.has_next()) {
        return 0;
    }
    std::size_t filled = 0;
    while (backfill.has_next()) {
        const File file = backfill.next();
        py::object phash = sources.from_thumbnail(file);
        if (phash.is_none()) {
            // The count passed here does not yet include the current file.
            phash = backfill.watch_for_stall(filled, [&] { return sources.from_original(file); });
        }
        file.set_phash(phash.is_none() ? module["UNHASHABLE"] : phash);
        filled += phash.is_none() ? 0U : 1U;
        if (backfill.commit_if_due()) {
            backfill.report();
        }
    }
    // Covers the last, partly filled batch: with 450 files and a batch size of 200, these are the
    // final 50.
    database.commit();
    backfill.report();
    return filled;
}

}  // namespace

void define_hash_backfill(const TopLevel& module) {
    module.function<backfill_phashes>(
        "backfill_phashes",
        {"session", "project", "*", {"batch_size", py::int_(200)}, {"progress", py::none()}},
        "Hash every processed file that has no perceptual hash, and answer how many got one.\n\n"
        "A file that cannot be hashed is marked UNHASHABLE. Commits, and calls `progress` with\n"
        "(done, total), after each batch and at the end. When the storage stalls, what is done is\n"
        "committed and MediaStalledError is raised with its `done` set.");
}

}  // namespace quillmere::duplicates
