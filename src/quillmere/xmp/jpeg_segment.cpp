/*
 * Finds, replaces and removes the XMP packet in JPEG bytes, and lists the header segments for
 * Python. The parsing is done by the core functions on plain views; the code here keeps the Python
 * bytes alive while those views are in use and turns the results into Python objects. Nothing here
 * touches a file.
 */
#include "quillmere/xmp/jpeg_segment.hpp"

#include <algorithm>

#include "quillmere/xmp/core/jpeg.hpp"

namespace quillmere::xmp {
namespace {

py::object header_segments(const py::object& data) {
    // The lambda is mutable because the walk keeps its position between calls. It also captures
    // `data`, so the bytes live as long as the iterator does.
    const py::cpp_function step([data, walk = core::SegmentWalk()]() mutable -> py::object {
        if (const auto segment = walk.next(Bytes(data).view())) {
            return py::make_tuple(segment->marker, segment->start, segment->end);
        }
        return py::none();
    });
    // The two-argument form of iter calls `step` until it returns the sentinel None, so the walk
    // goes no further than the caller consumes.
    return builtin("iter")(step, py::none());
}

/// Copies the image once, straight into the result.
py::object assemble(const core::Splice& splice) {
    const std::size_t size = splice.head.size() + splice.rest.size();
    // A null source leaves the buffer uninitialized, so the loop below must fill exactly `size`
    // bytes: a head of 300 and a rest of 5000 make 5300. Writing into a bytes object is allowed
    // only until other code can see it.
    py::object content = checked(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
    char* end = PyBytes_AS_STRING(content.ptr());
    for (const auto piece : {std::string_view(splice.head), splice.rest}) {
        end = std::copy_n(piece.data(), piece.size(), end);
    }
    return content;
}

}  // namespace

py::object read_jpeg_xmp(py::handle data) {
    const Bytes jpeg(data);
    if (const auto packet = core::find_packet(jpeg.view())) {
        return py::bytes(*packet);
    }
    return py::none();
}

py::object set_jpeg_xmp(py::handle data, py::handle packet) {
    const Bytes jpeg(data);
    // Only None removes the packet. Empty bytes are passed on as a packet of length zero.
    const auto splice = packet.is_none() ? core::splice_packet(jpeg.view(), std::nullopt)
                                         : core::splice_packet(jpeg.view(), Bytes(packet).view());
    // Without a splice the caller gets its own object back, not a copy.
    return splice ? assemble(*splice) : borrow(data);
}

void define_jpeg_segment(const TopLevel& module) {
    // For the application to read. The format fixes them, so the walk does not look them up.
    module.constant("_SOI", py::bytes(core::start_of_image));
    module.constant("_XMP_SEGMENT_HEADER", py::bytes(core::xmp_signature));
    module.function<header_segments>(
        "_header_segments", {"data"},
        "Iterate lazily over (marker, start, end) of the segments before the image data.");
    module.function<read_jpeg_xmp>("read_jpeg_xmp", {"data"},
                                   "The packet in a JPEG file's content, as stored, or None.");
    module.function<set_jpeg_xmp>(
        "set_jpeg_xmp", {"data", "packet"},
        "A JPEG file's content with its packet replaced, or removed when `packet` is None.\n\n"
        "Every byte outside the XMP segment is kept, except that the offsets in a multi-picture\n"
        "index follow the pictures that move.");
}

}  // namespace quillmere::xmp
