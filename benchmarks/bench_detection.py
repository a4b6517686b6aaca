"""A complete detection run on a large library that is already hashed and measured."""

import cProfile
import pstats
import random
import shutil
import time
from collections import Counter
from contextlib import contextmanager
from unittest import mock

import numpy as np
from sqlalchemy import insert
from sqlalchemy.orm import Session

from measure import Row, duration, in_fresh_process, longer, peak_growth, verdict
from quillmere import duplicates, quality
from quillmere.db import Cluster, Face, File, open_database
from quillmere.ml_engine.vectors import VectorStore
from quillmere.projects import Project
from synthetic import hash_entries

STAGES = {
    "backfill_phashes": "hash backfill",
    "group_files": "grouping",
    "backfill_group_stats": "statistics backfill",
    "_propagate_location": "locations",
    "propagate_nested_faces": "nested faces",
    "_active_faces_by_file": "loading faces and vectors",
    "_prefetch_vectors": "loading faces and vectors",
    "_propagate_faces": "matching by embedding",
    "_propagate_faces_by_position": "matching by position",
}
SWITCHES = {"match_faces_by_position": True, "assign_nested": True, "inherit_location": True}
PEOPLE = 500


def build_library(path, photos):
    """Every tenth photo is a copy of the one before it, so a fifth are in groups."""
    rng, vectors = random.Random(0), np.random.default_rng(0)
    store, files, faces = VectorStore(), [], []
    for file_id, phash in hash_entries(photos, copies=0):
        is_copy = file_id % 10 == 0
        position = None if is_copy else rng.uniform(-60, 60)
        files.append(
            {"id": file_id, "absolute_path": "", "phash": files[-1]["phash"] if is_copy else phash}
            | {"width": 4000, "height": 3000, "quality_metrics": quality.METRICS_VERSION}
            | {"gps_lat": position, "gps_lon": position}
        )
        if not is_copy:
            embeddings = vectors.normal(size=(2, 128))
            boxes = "500,500,400,400", rng.choice(["2000,800,400,400"] * 19 + ["550,550,300,300"])
        for embedding, box in zip(embeddings, boxes, strict=True):
            person = None if is_copy or rng.random() < 0.3 else rng.randint(1, PEOPLE)
            vector_id = store.add(embedding + vectors.normal(size=128) * rng.uniform(0, 0.7))
            faces.append(
                {"file_id": file_id, "cluster_id": person, "bounding_box": box, "sharpness": 1.0}
                | {"confirmed": bool(person) and rng.random() < 0.5, "vector_index_id": vector_id}
            )
    with open_database(path).begin() as connection:
        connection.execute(insert(Cluster), [{"person_name": f"P{n}"} for n in range(PEOPLE)])
        connection.execute(insert(File), files)
        connection.execute(insert(Face), faces)
    return store


@contextmanager
def stopwatch():
    """Times the stages, by rebinding the module's names for them."""
    seconds = Counter(dict.fromkeys(STAGES.values(), 0.0))

    def timed(stage, function):
        def native_stage(*arguments, **keywords):
            start = time.perf_counter()
            result = function(*arguments, **keywords)
            seconds[stage] += time.perf_counter() - start
            return result

        return native_stage

    wrappers = {name: timed(stage, getattr(duplicates, name)) for name, stage in STAGES.items()}
    with mock.patch.multiple(duplicates, **wrappers):
        yield seconds


def run(database, store):
    scratch = shutil.copy(database, database.with_name("scratch.db"))
    with Session(open_database(scratch)) as session:
        start = time.perf_counter()
        result = duplicates.find_duplicates(session, Project(database.parent), store, **SWITCHES)
        seconds = time.perf_counter() - start
    assert min(result.faces_assigned, result.faces_positioned, result.faces_nested) > 0
    return seconds


def own_and_other_seconds(database, store):
    """Time in the module itself, and in NumPy and the application, under the profiler.

    The profiler books the module's time on its caller. It also adds its own cost there, so both
    figures are upper bounds, and what they leave for SQLAlchemy and SQLite is a lower bound.
    """
    with cProfile.Profile(builtins=False) as profile:
        run(database, store)
    own = other = 0.0
    for (file, _, function), (_, _, seconds, *_) in pstats.Stats(profile).stats.items():
        if (file, function) == (__file__, "run"):
            own += seconds
        elif "numpy" in file or "quillmere" in file:
            other += seconds
    return own, other


def measure(database, photos):
    store = build_library(database, photos)
    memory = peak_growth(lambda: run(database, store))
    total = min(run(database, store) for _ in range(2))
    with stopwatch() as stages:
        rest = run(database, store) - stages.total()
    stages["writing groups, commits, the rest"] = rest
    return total, stages, memory, own_and_other_seconds(database, store)


def time_lapse(database, photos):
    """One group with one person in every photo, named but nowhere confirmed: nothing to claim."""
    store, vectors, ids = VectorStore(), np.random.default_rng(0), range(1, photos + 1)
    person = vectors.normal(size=128)
    with Session(open_database(database)) as session:
        session.add(Cluster(id=1, person_name="P"))
        for file_id in ids:
            vector_id = store.add(person + vectors.normal(size=128) * 0.1)
            session.add(File(id=file_id, absolute_path=""))
            session.add(Face(file_id=file_id, cluster_id=1, vector_index_id=vector_id))
        session.commit()
        return peak_growth(lambda: duplicates.propagate_faces_in_group(session, store, ids))


def time_lapse_row(folder, photos=3000):
    memory = in_fresh_process(time_lapse, folder / "time-lapse.db", photos)
    matrix = np.float32().nbytes * photos**2
    return Row(
        f"peak memory for a group of {photos:,} like faces, against its matrix",
        f"{memory / 1e6:.0f} MB",
        f"{matrix / 1e6:.0f} MB",
        f"{memory / matrix:.2f} times as much",
        verdict("at most 2", memory <= 2 * matrix),
    )


def rows(folder):
    small, *_ = in_fresh_process(measure, folder / "small.db", 10_000)
    total, stages, memory, (own, other) = in_fresh_process(measure, folder / "large.db", 100_000)
    yield longer("find_duplicates, 100,000 photos, against 10,000", total, small, 13)
    for stage, seconds in stages.items():
        yield Row(f"  {stage}", duration(seconds))
    yield Row("  inside SQLAlchemy and SQLite", f"at least {1 - (own + other) / total:.0%}")
    target = verdict("at most 20%", own <= total / 5)
    yield Row("  in the module's own code", f"at most {own / total:.0%}", target=target)
    yield Row("  peak memory", f"{memory / 1e6:.0f} MB")
    yield time_lapse_row(folder)
