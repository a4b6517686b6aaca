import pytest
from hypothesis import HealthCheck
from hypothesis import settings as hypothesis_settings

from quillmere import config, geocode
from support import Library

hypothesis_settings.register_profile(
    "bounded",
    max_examples=300,
    deadline=None,
    derandomize=True,
    database=None,
    suppress_health_check=list(HealthCheck),
)
hypothesis_settings.load_profile("bounded")


@pytest.fixture(autouse=True)
def settings(monkeypatch, tmp_path):
    """Fresh settings, under which the GeoNames tables are expected in `tmp_path`."""
    monkeypatch.setattr(config, "settings", {"geonames_folder": tmp_path})
    geocode._reset_cache()
    return config.settings


@pytest.fixture
def library(tmp_path):
    library = Library(tmp_path)
    yield library
    library.session.close()
    library.engine.dispose()
