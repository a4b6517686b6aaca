"""Image-quality metrics."""

from dataclasses import dataclass

import numpy as np
from PIL import Image

METRICS_VERSION = 1


@dataclass(frozen=True)
class Report:
    sharpness: float


def sharpness(image: Image.Image) -> float:
    """The variance of the Laplacian: high where there are many crisp edges."""
    grey = np.pad(np.asarray(image.convert("L"), dtype=np.float32), 1, mode="edge")
    neighbours = grey[:-2, 1:-1] + grey[2:, 1:-1] + grey[1:-1, :-2] + grey[1:-1, 2:]
    return float((neighbours - 4 * grey[1:-1, 1:-1]).var())


def analyze(image: Image.Image) -> Report:
    return Report(sharpness(image))


def report_columns(report: Report | None) -> dict[str, float | None]:
    """The `File` columns for a report. A file without one is stamped too, so it is tried once."""
    return {"quality_metrics": METRICS_VERSION, "sharpness": report.sharpness if report else None}
