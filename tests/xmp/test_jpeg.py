import pytest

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
