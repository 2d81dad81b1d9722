"""What the table generators share: write the generated text to the table
file the engine includes, or with --check compare it and write nothing."""

import sys
from pathlib import Path


def check_flag(args):
    """The arguments without --check, and whether it was given."""
    return [a for a in args if a != "--check"], "--check" in args


def write_or_check(table: Path, text: str, script: str, check: bool):
    if check:
        if table.read_text(encoding="utf-8") != text:
            sys.exit(f"{table} differs from what {script} generates")
        return
    table.write_text(text, encoding="utf-8")
    print(f"wrote {table}")
