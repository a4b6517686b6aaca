/*
 * Computes a 64-bit perceptual hash of a picture, and reads and compares such hashes in their
 * stored text form. An image passes through grey_pixels, low_frequencies and phash_hex in turn,
 * which shrink it, transform it and write one bit per low-frequency coefficient. The transform
 * uses the matrix _DCT, built once when the module loads. HashText sets the rules for a valid
 * stored hash, and both the comparisons and the bulk HashReader go through it.
 */
#include "quillmere/duplicates/perceptual_hash.hpp"

#include <cmath>
#include <numbers>

#include "interop/number.hpp"

namespace quillmere::duplicates {
namespace {

// Stored hashes depend on the last bit of every coefficient, and so on how cosines are computed
// and in which order products are summed. All of it is left to NumPy.

Number dct_matrix(const Module& module, const Number& size) {
    const py::object np = module["np"];
    const Number n(np.attr("arange")(size.object()));
    // As a column, k combines with the row n by broadcasting into a square matrix with one
    // frequency per row.
    const Number k(n.object().attr("reshape")(-1, 1));
    // For size 32, the entry at k = 1 and n = 0 is pi * 1 * 1 / 64.
    const Number angles = std::numbers::pi * ((2 * n) + 1) * k / (2 * size);
    // For size 32 the scale is sqrt(2 / 32) = 0.25.
    const double scale = std::sqrt((2.0 / size).to_double());
    const Number matrix = Number(np.attr("cos")(angles.object())) * scale;
    const auto first_row = py::int_(0);
    // The constant row needs the smaller factor sqrt(1 / size), about 0.177 for size 32, to have
    // length 1 like the other rows. It is changed in place, so the returned matrix contains it.
    matrix.object()[first_row] =
        (Number(matrix.object()[first_row]) / std::numbers::sqrt2).object();
    return matrix;
}

Number grey_pixels(const Module& module, py::object image) {
    const py::object pillow = import_from("PIL", "Image");
    const py::object np = module["np"];
    // Anything that is not a Pillow image is taken as array data.
    if (!py::isinstance(image, pillow.attr("Image"))) {
        image = pillow.attr("fromarray")(np.attr("asarray")(image));
    }
    const py::object side = module["PHASH_INPUT_SIZE"];
    // Turning grey comes before shrinking. In the other order the rounding would differ, and new
    // hashes could stop matching stored ones.
    const py::object grey = image.attr("convert")("L");
    const py::object small =
        grey.attr("resize")(py::make_tuple(side, side), pillow.attr("LANCZOS"));
    return Number(np.attr("asarray")(small, "dtype"_a = np.attr("float64")));
}

// Multiplies from the left to transform the columns and from the right to transform the rows, then
// keeps the top left corner, where both frequencies are lowest.
py::object low_frequencies(const Module& module, const Number& pixels) {
    const Number dct(module["_DCT"]);
    const Number coefficients = matmul(matmul(dct, pixels), Number(dct.object().attr("T")));
    const py::object low = builtin("slice")(module["PHASH_GRID"]);
    return coefficients.object()[py::make_tuple(low, low)];
}

py::object phash_hex(const Module& module, const py::object& image) {
    const py::object block = low_frequencies(module, grey_pixels(module, image));
    // The comparison is strict, so a coefficient equal to the median gives 0. The median of 64
    // values lies midway between the two middle ones, so at most 32 bits are set.
    const py::object bits = compare(block, Py_GT, module["np"].attr("median")(block));
    Number value = 0;
    for (const py::handle bit : bits.attr("ravel")().attr("tolist")()) {
        // The first coefficient ends up as the highest bit: the bits 1, 0, 1 give 1, then 2, then
        // 5.
        value = (value * 2) + (truthy(bit) ? 1 : 0);
    }
    // Leading zeros are kept, because hash_int accepts the full length only.
    return "{:0{}x}"_s.format(value.object(), module["_PHASH_HEX_LEN"]);
}

// A Python Exception from opening, decoding or hashing gives none, so callers learn that it failed
// but not why.
std::optional<py::object> phash_from_path(const Module& module, py::handle path, py::handle data) {
    const py::object open_upright = import_from("quillmere._imgio", "open_upright");
    return attempt(PyExc_Exception, [&] {
        return module.call<phash_hex>(open_upright(path, "data"_a = data).attr("convert")("RGB"));
    });
}

Number hamming_distance(const Module& module, py::handle a_hex, py::handle b_hex) {
    const Rebindable<&HashText::hash_int> hash_int(module);
    const py::object a = hash_int(a_hex);
    const py::object b = hash_int(b_hex);
    // Each bit that differs is a 1 after the exclusive or: 3 ^ 5 = 6, which has two bits set, so
    // the distance is 2. A malformed text raises ValueError instead.
    return Number((a ^ b).attr("bit_count")());
}

py::object similarity_label(const Module& module, py::handle primary_hash, py::handle primary_phash,
                            py::handle member_hash, py::handle member_phash) {
    const Rebindable<&HashText::is_hashed> is_hashed(module);
    const auto same_content = [&] {
        // Two missing content hashes do not count as equal.
        return truthy(member_hash) && truthy(primary_hash) && member_hash.equal(primary_hash);
    };
    const auto same_picture = [&] {
        // Both values are tested first, since hamming_distance raises on none or UNHASHABLE. Two
        // unhashable files are therefore not duplicates by picture.
        return is_hashed(primary_phash) && is_hashed(member_phash) &&
               module.call<hamming_distance>(primary_phash, member_phash) <=
                   Number(module["DUP_EXACT_HAMMING"]);
    };
    return same_content() || same_picture() ? module["SIMILARITY_DUPLICATE"]
                                            : module["SIMILARITY_SIMILAR"];
}

}  // namespace

bool HashText::is_hashed(py::handle value) const {
    return truthy(value) && value.not_equal(unhashable_);
}

py::object HashText::hash_int(py::handle value) const {
    // The type is tested first because len would fail on none.
    if (py::isinstance<py::str>(value) && length_.equal(py::int_(py::len(value)))) {
        py::object number = checked(PyLong_FromUnicodeObject(value.ptr(), 16));
        // A minus sign and fifteen digits also have the right length and parse as a number, so the
        // sign needs its own test.
        if (number >= py::int_(0)) {
            return number;
        }
    }
    fail(PyExc_ValueError, "Not a {}-char pHash: {!r}"_s.format(length_, value));
}

std::optional<core::Hash> HashReader::operator()(py::handle text) const {
    return attempt(PyExc_ValueError, [&] {
        const core::Hash hash = PyLong_AsUnsignedLongLong(to_int(hash_int_(text)).ptr());
        // On failure the call returns the largest 64-bit value, which is also the valid hash of
        // sixteen f digits. Only the error flag tells the two apart.
        if (PyErr_Occurred() != nullptr) {
            throw py::error_already_set();
        }
        return hash;
    });
}

void define_perceptual_hash(const TopLevel& module) {
    module.function<dct_matrix>("_dct_matrix", {"size"},
                                "The orthonormal type-II cosine transform of `size` samples.");
    // Needs _dct_matrix from just above, and serves every later hash.
    module.constant("_DCT", module["_dct_matrix"](module["PHASH_INPUT_SIZE"]));

    module.function<phash_hex>(
        "phash_hex", {"image"},
        "The perceptual hash of a Pillow image or an array, as sixteen hexadecimal digits.");
    module.function<phash_from_path>(
        "phash_from_path", {"path", "*", {"data", py::none()}},
        "The perceptual hash of an image file, or None when it cannot be read or decoded.\n\n"
        "`data` is the file's content, if it has been read already.");
    module.function<hamming_distance>("hamming_distance", {"a_hex", "b_hex"},
                                      "In how many bits two perceptual hashes differ.");
    module.function<&HashText::hash_int>("_hash_int", {"value"},
                                         "A stored hash as a number; ValueError if malformed.");
    module.function<&HashText::is_hashed>(
        "is_hashed", {"value"}, "Whether a stored value is a hash, and not None or UNHASHABLE.");
    module.function<similarity_label>(
        "similarity_label", {"primary_hash", "primary_phash", "member_hash", "member_phash"},
        R"("duplicate" for equal content hashes or equal perceptual hashes, else "similar".)");
}

}  // namespace quillmere::duplicates
