"""Made-up hashes, pictures and GeoNames tables, the same on every run."""

import random

import numpy as np
from PIL import Image


def hash_entries(count, *, copies=0.2, max_flips=4, seed=0):
    """(id, hash text) pairs with 32 bits set; a near copy swaps up to `max_flips` pairs of bits."""
    rng = random.Random(seed)
    hashes = []
    for _ in range(count):
        if hashes and rng.random() < copies:
            value = rng.choice(hashes)
            for _ in range(rng.randint(0, max_flips)):
                a, b = rng.randrange(64), rng.randrange(64)
                if (value >> a ^ value >> b) & 1:
                    value ^= 1 << a | 1 << b
        else:
            while (value := rng.getrandbits(64)).bit_count() != 32:
                pass
        hashes.append(value)
    return [(file_id, f"{value:016x}") for file_id, value in enumerate(hashes, 1)]


def picture(seed, size=(320, 240), grain=0):
    """Soft blobs of colour; pictures with different seeds have unrelated hashes."""
    rng = np.random.default_rng(seed)
    blobs = Image.fromarray(rng.integers(0, 256, (9, 12, 3), dtype=np.uint8))
    smooth = np.asarray(blobs.resize(size, Image.Resampling.BICUBIC))
    noise = rng.integers(-grain, grain + 1, smooth.shape, dtype=np.int16)
    return Image.fromarray((smooth + noise).clip(0, 255).astype(np.uint8))


def city_line(name, lat=0, lon=0, population=0, *, ascii_name="", alternates="", region="XA.01"):
    code, admin1 = region.split(".")
    columns = [1, name, ascii_name, alternates, lat, lon, "P", "PPL", code, "", admin1, "", "", ""]
    return "\t".join(map(str, [*columns, population, "", 120, "Etc/UTC", "2020-01-01"])) + "\n"


def write_geonames(cities, rows, seed=0):
    """A cities table and its two name tables, with the mix of scripts that real ones have."""
    rng = random.Random(seed)
    syllables = [c + v for c in "sssbbcdfghkllmmnprrtvz" for v in ["a", "e", "i", "o", "an", "er"]]
    accents = str.maketrans("aeiouln", "ãéíöüłñ")
    cyrillic = str.maketrans("abcdefghiklmnoprstvz", "абцдефгхиклмнопрствз")

    def word():
        stem = "".join(rng.choices(syllables, k=rng.randint(2, 4))).title()
        return f"{stem} {word()}" if rng.random() < 0.2 else stem

    def alternate(name):
        chinese = "".join(chr(rng.randrange(0x4E00, 0x5A00)) for _ in range(3))
        return rng.choice([name, word(), word(), name.translate(cyrillic), chinese, name[:3]])

    codes = [f"X{letter}" for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]
    regions = [f"{code}.{number:02}" for code in codes for number in range(100)]
    cities.with_name("countryInfo.txt").write_text(
        "".join(f"{code}\t\t\t\t{word()}\n" for code in codes)
    )
    cities.with_name("admin1CodesASCII.txt").write_text(
        "".join(f"{region}\t{word()}\n" for region in regions)
    )
    with cities.open("w", encoding="utf-8") as table:
        for _ in range(rows):
            plain = word()
            name = plain.translate(accents) if rng.random() < 0.2 else plain
            alternates = ",".join(alternate(name) for _ in range(int(rng.expovariate(0.25))))
            position = round(rng.uniform(-55, 70), 5), round(rng.uniform(-180, 180), 5)
            population = int(1000 * rng.paretovariate(1)) if rng.random() < 0.8 else 0
            details = {"ascii_name": plain, "alternates": alternates, "region": rng.choice(regions)}
            table.write(city_line(name, *position, population, **details))
