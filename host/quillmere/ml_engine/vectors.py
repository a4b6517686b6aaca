"""The store of face embeddings."""

from collections.abc import Sequence

import numpy as np
from numpy.typing import ArrayLike, NDArray


class VectorStore:
    """Embeddings of unit length, by vector id."""

    def __init__(self) -> None:
        self._vectors: dict[int, NDArray[np.float32]] = {}

    def __len__(self) -> int:
        return len(self._vectors)

    def add(self, vector: ArrayLike) -> int:
        """Store `vector`, scaled to unit length, and answer its id."""
        values = np.asarray(vector, dtype=np.float64)
        vector_id = len(self._vectors)
        self._vectors[vector_id] = (values / np.linalg.norm(values)).astype(np.float32)
        return vector_id

    def stored_ids(self) -> set[int]:
        return set(self._vectors)

    def reconstruct(self, ids: Sequence[int]) -> NDArray[np.float32]:
        return np.stack([self._vectors[vector_id] for vector_id in ids])
