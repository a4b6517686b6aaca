"""Small scenes, with the labels of their faces before and after."""

import tracemalloc

import numpy as np
import pytest
from sqlalchemy import event

from quillmere import duplicates
from quillmere.db import Face
from support import CLUSTER_IDS

NAMED, OPEN = {CLUSTER_IDS["ann"], CLUSTER_IDS["bob"]}, {CLUSTER_IDS["open"]}
OUTER, INNER, MOSTLY_INSIDE = "0,0,100,100", "10,10,20,20", "82,50,20,20"
HERE, NEARBY = "0,0,64,64", "8,0,64,64"


@pytest.mark.parametrize(
    ("before", "after", "counts"),
    [
        ("ann! -", "ann! ann", (1, 0, 0)),
        ("- ann!", "ann ann!", (1, 0, 0)),
        ("ann! open", "ann! ann", (1, 0, 0)),
        ("ann! bob", "ann! ann", (1, 1, 0)),
        ("ann! ann", "ann! ann!", (0, 0, 1)),
        ("ann! bob!", "ann! bob!", (0, 0, 0)),
        ("ann! hidden", "ann! hidden", (0, 0, 0)),
        ("hidden! -", "hidden! -", (0, 0, 0)),
        ("ann -", "ann -", (0, 0, 0)),
        pytest.param("ann! - -", "ann! ann -", (1, 0, 0), id="a source serves once"),
        pytest.param("- ann! bob!", "ann ann! bob!", (1, 0, 0), id="a face changes once"),
        pytest.param("ann ann! -", "ann! ann! ann", (1, 0, 1), id="confirmed, then a source"),
    ],
)
def test_nested_faces(library, before, after, counts):
    for label, box in zip(before.split(), [OUTER, INNER, MOSTLY_INSIDE], strict=False):
        library.face(1, label, box)
    result = duplicates.propagate_nested_faces(library.session)
    assert (library.labels(), result) == (after, duplicates.NestedResult(*counts))
    assert library.commits == 0


def test_nested_faces_are_the_active_ones_of_the_given_photos(library):
    for file_id, exclusion in (1, None), (2, "not a face"), (3, None):
        library.face(file_id, "ann!", OUTER)
        library.face(file_id, "-", INNER, exclusion=exclusion)
    library.settle()
    assert duplicates.propagate_nested_faces(library.session, []).filled == 0
    assert library.statements == []
    duplicates.propagate_nested_faces(library.session, np.array([1, 2]))
    assert library.labels() == "ann! ann ann! - ann! -"


# Faces as (photo, label, angle). The threshold of 0.8 lies at 36.9 degrees.
BY_EMBEDDING = {
    "confirmation travels": ([(1, "ann!", 0), (2, "-", 30)], "ann! ann!", (1, 0, 0)),
    "a suggestion stays one": ([(1, "bob", 0), (2, "-", 30)], "bob bob", (1, 0, 0)),
    "too unlike": ([(1, "ann!", 0), (2, "-", 40), (3, "ann", 40)], "ann! ann ann", (1, 0, 0)),
    "same photo": ([(1, "ann!", 0), (1, "-", 0), (1, "ann", 0)], "ann! - ann", (0, 0, 0)),
    "no vector": ([(1, "ann!", 0), (2, "-", None)], "ann! -", (0, 0, 0)),
    "correction": ([(1, "ann!", 0), (2, "bob", 0)], "ann! ann!", (1, 1, 0)),
    "two suggestions": ([(1, "ann", 0), (2, "bob", 0)], "ann bob", (0, 0, 0)),
    "twin": ([(1, "ann!", 0), (2, "ann", 30)], "ann! ann!", (0, 0, 1)),
    "untouchable": (
        [(1, "ann!", 0), (2, "open", 0), (3, "hidden", 0), (4, "bob!", 0)],
        "ann! open hidden bob!",
        (0, 0, 0),
    ),
    "one face a photo, the most alike": (
        [(1, "ann!", 0), (2, "-", 20), (2, "-", 10), (3, "-", 20)],
        "ann! - ann! ann!",
        (2, 0, 0),
    ),
    "ties go to the earlier face": (
        [(1, "bob!", 0), (2, "ann!", 0), (3, "-", 0), (3, "-", 0)],
        "bob! ann! bob! ann!",
        (2, 0, 0),
    ),
    "a corrected source hands on its new label": (
        [(1, "ann!", 0), (2, "bob", 20), (3, "-", 50)],
        "ann! ann! ann!",
        (2, 1, 0),
    ),
    "labelled faces are not twins too": (
        [(1, "ann!", 0), (2, "ann", 20), (3, "-", 25)],
        "ann! ann! ann",
        (1, 0, 1),
    ),
}


@pytest.mark.parametrize(("faces", "after", "counts"), BY_EMBEDDING.values(), ids=BY_EMBEDDING)
def test_matching_by_embedding(library, faces, after, counts):
    for photo, label, angle in faces:
        library.face(photo, label, angle=angle)
    context = {"stored": library.store.stored_ids(), "named_clusters": NAMED, "threshold": 0.8}
    result = duplicates._propagate_faces(library.session, library.store, range(5), **context)
    assert (library.labels(), result) == (after, counts)


