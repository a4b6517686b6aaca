/*
 * Defines the two frozen face records, one in pixels and one in fractions, and the conversion from
 * the second to the first. Both have the same fields, so one `Region` view reads either.
 */
#include "quillmere/xmp/regions.hpp"

#include <vector>

namespace quillmere::xmp {
namespace {

// The name is not part of the key. Field types are not enforced, so a float 10.0 yields "10.0" and
// a different key from 10.
py::object pixel_key(const Region& region) {
    return "{},{},{},{}"_s.format(region.x().object(), region.y().object(), region.width().object(),
                                  region.height().object());
}

Region to_pixels(const Module& module, const Region& region, double width, double height) {
    return face_region(module, region.name(), region.box().scaled(width, height));
}

// Records are constructed by position elsewhere, so this order must hold.
std::vector<Field> region_fields(const py::object& number) {
    return {{"name", builtin("str")},
            {"x", number},
            {"y", number},
            {"width", number},
            {"height", number}};
}

}  // namespace

// Each number is rounded alone, so edges can shift: x 10.4 and width 5.4 give 10 and 5, ending at
// 15 although 15.8 rounds to 16.
Region face_region(const Module& module, py::handle name, const core::Box& pixels) {
    const std::array box{round_to_int(pixels.x), round_to_int(pixels.y), round_to_int(pixels.width),
                         round_to_int(pixels.height)};
    return Region(call_object(module["FaceRegion"], name, box[0], box[1], box[2], box[3]));
}

void define_regions(const TopLevel& module) {
    module.record("FaceRegion", "A named face in pixels, by its top-left corner.",
                  Mutability::frozen, region_fields(builtin("int")),
                  {module
                       .method<pixel_key>("FaceRegion.pixel_key", {"self"},
                                          "The box as the database stores it.")
                       .as_property()});
    module.record(
        "NormalizedRegion", "A named face in fractions of the image, by its top-left corner.",
        Mutability::frozen, region_fields(builtin("float")),
        {module.method<to_pixels>("NormalizedRegion.to_pixels", {"self", "width", "height"},
                                  "The FaceRegion in an image of this size, unclipped.")});
}

}  // namespace quillmere::xmp
