import pytest

from quillmere import duplicates

SQUARE = 0, 0, 10, 10


def test_parsing_and_normalising():
    assert duplicates._parse_box(" -3, +4 ,30,40") == (-3, 4, 30, 40)
    unusable = [
        None,
        "",
        7,
        "1,2,3",
        "1,2,3,4,5",
        "1,2,0,4",
        "1,2,3,-1",
        "1.5,2,3,4",
        "1,2,3," + "9" * 30,
    ]
    assert [duplicates._parse_box(raw) for raw in unusable] == [None] * len(unusable)

    assert duplicates._normalized_box("10,20,30,40", (100, 200)) == (0.1, 0.1, 0.3, 0.2)
    for size in None, (0, 200), (100, None):
        assert duplicates._normalized_box("10,20,30,40", size) is None


@pytest.mark.parametrize(
    ("a", "b", "iou", "containment"),
    [
        (SQUARE, (10, 0, 10, 10), 0, 0),
        (SQUARE, (5, 0, 10, 10), 50 / 150, 0.5),
        ((8, 8, 4, 4), SQUARE, 4 / 112, 0.25),
        ((0, 0, 2**40, 2**40), (0, 0, 2**41, 2**40), 0.5, 1),
    ],
)
def test_overlap(a, b, iou, containment):
    assert (duplicates._iou(a, b), duplicates._containment(a, b)) == (iou, containment)


@pytest.mark.parametrize(
    ("boxes", "containment", "pairs"),
    [
        ([None, SQUARE, (1, 1, 0, 5), (2, 2, 4, 4)], 0.8, [(1.0, 3, 1)]),
        ([SQUARE, (2, 0, 20, 20)], 0.8, []),
        ([SQUARE, (2, 0, 20, 20)], 0.79, [(0.8, 0, 1)]),
        ([(1, 0, 10, 10), SQUARE, SQUARE], 0.8, [(1.0, 1, 2), (0.9, 0, 1), (0.9, 0, 2)]),
    ],
)
def test_nested_pairs(boxes, containment, pairs):
    assert duplicates.nested_box_pairs(boxes, containment=containment) == pairs
