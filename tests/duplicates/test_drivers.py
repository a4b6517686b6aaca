"""The detection run, and the driver for groups that are already recorded."""

import sqlite3

import pytest
from sqlalchemy import insert

from quillmere import config, duplicates, quality
from quillmere.db import Cluster, Face, File, FileStatus
from quillmere.duplicates import DuplicateResult, GroupPropagation
from quillmere.ml_engine.vectors import VectorStore
from support import raising
from synthetic import picture

OFF = {"inherit_location": False, "assign_nested": False, "match_faces_by_position": False}
MEASURED = {"width": 100, "height": 100, "quality_metrics": quality.METRICS_VERSION}


def run(library, store=None, **keywords):
    library.settle()
    return duplicates.find_duplicates(library.session, library.project, store, **keywords)


@pytest.fixture
def scene(library):
    """Two copies of a photo, with work for each kind of propagation; and a photo on its own."""
    library.file(phash="0" * 16, dup_group_id=1, gps_lat=1.0, gps_lon=2.0, **MEASURED)
    library.file(phash="0" * 16, dup_group_id=1, gps_lat=5.0, gps_lon=2.0, **MEASURED)
    library.file(phash="f" * 16, **MEASURED)
    for face in [
        *[(1, "ann!", "0,0,9,9", 0), (2, "-", "50,0,9,9", 0)],  # Alike, but elsewhere.
        *[(1, "bob!", "0,50,9,9"), (2, "open", "0,50,9,9")],  # At the same place.
        *[(3, "ann!", "0,0,50,50"), (3, "-", "5,5,9,9")],  # Nested.
    ]:
        library.face(*face, sharpness=1.0)
    library.settle()
    return library


def test_a_run_from_image_files_to_groups(library):
    library.file(picture(1), dup_group_id=9)
    for size in (640, 480), (320, 240), (160, 120):
        library.file(picture(2, size))
    library.file(phash=duplicates.phash_hex(picture(2)), status=FileStatus.MISSING, dup_group_id=2)
    library.file(phash="malformed", dup_group_id=2)
    library.file()
    reports = []

    result = run(library, progress=reports.append, **OFF)
    assert result == DuplicateResult(groups=1, members=3, hashed=4, measured=3, sized=3)
    primary = duplicates.elect_primary([2, 3, 4], dict(enumerate(library.committed(File.phash), 1)))
    assert library.committed(File.dup_group_id) == [None, *[primary] * 3, None, None, None]
    assert reports == [(5, 5), (4, 4), (1, 3), (2, 3), (3, 3)]
    assert run(library, **OFF) == DuplicateResult(groups=1, members=3)
    assert run(library, hamming_threshold=64, **OFF).members == 4


def test_switches_left_open_follow_the_settings(scene, settings):
    settings["duplicate_location_conflict"] = "overwrite"
    result = run(scene, scene.store, location_conflict="")
    counts = {"faces_assigned": 1, "faces_positioned": 1, "faces_nested": 1, "clusters_emptied": 2}
    assert result == DuplicateResult(groups=1, members=2, locations_overwritten=1, **counts)
    scene.session.rollback()
    assert scene.labels() == "ann! ann! bob! bob ann! ann"
    assert scene.committed(File.gps_lat) == [1.0, 1.0, None]


@pytest.mark.parametrize(
    ("switch", "counts", "committed", "commits"),
    [
        (None, {}, "ann! - bob! open ann! -", 2),
        ("inherit_location", {"locations_conflicted": 1}, "ann! - bob! open ann! -", 3),
        ("assign_nested", {"faces_nested": 1}, "ann! - bob! open ann! -", 2),
        ("store", {"faces_assigned": 1}, "ann! ann! bob! open ann! -", 3),
        (
            "match_faces_by_position",
            {"faces_positioned": 1, "clusters_emptied": 2},
            "ann! - bob! bob ann! -",
            3,
        ),
    ],
)
def test_what_each_switch_alone_commits(scene, monkeypatch, switch, counts, committed, commits):
    monkeypatch.delattr(config, "settings")
    switches = {name: name == switch for name in OFF}
    store = scene.store if switch == "store" else VectorStore()
    result = run(scene, store, location_conflict="keep", **switches)
    scene.session.rollback()
    assert result == DuplicateResult(groups=1, members=2, **counts)
    assert (scene.labels(), scene.commits) == (committed, commits)


def test_an_error_passes_with_nothing_rolled_back_and_nothing_more_committed(scene, monkeypatch):
    error = LookupError()
    monkeypatch.setattr(scene.store, "reconstruct", raising(error))
    with pytest.raises(LookupError) as caught:
        run(scene, scene.store, location_conflict="overwrite")
    assert caught.value is error
    assert scene.committed(File.gps_lat) == [1.0, 1.0, None]
    assert scene.committed(Face.cluster_id)[-1] is None
    assert scene.labels() == "ann! - bob! open ann! ann"


def test_files_that_the_caller_holds_learn_their_group(library):
    library.session.expire_on_commit = False
    files = [library.file(phash=digit * 16, dup_group_id=7, **MEASURED) for digit in "00f"]
    run(library, **OFF)
    assert [file.dup_group_id for file in files] == [1, 1, None]


def test_one_member_brings_in_its_whole_group_and_nothing_is_committed(scene):
    result = duplicates.propagate_within_duplicate_groups(scene.session, scene.store, iter([2, 3]))
    assert result == GroupPropagation(labelled=2, clusters_emptied=2)
    assert scene.labels() == "ann! ann! bob! bob ann! -"
    assert (scene.commits, len(scene.committed(Cluster.id))) == (0, 4)


def test_the_group_driver_reads_its_threshold_at_each_call(scene, monkeypatch):
    def propagate(file_ids):
        return duplicates.propagate_within_duplicate_groups(
            scene.session, scene.store, file_ids, match_by_position=False
        )

    assert (propagate([]), scene.statements) == (GroupPropagation(), [])
    with monkeypatch.context() as patch:
        patch.setattr(duplicates, "DUP_FACE_SIMILARITY", 1.5)
        assert propagate([1]) == GroupPropagation()
    assert propagate([1]).labelled == 1


def test_more_ids_than_a_statement_takes_parameters(scene):
    count, session = 1200, scene.session
    copies = [{"absolute_path": "", "phash": "0" * 16, **MEASURED}] * count
    session.execute(insert(File), copies)
    session.connection().connection.setlimit(sqlite3.SQLITE_LIMIT_VARIABLE_NUMBER, 999)
    everything = range(300_000)

    assert duplicates.propagate_nested_faces(session, everything).filled == 1
    result = run(scene, **OFF | {"inherit_location": True})
    assert (result.members, result.locations_filled) == (count + 2, count)
    assert duplicates.propagate_within_duplicate_groups(session, None, everything).labelled == 1
    assert duplicates.propagate_faces_in_group(session, scene.store, everything) == 1
