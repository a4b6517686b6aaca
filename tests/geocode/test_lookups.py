import math
import random
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

import baselines
from quillmere import config, geocode
from support import raising
from synthetic import city_line, write_geonames


@pytest.fixture
def cities(tmp_path):
    (tmp_path / "countryInfo.txt").write_text("XA\t\t\t\tArdland\n")
    (tmp_path / "admin1CodesASCII.txt").write_text("XA.01\tNorth\n")
    lines = [
        city_line("New York", 40, -74, 8000),
        city_line("York", 0, 1.34, 5, region="XA.02"),
        city_line("Yorktown", 0, -179.5, 900, alternates="Yorkton"),
        city_line("Ebor", 90, 0, 200, alternates="YÖRK"),
        city_line("Yorkby", 20, 20, 900, region="XB.01"),
    ]
    (tmp_path / "cities15000.txt").write_text("".join(lines), encoding="utf-8")
    return tmp_path / "cities15000.txt"


ALL = ["Ebor", "York", "Yorkby", "Yorktown", "New York"]


@pytest.mark.parametrize(
    ("query", "limit", "names"),
    [
        (" ＹÓrk ", 10**30, ALL),
        ("york", 4, ALL[:4]),
        ("york", 2.9, ALL[:2]),
        ("york", -1, ALL[:1]),
        ("ork", "2", ["New York", "Yorkby"]),
        ("york\0york", 25, ["New York", "Ebor", "York"]),
        *[(query, 25, []) for query in ("\u0301", "😀", "\ud800", None)],
        ("york", None, []),
    ],
)
def test_search(cities, query, limit, names):
    assert [place.name for place in geocode.search(query, limit=limit)] == names


@pytest.mark.parametrize("widest", ["a", "é", "ж", "😀"])
def test_search_answers_as_plain_python_does_in_texts_of_every_width(tmp_path, widest):
    cities = tmp_path / "cities15000.txt"
    write_geonames(cities, 1500)
    table = cities.read_text(encoding="utf-8").encode("ascii", "ignore").decode()
    cities.write_text(table + city_line(f"Ø{widest}x"[widest == "a" :]), encoding="utf-8")
    plain, rng = baselines.Geocoder(cities), random.Random(0)
    starts = [*range(500, 530), *rng.sample(range(len(plain.blob)), 300)]
    queries = [plain.blob[at : at + rng.choice([1, 2, 3, 4, 7, 18, 30])] for at in starts]
    for query in [*queries, f"{widest}x", plain.blob[-5:]]:
        assert geocode.search(query, limit=40) == plain.search(query, 40), query


def test_an_index_of_plain_lists_behaves_the_same(cities):
    packed = geocode._get()
    columns = "names admin1s countries country_codes coords populations keys key_rows blob"
    values = [getattr(packed, f"_{name}") for name in [*columns.split(), "blob_offsets"]]
    lists = [value.tolist() if hasattr(value, "tolist") else value for value in values]
    index = geocode._Geocoder(packed._tree, *lists)
    assert (index.search("ork", 9), index.query(40, -74)) == (
        packed.search("ork", 9),
        packed._place(0),
    )

    bare = geocode._Geocoder(None, *lists[:5])
    assert (bare.available, bare._populations, bare.search("york", 9)) == (False, [0] * 5, [])
    with pytest.raises(IndexError):
        geocode._Geocoder(None, *lists[:7], [99] * 99, *lists[8:]).search("york", 9)


@pytest.mark.parametrize(
    ("lat", "lon", "text"),
    [
        (0, 0, "York, Ardland"),  # 149 km
        (0, -0.01, ""),  # 150.1 km
        (0, 180, "Yorktown, North, Ardland"),
        (90, -123, "Ebor, North, Ardland"),
        (20, 20, "Yorkby"),
        *[(lat, 0, "") for lat in (90.0001, math.nan, 10**400, "0")],
        (0, -180.5, ""),
    ],
)
def test_resolve(cities, lat, lon, text):
    assert geocode.resolve(lat, lon) == text


def test_the_distance_limit_is_inclusive_and_read_at_each_lookup(cities, monkeypatch):
    monkeypatch.setattr(geocode, "MAX_MATCH_KM", 0)
    assert geocode.reverse(20, 20) == geocode.Place("Yorkby", None, None, "XB", 20, 20, 900)
    assert geocode.reverse(20, 20.001) is None


def test_a_rebound_record_is_given_its_fields_by_name(cities, monkeypatch):
    expected = vars(geocode.reverse(40, -74))
    monkeypatch.setattr(geocode, "Place", dict)
    assert geocode.reverse(40, -74) == expected


def test_an_index_without_rows_stays_until_it_is_reset(tmp_path):
    assert (geocode.is_loaded(), geocode.resolve(0, 0), geocode.is_loaded()) == (False, None, True)
    (tmp_path / "cities15000.txt").write_text(city_line("Late"))
    assert not geocode.dataset_available()
    geocode._reset_cache()
    assert geocode.resolve(0, 0) == "Late"


def test_a_failed_build_is_tried_again(cities):
    sound = cities.read_bytes()
    cities.write_bytes(sound + b"\xff")
    assert (geocode.search("york"), geocode.reverse(0, 0), geocode.is_loaded()) == ([], None, False)
    with pytest.raises(UnicodeDecodeError):
        geocode.resolve(0, 0)
    cities.write_bytes(sound)
    assert geocode.dataset_available()


def test_an_interrupt_passes_and_frees_the_lock(monkeypatch):
    monkeypatch.setattr(config, "get_setting", raising(KeyboardInterrupt()))
    for lookup in lambda: geocode.search("a"), lambda: geocode.reverse(0, 0):
        with pytest.raises(KeyboardInterrupt):
            lookup()
        assert not geocode._lock.locked()


def test_many_threads_cause_one_build(cities, monkeypatch):
    builds, load, arrived = [], geocode._load, threading.Semaphore(0)

    def load_once_all_have_arrived():
        builds.append([arrived.acquire(timeout=30) for _ in range(8)])
        return load()

    def look_up(_):
        arrived.release()
        return geocode.resolve(20, 20)

    monkeypatch.setattr(geocode, "_load", load_once_all_have_arrived)
    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(look_up, range(8))) == ["Yorkby"] * 8
    assert builds == [[True] * 8]


def test_a_lookup_in_flight_survives_a_reset(cities, monkeypatch):
    assert geocode.dataset_available()
    monkeypatch.setattr(geocode, "_fold", lambda text: geocode._reset_cache() or text)
    assert ([place.name for place in geocode.search("york")], geocode.is_loaded()) == (ALL, False)
