import json
import shutil
import signal
import subprocess
from contextlib import suppress
from pathlib import Path

import pytest
from hypothesis import given
from hypothesis import strategies as st
from PIL import Image, ImageSequence

from packets import (
    DIMENSIONS,
    MALFORMED,
    RATING,
    area,
    damaged,
    jpeg,
    microsoft,
    microsoft_entry,
    mwg,
    mwg_entry,
    nested,
    nested_mwg_entry,
    outline,
    packet,
)
from quillmere import _imgio, macimage, xmp
from quillmere.xmp import FaceRegion
from support import raising, run_python
from synthetic import picture

MINE = FaceRegion("Mine", 10, 20, 30, 40)
needs_exiftool = pytest.mark.skipif(not shutil.which("exiftool"), reason="ExifTool is not on PATH")


@pytest.fixture
def photo(tmp_path):
    path = tmp_path / "photo.jpg"
    path.write_bytes(jpeg())
    return path


@pytest.fixture
def fake_heic(tmp_path, monkeypatch):
    """A HEIC file whose whole content is its packet."""
    monkeypatch.setattr(macimage, "heic_write_available", lambda: True)
    monkeypatch.setattr(macimage, "read_heic_xmp", Path.read_bytes)
    monkeypatch.setattr(macimage, "rewrite_heic_metadata", lambda path, *, xmp_packet: xmp_packet)
    monkeypatch.setattr(_imgio, "check_rewrite", lambda path, data: None)
    return tmp_path / "photo.HEIC"


def folder_content(path):
    return {file.name: file.read_bytes() for file in path.parent.iterdir()}


def test_a_file_is_rewritten_only_when_something_changes(photo):
    photo.chmod(0o640)
    link = photo.with_name("link.jpg")
    link.symlink_to(photo)
    bob = FaceRegion("Bob", 1, 2, 3, 4)
    assert not xmp.write_file_regions(link, [], 64, 64)
    assert [xmp.write_file_regions(str(link), [MINE, bob], 64, 64) for _ in range(2)] == [
        True,
        False,
    ]
    assert [xmp.remove_file_person(link, "bob") for _ in range(2)] == [True, False]
    assert xmp.read_file_regions(photo) == ((64, 64), [MINE])
    assert [xmp.strip_file_regions(link) for _ in range(2)] == [True, False]
    assert (photo.read_bytes(), photo.stat().st_mode & 0o777) == (jpeg(), 0o640)
    assert link.is_symlink()


def test_other_formats_have_nothing_to_remove_and_cannot_be_written(photo):
    photo.write_bytes(b"GIF89a")
    assert (xmp.strip_file_regions(photo), xmp.remove_file_person(photo, "Ann")) == (False, False)
    with pytest.raises(ValueError, match="not a JPEG"):
        xmp.write_file_regions(photo, [MINE], 64, 48)


ALL_NESTED = (
    f"<mwg:Regions><rdf:Description>{DIMENSIONS}<mwg:RegionList><rdf:Bag><rdf:li>"
    + nested(
        area().replace("<mwg:Area", "<mwg:Area><rdf:Description") + "</mwg:Area>", 'mwg:Name="Ann"'
    )
    + "</rdf:li></rdf:Bag></mwg:RegionList></rdf:Description></mwg:Regions>"
)
LAYOUTS = {
    "plain": mwg(mwg_entry("Ann")),
    "sequence": mwg(mwg_entry("Ann"), container="Seq"),
    "nested entry": mwg(nested_mwg_entry(" Ann ")),
    "all nested": ALL_NESTED,
    "no size": mwg(mwg_entry("Ann"), dimensions=""),
    "size zero": mwg(mwg_entry("Ann"), dimensions=DIMENSIONS.replace("1000", "0")),
    "size too small": mwg(mwg_entry("Ann"), dimensions=DIMENSIONS.replace("1000", "1")),
    "nested Microsoft": microsoft(microsoft_entry("Ann", "0.4,0.375,0.2,0.25", nest=True)),
}


