import math

import pytest

from quillmere import duplicates
from quillmere.db import LocationInheritance

FILLED, OVERWRITTEN = LocationInheritance.FILLED, LocationInheritance.OVERWRITTEN


def at(latitude, **columns):
    return {"gps_lat": latitude, "gps_lon": 8.0, "place_name": f"at {latitude}"} | columns


def propagate(library, members, conflict="keep", **keywords):
    """The second member is the primary."""
    files = [library.file(dup_group_id=2, **columns) for columns in members]
    ids = [file.id for file in files]
    return files, duplicates._propagate_location(
        library.session, ids, conflict=conflict, **keywords
    )


@pytest.mark.parametrize(
    ("members", "donor"),
    [
        ([at(1), at(2), at(3, location_manual=True, location_inherited=FILLED)], 3),
        ([at(1, location_inherited=FILLED), at(2, location_inherited=FILLED), at(3)], 3),
        ([at(1), at(2), at(3)], 2),
        ([at(1), at(2, gps_lon=None, location_manual=True), at(3)], 1),
        ([at(1), at(math.inf), at(3, gps_lon=-math.inf, location_manual=True)], 1),
    ],
    ids=["placed by hand", "not inherited", "primary", "smallest id", "finite"],
)
def test_the_best_placed_member_gives_its_position(library, members, donor):
    files, _ = propagate(library, [*members, {}])
    assert (files[-1].gps_lat, files[-1].place_name) == (donor, f"at {donor}")


@pytest.mark.parametrize(
    ("member", "conflict", "after", "counts"),
    [
        (at(5, gps_lon=None), "keep", (47, None, FILLED), (1, 0, 0)),
        (at(47.0008), "overwrite", (47.0008, "at 47.0008", None), (0, 0, 0)),
        (at(47.001), "keep", (47.001, "at 47.001", None), (0, 0, 1)),
        (at(47.001), "overwrite", (47, None, OVERWRITTEN), (0, 1, 0)),
        (at(5, location_inherited=FILLED), "keep", (47, None, FILLED), (1, 0, 0)),
        (at(5, location_inherited=OVERWRITTEN), "keep", (47, None, OVERWRITTEN), (0, 1, 0)),
        (at(math.inf), "keep", (math.inf, "at inf", None), (0, 0, 1)),
        (at(5, gps_lon=math.inf), "overwrite", (47, None, OVERWRITTEN), (0, 1, 0)),
        (at(-math.inf, location_inherited=FILLED), "keep", (47, None, FILLED), (1, 0, 0)),
        ({"location_manual": True}, "overwrite", (None, None, None), (0, 0, 0)),
    ],
)
def test_what_becomes_of_the_other_member(library, member, conflict, after, counts):
    (file, _), result = propagate(library, [member, at(47, place_name=None)], conflict)
    assert ((file.gps_lat, file.place_name, file.location_inherited), result) == (after, counts)
    assert library.commits == 0


@pytest.mark.parametrize("latitude", [math.inf, math.nan])
def test_a_position_that_is_not_finite_is_given_to_nobody_and_near_nothing(library, latitude):
    (lost, empty), result = propagate(library, [at(latitude), {}])
    assert (empty.gps_lon, result) == (None, (0, 0, 0))
    assert not duplicates._same_position(lost, (47, 8), math.inf)
    assert not duplicates._same_position(library.file(**at(47)), (latitude, 8), math.inf)


def test_distances(library):
    km = duplicates._haversine_km((47, 8), (48, 8))
    assert km == pytest.approx(111.195, abs=0.001)
    assert propagate(library, [at(47), at(48)], match_km=km)[1] == (0, 0, 0)
    assert duplicates._haversine_km((0, 0), (0, 180)) == 12742.0176 * math.pi / 2
    # One point, named twice. Rounding takes the value under the square root below zero here.
    assert all(duplicates._haversine_km((90 + n, 0), (90 - n, 180)) < 0.001 for n in range(90))
