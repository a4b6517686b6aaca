"""Lossless access to the metadata of HEIC files, through ExifTool."""

import os
import shutil
import subprocess


def heic_write_available() -> bool:
    return shutil.which("exiftool") is not None


def _exiftool(options: list[str], path: str | os.PathLike[str], stdin: bytes = b"") -> bytes:
    program = shutil.which("exiftool")
    if program is None:
        raise FileNotFoundError("exiftool is not on PATH")
    # An absolute path can never be taken for an option.
    command = [os.path.abspath(program), *options, os.path.abspath(path)]
    finished = subprocess.run(command, input=stdin, capture_output=True, check=False)
    if finished.returncode != 0:
        raise OSError(f"exiftool failed: {finished.stderr.decode(errors='replace').strip()}")
    return finished.stdout


def read_heic_xmp(path: str | os.PathLike[str]) -> bytes | None:
    """The file's packet, without the zero bytes that many cameras put after it."""
    return _exiftool(["-b", "-xmp"], path).rstrip(b"\0") or None


def rewrite_heic_metadata(path: str | os.PathLike[str], *, xmp_packet: bytes) -> bytes:
    """The whole content of the file with its packet replaced. The file itself is not touched."""
    return _exiftool(["-q", "-xmp<=-", "-o", "-"], path, stdin=xmp_packet)
