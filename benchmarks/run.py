"""Time the modules against their baselines, and print one table."""

import argparse
import sys
import tempfile
from pathlib import Path

import bench_detection
import bench_geocode
import bench_grouping
import bench_xmp
from measure import Row


def print_table(rows):
    table = [Row(*Row._fields), *rows]
    widths = [max(map(len, column)) for column in zip(*table, strict=True)]
    table.insert(1, ["-" * width for width in widths])
    for row in table:
        print("|", " | ".join(map(str.ljust, row, widths)), "|")


def main():
    suites = {
        "grouping": bench_grouping.rows,
        "detection": bench_detection.rows,
        "xmp": bench_xmp.rows,
        "geocode": lambda folder: bench_geocode.rows(folder, options.geonames),
    }
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--geonames", type=Path, help="a folder of real tables with cities1000.txt")
    parser.add_argument("--only", choices=suites)
    options = parser.parse_args()
    rows = []
    for name in [options.only] if options.only else suites:
        print(f"measuring {name} ...", file=sys.stderr)
        with tempfile.TemporaryDirectory() as folder:
            rows.extend(suites[name](Path(folder)))
    print_table(rows)


if __name__ == "__main__":
    main()
