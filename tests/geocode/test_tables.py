"""Choosing a table, and building the index from it."""

import sys

import pytest
from hypothesis import given
from hypothesis import strategies as st

import baselines
from quillmere import geocode
from support import run_python
from synthetic import city_line, write_geonames


def load(tmp_path, *lines):
    (tmp_path / "cities15000.txt").write_bytes("".join(lines).encode())
    return geocode._load()


def test_a_selected_table_counts_only_when_it_is_installed(settings, tmp_path):
    settings["geonames_dataset"] = "cities500"
    assert geocode.selected_cities_filename() == geocode.CITIES_FILENAME == "cities15000.txt"
    (tmp_path / "cities500.txt").touch()
    chosen = geocode.selected_geonames_spec()
    assert (chosen.population_floor, chosen.zip_name()) == (500, "cities500.zip")
    assert geocode.get_geonames_spec("CITIES500") is geocode.GEONAMES_DATASETS[0]


@given(st.text(st.characters() | st.sampled_from(" \x1c\xa0\x85\u0301\u0345İßΣ\ud800\0")))
def test_folding_is_the_interpreters(text):
    assert geocode._fold(text) == baselines.fold(text)


def test_folding_every_character():
    everything = "".join(map(chr, range(sys.maxunicode // 8)))
    assert geocode._fold(everything) == baselines.fold(everything)


def test_alternate_names_that_become_keys():
    raw = "Zurigo,Zürich,ZRH,Цюрих, ZURIGO ,,St. O'Zur-2,a_bc"
    assert geocode._alt_name_keys(raw, {"zurich"}) == ["zurigo", "st. o'zur-2"]


def test_the_index_is_what_plain_python_builds(tmp_path):
    write_geonames(tmp_path / "cities15000.txt", 2000)
    index, plain = geocode._load(), baselines.Geocoder(tmp_path / "cities15000.txt")
    assert list(map(index._place, range(2000))) == list(map(plain.place, range(2000)))
    assert (index._keys, index._blob) == (plain.keys, plain.blob)
    assert index._key_rows.tolist() == plain.key_rows.tolist()
    assert index._blob_offsets.tolist() == plain.offsets.tolist()
    assert index._tree.data.tolist() == plain.tree.data.tolist()
    arrays = index._coords, index._populations, index._key_rows, index._blob_offsets
    assert [array.dtype.name for array in arrays] == ["float64", "int64", "int32", "int64"]
    assert len(set(map(id, index._country_codes))) == len(set(index._country_codes))


def test_odd_lines(tmp_path):
    def cut(name, columns):
        return "\t".join(city_line(name, population=9).split("\t")[:columns]) + "\r"

    dropped = [city_line("x", lon=bad) for bad in ("east", "", "0x1p3", "inf", "nan", "1e999")]
    spellings = [(" 47.5 ", " 42 "), ("+9_5", "-3"), ("٤", "12.5"), ("1e-999", "")]
    index = load(
        tmp_path,
        *dropped,
        cut("short", 10),
        cut("just enough", 11),
        *(city_line(" ", lat, 0, population) for lat, population in spellings),
    )
    assert (index._names, index._keys) == (["just enough", *"    "], ["just enough"])
    assert index._coords[:, 0].tolist() == [0, 47.5, 95, 4, 0]
    assert index._populations.tolist() == [0, 42, -3, 0, 0]


def test_name_tables(tmp_path):
    path = tmp_path / "names.txt"
    assert geocode._parse_country_names(path) == {}
    path.write_text(
        "#C\tb\tc\td\te\nA\tb\tc\td\told\nA\tB\tc\td\tnew\n \t\t\t\t\n\tb\t\t\te\nS\tb\n"
    )
    assert geocode._parse_country_names(path) == {"A": "new"}
    assert geocode._parse_admin1_names(path) == {"#C": "b", "A": "B", "S": "b"}


def test_a_population_beyond_64_bits_fails_the_build(tmp_path):
    with pytest.raises(OverflowError):
        load(tmp_path, city_line("Vast", population=2**63))


def test_the_build_follows_rebound_names(tmp_path, monkeypatch):
    line = city_line("Oslo", alternates="Ås,Bø,Christiania")
    monkeypatch.setattr(geocode, "_fold", str.upper)
    monkeypatch.setattr(geocode, "_MIN_ALT_NAME", 2)
    monkeypatch.setattr(geocode, "_SEARCHABLE_CHARS", set("ÅS"))
    assert load(tmp_path, line)._keys == ["OSLO", "ÅS"]
    monkeypatch.setattr(geocode, "_alt_name_keys", lambda raw, primary: [raw[:2] + primary.pop()])
    assert load(tmp_path, line)._keys == ["OSLO", "ÅsOSLO"]


def test_without_a_table_numpy_and_scipy_are_not_needed(tmp_path):
    code = """
        import sys
        sys.modules.update(numpy=None, scipy=None)
        from quillmere import config, geocode
        config.settings["geonames_folder"] = sys.argv[1]
        print(geocode.dataset_available(), geocode.search("a"), geocode.resolve(0, 0))
    """
    assert run_python(code, tmp_path).stdout == "False [] None\n"
