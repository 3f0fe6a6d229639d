"""The release layer of class-banner: what builds, checks, records and
publishes a release, for the commands in release/ and for packaging/.

Run it with Debian's own Python, /usr/bin/python3: it takes the standard
library, python3-debian and python3-jsonschema, and nothing else.
"""

import re
import sys
from pathlib import Path


class Failure(Exception):
    """What a command could not do, said in one line: the command prints
    it after its own name and exits with status 1."""


def _project_name():
    """The project's name as the top-level CMakeLists.txt's project()
    gives it, where CMake takes it from too: the first word of every
    release file's name, said nowhere else.  It is read as the package
    is imported, before any command runs, so a tree without it stops
    every command with one line and status 1."""
    path = Path(__file__).resolve().parent.parent.parent / "CMakeLists.txt"
    try:
        text = path.read_text("utf-8")
    except OSError as error:
        sys.exit(f"release: cannot read the project's name from {path}: {error.strerror}")
    found = re.findall(r"^project\(\s*([A-Za-z0-9_.+-]+)", text, re.MULTILINE)
    if len(found) != 1:
        sys.exit(f"release: {path} has {len(found)} project() calls that begin a line, not one")
    return found[0]


NAME = _project_name()
