"""Upkeep of face clusters."""

from sqlalchemy import exists, select
from sqlalchemy.orm import Session

from ..db import Cluster, Face


def prune_empty_clusters(session: Session) -> int:
    """Delete the clusters that hold no face, and answer how many there were."""
    holds_a_face = exists().where(Face.cluster_id == Cluster.id)
    empty = session.scalars(select(Cluster).where(~holds_a_face)).all()
    for cluster in empty:
        session.delete(cluster)
    return len(empty)
