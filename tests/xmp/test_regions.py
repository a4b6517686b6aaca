import numpy as np
import pytest
from hypothesis import given
from hypothesis import strategies as st

from packets import (
    MALFORMED,
    RATING,
    microsoft,
    microsoft_entry,
    mwg,
    mwg_entry,
    nested,
    nested_mwg_entry,
    outline,
    packet,
)
from quillmere import xmp
from quillmere.xmp import FaceRegion, NormalizedRegion

ANN = FaceRegion("Ann", 400, 300, 200, 200)


def names(regions):
    return [region.name for region in regions]


def test_both_schemas_as_written():
    written = xmp.apply_regions(None, [FaceRegion(" P1 ", 1000, 500, 400, 600)], 4000, 3000)
    assert written.partition(b"<rdf:RDF>")[2].partition(b"</rdf:RDF>")[0].decode() == (
        '<rdf:Description rdf:about=""><mwg-rs:Regions rdf:parseType="Resource">'
        '<mwg-rs:AppliedToDimensions rdf:parseType="Resource"><stDim:w>4000</stDim:w>'
        "<stDim:h>3000</stDim:h><stDim:unit>pixel</stDim:unit></mwg-rs:AppliedToDimensions>"
        '<mwg-rs:RegionList><rdf:Bag><rdf:li rdf:parseType="Resource">'
        '<mwg-rs:Area rdf:parseType="Resource"><stArea:x>0.3</stArea:x>'
        "<stArea:y>0.266667</stArea:y>"
        "<stArea:w>0.1</stArea:w><stArea:h>0.2</stArea:h><stArea:unit>normalized</stArea:unit>"
        "</mwg-rs:Area><mwg-rs:Type>Face</mwg-rs:Type><mwg-rs:Name> P1 </mwg-rs:Name></rdf:li>"
        '</rdf:Bag></mwg-rs:RegionList></mwg-rs:Regions><MP:RegionInfo rdf:parseType="Resource">'
        '<MPRI:Regions><rdf:Bag><rdf:li rdf:parseType="Resource">'
        "<MPReg:Rectangle>0.25, 0.166667, 0.1, 0.2</MPReg:Rectangle>"
        "<MPReg:PersonDisplayName> P1 </MPReg:PersonDisplayName></rdf:li></rdf:Bag></MPRI:Regions>"
        "</MP:RegionInfo></rdf:Description>"
    )


@given(st.floats(allow_nan=False) | st.floats(0, 1))
def test_numbers_are_formatted_as_the_interpreter_does(value):
    assert xmp._fmt(value) == f"{value:.6f}".rstrip("0").rstrip(".")


@pytest.mark.parametrize(
    ("box", "key"),
    [
        ((-50, 700, 200, 300), "0,700,200,100"),
        ((np.int16(950), 0, 10**30, 1), "950,0,50,1"),
        ((-199, 0, 200, 10), "0,0,200,10"),
        ((-200, 0, 200, 10), None),
        ((0, -(10**30), 10, 10), None),
        ((1000, 0, 10, 10), None),
        ((5, 5, 10, 0), None),
    ],
)
def test_boxes_are_fitted_into_the_image(box, key):
    written = xmp.apply_regions(
        None, [FaceRegion("Ann", *box), FaceRegion(" ", 1, 1, 9, 9)], 1000, 800
    )
    assert (written and [r.pixel_key for r in xmp.read_regions(written)[1]]) == (key and [key])


def test_the_size_is_checked_before_anything_else():
    with pytest.raises(ValueError, match=r"^invalid image dimensions 640x-1$"):
        xmp.apply_regions(MALFORMED, None, 640, -1)


def test_writing_and_stripping_keep_other_properties():
    before = packet(mwg(mwg_entry("Old")) + RATING, "", microsoft(microsoft_entry("Old")))
    written = xmp.apply_regions(before, iter([ANN]), 1000, 800)
    assert outline(written) == [["rating"], [], ["Regions", "RegionInfo"]]
    assert xmp.read_regions(written) == ((1000, 800), [ANN])
    assert xmp.apply_regions(written, [ANN], 1000, 800) == written

    stripped, changed = xmp.strip_regions(written)
    assert (outline(stripped), changed) == ([["rating"], []], True)
    assert xmp.strip_regions(packet(RATING)) == (packet(RATING), False)
    assert xmp.strip_regions(packet(mwg(), "")) == (None, True)


