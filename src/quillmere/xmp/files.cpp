/*
 * Reads and replaces the XMP packet inside image files. Both directions wrap the path in an
 * ImageFile and branch on is_heic: HEIC files go through the helpers of quillmere.macimage, and
 * other files are taken as JPEG content held in memory. A write builds the complete new content
 * first and only then hands it to atomic_write_bytes, so a packet that fails to parse leaves the
 * file as it was.
 */
#include "quillmere/xmp/files.hpp"

#include "quillmere/xmp/core/jpeg.hpp"
#include "quillmere/xmp/jpeg_segment.hpp"
#include "quillmere/xmp/packet.hpp"

namespace quillmere::xmp {
namespace {

py::object heic_support(const char* name) { return import_from("quillmere.macimage", name); }

// The answer depends on the suffix alone, not on the content: "A.HEIC" is lowered to ".heic" and
// asks the application, while "a.jpg" gives False. The helper is imported before the suffix is
// tested, so a failing import shows for JPEG paths too.
py::object is_heic_writable(const Module& module, py::handle path) {
    const py::object heic_write_available = heic_support("heic_write_available");
    const py::object suffix = module["Path"](path).attr("suffix").attr("lower")();
    return contains(module["_HEIC_SUFFIXES"], suffix) ? heic_write_available() : py::bool_(false);
}

// None has four causes: no stored packet, one that does not parse, one without rdf:RDF, and one
// with nothing left after the drop below.
py::object read_heic_packet(const Module& module, py::handle path) {
    const py::object raw = heic_support("read_heic_xmp")(path);
    const auto root = raw.is_none() ? std::nullopt : try_parse_packet(module, raw);
    const auto packet = root ? Packet::around(module, *root) : std::nullopt;
    if (!packet) {
        return py::none();
    }
    // This must come before serialize, which answers None for a packet that held only the dropped
    // properties.
    packet->drop_synthesized();
    return packet->serialize();
}

void atomic_write_bytes(const Module& module, py::handle path, py::handle data, bool source) {
    if (source) {
        // Both guards run before a temporary file exists, so a refusal by exception leaves nothing
        // behind.
        module["config"].attr("guard_source_write")(path);
        import_from("quillmere._imgio", "check_rewrite")(path, data);
    }
    with_scope(module["atomic_write"](path, "suffix"_a = ".tmp-metadata"), [&](py::handle tmp) {
        tmp.attr("write_bytes")(data);
        // The mode is copied while `path` still names the old file; after the replacement its
        // permissions would be gone.
        completes(PyExc_OSError, [&] { module["shutil"].attr("copymode")(path, tmp); });
    });
}

/// A HEIC packet that does not parse is read as absent, so an edit of what was read would lose it.
/// This raises its parse error.
void refuse_malformed_heic_packet(const Module& module, const ImageFile& file) {
    if (const py::object raw = heic_support("read_heic_xmp")(file.path()); !is_blank(raw)) {
        // The tree is thrown away, since only the exception matters here.
        module.call<parse_packet>(raw);
    }
}

py::object heic_content_with(const Module& module, const ImageFile& file, py::handle packet) {
    // Clearing skips the check, which is what lets a malformed packet be removed at all.
    if (!packet.is_none()) {
        refuse_malformed_heic_packet(module, file);
    }
    // None is turned into EMPTY_PACKET, so the helper is handed packet bytes in either case.
    return heic_support("rewrite_heic_metadata")(
        file.path(), "xmp_packet"_a = packet.is_none() ? module["EMPTY_PACKET"] : borrow(packet));
}

void write_file_packet(const Module& module, py::handle path, py::handle packet,
                       py::handle source) {
    const ImageFile file(module, path);
    const py::object content = file.is_heic() ? heic_content_with(module, file, packet)
                                              : module.call<set_jpeg_xmp>(file.content(), packet);
    // The writer is looked up in the module by name at each call, so a replacement set there takes
    // effect. `source` is keyword-only in its signature.
    module["atomic_write_bytes"](file.path(), content, "source"_a = source);
}

}  // namespace

// JPEG packets come back as stored, but HEIC packets are parsed and serialized again, so their
// bytes can differ from those in the file.
py::object read_file_packet(const Module& module, py::handle path) {
    const ImageFile file(module, path);
    return file.is_heic() ? module.call<read_heic_packet>(file.path())
                          : module.call<read_jpeg_xmp>(file.content());
}

bool ImageFile::is_heic() const { return truthy(module_.call<is_heic_writable>(path_)); }

// Reads the whole file to compare its first bytes, and does not look at the suffix, unlike
// is_heic.
bool ImageFile::is_jpeg() const {
    return Bytes(content()).view().starts_with(core::start_of_image);
}

py::object ImageFile::read_packet() const { return module_.call<read_file_packet>(path_); }

void define_files(const TopLevel& module) {
    // Lower case with the dot, to match the lowered suffix that is_heic_writable compares.
    module.constant("_HEIC_SUFFIXES", py::set(py::make_tuple(".heic", ".heif")));
    module.function<is_heic_writable>(
        "is_heic_writable", {"path"},
        "Whether the file is named like a HEIC file, and the application can rewrite those.");
    module.function<read_heic_packet>(
        "read_heic_packet", {"path"},
        "A HEIC file's packet less its TIFF and Exif properties; None if malformed or empty.");
    module.function<atomic_write_bytes>(
        "atomic_write_bytes", {"path", "data", "*", {"source", py::bool_(true)}},
        "Replace a file's content in one step, keeping its permissions.\n\n"
        "With `source`, the application's guards for original photos may refuse first.");
    module.function<read_file_packet>("read_file_packet", {"path"},
                                      "The packet of a JPEG or HEIC file, or None.");
    module.function<write_file_packet>(
        "write_file_packet", {"path", "packet", "*", {"source", py::bool_(true)}},
        "Rewrite a JPEG or HEIC file atomically with this packet; None clears the old one.\n\n"
        "A HEIC packet that is not well-formed can only be cleared: writing over it raises\n"
        "ValueError.");
}

}  // namespace quillmere::xmp
