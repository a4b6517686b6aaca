"""A tour of the three modules, on a small photo library drawn in a scratch folder."""

import tempfile
from pathlib import Path

import numpy as np
from PIL import Image
from sqlalchemy import select
from sqlalchemy.orm import Session

from quillmere import config, duplicates, geocode, xmp
from quillmere.db import Cluster, Face, File, open_database
from quillmere.ml_engine.vectors import VectorStore
from quillmere.projects import Project


def draw_library(session: Session, folder: Path) -> VectorStore:
    """Two originals with a named face and a position, bare copies of them, and some others."""
    store, rng = VectorStore(), np.random.default_rng(1)

    def picture() -> Image.Image:
        return Image.fromarray(rng.integers(0, 256, (9, 12, 3), dtype=np.uint8))

    def add(name: str, image: Image.Image, width: int = 1200, quality: int = 90) -> File:
        image.resize((width, width * 3 // 4)).save(folder / name, quality=quality)
        file = File(absolute_path=str(folder / name))
        session.add(file)
        return file

    session.add_all([Cluster(id=1, person_name="Ada"), Cluster(id=2, person_name="Ben")])
    for name, person, position in ("lake", 1, (47.35, 8.55)), ("harbour", 2, (60.40, 5.31)):
        image, embedding = picture(), rng.normal(size=128)
        original = add(f"{name}.jpg", image)
        original.gps_lat, original.gps_lon = position
        original.place_name = geocode.resolve(*position)
        face = Face(bounding_box="400,200,200,240", cluster_id=person, confirmed=True)
        face.vector_index_id = store.add(embedding)
        original.faces = [face]
        # One copy's face is known by its embedding, the other's only by where it sits.
        alike = store.add(embedding + 0.2 * rng.normal(size=128))
        add(f"{name}-mailed.jpg", image, quality=30).faces = [
            Face(bounding_box="404,198,200,240", vector_index_id=alike)
        ]
        add(f"{name}-small.jpg", image, width=600).faces = [Face(bounding_box="200,100,100,120")]
    for name in "garden.jpg", "kitchen.jpg", "broken.jpg":
        add(name, picture())
    (folder / "broken.jpg").write_bytes(b"not a picture")
    session.commit()
    return store


def show_progress(progress: tuple[int, int]) -> None:
    done, total = progress
    print(f"\r  [{'#' * (30 * done // total):30}] {done}/{total}", end="\n" * (done == total))


def find_duplicates(session: Session, folder: Path, store: VectorStore) -> None:
    print("Hashing, grouping and measuring")
    result = duplicates.find_duplicates(session, Project(folder), store, progress=show_progress)
    session.commit()
    print(f"  {result.hashed} files hashed, {result.members} of them in {result.groups} groups")
    print(f"  faces named: {result.faces_assigned} by look, {result.faces_positioned} by position")
    print(f"  locations filled in: {result.locations_filled}")

    people = {cluster.id: cluster.person_name for cluster in session.scalars(select(Cluster))}
    for file in session.scalars(select(File).order_by(File.id)):
        role = "primary" if file.dup_group_id == file.id else "member"
        group = f"{role} of group {file.dup_group_id}" if file.dup_group_id else "no duplicate"
        names = ", ".join(str(people[face.cluster_id]) for face in file.faces if face.cluster_id)
        place = f"{file.place_name or ''}{' (inherited)' if file.location_inherited else ''}"
        state = group if duplicates.is_hashed(file.phash) else "unreadable"
        print(f"  {Path(file.absolute_path).name:20}{state:20}{names:5}{place}".rstrip())


def tag_photo(path: Path) -> None:
    print(f"\nTagging {path.name} and reading it back")
    faces = [xmp.FaceRegion("Ada", x=400, y=200, width=200, height=240)]
    xmp.write_file_regions(path, faces, 1200, 900, ours={"ada"})
    xmp.write_file_packet(path, xmp.apply_keywords(xmp.read_file_packet(path), ["lake", "summer"]))

    print("  regions: ", xmp.read_file_regions(path))
    if packet := xmp.read_file_packet(path):
        print("  keywords:", xmp.read_keywords(packet))


def look_up_places() -> None:
    print("\nLooking up places")
    print("  47.49, 8.70 is near", geocode.resolve(47.49, 8.70))
    for place in geocode.search("ber"):
        print(f'  "ber" finds {place.display()} ({place.population:,} people)')


def main() -> None:
    config.settings["geonames_folder"] = Path(__file__).with_name("geonames")
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        with Session(open_database(folder / "library.db")) as session:
            find_duplicates(session, folder, draw_library(session, folder))
        tag_photo(folder / "lake.jpg")
    look_up_places()


if __name__ == "__main__":
    main()