def test_which_mwg_entries_are_read():
    entries = [
        mwg_entry(" typed ", extra="<mwg:Type> FACE </mwg:Type>"),
        mwg_entry("untyped", extra="<mwg:Type/>"),
        mwg_entry("pet", extra="<mwg:Type>Pet</mwg:Type>"),
        mwg_entry(""),
        nested_mwg_entry("nested"),
        *(mwg_entry(x, (x, 0.5, 0.1, 0.1)) for x in ["", "0x1", "nan", "inf", "1e308", " +1_0 "]),
    ]
    assert names(xmp.read_regions(packet(mwg(*entries)))[1]) == [" typed ", "untyped", " +1_0 "]
    assert xmp.read_regions(packet(mwg(*entries, container="Seq"))) == ((1000, 800), [])


@pytest.mark.parametrize(
    ("width", "expected"),
    [
        (" 5.9 ", ((5, 7), [FaceRegion("Ann", 2, 4, 0, 0)])),  # Halves go to the even pixel.
        ("1e20", ((10**20, 7), [FaceRegion("Ann", 5 * 10**19, 4, 0, 0)])),
        ("inf", (None, [])),
        ("", (None, [])),
    ],
)
def test_the_declared_size(width, expected):
    dimensions = f'<mwg:AppliedToDimensions dim:w="{width}" dim:h="7"/>'
    stored = packet(mwg(mwg_entry("Ann", (0.5, 0.5, 0, 0)), dimensions=dimensions), mwg())
    assert xmp.read_regions(stored) == expected


def test_one_region_for_each_person():
    rectangles = {"short": "1,2,3", "long": "1,2,3,4,5", "nan": "nan,0,0,0", "vast": "1e308,0,1,1"}
    stored = packet(
        microsoft(*map(microsoft_entry, ["STRASSE", "Bob", " ", "bob"])),
        microsoft(*(microsoft_entry(*entry) for entry in rectangles.items())),
        mwg(mwg_entry(" Straße ")),
    )
    assert xmp.read_normalized_regions(stored) == [
        NormalizedRegion("Straße", 0.4, 0.375, 0.2, 0.25),
        NormalizedRegion("Bob", 0.1, 0.2, 0.3, 0.4),
        NormalizedRegion("vast", 1e308, 0, 1, 1),
    ]
    bob = FaceRegion("Bob", 10, 10, 30, 20)
    assert xmp.read_person_regions(stored, 100, 50) == [FaceRegion("Straße", 40, 19, 20, 12), bob]
    assert xmp.foreign_regions(stored, 100, 50, {"strasse", "Bob"}) == [bob]
    with pytest.raises(OverflowError):
        NormalizedRegion("vast", 1e308, 0, 1, 1).to_pixels(100, 50)


def test_only_the_strict_reader_raises_for_a_malformed_packet():
    assert xmp.read_person_regions(MALFORMED, 9, 9) == xmp.foreign_regions(None, 9, 9, set()) == []
    with pytest.raises(ValueError, match="not well-formed"):
        xmp.read_regions(MALFORMED)


def test_a_rebound_reader_is_followed(monkeypatch):
    monkeypatch.setattr(xmp, "read_regions", lambda stored: ((1000, 800), [ANN]))
    assert xmp.read_person_regions(packet(), 1000, 800) == [ANN]


@pytest.mark.parametrize(
    ("descriptions", "after"),
    [
        (
            [mwg(mwg_entry("Ann"), mwg_entry("Bob")), microsoft(microsoft_entry("ANN"))],
            [["Regions"]],
        ),
        ([mwg(mwg_entry("Ann"), "<rdf:li/>", container="Seq"), ""], [["Regions"]]),
        ([mwg(mwg_entry("Ann"), RATING) + RATING], [["rating"]]),
        ([mwg(nested_mwg_entry("Ann")), microsoft(microsoft_entry("Ann")), RATING], [["rating"]]),
        ([mwg(mwg_entry("Ann")) + microsoft(microsoft_entry("Ann", nest=True))], None),
        (
            [mwg(mwg_entry("Ann"), nested_mwg_entry("Ann").replace("li>", 'li mwg:Name="">', 1))],
            None,
        ),
    ],
)
def test_a_person_is_removed_from_both_schemas(descriptions, after):
    written, changed = xmp.remove_person_region(packet(*descriptions), " aNN ")
    assert (written and outline(written), changed) == (after, True)
    assert b"ann" not in (written or b"").lower()


@pytest.mark.parametrize(
    "stored",
    [b"<a/>", packet("", mwg(mwg_entry("Bob"))), packet(nested(mwg(nested_mwg_entry("Ann"))))],
)
def test_when_nobody_is_removed_the_packet_itself_comes_back(stored):
    written, changed = xmp.remove_person_region(stored, "Ann")
    assert written is stored
    assert not changed
