"""Faces, their clusters and their embeddings."""
