"""Value types of face detection."""

from typing import NamedTuple, Self


class BoundingBox(NamedTuple):
    x: int
    y: int
    width: int
    height: int

    @classmethod
    def from_db(cls, text: str) -> Self:
        return cls(*map(int, text.split(",")))
