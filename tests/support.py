"""A photo library to test on, and a few tools."""

import math
import subprocess
import sys
import textwrap

from sqlalchemy import event, select
from sqlalchemy.orm import Session

from quillmere.db import Cluster, Face, File, open_database
from quillmere.ml_engine.vectors import VectorStore
from quillmere.projects import Project

CLUSTERS = {
    "ann": {"person_name": "Ann"},
    "bob": {"person_name": "", "restricted": False},  # An empty name is a name.
    "open": {},
    "hidden": {"person_name": "Hidden", "restricted": True},
}
LABELS = dict(enumerate(CLUSTERS, 1)) | {None: "-"}
CLUSTER_IDS = {label: cluster_id for cluster_id, label in LABELS.items()}


class Library:
    """A face's label is written as its cluster, or "-" for none, with "!" when it is confirmed."""

    def __init__(self, root):
        self.project = Project(root)
        self.engine = open_database(root / "library.db")
        self.session = Session(self.engine)
        self.store = VectorStore()
        self.session.add_all(Cluster(id=CLUSTER_IDS[key], **CLUSTERS[key]) for key in CLUSTERS)
        self.session.commit()
        self.commits = 0
        self.statements = []
        event.listen(self.session, "after_commit", self._count_commit)
        event.listen(self.engine, "before_cursor_execute", self._note_statement)

    def _count_commit(self, session):
        self.commits += 1

    def _note_statement(self, connection, cursor, statement, *rest):
        self.statements.append(statement)

    def _add(self, row):
        self.session.add(row)
        self.session.flush()
        return row

    def file(self, image=None, **columns):
        """A file's row; with an image, the file too. Without, its path leads nowhere."""
        file = self._add(File(absolute_path="", **columns))
        file.absolute_path = str(self.project.root / f"{file.id}.png")
        if image is not None:
            image.save(file.absolute_path)
        return file

    def face(self, file_id, label="-", box=None, angle=None, **columns):
        """The similarity of two faces is the cosine of the degrees between their angles."""
        if angle is not None:
            radians = math.radians(angle)
            columns["vector_index_id"] = self.store.add([math.cos(radians), math.sin(radians)])
        state = {"cluster_id": CLUSTER_IDS[label.rstrip("!")], "confirmed": label.endswith("!")}
        return self._add(Face(file_id=file_id, bounding_box=box, **state, **columns))

    def settle(self):
        """Commit the set-up, and count from here."""
        self.session.commit()
        self.commits = 0
        self.statements.clear()

    def labels(self):
        faces = self.session.scalars(select(Face).order_by(Face.id))
        return " ".join(LABELS[face.cluster_id] + "!" * face.confirmed for face in faces)

    def committed(self, column):
        """The column as another connection sees it."""
        with self.engine.connect() as connection:
            return connection.scalars(select(column).order_by(column.class_.id)).all()


def raising(error):
    def fail(*arguments, **keywords):
        raise error

    return fail


def run_python(code, *arguments):
    command = [sys.executable, "-c", textwrap.dedent(code), *map(str, arguments)]
    return subprocess.run(command, capture_output=True, text=True, timeout=120, check=False)
