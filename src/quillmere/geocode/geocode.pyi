from dataclasses import dataclass
from pathlib import Path

COUNTRY_INFO_FILENAME: str
ADMIN1_FILENAME: str
SETTING_GEONAMES_DATASET: str
GEONAMES_DATASETS: tuple[GeoNamesSpec, ...]
DEFAULT_GEONAMES_KEY: str
CITIES_FILENAME: str
MAX_MATCH_KM: float
SEARCH_LIMIT: int

@dataclass(frozen=True)
class GeoNamesSpec:
    key: str
    label: str
    filename: str
    size_label: str
    blurb: str
    population_floor: int
    def zip_name(self) -> str: ...
    def path(self) -> Path: ...
    def is_installed(self) -> bool: ...

@dataclass(frozen=True)
class Place:
    name: str
    admin1: str | None
    country: str | None
    country_code: str
    latitude: float
    longitude: float
    population: int = 0
    def display(self) -> str: ...

def get_geonames_spec(key: str | None) -> GeoNamesSpec: ...
def selected_geonames_spec() -> GeoNamesSpec: ...
def selected_cities_filename() -> str: ...
def is_loaded() -> bool: ...
def _reset_cache() -> None: ...
def dataset_available() -> bool: ...
def reverse(lat: float, lon: float) -> Place | None: ...
def search(query: str, *, limit: int = 25) -> list[Place]: ...
def resolve(lat: float, lon: float) -> str | None: ...
