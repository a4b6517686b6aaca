"""Timing, memory readings, and the rows of the table."""

import multiprocessing
import re
import time
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path
from typing import NamedTuple


class Row(NamedTuple):
    work: str
    ours: str
    baseline: str = ""
    ratio: str = ""
    target: str = ""


def race(*contestants, rounds=5, calls=1):
    """Each one's best seconds a call. They take turns, so that noise hits all alike."""
    best = [float("inf")] * len(contestants)
    for _ in range(rounds):
        for index, contestant in enumerate(contestants):
            start = time.perf_counter()
            for _ in range(calls):
                contestant()
            best[index] = min(best[index], (time.perf_counter() - start) / calls)
    return best


def duration(seconds):
    for unit, scale in ("s", 1), ("ms", 1e3):
        if seconds * scale >= 1:
            return f"{seconds * scale:.3g} {unit}"
    return f"{seconds * 1e6:.3g} µs"


def verdict(target, met):
    return f"{target}: {'met' if met else 'MISSED'}"


def faster(work, ours, baseline, at_least=None):
    ratio = baseline / ours
    target = verdict(f"at least {at_least}", ratio >= at_least) if at_least else ""
    return Row(work, duration(ours), duration(baseline), f"{ratio:,.1f} times as fast", target)


def longer(work, ours, baseline, at_most=None):
    ratio = ours / baseline
    target = verdict(f"at most {at_most}", ratio <= at_most) if at_most else ""
    return Row(work, duration(ours), duration(baseline), f"{ratio:.2f} times as long", target)


def peak_growth(work):
    """By how many bytes `work` raises this process's resident memory at its peak. Needs Linux."""

    def peak():
        return 1024 * int(re.search(r"VmHWM:\s*(\d+)", Path("/proc/self/status").read_text())[1])

    Path("/proc/self/clear_refs").write_text("5")
    before = peak()
    work()
    return peak() - before


def in_fresh_process(function, *arguments):
    """For memory readings, which freed memory of earlier work would flatter."""
    with ProcessPoolExecutor(1, multiprocessing.get_context("spawn")) as pool:
        return pool.submit(function, *arguments).result()
