#!/usr/bin/env python3
"""Checks the table generators against the tables the engine reads.

Usage: python3 scripts/tables_test.py paths | nfc | xid

paths  each generator writes a file that an engine source includes, and
       every path to a generated table that the docs and scripts name is
       one that exists
nfc    regenerates nfc_table.def from `unicodedata2`, else `unicodedata`,
       at the Unicode version the table was made from, and compares
xid    regenerates xid_table.def from DerivedCoreProperties.txt in
       $QUARVEL_UCD_DIR, at the version the table was made from, and compares

nfc and xid exit with 77, which ctest reports as skipped, and say what is
missing, when their input is not at hand.
"""
import importlib
import importlib.util
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CPP = ROOT / "impl/cpp"
SKIPPED = 77


def generator(name):
    spec = importlib.util.spec_from_file_location(name, ROOT / "scripts" / f"{name}.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def unicode_version(table):
    first = table.read_text(encoding="utf-8").split("\n", 1)[0]
    m = re.search(r"Unicode (\d+\.\d+\.\d+)", first)
    if not m:
        sys.exit(f"{table}: the first line names no Unicode version")
    return m.group(1)


def check_paths():
    problems = []
    sources = [p for p in CPP.rglob("*") if p.suffix in (".cpp", ".hpp")]
    for name in ("nfc_table", "xid_table"):
        table = generator(name).TABLE
        if not table.exists():
            problems.append(f"scripts/{name}.py writes {table}, which does not exist")
            continue
        include = f'#include "{table.relative_to(CPP).as_posix()}"'
        if not any(include in p.read_text(encoding="utf-8") for p in sources):
            problems.append(f"scripts/{name}.py writes {table}, which no engine source includes")
    docs = [ROOT / "CONTRIBUTING.md", CPP / "README.md", *sorted((ROOT / "scripts").glob("*.py"))]
    for doc in docs:
        for path in set(re.findall(r"[\w./]*/\w+_table\.def", doc.read_text(encoding="utf-8"))):
            if not (ROOT / path).exists() and not (CPP / path).exists():
                problems.append(f"{doc.relative_to(ROOT)} names {path}, which does not exist")
    for p in problems:
        print(p)
    return 1 if problems else 0


def compare(name, text):
    table = generator(name).TABLE
    if table.read_text(encoding="utf-8") != text:
        print(f"{table.relative_to(ROOT)} differs from what scripts/{name}.py generates")
        return 1
    print(f"{table.relative_to(ROOT)} is what scripts/{name}.py generates")
    return 0


def check_nfc():
    nfc = generator("nfc_table")
    want = unicode_version(nfc.TABLE)
    for module in ("unicodedata2", "unicodedata"):
        try:
            ucd = importlib.import_module(module)
        except ImportError:
            continue
        if ucd.unidata_version == want:
            return compare("nfc_table", nfc.generate(ucd))
    print(f"skipped: nfc_table.def is of Unicode {want}, and neither unicodedata2 nor this Python's "
          f"unicodedata is (pip install unicodedata2=={want})")
    return SKIPPED


def check_xid():
    xid = generator("xid_table")
    want = unicode_version(xid.TABLE)
    ucd = os.environ.get("QUARVEL_UCD_DIR")
    source = Path(ucd) / "DerivedCoreProperties.txt" if ucd else None
    if not source or not source.exists():
        print(f"skipped: xid_table.def needs DerivedCoreProperties.txt of Unicode {want} in the folder "
              "that QUARVEL_UCD_DIR names")
        return SKIPPED
    text = xid.generate(source)
    if f"Unicode {want}." not in text.split("\n", 1)[0]:
        print(f"skipped: {source} is not of Unicode {want}")
        return SKIPPED
    return compare("xid_table", text)


def main():
    checks = {"paths": check_paths, "nfc": check_nfc, "xid": check_xid}
    if len(sys.argv) != 2 or sys.argv[1] not in checks:
        sys.exit(__doc__)
    sys.exit(checks[sys.argv[1]]())


if __name__ == "__main__":
    main()
