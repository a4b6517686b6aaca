"""Replacing a file so that it is always either wholly old or wholly new."""

import os
import tempfile
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path


@contextmanager
def atomic_write(path: str | os.PathLike[str], *, suffix: str) -> Iterator[Path]:
    """Yield a temporary path whose content replaces `path` when the block ends normally."""
    target = Path(path).resolve()
    descriptor, name = tempfile.mkstemp(suffix=suffix, prefix=".", dir=target.parent)
    try:
        yield Path(name)
        os.fsync(descriptor)
        os.replace(name, target)
    except BaseException:
        Path(name).unlink(missing_ok=True)
        raise
    finally:
        os.close(descriptor)