@pytest.mark.parametrize("layout", LAYOUTS.values(), ids=LAYOUTS)
def test_other_peoples_faces_survive_in_any_layout(photo, layout):
    pet = mwg_entry("Rex", extra="<mwg:Type>Pet</mwg:Type>")
    others = mwg(nested_mwg_entry("MINE"), pet) + microsoft(microsoft_entry("Bob"))
    photo.write_bytes(jpeg(packet(layout, others, microsoft(microsoft_entry("bob", nest=True)))))
    assert xmp.write_file_regions(photo, [MINE], 100, 80, ours={"mine"})
    ann, bob = FaceRegion("Ann", 40, 30, 20, 20), FaceRegion("Bob", 10, 16, 30, 32)
    foreign = [ann, bob] if layout == LAYOUTS["plain"] else [bob, ann]
    assert xmp.read_file_regions(photo) == ((100, 80), [*foreign, MINE])


@pytest.mark.parametrize(
    ("owner", "name"), [(_imgio, "check_rewrite"), (Path, "write_bytes"), (shutil, "copymode")]
)
@pytest.mark.parametrize("error", [RuntimeError(), KeyboardInterrupt()])
def test_a_failed_write_leaves_no_trace(photo, monkeypatch, owner, name, error):
    before = folder_content(photo)
    monkeypatch.setattr(owner, name, raising(error))
    with pytest.raises(type(error)) as caught:
        xmp.write_file_regions(photo, [MINE], 64, 48)
    assert (caught.value, folder_content(photo)) == (error, before)


def test_guards_refuse_unless_the_file_is_no_source(photo, settings, monkeypatch):
    with pytest.raises(ValueError, match="not an image"):
        xmp.atomic_write_bytes(photo, b"junk")
    settings["read_only"] = True
    with pytest.raises(PermissionError):
        xmp.write_file_regions(photo, [MINE], 64, 48)
    assert photo.read_bytes() == jpeg()
    monkeypatch.setattr(shutil, "copymode", raising(PermissionError()))
    assert xmp.write_file_regions(photo, [MINE], 64, 48, source=0)


def test_the_atomic_scope_may_drop_a_failure(photo, monkeypatch):
    monkeypatch.setattr(xmp, "atomic_write", lambda path, suffix: suppress(AttributeError))
    xmp.atomic_write_bytes(photo, b"never written", source=False)
    assert photo.read_bytes() == jpeg()


def test_a_writer_killed_halfway_leaves_the_photo_whole(photo):
    code = """
        import os, pathlib, signal, sys
        from quillmere import xmp
        write = pathlib.Path.write_bytes

        def write_half_and_die(path, data):
            write(path, data[: len(data) // 2])
            os.kill(os.getpid(), signal.SIGKILL)

        pathlib.Path.write_bytes = write_half_and_die
        xmp.write_file_packet(sys.argv[1], xmp.EMPTY_PACKET)
    """
    assert run_python(code, photo).returncode == -signal.SIGKILL
    assert photo.read_bytes() == jpeg()


def pictures_in(path):
    with Image.open(path) as image:
        return [frame.tobytes() for frame in ImageSequence.Iterator(image)]


def test_every_picture_of_a_multi_picture_file_survives(photo):
    first, *others = (picture(seed, (64, 48)) for seed in range(3))
    first.save(photo, "MPO", save_all=True, append_images=others, xmp=packet(RATING))
    pictures = pictures_in(photo)
    assert len(set(pictures)) == 3
    for stored in xmp.apply_keywords(packet(RATING), ["sea"]), b"<a/>", None, packet(RATING):
        xmp.write_file_packet(photo, stored)
        assert (xmp.read_file_packet(photo), pictures_in(photo)) == (stored, pictures)


TAGGED = packet(mwg(mwg_entry("Ann"), nested_mwg_entry("Bob")), microsoft(microsoft_entry("Ann")))
EDITS = [
    lambda path: xmp.write_file_regions(path, [MINE], 64, 48, ours={"mine"}),
    lambda path: xmp.remove_file_person(path, "Ann"),
    xmp.strip_file_regions,
]


@given(damaged(jpeg(TAGGED), 60) | damaged(TAGGED, len(TAGGED)).map(jpeg), st.sampled_from(EDITS))
def test_a_damaged_file_is_edited_soundly_or_not_at_all(photo, monkeypatch, content, edit):
    monkeypatch.setattr(_imgio, "check_rewrite", lambda path, data: None)
    photo.write_bytes(content)
    rewritten = False
    with suppress(ValueError):
        rewritten = edit(photo)
    if rewritten:
        xmp.read_file_regions(photo)
        assert xmp.set_jpeg_xmp(photo.read_bytes(), None) == xmp.set_jpeg_xmp(content, None)
    else:
        assert folder_content(photo) == {photo.name: content}


