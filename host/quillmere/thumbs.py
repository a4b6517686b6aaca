"""The thumbnail cache."""

from pathlib import Path

from .projects import Project


def thumb_path(project: Project, content_hash: str) -> Path:
    return project.root / "thumbnails" / f"{content_hash}.jpg"
