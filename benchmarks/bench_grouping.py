"""Hashing, grouping and election."""

import faiss
import numpy as np
from PIL import Image
from sqlalchemy import update
from sqlalchemy.orm import Session

import baselines
from measure import Row, faster, in_fresh_process, longer, peak_growth, race, verdict
from quillmere import duplicates
from quillmere.db import File, open_database
from quillmere.projects import Project
from synthetic import hash_entries, picture


def faiss_neighbours(codes):
    index = faiss.IndexBinaryMultiHash(64, 3, 21)
    index.nflip = 2
    index.add(codes)
    return index.range_search(codes, 9)  # The radius is exclusive.


def group_and_elect(entries):
    hashes = dict(entries)
    return [duplicates.elect_primary(group, hashes) for group in duplicates.group_files(entries)]


def bytes_per_hash(count):
    entries = hash_entries(count)
    return peak_growth(lambda: duplicates.group_files(entries)) / count


def best_grouping_time(entries):
    return race(lambda: duplicates.group_files(entries))[0]


def hash_backfill(folder):
    paths = [folder / f"{seed}.jpg" for seed in range(100)]
    for seed, path in enumerate(paths):
        picture(seed, (1600, 1200), grain=8).save(path, quality=90)

    def pillow_alone():
        for path in paths:
            with Image.open(path) as image:
                image.convert("L").resize((32, 32), Image.Resampling.LANCZOS)

    with Session(open_database(folder / "hashing.db")) as session:
        session.add_all(File(absolute_path=str(path)) for path in paths)

        def backfill():
            session.execute(update(File).values(phash=None))
            assert duplicates.backfill_phashes(session, Project(folder)) == len(paths)

        times = race(backfill, pillow_alone, rounds=3)
    return longer("hash backfill, 100 JPEGs of 2 MP, against decoding and resizing", *times)


def rows(folder):
    small, large, huge = map(hash_entries, (20_000, 100_000, 1_000_000))

    expected = []
    [blockwise] = race(lambda: expected.extend(baselines.group_files(small)), rounds=1)
    assert duplicates.group_files(small) == expected
    yield faster("group 20,000 hashes, against NumPy", best_grouping_time(small), blockwise, 500)

    faiss.omp_set_num_threads(1)
    codes = np.array([int(text, 16) for _, text in large], np.uint64).view(np.uint8).reshape(-1, 8)
    [searching] = race(lambda: faiss_neighbours(codes), rounds=2)
    ours = best_grouping_time(large)
    yield faster("group 100,000 hashes, against Faiss", ours, searching, 25)
    yield longer("group 1,000,000 hashes, against 100,000", best_grouping_time(huge), ours, 60)

    memory = in_fresh_process(bytes_per_hash, len(huge))
    target = verdict("at most 200", memory <= 200)
    yield Row("  working memory", f"{memory:.0f} bytes a hash", target=target)

    identical = [(file_id, large[0][1]) for file_id, _ in large]
    times = race(lambda: group_and_elect(identical), lambda: group_and_elect(large))
    yield longer("group and elect 100,000 identical hashes, against varied", *times, 2)

    yield hash_backfill(folder)
