"""Calling a public function again and again must leave nothing behind, even when it fails."""

import ctypes
import gc
import inspect
import sys
import tracemalloc
from contextlib import suppress

import pytest

from packets import MALFORMED, jpeg, microsoft, microsoft_entry, mwg, mwg_entry, packet
from quillmere import duplicates, geocode, macimage, xmp
from synthetic import city_line, picture

CALLS = 25
PUBLIC = [
    function
    for module in (duplicates, xmp, geocode)
    for name, function in vars(module).items()
    if inspect.isroutine(function) and function.__module__ == module.__name__ and name[0] != "_"
]


class Unusable:
    """Fails whatever is asked of it, a truth test included."""

    def __bool__(self):
        raise ValueError


@pytest.fixture
def arguments(library, tmp_path, monkeypatch):
    """A workable value for each parameter name."""
    for label in "ann!", "-":
        file = library.file(picture(0, (16, 16)), gps_lat=1.0, gps_lon=2.0)
        library.face(file.id, label, "0,0,9,9", angle=0)
        library.face(file.id, "-", "1,1,4,4", angle=90)
    duplicates.find_duplicates(library.session, library.project)
    stored = packet(mwg(mwg_entry("Ann")), microsoft(microsoft_entry("Bob")))
    (tmp_path / "photo.jpg").write_bytes(jpeg(stored))
    (tmp_path / "cities15000.txt").write_text(city_line("Zürich", 47.4, 8.5))
    monkeypatch.setattr(macimage, "read_heic_xmp", lambda path: stored)
    hashes = {1: "0" * 16, 2: "1" * 16, 3: "x" * 16}
    return {
        **dict.fromkeys(["a_hex", "b_hex", "value", "primary_phash", "member_phash"], hashes[2]),
        **dict.fromkeys(["name", "description", "key", "primary_hash", "member_hash"], "Ann"),
        **{"session": library.session, "project": library.project, "faiss_store": library.store},
        **{"entries": list(hashes.items()), "hashes_by_id": hashes, "image": picture(0, (16, 16))},
        **{"member_ids": [1, 2], "file_ids": [1, 2], "boxes": [(0, 0, 9, 9), (1, 1, 4, 4)]},
        **{"packet": stored, "data": jpeg(stored), "path": tmp_path / "photo.jpg", "ours": {"bob"}},
        **{"regions": [xmp.FaceRegion("Cy", 1, 2, 3, 4)], "keywords": ["a"], "query": "üri"},
        **{"width": 1000, "height": 800, "lat": 47.0, "lon": 8.0},
    }


def native_bytes():
    """What C and C++ code holds, where the sanitizer's allocator or glibc can tell."""
    process = ctypes.CDLL(None)
    if allocated := getattr(process, "__sanitizer_get_current_allocated_bytes", None):
        allocated.restype = ctypes.c_size_t
        return allocated()

    class Statistics(ctypes.Structure):
        _fields_ = (("fields", ctypes.c_size_t * 10),)

    if statistics := getattr(process, "mallinfo2", None):
        statistics.restype = Statistics
        return statistics().fields[7]
    return 0


@pytest.mark.parametrize("function", PUBLIC, ids=lambda function: function.__name__)
def test_repeated_calls_leave_nothing_behind(function, arguments, library):
    good = {
        name: arguments[name] for name in function.__signature__.parameters if name in arguments
    }
    bad = [good | {name: value} for name in good for value in (Unusable(), MALFORMED)]
    watched = [value for call in (good, *bad) for value in call.values() if type(value) is not int]

    def readings_after_calls():
        for _ in range(CALLS):
            function(**good)
            for call in bad:
                with suppress(Exception):
                    function(**call)
        library.statements.clear()
        sys._clear_type_cache()
        gc.collect()
        held = tracemalloc.get_traced_memory()[0]
        return sum(map(sys.getrefcount, watched)), held, native_bytes()

    tracemalloc.start()
    try:
        # A leak grows in every round; caches and pools only in some.
        growth = []
        before = readings_after_calls()
        while len(growth) < 8 and not any(max(step) < CALLS for step in growth):
            after = readings_after_calls()
            growth.append(
                (
                    after[0] - before[0],
                    *((a - b) / 16 for a, b in zip(after[1:], before[1:], strict=True)),
                )
            )
            before = after
    finally:
        tracemalloc.stop()
    assert max(growth[-1]) < CALLS, growth
