/*
 * Fills in missing sizes, quality metrics and face sharpness for files in duplicate groups. The
 * main loop takes files from a Backfill one at a time and hands them to a single Surveyor, which
 * keeps the two tallies that are returned at the end. The surveyor decodes a file at most once and
 * uses that image for both the quality report and the face crops. It calls the free functions
 * through the module, where they are also registered under underscored names.
 */
#include <utility>

#include "quillmere/duplicates/backfill.hpp"

namespace quillmere::duplicates {
namespace {

// An empty result matters to the caller: with current metrics and no faces left here, the file is
// not decoded at all.
std::vector<Face> unmeasured_faces(const File& file) {
    auto faces = from_python<std::vector<Face>>(file.faces());
    std::erase_if(faces, [](const Face& face) { return !face.needs_sharpness(); });
    return faces;
}

// Reading and decoding are separate steps with separate guards. An OSError while reading ends in
// no image at once, whereas a failed decode of whatever kind first goes through the check below.
std::optional<py::object> decode_upright(py::handle path) {
    const py::object open_upright = import_from("quillmere._imgio", "open_upright");
    const py::object read_for_decode = import_from("quillmere._imgio", "read_for_decode");
    const py::object confirm_empty = import_from("quillmere.bounded_io", "confirm_empty");
    const auto data = attempt(PyExc_OSError, [&] { return read_for_decode(path); });
    if (!data) {
        return std::nullopt;
    }
    auto image = attempt(PyExc_Exception, [&] {
        return open_upright(path, "data"_a = *data).attr("convert")("RGB");
    });
    // Bytes that were read but would not decode need no second look. Only when the read answered
    // None and the decode failed too is the file itself examined.
    if (!image && data->is_none()) {
        // The guard above may have hidden a stall. A file that has vanished is merely unreadable.
        completes(PyExc_OSError, [&] { confirm_empty(path); });
    }
    return image;
}

// A missing image and an analysis that raises both give an empty result, so the caller has one
// case to handle.
std::optional<py::object> analyze_quality(const std::optional<py::object>& image,
                                          py::handle quality) {
    if (!image) {
        return std::nullopt;
    }
    return attempt(PyExc_Exception, [&] { return quality.attr("analyze")(*image); });
}

// The box holds a corner and a size, but `crop` wants left, top, right and bottom. A box at x 10,
// y 20 with width 30 and height 40 becomes (10, 20, 40, 60).
py::object crop_to(py::handle image, py::handle box) {
    const py::object left = box.attr("x");
    const py::object top = box.attr("y");
    return image.attr("crop")(py::make_tuple(left, top, left + py::getattr(box, "width"),
                                             top + py::getattr(box, "height")));
}

void measure_face_sharpness(const std::vector<Face>& faces, py::handle upright,
                            py::handle quality) {
    const py::object bounding_box = import_from("quillmere.ml_engine.models", "BoundingBox");
    // The guard encloses the whole loop and not a single pass, so values set before an exception
    // stay on their faces.
    completes(PyExc_Exception, [&] {
        for (const Face& face : faces) {
            const py::object crop =
                crop_to(upright, bounding_box.attr("from_db")(face.bounding_box()));
            // A box can shrink to nothing in the crop. Such a face is passed over without a value,
            // and the loop goes on to the next.
            if (truthy(crop.attr("width")) && truthy(crop.attr("height"))) {
                face.set_sharpness(quality.attr("sharpness")(crop));
            }
        }
    });
}

/// Measures files one by one, and counts what it has filled in.
class Surveyor {
  public:
    // The Python modules are imported once here and then serve the whole run.
    explicit Surveyor(const Module& module)
        : module_(module),
          imgio_(import_from("quillmere", "_imgio")),
          bounded_io_(import_from("quillmere", "bounded_io")),
          quality_(import_from("quillmere", "quality")) {}

    py::object metrics_version() const { return quality_.attr("METRICS_VERSION"); }
    py::object stall_error() const { return bounded_io_.attr("MediaStalledError"); }
    std::pair<std::size_t, std::size_t> measured_and_sized() const { return {measured_, sized_}; }

