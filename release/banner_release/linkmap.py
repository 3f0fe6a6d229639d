"""GNU ld's map of the program (-Wl,-Map): which files the linker took
into it, and of each archive which members.

The map opens with the archive members that ld took, each line starting
"archive(member)", until the next heading; then "LOAD file" for every file
it was given.  A LOADed object file is linked whole; a LOADed archive gives
only the members listed above, and a shared library nothing.  The headings
are words that ld translates, so the map is read as the link wrote it in
C.UTF-8 (packaging/notices/notices.cmake); a map in another language is
refused through its memory map, whose lines ld does not translate."""

import re
from typing import NamedTuple, Optional, Tuple

from . import Failure

MEMBER = re.compile(r"([^ (][^(]*)\(([^)]+)\)")
LOAD = re.compile(r"LOAD (.+)")
# Referred to, not linked: a shared library (or the linker script that
# names one) stays a file of its own on the system, and "linker stubs" and
# "dll stuff" are the linker's own.
NOT_LINKED = re.compile(r".*\.a|.*\.so(\.[0-9]+)*|linker stubs|dll stuff")
# "address size archive(member)": an input section placed in the program.
PLACED = re.compile(r"0x[0-9a-f]+ +0x[0-9a-f]+ +(/[^(]+\.a)\([^)]+\)$")


class Linked(NamedTuple):
    """A file the linker took: an object, linked whole (members is None),
    or an archive and the names of the members taken from it, in the
    map's order."""
    path: str
    members: Optional[Tuple[str, ...]]


def read(text, name):
    """The files that the map text (read from name) says the linker took,
    each once, in the map's order: the archives first, then the objects."""
    members = {}
    objects = []
    in_members = False
    for line in text.split("\n"):
        if line.startswith("Archive member included"):
            in_members = True
        elif in_members:
            taken = MEMBER.match(line)
            if taken:
                members.setdefault(taken[1], []).append(taken[2])
            elif line and not line.startswith(" "):
                in_members = False
        else:
            loaded = LOAD.fullmatch(line)
            if loaded and not NOT_LINKED.fullmatch(loaded[1]) and loaded[1] not in objects:
                objects.append(loaded[1])
    linked = [Linked(path, tuple(taken)) for path, taken in members.items()]
    linked += [Linked(path, None) for path in objects if path not in members]
    if not linked:
        raise Failure(f"{name} names no linked file: is it GNU ld's map of the program?")
    for line in text.split("\n"):
        placed = PLACED.search(line)
        if placed and placed[1] not in members:
            raise Failure(
                f"{name} places code of {placed[1]} in the program, and its list of the "
                "archive members taken, which begins \"Archive member included\", does not "
                "name it: was the map written in another language than C?")
    return linked
