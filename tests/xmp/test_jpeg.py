import struct

import pytest
from hypothesis import given
from hypothesis import strategies as st

from packets import damaged
from quillmere import xmp

SOI, SCAN = b"\xff\xd8", b"\xff\xda\x00\x02pixels\xff\xd9trailer"


def segment(marker, payload):
    return bytes([0xFF, marker]) + (len(payload) + 2).to_bytes(2, "big") + payload


def xmp_segment(packet):
    return segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + packet)


JFIF, EXIF, ICC = segment(0xE0, b"JFIF"), segment(0xE1, b"Exif"), segment(0xE2, b"ICC")
OLD, NEW = xmp_segment(b"old"), xmp_segment(b"new")


@pytest.mark.parametrize(
    ("before", "old", "after"),
    [
        (JFIF + EXIF, b"", ICC + JFIF + SCAN),
        (b"", b"", ICC + JFIF + SCAN),
        (JFIF, b"", b"\xff" + EXIF + SCAN),
        (JFIF, b"", SCAN + OLD),
        (b"", b"", b"abc"),
        (JFIF + ICC + b"\xff\xff", OLD, xmp_segment(b"second") + SCAN),
    ],
)
def test_where_the_packet_goes(before, old, after):
    data = SOI + before + old + after
    assert xmp.read_jpeg_xmp(data) == (b"old" if old else None)
    assert xmp.set_jpeg_xmp(data, b"new") == SOI + before + NEW + after
    assert xmp.set_jpeg_xmp(data, None) == SOI + before + after


@pytest.mark.parametrize(
    ("data", "message"),
    [
        (b"", "not a JPEG (missing SOI marker)"),
        (b"\x89PNG", "not a JPEG (missing SOI marker)"),
        (SOI + JFIF + b"junk", "corrupt JPEG segment structure"),
        (SOI + b"\xff\xe0\x00\x01", "corrupt JPEG segment length"),
        (SOI + JFIF[:-1], "corrupt JPEG segment length"),
    ],
)
def test_damage(data, message):
    for function in xmp.read_jpeg_xmp, lambda data: xmp.set_jpeg_xmp(data, bytes(70_000)):
        with pytest.raises(ValueError, match="JPEG") as caught:
            function(data)
        assert str(caught.value) == message


def test_damage_after_the_packet_stops_only_writing():
    data = SOI + OLD + b"junk"
    assert xmp.read_jpeg_xmp(data) == b"old"
    segments = xmp._header_segments(data)
    assert next(segments) == (0xE1, 2, 2 + len(OLD))
    with pytest.raises(ValueError, match="corrupt"):
        next(segments)
    with pytest.raises(ValueError, match="corrupt"):
        xmp.set_jpeg_xmp(data, None)


def test_packet_sizes():
    for packet in b"", bytes(65504):
        assert xmp.read_jpeg_xmp(xmp.set_jpeg_xmp(SOI, packet)) == packet
    with pytest.raises(ValueError, match="size limit"):
        xmp.set_jpeg_xmp(SOI, bytes(65505))


def picture_index(offsets, order=">", *, directory=8, fields=2, table=38, excess=0):
    """The keywords are for damaging it."""
    mark = b"MM" if order == ">" else b"II"
    return b"".join(
        [
            struct.pack(f"{order}2sHIH", mark, 42, directory, fields),
            struct.pack(f"{order}HHII", 0xB001, 4, 1, len(offsets)),
            struct.pack(f"{order}HHII4x", 0xB002, 7, 16 * len(offsets) + excess, table),
            *(struct.pack(f"{order}4I", 1000, 2000, offset, 3000) for offset in offsets),
        ]
    )


def index_segment(index):
    return segment(0xE2, b"MPF\0" + index)


@pytest.mark.parametrize("order", "<>")
@pytest.mark.parametrize("packet", [bytes(300), b"", None], ids=["longer", "shorter", "removed"])
def test_a_picture_index_follows_the_pictures_that_move(order, packet):
    new = b"" if packet is None else xmp_segment(packet)
    beyond = len(picture_index(4 * [0]) + ICC + OLD)

    def index(change):
        offsets = [0, beyond - len(OLD) - 1, beyond + change, 0x12345678 + change]
        return index_segment(picture_index(offsets, order))

    before, after = index(0), index(len(new) - len(OLD))
    for stored, expected in [
        (before + ICC + OLD, after + ICC + new),
        (OLD + before, new + before),
        (before, new + before),
    ]:
        assert xmp.set_jpeg_xmp(SOI + JFIF + stored + SCAN, packet) == SOI + JFIF + expected + SCAN


OFFSETS = [0, 5000, 6000]
INDEX = picture_index(OFFSETS)
UNUSABLE_INDEXES = {
    "no byte order": b"XX" + picture_index(OFFSETS, "<")[2:],
    "half a header": INDEX[:7],
    "directory outside": picture_index(OFFSETS, directory=len(INDEX) - 1),
    "directory too long": picture_index(OFFSETS, fields=7),
    "no table": picture_index(OFFSETS, fields=1),
    "table outside": picture_index(OFFSETS, table=2**32 - 16),
    "table too long": picture_index(OFFSETS, excess=1),
    "offset would overflow": picture_index([0, 2**32 - 1]),
}


@pytest.mark.parametrize("index", UNUSABLE_INDEXES.values(), ids=UNUSABLE_INDEXES)
def test_an_unusable_picture_index_is_left_as_it_is(index):
    head = SOI + index_segment(index)
    assert xmp.set_jpeg_xmp(head + OLD + SCAN, b"longer") == head + xmp_segment(b"longer") + SCAN


@given(st.sampled_from("<>").flatmap(lambda order: damaged(picture_index(OFFSETS, order), 38)))
def test_a_damaged_picture_index_harms_nothing_around_it(index):
    written = xmp.set_jpeg_xmp(SOI + index_segment(index) + OLD + SCAN, None)
    kept = written[len(SOI + index_segment(b"")) : -len(SCAN)]
    assert (written, len(kept)) == (SOI + index_segment(kept) + SCAN, len(index))
    assert sum(a != b for a, b in zip(index, kept, strict=True)) <= 4 * (len(index) // 16)
