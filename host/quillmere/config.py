"""Settings, kept in memory."""

import os
from pathlib import Path

LOCATION_CONFLICT_KEEP = "keep"
LOCATION_CONFLICT_OVERWRITE = "overwrite"

settings: dict[str, object] = {}


def get_setting(key: str) -> object:
    return settings.get(key)


def inherit_duplicate_location() -> bool:
    return bool(settings.get("inherit_duplicate_location", True))


def duplicate_location_conflict() -> str:
    return str(settings.get("duplicate_location_conflict", LOCATION_CONFLICT_KEEP))


def assign_nested_faces() -> bool:
    return bool(settings.get("assign_nested_faces", True))


def match_duplicate_faces_by_position() -> bool:
    return bool(settings.get("match_duplicate_faces_by_position", True))


def guard_source_write(path: str | os.PathLike[str]) -> None:
    """Refuse to touch a photo while the library is read-only."""
    if settings.get("read_only"):
        raise PermissionError(f"the library is read-only: {path}")


def resolve_geonames(filename: str) -> Path:
    """Where a GeoNames table is expected."""
    return Path(str(settings.get("geonames_folder", "geonames")), filename)
