"""Editing packets and rewriting files."""

import itertools
import shutil
import subprocess
from xml.etree import ElementTree as ET

from measure import Row, faster, longer, race
from quillmere import xmp
from quillmere._atomic import atomic_write
from synthetic import picture

SIZE = 4000, 3000
FACES = [xmp.FaceRegion(f"Person {n}", 100 + 700 * n, 500, 400, 600) for n in range(5)]


def packet_rows():
    keywords = xmp.apply_keywords(None, [f"keyword {n}" for n in range(8)])
    packet = xmp.apply_regions(keywords, FACES, *SIZE)
    editing, round_trip, reading, parsing = race(
        lambda: xmp.apply_regions(packet, FACES, *SIZE),
        lambda: ET.tostring(ET.fromstring(packet), encoding="unicode"),
        lambda: xmp.read_person_regions(packet, *SIZE),
        lambda: ET.fromstring(packet),
        rounds=30,
        calls=100,
    )
    yield longer("apply_regions, against a bare parse and tostring", editing, round_trip, 1.25)
    yield longer("read_person_regions, against a bare parse", reading, parsing, 1.6)


def file_rows(path):
    picture(0, SIZE, grain=10).save(path, quality=94)
    content = path.read_bytes()
    faces = itertools.cycle([FACES, FACES[::-1]])
    work = f"write_file_regions, {len(content) / 1e6:.1f} MB JPEG"

    def write():
        assert xmp.write_file_regions(path, next(faces), *SIZE)

    def rewrite():
        with atomic_write(path, suffix=".tmp") as temporary:
            temporary.write_bytes(content)

    def exiftool():
        area = "Area={X=0.5,Y=0.5,W=0.1,H=0.2,Unit=normalized}"
        entries = ",".join(f"{{Name={face.name},Type=Face,{area}}}" for face in FACES)
        regions = f"-RegionInfo={{RegionList=[{entries}]}}"
        subprocess.run(["exiftool", "-q", "-overwrite_original", regions, path], check=True)

    ours, bare = race(write, rewrite, rounds=20)
    yield longer(f"{work}, against a bare atomic rewrite", ours, bare)
    if shutil.which("exiftool"):
        yield faster(f"{work}, against ExifTool", ours, *race(exiftool))
    else:
        yield Row(f"{work}, against ExifTool", "not measured", "not installed")


def rows(folder):
    yield from packet_rows()
    yield from file_rows(folder / "photo.jpg")