    void survey(const File& file, const Backfill& backfill) {
        const py::object stamp = file.metrics_version();
        // None has to be tested first, because Python cannot order None against a number. If the
        // current version were 3, stamps of None and 2 would call for measuring and a stamp of 3
        // would not.
        const bool needs_metrics = stamp.is_none() || stamp < metrics_version();
        const std::vector<Face> faces = module_.call<unmeasured_faces>(file);
        // Both steps that touch the storage, the header read and the decode, run inside the watch,
        // which is given the number of files measured so far. A file that lacks only its size
        // costs a header read and no decode.
        const auto image = backfill.watch_for_stall(measured_, [&] {
            fill_size(file);
            return needs_metrics || !faces.empty() ? module_.call<decode_upright>(file.path())
                                                   : std::nullopt;
        });
        // This runs without an image too. The report is then None, and `report_columns` determines
        // what an unreadable file gets stored.
        if (needs_metrics) {
            fill_metrics(file, module_.call<analyze_quality>(image, quality_));
        }
        // Independent of the metrics: a file whose stamp is current still has its new faces
        // measured.
        if (image && !faces.empty()) {
            module_.call<measure_face_sharpness>(faces, *image, quality_);
        }
    }

  private:
    // A known size is kept. When the header yields None, the size stays unset and the tally does
    // not move.
    void fill_size(const File& file) {
        if (file.has_size()) {
            return;
        }
        const py::object size =
            bounded_io_.attr("read_header")(imgio_.attr("upright_size"), file.path());
        if (!size.is_none()) {
            file.set_size(size);
            ++sized_;
        }
    }

    // The column names come from the quality module and are set on the file by name, so a new
    // metric needs no change here. The tally counts files processed, including those whose report
    // is None.
    void fill_metrics(const File& file, const std::optional<py::object>& report) {
        const py::object columns = quality_.attr("report_columns")(to_python(report));
        for (const py::handle item : columns.attr("items")()) {
            const auto [column, value] = unpack<2>(item);
            py::setattr(file, column, value);
        }
        ++measured_;
    }

    Module module_;
    py::object imgio_;
    py::object bounded_io_;
    py::object quality_;
    std::size_t measured_ = 0;
    std::size_t sized_ = 0;
};

// The surveyor is built first because it supplies the version that selects the files and the error
// class that the backfill watches for.
std::pair<std::size_t, std::size_t> backfill_group_stats(const Module& module, py::handle session,
                                                         py::handle /*project*/,
                                                         const Number& batch_size,
                                                         py::handle progress) {
    Surveyor surveyor(module);
    const Database database(module, session);
    Backfill backfill(database, database.grouped_files_to_measure(surveyor.metrics_version()),
                      batch_size, progress, surveyor.stall_error());
    while (backfill.has_next()) {
        surveyor.survey(backfill.next(), backfill);
        // Committing comes before reporting, so a batch that is due is stored by the time
        // `progress` hears of its last file.
        backfill.commit_if_due();
        backfill.report();
    }
    // Covers the last, incomplete batch: with 120 files in batches of 50, the final 20 are stored
    // here.
    database.commit();
    return surveyor.measured_and_sized();
}

}  // namespace

void define_stats_backfill(const TopLevel& module) {
    module.function<backfill_group_stats>(
        "backfill_group_stats",
        {"session", "project", "*", {"batch_size", py::int_(50)}, {"progress", py::none()}},
        "Fill in the size, quality metrics and face sharpness of grouped files.\n\n"
        "Answers (files measured, files sized). Commits after each batch and at the end, and\n"
        "calls `progress` with (done, total) after each file. When the storage stalls, what is\n"
        "done is committed and MediaStalledError is raised with its `done` set.");
    module.function<unmeasured_faces>("_unmeasured_faces", {"file"},
                                      "The file's active faces that have no sharpness yet.");
    module.function<decode_upright>("_decode_upright", {"path"},
                                    "The upright RGB image, or None when the file is unreadable.");
    module.function<analyze_quality>("_analyze_quality", {"image", "quality"},
                                     "The image's quality report, or None when there is none.");
    module.function<measure_face_sharpness>(
        "_measure_face_sharpness", {"faces", "upright", "quality"},
        "Store each face's sharpness, stopping silently at the first face that fails.");
}

}  // namespace quillmere::duplicates