def test_thresholds_are_tested_in_the_stores_own_precision(library):
    for photo, label, vector in (1, "ann!", [1, 0]), (2, "-", [0.7, 0.51**0.5]):
        library.face(photo, label, vector_index_id=library.store.add(vector))
    assert float(library.store.reconstruct([1])[0, 0]) < 0.7
    assert duplicates.propagate_faces_in_group(library.session, None, [1, 2], threshold=0.7) == 0
    store = library.store
    assert duplicates.propagate_faces_in_group(library.session, store, [1, 2], threshold=0.7) == 1


def test_a_large_group_of_like_faces_needs_little_more_than_its_matrix(library):
    faces = [library.face(photo, "ann", angle=0) for photo in range(400)]
    context = {"stored": library.store.stored_ids(), "named_clusters": NAMED, "threshold": 0.8}
    tracemalloc.start()
    try:
        result = duplicates._propagate_faces(None, library.store, [], faces=faces, **context)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert result == (0, 0, 0)
    assert peak < 2 * np.float32().nbytes * len(faces) ** 2


# Faces as (photo, label, box, angle). The veto lies at 63.3 degrees, confirmation at 45.6.
# Photo 3 is twice the size of the others, and the size of photo 4 is not known.
BY_POSITION = {
    "never confirms a new label": ([(1, "ann!", HERE, 0), (2, "-", NEARBY, 0)], "ann! ann", (1, 0)),
    "open cluster": ([(1, "ann", HERE), (2, "open", HERE)], "ann ann", (1, 0)),
    "scaled": ([(1, "ann", HERE), (3, "-", "0,0,128,128"), (4, "-", HERE)], "ann ann -", (1, 0)),
    "at both limits": ([(1, "ann", HERE), (2, "-", "0,0,32,64")], "ann ann", (1, 0)),
    "beyond them": ([(1, "ann", HERE), (2, "-", "0,0,31,64"), (2, "-", "bad")], "ann - -", (0, 0)),
    "veto": ([(1, "ann!", HERE, 0), (2, "-", HERE, 65)], "ann! -", (0, 0)),
    "sure correction": ([(1, "ann!", HERE, 0), (2, "bob", HERE, 45)], "ann! ann!", (1, 1)),
    "unsure correction": ([(1, "ann!", HERE, 0), (2, "bob", HERE, 60)], "ann! ann", (1, 1)),
    "blind correction": ([(1, "ann!", HERE, 0), (2, "bob", HERE)], "ann! ann", (1, 1)),
    "no twins": ([(1, "ann!", HERE, 0), (2, "ann", HERE, 0)], "ann! ann", (0, 0)),
    "same photo": ([(1, "ann!", HERE), (1, "-", HERE)], "ann! -", (0, 0)),
    "best overlap": ([(1, "ann", HERE), (2, "-", NEARBY), (2, "-", HERE)], "ann - ann", (1, 0)),
}


@pytest.mark.parametrize(("faces", "after", "counts"), BY_POSITION.values(), ids=BY_POSITION)
def test_matching_by_position(library, faces, after, counts):
    for face in faces:
        library.face(*face)
    result = duplicates._propagate_faces_by_position(
        library.session,
        range(5),
        named_clusters=NAMED,
        open_clusters=OPEN,
        dimensions={1: (256, 128), 2: (256, 128), 3: (512, 256), 4: (None, None)},
        faiss_store=library.store,
        stored=library.store.stored_ids(),
    )
    assert (library.labels(), result) == (after, counts)


@pytest.fixture
def written():
    """The columns of faces, in the order in which the application's listeners see them set."""
    names = []

    def note(face, value, old_value, initiator):
        names.append(initiator.key)

    for column in Face.cluster_id, Face.confirmed:
        event.listen(column, "set", note)
    yield names
    for column in Face.cluster_id, Face.confirmed:
        event.remove(column, "set", note)


def test_the_order_in_which_a_label_is_written(library, written):
    for face in (1, "ann!", OUTER, 0), (1, "-", INNER), (2, "-", None, 0), (3, "-", OUTER):
        library.face(*face)
    session, sizes = library.session, dict.fromkeys([1, 3], (256, 128))

    written.clear()
    duplicates.propagate_nested_faces(session)
    assert written == ["cluster_id", "confirmed"]
    written.clear()
    duplicates.propagate_faces_in_group(session, library.store, [1, 2])
    assert written == ["cluster_id", "confirmed"]
    written.clear()
    duplicates._propagate_faces_by_position(
        session, [1, 3], named_clusters=NAMED, open_clusters=OPEN, dimensions=sizes
    )
    assert written == ["confirmed", "cluster_id"]


def test_faces_are_loaded_in_chunks(library):
    faces = {1: [library.face(1)], 1001: [library.face(1001)]}
    library.face(2, exclusion="not a face")
    library.settle()
    by_file = duplicates._active_faces_by_file(library.session, range(1, 1002))
    assert len(library.statements) == 3
    assert by_file == {file_id: faces.get(file_id, []) for file_id in range(1, 1002)}
