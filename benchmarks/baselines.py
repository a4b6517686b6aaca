"""The obvious Python way to do the heavy work.

The benchmarks time the modules against it, and the tests hold their answers against it.
"""

import bisect
import heapq
import itertools
import math
import unicodedata

import numpy as np
from scipy.spatial import cKDTree

from quillmere.geocode import Place

BIT_COUNTS = np.array([byte.bit_count() for byte in range(256)], dtype=np.uint8)


def group_files(entries, threshold=8, weights=BIT_COUNTS):
    """Compare all hashes with all, 128 rows at a time."""
    hashes = np.array([int(text, 16) for _, text in entries], dtype=np.uint64)
    parent = list(range(len(entries)))

    def find(node):
        while parent[node] != node:
            parent[node] = parent[parent[node]]
            node = parent[node]
        return node

    for start in range(0, len(hashes), 128):
        xor = hashes[start : start + 128, None] ^ hashes
        distances = weights[xor.view(np.uint8).reshape(*xor.shape, 8)].sum(axis=2)
        for row, column in np.argwhere(distances <= threshold).tolist():
            if start + row < column:
                parent[find(column)] = find(start + row)
    groups = {}
    for position, (file_id, _) in enumerate(entries):
        groups.setdefault(find(position), []).append(file_id)
    return sorted(sorted(group) for group in groups.values() if len(group) > 1)


def fold(text):
    if not text.isascii():
        decomposed = unicodedata.normalize("NFKD", text)
        text = "".join(c for c in decomposed if not unicodedata.combining(c))
    return text.casefold().strip()


def unit_vector(lat, lon):
    phi, lam = math.radians(lat), math.radians(lon)
    return math.cos(phi) * math.cos(lam), math.cos(phi) * math.sin(lam), math.sin(phi)


def _table(path):
    with path.open(encoding="utf-8") as lines:
        for line in lines:
            yield line.rstrip("\n").split("\t")


class Geocoder:
    """For well-formed tables only."""

    SEARCHABLE = frozenset("abcdefghijklmnopqrstuvwxyz0123456789 -'.")

    def __init__(self, cities):
        countries = {c[0]: c[4] for c in _table(cities.with_name("countryInfo.txt")) if len(c) > 4}
        regions = {c[0]: c[1] for c in _table(cities.with_name("admin1CodesASCII.txt"))}
        self.names, self.admin1s, self.countries, self.codes = [], [], [], []
        coords, populations, pairs, pool = [], [], [], {}
        for row, columns in enumerate(_table(cities)):
            code = pool.setdefault(columns[8], columns[8])
            self.names.append(columns[1])
            self.admin1s.append(regions.get(f"{code}.{columns[10]}"))
            self.countries.append(countries.get(code))
            self.codes.append(code)
            coords.append((float(columns[4]), float(columns[5])))
            populations.append(int(columns[14] or 0))
            keys = {fold(columns[1]), fold(columns[2])} - {""}
            for key in map(fold, columns[3].split(",")):
                if len(key) >= 4 and self.SEARCHABLE.issuperset(key):
                    keys.add(key)
            pairs.extend((key, row) for key in keys)
        self.tree = cKDTree(np.asarray([unit_vector(*position) for position in coords]))
        self.coords, self.populations = np.asarray(coords), np.asarray(populations)
        pairs.sort()
        self.keys = [key for key, _ in pairs]
        self.key_rows = np.asarray([row for _, row in pairs], dtype="int32")
        self.blob = "\0".join(self.keys)
        self.offsets = np.asarray([0, *itertools.accumulate(len(k) + 1 for k in self.keys[:-1])])

    def place(self, row):
        names = self.names[row], self.admin1s[row], self.countries[row], self.codes[row]
        return Place(*names, *self.coords[row].tolist(), int(self.populations[row]))

    def search(self, query, limit=25):
        query = fold(query)
        if not query:
            return []
        first = bisect.bisect_left(self.keys, query)
        exact = bisect.bisect_right(self.keys, query, first) - first
        end = bisect.bisect_left(self.keys, query + "\U0010ffff", first)
        ranks = {}
        for index, row in enumerate(self.key_rows[first:end].tolist()):
            ranks.setdefault(row, 0 if index < exact else 1)
        at = self.blob.find(query) if len(ranks) < limit else -1
        while at != -1:
            ranks.setdefault(int(self.key_rows[bisect.bisect_right(self.offsets, at) - 1]), 2)
            at = self.blob.find(query, at + 1)
        scored = (
            (rank, -int(self.populations[row]), self.names[row], row) for row, rank in ranks.items()
        )
        return [self.place(row) for *_, row in heapq.nsmallest(limit, scored)]
