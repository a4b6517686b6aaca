"""Reading images the way they are meant to be seen."""

import io
import os
from pathlib import Path

from PIL import ExifTags, Image, ImageOps
from pillow_heif.as_plugin import register_heif_opener

register_heif_opener()

_LARGEST_READ = 64 << 20
_SIDEWAYS_ORIENTATIONS = {5, 6, 7, 8}


def read_for_decode(path: str | os.PathLike[str]) -> bytes | None:
    """The file's bytes, or None for a file so large that the decoder should stream it."""
    return Path(path).read_bytes() if os.path.getsize(path) <= _LARGEST_READ else None


def open_upright(path: str | os.PathLike[str], *, data: bytes | None = None) -> Image.Image:
    with Image.open(Path(path) if data is None else io.BytesIO(data)) as image:
        return ImageOps.exif_transpose(image)


def upright_size(path: str | os.PathLike[str]) -> tuple[int, int]:
    with Image.open(Path(path)) as image:
        sideways = image.getexif().get(ExifTags.Base.Orientation) in _SIDEWAYS_ORIENTATIONS
        return (image.height, image.width) if sideways else image.size


def check_rewrite(path: str | os.PathLike[str], data: bytes) -> None:
    """Refuse new content that is no longer an image of the same size."""
    with Image.open(Path(path)) as old:
        expected = old.size
    try:
        with Image.open(io.BytesIO(data)) as new:
            found = new.size
    except OSError as error:
        raise ValueError(f"the new content of {path} is not an image") from error
    if found != expected:
        raise ValueError(f"the new content of {path} measures {found}, not {expected}")
