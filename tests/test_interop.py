"""What all three modules get from the shared layer."""

import dataclasses
import importlib.metadata
import inspect
import pickle
import pydoc

import pytest

from quillmere import duplicates, geocode, xmp
from support import run_python

MODULES = ["duplicates", "xmp", "geocode"]


def test_the_distribution_leaves_the_applications_files_alone():
    files = importlib.metadata.files("quillmere-native")
    names = [file.name for file in files if file.parts[0] == "quillmere"]
    assert sorted(name.partition(".")[0] for name in names) == sorted(2 * MODULES)
    assert sum(name.endswith(".pyi") for name in names) == 3


@pytest.mark.parametrize(
    ("module", "missing"),
    [("duplicates", "numpy"), ("xmp", "quillmere._atomic"), ("geocode", "quillmere.config")],
)
def test_a_failed_import_reaches_the_importer_as_it_is(module, missing):
    code = """
        import importlib, sys
        module, missing = sys.argv[1:]
        error = LookupError()

        class Refuser:
            def find_spec(name, *rest):
                if name == missing:
                    raise error

        sys.meta_path.insert(0, Refuser)
        try:
            importlib.import_module(module)
        except LookupError as caught:
            print(caught is error, module in sys.modules)
        sys.meta_path.remove(Refuser)
        importlib.import_module(module)
    """
    finished = run_python(code, f"quillmere.{module}", missing)
    assert (finished.returncode, finished.stdout, finished.stderr) == (0, "True False\n", "")


@pytest.mark.parametrize(
    ("module", "needed"),
    [
        ("duplicates", "numpy quillmere.config quillmere.db quillmere.projects"),
        ("xmp", "quillmere._atomic quillmere.config"),
        ("geocode", "quillmere.config"),
    ],
)
def test_loading_imports_no_more_than_it_needs(module, needed):
    code = """
        import importlib, sys
        importlib.import_module(sys.argv[1])
        watched = lambda name: name.startswith("quillmere.") or name in ("numpy", "scipy", "PIL")
        print(*sorted(set(filter(watched, sys.modules)) - {sys.argv[1]}))
    """
    assert run_python(code, f"quillmere.{module}").stdout.strip() == needed


@pytest.mark.parametrize(
    "call",
    [
        "duplicates.group_files(entries)",
        "xmp.apply_keywords(xmp.EMPTY_PACKET, ['a', 'b'] * 50)",
        "geocode._load()",
    ],
)
def test_the_process_exits_cleanly_while_daemon_threads_are_at_work(call, tmp_path):
    (tmp_path / "cities15000.txt").write_text("1\tOslo\t\t\t60\t11\t\t\tNO\t\t12\n" * 20_000)
    code = f"""
        import random, sys, threading, time
        import scipy.spatial
        from quillmere import config, duplicates, geocode, xmp
        config.settings["geonames_folder"] = sys.argv[1]
        entries = [(n, "%016x" % random.getrandbits(64)) for n in range(20_000)]

        def work():
            while True:
                {call}

        class SlowToGo:
            def __del__(self, sleep=time.sleep):
                sleep(0.1)

        sys.farewell = SlowToGo()
        for _ in range(4):
            threading.Thread(target=work, daemon=True).start()
        time.sleep(0.2)
    """
    finished = run_python(code, tmp_path)
    assert (finished.returncode, finished.stderr) == (0, "")


def test_functions_describe_themselves():
    signature = "(session, file_ids=None, *, containment=0.8)"
    function = duplicates.propagate_nested_faces
    assert str(inspect.signature(function)) == signature
    assert (function.__defaults__, function.__kwdefaults__) == ((None,), {"containment": 0.8})
    page = pydoc.render_doc(duplicates, renderer=pydoc.plaintext)
    assert f"propagate_nested_faces{signature}\n        Let confirmed faces" in page
    assert (
        str(inspect.signature(xmp.NormalizedRegion("", 0, 0, 0, 0).to_pixels)) == "(width, height)"
    )
    assert pickle.loads(pickle.dumps(function)) is function


@pytest.mark.parametrize(
    ("arguments", "keywords", "complaint"),
    [
        ((), {}, "missing a required positional argument: 'query'"),
        (("a", 1), {}, "positional arguments but 2 were given"),
        (("a",), {"query": "b"}, "multiple values for argument 'query'"),
        (("a",), {"limits": 1}, "unexpected keyword argument 'limits'"),
    ],
)
def test_a_wrong_call_is_a_type_error_even_where_errors_are_dropped(arguments, keywords, complaint):
    with pytest.raises(TypeError, match=complaint):
        geocode.search(*arguments, **keywords)


def test_rebinding_changes_later_calls_but_no_defaults(monkeypatch):
    a, b = "0" * 16, "0" * 15 + "3"
    monkeypatch.setattr(duplicates, "DUP_HAMMING_THRESHOLD", 0)
    assert duplicates.group_files([(1, a), (2, b)]) == [[1, 2]]

    assert duplicates.similarity_label(None, a, None, b) == "similar"
    monkeypatch.setattr(duplicates, "DUP_EXACT_HAMMING", 2)
    assert duplicates.similarity_label(None, a, None, b) == "duplicate"

    monkeypatch.setattr(duplicates, "_hash_int", int)
    assert duplicates.group_files([(1, "7"), (2, "7")]) == [[1, 2]]

    monkeypatch.delattr(duplicates, "is_hashed")
    with pytest.raises(NameError, match="is_hashed"):
        duplicates.group_files([(1, a)])


def test_names_rebound_in_a_circle_do_not_overflow_the_stack(monkeypatch):
    monkeypatch.setattr(xmp, "_parse_packet", xmp.read_keywords)
    with pytest.raises(RecursionError):
        xmp.read_keywords(b"")


def test_frozen_records():
    place = geocode.Place("Oslo", None, "Norway", country_code="NO", latitude=59.9, longitude=10.7)
    assert dataclasses.astuple(place) == ("Oslo", None, "Norway", "NO", 59.9, 10.7, 0)
    assert {place} == {pickle.loads(pickle.dumps(place))} != {dataclasses.replace(place, name="O")}
    region = xmp.FaceRegion("Ann", 1, 2, 3, 4)
    assert repr(region) == "FaceRegion(name='Ann', x=1, y=2, width=3, height=4)"
    assert region != xmp.NormalizedRegion("Ann", 1, 2, 3, 4)
    with pytest.raises(dataclasses.FrozenInstanceError):
        region.x = 0


def test_counter_records():
    result = duplicates.NestedResult(1, confirmed=3)
    result.corrected += 2
    assert result == duplicates.NestedResult(1, 2, 3)
    with pytest.raises(TypeError, match="unhashable"):
        hash(result)
