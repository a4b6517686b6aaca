import _thread
import random
import signal
import threading

import numpy as np
import pytest

import baselines
from quillmere import duplicates
from support import raising
from synthetic import hash_entries


def entries_of(hashes):
    return [(file_id, f"{value:016x}") for file_id, value in enumerate(hashes)]


def flipped(rng, value, bits):
    return value ^ sum(1 << bit for bit in rng.sample(range(64), bits))


@pytest.mark.parametrize("threshold", [-1, 0, 1, 2, 5, 8, 8.5, 11, 14, 17, 20, 64, 10**400])
def test_groups_are_those_of_comparing_all_pairs(threshold):
    entries = hash_entries(1500 if threshold < 20 else 200, copies=0.6, max_flips=14)
    random.Random(0).shuffle(entries)
    expected = baselines.group_files(entries, min(threshold, 64))
    assert duplicates.group_files(entries, threshold=threshold) == expected


def test_hashes_that_crowd_into_few_buckets():
    rng = random.Random(0)
    entries = entries_of(rng.getrandbits(22) << rng.choice([0, 20, 42]) for _ in range(2500))
    assert duplicates.group_files(entries, threshold=3) == baselines.group_files(entries, 3)


@pytest.mark.parametrize(
    ("count", "threshold"), [(20_000, 3), (20_000, 8), (150_000, 8), (9000, 11)]
)
def test_no_pair_at_the_threshold_is_missed_however_the_bits_are_cut_up(count, threshold):
    rng = random.Random(count)
    originals = [rng.getrandbits(64) for _ in range(count // 2)]
    hashes = originals + [flipped(rng, value, threshold) for value in originals]
    groups = duplicates.group_files(entries_of(hashes), threshold=threshold)
    group_of = {member: group[0] for group in groups for member in group}
    assert all(group_of[n] == group_of[n + count // 2] for n in range(count // 2))
    assert len(groups) > 0.99 * count / 2


def test_a_rebound_bit_count_table_is_followed(monkeypatch):
    entries, weights = hash_entries(300, copies=0.6), baselines.BIT_COUNTS * 2
    weights[0] = 1
    monkeypatch.setattr(duplicates, "_POPCOUNT", weights)
    for threshold in 7, 12:
        expected = baselines.group_files(entries, threshold, weights)
        assert duplicates.group_files(entries, threshold=threshold) == expected


def test_unusable_hashes_are_left_out_and_ids_are_any_integers():
    good = "0" * 15 + "1"
    unusable = [None, "", "0" * 15, "g" * 16, "-" + good[1:], 1]
    entries = [(10**30, good), *enumerate(unusable), (np.int32(7), good), ("7", good)]
    assert duplicates.group_files(iter(entries)) == [[7, 7, 10**30]]


@pytest.mark.parametrize(
    ("count", "done"),
    [(1, []), (128, [128]), (300, [128, 256, 300]), (50_000, [*range(128, 50_000, 128), 50_000])],
)
def test_progress_is_reported_block_by_block(count, done):
    reports = []
    duplicates.group_files([*hash_entries(count), (0, "")], progress=reports.append)
    assert reports == [(n, count) for n in done]


def test_an_error_of_the_callback_ends_the_grouping():
    with pytest.raises(LookupError):
        duplicates.group_files(hash_entries(50_000), progress=raising(LookupError()))


@pytest.fixture
def ctrl_c_raises():
    """A process started in the background inherits SIGINT as ignored."""
    inherited = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, inherited)


def test_other_threads_run_and_ctrl_c_gets_through(ctrl_c_raises):
    started, reports = threading.Event(), {}

    def interrupt():
        started.wait()
        _thread.interrupt_main()

    def entries():
        yield from entries_of(random.Random(n).getrandbits(64) for n in range(150_000))
        started.set()

    threading.Thread(target=interrupt).start()
    with pytest.raises(KeyboardInterrupt):
        # A built-in callback runs no bytecode, so it neither yields the GIL nor sees signals.
        duplicates.group_files(entries(), threshold=13, progress=reports.setdefault)
    assert (150_000, 150_000) not in reports


def test_scores_are_summed_distances():
    hashes = dict(hash_entries(40, copies=0.5))
    expected = {
        member: sum(duplicates.hamming_distance(own, other) for other in hashes.values())
        for member, own in hashes.items()
    }
    scores = duplicates.representative_scores([*hashes, 98, 99], hashes | {98: "malformed"})
    assert scores == expected | {98: 0, 99: 0}


def test_the_most_central_member_is_elected_and_ties_go_to_the_smallest_id():
    hashes = dict(entries_of([0b0000, 0b0011, 0b1111]))
    assert duplicates.elect_primary([2, 1, 0], hashes) == 1
    assert duplicates.elect_primary([2, 0], hashes) == 0
    with pytest.raises(TypeError):
        duplicates.elect_primary([], hashes)
