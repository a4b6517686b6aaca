"""The library's database."""

import enum
from pathlib import Path

from sqlalchemy import URL, Engine, ForeignKey, create_engine
from sqlalchemy.orm import DeclarativeBase, Mapped, mapped_column, relationship


class FileStatus(enum.Enum):
    PENDING = "pending"
    PROCESSED = "processed"
    MISSING = "missing"


class LocationInheritance(enum.Enum):
    FILLED = "filled"
    OVERWRITTEN = "overwritten"


class Base(DeclarativeBase):
    pass


class File(Base):
    __tablename__ = "files"

    id: Mapped[int] = mapped_column(primary_key=True)
    absolute_path: Mapped[str]
    status: Mapped[FileStatus] = mapped_column(default=FileStatus.PROCESSED)
    hash: Mapped[str | None]
    phash: Mapped[str | None]
    dup_group_id: Mapped[int | None] = mapped_column(index=True)
    width: Mapped[int | None]
    height: Mapped[int | None]
    quality_metrics: Mapped[int | None]
    sharpness: Mapped[float | None]
    gps_lat: Mapped[float | None]
    gps_lon: Mapped[float | None]
    place_name: Mapped[str | None]
    location_manual: Mapped[bool] = mapped_column(default=False)
    location_inherited: Mapped[LocationInheritance | None]

    faces: Mapped[list["Face"]] = relationship()


class Cluster(Base):
    __tablename__ = "clusters"

    id: Mapped[int] = mapped_column(primary_key=True)
    person_name: Mapped[str | None]
    restricted: Mapped[bool | None]


class Face(Base):
    __tablename__ = "faces"

    id: Mapped[int] = mapped_column(primary_key=True)
    file_id: Mapped[int] = mapped_column(ForeignKey("files.id"), index=True)
    cluster_id: Mapped[int | None] = mapped_column(ForeignKey("clusters.id"), index=True)
    confirmed: Mapped[bool] = mapped_column(default=False)
    exclusion: Mapped[str | None]
    bounding_box: Mapped[str | None]
    sharpness: Mapped[float | None]
    vector_index_id: Mapped[int | None]


def open_database(path: Path) -> Engine:
    """Open the SQLite database at `path`, creating what it lacks."""
    engine = create_engine(URL.create("sqlite", database=str(path)))
    Base.metadata.create_all(engine)
    return engine
