"""Building the index, searching it, and reverse lookups."""

import random
from functools import partial

import baselines
from measure import Row, faster, in_fresh_process, longer, peak_growth, race, verdict
from quillmere import config, geocode
from synthetic import write_geonames


def load(cities):
    config.settings.update(geonames_folder=cities.parent, geonames_dataset=cities.stem)
    return geocode._load()


def for_each(function, arguments):
    return lambda: [function(argument) for argument in arguments]


def build_rows(cities, count):
    ours, plain = partial(load, cities), partial(baselines.Geocoder, cities)
    yield faster(f"build the index of {count:,} places", *race(ours, plain, rounds=3), 4)
    ours, plain = (in_fresh_process(peak_growth, build) / 1e6 for build in (ours, plain))
    ratio, target = f"{ours / plain:.2f} times as much", verdict("at most 1", ours <= plain)
    yield Row("  peak memory", f"{ours:.0f} MB", f"{plain:.0f} MB", ratio, target)


def search_row(work, queries, plain, at_least):
    searches = for_each(geocode.search, queries), for_each(plain.search, queries)
    assert searches[0]() == searches[1]()
    times = (seconds / len(queries) for seconds in race(*searches, rounds=3))
    return faster(work, *times, at_least)


def reverse_row(positions, tree):
    points = [baselines.unit_vector(*position) for position in positions]

    def reverse():
        for lat, lon in positions:
            geocode.reverse(lat, lon)

    def query():
        for point in points:
            tree.query(point, k=1)

    times = race(reverse, query, rounds=30)
    return longer("reverse, against cKDTree.query", *(t / len(points) for t in times), 1.25)


def rows(folder, geonames):
    cities = (geonames or folder) / "cities1000.txt"
    if geonames is None:
        write_geonames(cities, 138_398)
    plain = baselines.Geocoder(cities)
    yield from build_rows(cities, len(plain.names))

    rng = random.Random(0)
    typed = [name[:end] for name in rng.sample(plain.names, 60) for end in range(1, len(name) + 1)]
    yield search_row("search as a person types", typed, plain, 10)
    absent = [name + "qx" for name in rng.sample(plain.names, 100)]
    yield search_row("search that finds nothing", absent, plain, 1)

    nearby = [(0.999 * lat, 0.999 * lon) for lat, lon in rng.sample(plain.coords.tolist(), 1000)]
    yield reverse_row(nearby, geocode._get()._tree)
