from collections.abc import Callable, Collection, Iterable, Mapping
from dataclasses import dataclass
from os import PathLike
from typing import Any, Protocol, SupportsInt, TypeAlias, type_check_only

from numpy.typing import ArrayLike, NDArray
from PIL.Image import Image
from sqlalchemy.orm import Session

from quillmere.projects import Project

_Progress: TypeAlias = Callable[[tuple[int, int]], object]
_Box: TypeAlias = tuple[float, float, float, float]

@type_check_only
class _VectorStore(Protocol):
    def __len__(self) -> int: ...
    def stored_ids(self) -> Collection[int]: ...
    def reconstruct(self, ids: list[int], /) -> NDArray[Any]: ...

PHASH_INPUT_SIZE: int
PHASH_GRID: int
DUP_HAMMING_THRESHOLD: int
DUP_EXACT_HAMMING: int
DUP_FACE_SIMILARITY: float
DUP_FACE_IOU: float
DUP_FACE_SIZE_RATIO: float
NESTED_FACE_CONTAINMENT: float
DUP_FACE_VETO_SIMILARITY: float
DUP_FACE_CONFIRM_SIMILARITY: float
DUP_LOCATION_MATCH_KM: float
UNHASHABLE: str
SIMILARITY_DUPLICATE: str
SIMILARITY_SIMILAR: str

@dataclass
class DuplicateResult:
    groups: int = 0
    members: int = 0
    faces_assigned: int = 0
    faces_positioned: int = 0
    faces_corrected: int = 0
    faces_confirmed: int = 0
    faces_nested: int = 0
    clusters_emptied: int = 0
    hashed: int = 0
    measured: int = 0
    sized: int = 0
    locations_filled: int = 0
    locations_overwritten: int = 0
    locations_conflicted: int = 0

@dataclass
class NestedResult:
    filled: int = 0
    corrected: int = 0
    confirmed: int = 0

@dataclass
class GroupPropagation:
    labelled: int = 0
    corrected: int = 0
    confirmed: int = 0
    clusters_emptied: int = 0

def phash_hex(image: Image | ArrayLike) -> str: ...
def phash_from_path(path: str | PathLike[str], *, data: bytes | None = None) -> str | None: ...
def hamming_distance(a_hex: str, b_hex: str) -> int: ...
def is_hashed(value: str | None) -> bool: ...
def similarity_label(
    primary_hash: str | None,
    primary_phash: str | None,
    member_hash: str | None,
    member_phash: str | None,
) -> str: ...
def group_files(
    entries: Iterable[tuple[SupportsInt, str | None]],
    *,
    threshold: int = 8,
    progress: _Progress | None = None,
) -> list[list[int]]: ...
def representative_scores(
    member_ids: Iterable[int], hashes_by_id: Mapping[int, str | None]
) -> dict[int, int]: ...
def elect_primary(member_ids: Iterable[int], hashes_by_id: Mapping[int, str | None]) -> int: ...
def backfill_phashes(
    session: Session, project: Project, *, batch_size: int = 200, progress: _Progress | None = None
) -> int: ...
def backfill_group_stats(
    session: Session, project: Project, *, batch_size: int = 50, progress: _Progress | None = None
) -> tuple[int, int]: ...
def find_duplicates(
    session: Session,
    project: Project,
    faiss_store: _VectorStore | None = None,
    *,
    hamming_threshold: int = 8,
    face_threshold: float = 0.8,
    match_faces_by_position: bool | None = None,
    assign_nested: bool | None = None,
    inherit_location: bool | None = None,
    location_conflict: str | None = None,
    progress: _Progress | None = None,
) -> DuplicateResult: ...
def nested_box_pairs(
    boxes: Iterable[_Box | None], *, containment: float = 0.8
) -> list[tuple[float, int, int]]: ...
def propagate_nested_faces(
    session: Session, file_ids: Iterable[SupportsInt] | None = None, *, containment: float = 0.8
) -> NestedResult: ...
def propagate_faces_in_group(
    session: Session,
    faiss_store: _VectorStore | None,
    member_ids: Iterable[SupportsInt],
    *,
    threshold: float = 0.8,
) -> int: ...
def propagate_within_duplicate_groups(
    session: Session,
    faiss_store: _VectorStore | None,
    file_ids: Iterable[SupportsInt],
    *,
    match_by_position: bool | None = None,
) -> GroupPropagation: ...
