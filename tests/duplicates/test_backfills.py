from pathlib import Path

import pytest

from quillmere import _imgio, bounded_io, duplicates, quality, thumbs
from quillmere.db import Face, File, FileStatus
from support import raising
from synthetic import picture

BACKFILLS = [duplicates.backfill_phashes, duplicates.backfill_group_stats]


def backfill(function, library, **keywords):
    library.settle()
    return function(library.session, library.project, **keywords)


def test_hashes_come_from_the_thumbnail_or_else_the_file(library):
    good, broken = (thumbs.thumb_path(library.project, name) for name in ("good", "broken"))
    good.parent.mkdir()
    picture(1).save(good, "PNG")
    broken.write_bytes(b"no image")
    for content_hash in "good", "broken", "absent", None:
        library.file(picture(2), hash=content_hash)
    library.file()
    Path(library.file().absolute_path).write_bytes(b"no image")
    library.file(picture(2), status=FileStatus.PENDING)

    assert backfill(duplicates.backfill_phashes, library) == 4
    one, two = (duplicates.phash_hex(picture(seed)) for seed in (1, 2))
    assert library.committed(File.phash) == [one, two, two, two, "", "", None]
    assert (backfill(duplicates.backfill_phashes, library), library.commits) == (0, 0)


@pytest.mark.parametrize(
    ("function", "count", "done", "commits"),
    [
        (duplicates.backfill_phashes, 5, [2, 4, 5], 3),
        (duplicates.backfill_phashes, 4, [2, 4, 4], 3),
        (duplicates.backfill_group_stats, 4, [1, 2, 3, 4], 3),
        (duplicates.backfill_group_stats, 0, [], 1),
    ],
)
def test_commits_and_progress(library, function, count, done, commits):
    for _ in range(count):
        library.file(dup_group_id=1)
    reports = []
    backfill(function, library, batch_size=2, progress=reports.append)
    assert (reports, library.commits) == ([(n, count) for n in done], commits)


@pytest.mark.parametrize("function", BACKFILLS)
def test_a_batch_size_of_zero_is_an_error_not_a_crash(library, function):
    library.file(dup_group_id=1)
    with pytest.raises(ZeroDivisionError):
        backfill(function, library, batch_size=0)
    assert library.commits == 0


@pytest.mark.parametrize(
    ("function", "done", "column", "filled"),
    [
        (duplicates.backfill_phashes, 1, File.phash, [True, True, False, False]),
        (duplicates.backfill_group_stats, 2, File.width, [True, False, True, False]),
    ],
)
def test_a_stall_commits_what_is_done(library, monkeypatch, function, done, column, filled):
    files = [library.file(image, dup_group_id=1) for image in (picture(0), None, *[picture(0)] * 2)]
    stall, read, stalling = bounded_io.MediaStalledError(), _imgio.read_for_decode, files[2]

    def read_or_stall(path):
        if path == stalling.absolute_path:
            raise stall
        return read(path)

    monkeypatch.setattr(_imgio, "read_for_decode", read_or_stall)
    with pytest.raises(bounded_io.MediaStalledError) as caught:
        backfill(function, library)
    assert (caught.value, stall.done) == (stall, done)
    assert [value is not None for value in library.committed(column)] == filled


@pytest.mark.parametrize(
    ("function", "result"), [(BACKFILLS[0], 0), (BACKFILLS[1], (1, 0))], ids=["hashes", "stats"]
)
def test_a_streamed_file_that_fails_may_have_stalled_or_just_vanished(
    library, monkeypatch, function, result
):
    library.file(dup_group_id=1)
    monkeypatch.setattr(_imgio, "read_for_decode", lambda path: None)
    with monkeypatch.context() as patch:
        patch.setattr(bounded_io, "confirm_empty", raising(bounded_io.MediaStalledError()))
        with pytest.raises(bounded_io.MediaStalledError):
            backfill(function, library)
    assert backfill(function, library) == result


def test_a_commit_that_fails_after_a_stall_still_tells_of_the_stall(library, monkeypatch):
    library.file()
    monkeypatch.setattr(_imgio, "read_for_decode", raising(bounded_io.MediaStalledError()))
    monkeypatch.setattr(library.session, "commit", raising(RuntimeError()))
    with pytest.raises(RuntimeError) as caught:
        duplicates.backfill_phashes(library.session, library.project)
    assert isinstance(caught.value.__context__, bounded_io.MediaStalledError)


def test_only_what_is_missing_is_measured(library):
    current = {"quality_metrics": quality.METRICS_VERSION, "dup_group_id": 1}
    library.file(picture(0), dup_group_id=1)
    library.file(picture(0), dup_group_id=1, quality_metrics=0, width=5)
    library.file(picture(0), **current)
    library.file(picture(0))
    complete = library.file(picture(0), width=5, **current)
    library.face(complete.id, box="0,0,9,9", exclusion="not a face")

    assert backfill(duplicates.backfill_group_stats, library) == (2, 2)
    assert library.committed(File.height) == [240, None, 240, None, None]
    sharpness = quality.sharpness(picture(0))
    assert library.committed(File.sharpness) == [sharpness, sharpness, None, None, None]
    assert library.committed(Face.sharpness) == [None]


def test_an_empty_face_box_is_skipped_and_a_bad_one_ends_the_files_faces(library, monkeypatch):
    monkeypatch.setattr(quality, "analyze", raising(RuntimeError()))
    file = library.file(picture(0), dup_group_id=1)
    for box in "0,0,0,9", "10,20,30,40", "bad", "0,0,9,9":
        library.face(file.id, box=box)
    assert backfill(duplicates.backfill_group_stats, library) == (1, 1)
    sharpness = quality.sharpness(picture(0).crop((10, 20, 40, 60)))
    assert library.committed(Face.sharpness) == [None, sharpness, None, None]