def test_which_files_take_the_heic_route(fake_heic, monkeypatch):
    names = ["a.HEIC", "a.heif", "a.heic.jpg", ".heic", "a.heic."]
    assert list(map(xmp.is_heic_writable, names)) == [True, True, False, False, False]
    monkeypatch.setattr(macimage, "heic_write_available", lambda: False)
    assert not xmp.is_heic_writable("a.heic")
    monkeypatch.delattr(macimage, "heic_write_available")
    with pytest.raises(ImportError):
        xmp.is_heic_writable("a.jpg")


def test_heic_packets_lose_their_tiff_and_exif_properties(fake_heic):
    synthesized = nested("<tiff:Make>X</tiff:Make>", 'rdf:about="" exif:Flash="0"')
    fake_heic.write_bytes(packet(synthesized, "", "<aux:Lens/><exif:ISO/>"))
    assert outline(xmp.read_file_packet(fake_heic)) == [[], ["Lens"]]
    for stored in packet(synthesized), b"<a/>", b"":
        fake_heic.write_bytes(stored)
        assert xmp.read_file_packet(fake_heic) is None
        assert xmp.write_file_regions(fake_heic, [MINE], 64, 48)
    assert xmp.strip_file_regions(fake_heic)
    assert fake_heic.read_bytes() == xmp.EMPTY_PACKET


def test_a_malformed_heic_packet_reads_as_absent_and_can_only_be_cleared(fake_heic):
    fake_heic.write_bytes(MALFORMED)
    assert xmp.read_file_regions(fake_heic) == (None, [])
    assert not xmp.strip_file_regions(fake_heic)
    assert not xmp.write_file_regions(fake_heic, [], 64, 48)
    with pytest.raises(ValueError, match="not well-formed"):
        xmp.write_file_regions(fake_heic, [MINE], 64, 48)
    edited = xmp.apply_keywords(xmp.read_file_packet(fake_heic), ["sea"])
    with pytest.raises(ValueError, match="not well-formed"):
        xmp.write_file_packet(fake_heic, edited, source=False)
    assert fake_heic.read_bytes() == MALFORMED
    xmp.write_file_packet(fake_heic, None)
    assert fake_heic.read_bytes() == xmp.EMPTY_PACKET


@needs_exiftool
@pytest.mark.parametrize("about", ["rdf:about", "about"])
def test_exiftool_can_still_edit_a_packet_that_names_its_subject(photo, about):
    stored = packet(nested("<dc:format>image/jpeg</dc:format>", f'{about}="uuid:1"'))
    photo.write_bytes(jpeg(xmp.apply_description(xmp.apply_keywords(stored, ["sea"]), "Ashore")))
    assert xmp.write_file_regions(photo, [MINE], 64, 48)
    subprocess.run(["exiftool", "-q", "-xmp:subject+=sand", photo], check=True)
    assert xmp.read_keywords(xmp.read_file_packet(photo)) == ["sea", "sand"]


@needs_exiftool
@pytest.mark.parametrize("name", ["photo.jpg", "-photo.heic"])
def test_exiftool_reads_what_was_written(tmp_path, monkeypatch, name):
    monkeypatch.chdir(tmp_path)
    picture(0, (100, 80)).save(name)
    pixels = _imgio.open_upright(name).tobytes()
    stored = xmp.apply_description(xmp.apply_keywords(packet(RATING), ["sea", "Zoë"]), "Ashore")
    xmp.write_file_packet(name, stored)
    assert xmp.write_file_regions(name, [MINE], 100, 80)

    output = subprocess.check_output(["exiftool", "-json", "-struct", "-xmp:all", tmp_path / name])
    [found] = json.loads(output)
    assert (found["Subject"], found["Description"], found["Rating"]) == (
        ["sea", "Zoë"],
        "Ashore",
        5,
    )
    centre = {"X": 0.25, "Y": 0.5, "W": 0.3, "H": 0.5, "Unit": "normalized"}
    assert found["RegionInfo"]["RegionList"] == [{"Name": "Mine", "Type": "Face", "Area": centre}]
    corner = {"PersonDisplayName": "Mine", "Rectangle": "0.1, 0.25, 0.3, 0.5"}
    assert found["RegionInfoMP"]["Regions"] == [corner]
    assert xmp.read_file_regions(name) == ((100, 80), [MINE])
    with Image.open(name) as image:
        assert image.tobytes() == pixels
