import numpy as np
import pytest
from PIL import ExifTags, Image

from quillmere import _imgio, duplicates
from support import raising
from synthetic import picture

ZEROS, ONES = "0" * 16, "f" * 16


def numpy_hash(image):
    n = np.arange(32)
    dct = np.cos(np.pi * (2 * n + 1) * n[:, None] / 64) * np.sqrt(2 / 32)
    dct[0] /= np.sqrt(2)
    small = image.convert("L").resize((32, 32), Image.Resampling.LANCZOS)
    block = (dct @ np.asarray(small, dtype=np.float64) @ dct.T)[:8, :8]
    return np.packbits(block > np.median(block)).tobytes().hex()


@pytest.mark.parametrize(
    "image",
    [
        picture(1),
        picture(2, (7, 90)).convert("P"),
        Image.new("RGB", (40, 40)),
        # These two hash to rounding noise, which any other order of arithmetic would change.
        Image.new("L", (50, 30), 200),
        Image.linear_gradient("L"),
    ],
)
def test_hashes_are_numpys_bit_for_bit(image):
    assert duplicates.phash_hex(image) == numpy_hash(image)
    assert duplicates.phash_hex(np.asarray(image.convert("L"))) == numpy_hash(image)


def test_a_file_is_hashed_upright(tmp_path):
    exif, path = Image.Exif(), tmp_path / "sideways.png"
    exif[ExifTags.Base.Orientation] = 6
    picture(1).transpose(Image.Transpose.ROTATE_90).save(path, exif=exif)
    assert duplicates.phash_from_path(path) == numpy_hash(picture(1))
    assert duplicates.phash_from_path("absent", data=path.read_bytes()) == numpy_hash(picture(1))


def test_an_unreadable_file_has_no_hash_but_an_interrupt_passes(tmp_path, monkeypatch):
    assert duplicates.phash_from_path(tmp_path / "absent") is None
    assert duplicates.phash_from_path("x", data=b"no image") is None
    monkeypatch.setattr(_imgio, "open_upright", raising(KeyboardInterrupt()))
    with pytest.raises(KeyboardInterrupt):
        duplicates.phash_from_path("x")


def test_distance():
    assert duplicates.hamming_distance(ZEROS, ONES.upper()) == 64
    assert duplicates.hamming_distance("8" + "0" * 15, "0" * 15 + "1") == 2


@pytest.mark.parametrize("value", ["abc", ZEROS + "0", None, ZEROS.encode(), "-" + "1" * 15])
def test_a_malformed_hash_is_named(value):
    with pytest.raises(ValueError, match="pHash") as caught:
        duplicates.hamming_distance(ZEROS, value)
    assert str(caught.value) == f"Not a 16-char pHash: {value!r}"


@pytest.mark.parametrize(
    ("hashes", "label"),
    [
        (("c", None, "c", "malformed"), "duplicate"),
        ((None, ONES, None, ONES), "duplicate"),
        (("c", ZEROS, "d", "0" * 15 + "1"), "similar"),
        (("", "", "", ""), "similar"),
    ],
)
def test_similarity_label(hashes, label):
    assert duplicates.similarity_label(*hashes) == label
