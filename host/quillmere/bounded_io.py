"""File access that gives up on storage that has stopped responding."""

import os
import threading
from collections.abc import Callable
from concurrent.futures import Future
from typing import TypeVar

_T = TypeVar("_T")

STALL_SECONDS = 30.0


class MediaStalledError(Exception):
    """The storage did not answer in time. `done` says how far the work had come."""

    done = 0


def _bounded(operation: Callable[[str], _T], path: str) -> _T:
    outcome: Future[_T] = Future()

    def run() -> None:
        try:
            outcome.set_result(operation(path))
        except Exception as error:
            outcome.set_exception(error)

    worker = threading.Thread(target=run, daemon=True)
    worker.start()
    worker.join(STALL_SECONDS)
    if not outcome.done():
        raise MediaStalledError(path)
    return outcome.result()


def read_header(reader: Callable[[str], _T], path: str) -> _T | None:
    """What `reader` makes of the file, or None when it cannot be read."""
    try:
        return _bounded(reader, path)
    except MediaStalledError:
        raise
    except Exception:
        return None


def confirm_empty(path: str) -> bool:
    """After a failed decode, make sure that the storage still answers for this file."""
    return _bounded(os.path.getsize, path) == 0
