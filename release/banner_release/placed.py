"""What the checks read of the code in the program, the second way: not
as release/notices reads the linker's map and the copyright files
(linkmap.py, notices.py), so that a mistake of the writer's shows in the
notices test (packaging/notices/check-notices) and release/check-sbom.

The map is read by its memory map, whose lines "ADDRESS SIZE FILE" or
"ADDRESS SIZE ARCHIVE(MEMBER)" ld never translates; dpkg-query is asked
who installed each file, and its package's status (deb822) for what it
was built from; and each copyright file is read line by line for what
the notices must give."""

import os
import re
from pathlib import Path, PurePath
from typing import NamedTuple, Tuple

from debian import deb822

from . import Failure, tool

SECTION = re.compile(r"0x[0-9a-f]+ +0x[0-9a-f]+ +(/.*?)(\([^()\n]*\))?$")
LICENSES = "/usr/share/common-licenses/"
# The blanks that a copyright file's lines are stripped of, as C's isspace.
BLANKS = " \t\n\v\f\r"
GCC_EXCEPTION = "GCC RUNTIME LIBRARY EXCEPTION"


def files(map_path, build_dir):
    """The files that the map's input sections came from, each once, in the
    map's order: an archive for its members; not the build tree's own
    objects, named relative to it or under build_dir."""
    found = {}
    with open(map_path, encoding="utf-8", errors="surrogateescape") as lines:
        for line in lines:
            section = SECTION.search(line.rstrip("\n"))
            if section:
                found[section[1]] = None
    inside = os.path.normpath(build_dir)
    return [f for f in found if not PurePath(os.path.normpath(f)).is_relative_to(inside)]


class Owned(NamedTuple):
    """A file as dpkg knows it, and the packages that installed it as
    dpkg-query names them (NAME, or NAME:ARCH when several architectures
    have it), none if no package did."""
    path: str
    packages: Tuple[str, ...]


def owners(paths):
    """Owned for each of paths.  The toolchain names files through its own
    folders ("lib/gcc/<triple>/12/../../../../<triple>/lib"), and dpkg
    knows each by the path its package installed: that path made plain,
    or the one its symbolic links lead to.  One search for them all, since
    each reads dpkg's whole list; its status 1 says only that not every
    path was found."""
    candidates = {p: tuple(dict.fromkeys((os.path.normpath(p), os.path.realpath(p)))) for p in paths}
    if not candidates:
        return {}
    searched = tool.dpkg_query("--search", *dict.fromkeys(c for cs in candidates.values() for c in cs))
    if searched.returncode > 1:
        raise Failure(f"dpkg-query --search failed: {searched.stderr.strip()}")
    installed = {}
    for line in searched.stdout.splitlines():
        # "package[:arch][, package[:arch]...]: path"; a diversion's lines
        # name no owner.
        owned = re.fullmatch(r"(.+): (/.*)", line)
        if owned and not line.startswith("diversion by "):
            installed[owned[2]] = tuple(owned[1].split(", "))
    found = {}
    for path, names in candidates.items():
        shown = next((n for n in names if n in installed), names[0])
        found[path] = Owned(shown, installed.get(shown, ()))
    return found


class Source(NamedTuple):
    """What a package's code is, as dpkg and its copyright file say: its
    source package and exact version, as Debian's Built-Using fields name
    them; its upstream version (no epoch, no Debian revision); its
    copyright file; and the component's name upstream: the copyright
    file's Upstream-Name, or GCC for a file that gives GCC's runtime
    exception (Debian names GCC's sources gcc-14, gcc-14-cross,
    gcc-mingw-w64), or else the source's name."""
    source: str
    version: str
    upstream: str
    copyright: str
    name: str


def source(package, doc="/usr/share/doc"):
    """The Source of package (NAME or NAME:ARCH), its copyright file in doc,
    from the package's status: its Source field, "NAME" or "NAME
    (VERSION)" where the source's version is not the package's, or none
    where both are the package's own."""
    status = tool.dpkg_query("--status", package)
    fields = deb822.Deb822(status.stdout) if status.returncode == 0 else {}
    version = fields.get("Version", "")
    built_from = re.fullmatch(r"([^ ]+)(?: \(([^ ]+)\))?", fields.get("Source", fields.get("Package", "")))
    if not version or not built_from:
        raise Failure(f"dpkg-query cannot tell the source and version of {package}")
    source_name, source_version = built_from[1], built_from[2] or version
    upstream = re.sub(r"-[^-]*$", "", re.sub(r"^[0-9]+:", "", version))
    copyright = f"{doc}/{package.split(':')[0]}/copyright"
    name = source_name
    if Path(copyright).exists():
        text = read(copyright)
        header = text.split("\n\n", 1)[0]
        upstream_name = re.search(r"\nUpstream-Name: *([^\n]*[^ \n])", header)
        if header.startswith("Format: ") and upstream_name:
            name = upstream_name[1]
        elif GCC_EXCEPTION in text:
            name = "GCC"
    return Source(source_name, source_version, upstream, copyright, name)


def read(path):
    """A text file's text; bytes that are not UTF-8 kept as they are."""
    return Path(path).read_text(encoding="utf-8", errors="surrogateescape")


class Expected(NamedTuple):
    """What notices must give of a source, read from its copyright file:
    the lines, each stripped of its blanks; the license files whose whole
    text; and the licenses the file gives no text for."""
    lines: Tuple[str, ...]
    full: Tuple[str, ...]
    untold: Tuple[str, ...]


def expected(text, path, source, licenses):
    """Expected of the copyright file's text (read from path) for the
    source's code, whose licenses are given as DEP-5 names them.  The
    copyright statements: those of a DEP-5 file's "Files: *" paragraph, or
    the first of another file.  Each license: its text in a Files paragraph
    or its License paragraph; GCC's runtime exception: the GPL's, and the
    exception's from its title to its section 2; a file of its own form (a
    license named as its source): all of it.  A paragraph that points to
    /usr/share/common-licenses stands for that file's whole text."""
    lines, full, untold = [], [], []

    def expect(excerpt):
        excerpt = re.sub(r"\n([ \t.]*\n)+", "\n\n", excerpt)
        for paragraph in excerpt.split("\n\n"):
            if LICENSES in paragraph:
                full.extend(re.findall(LICENSES + r"[A-Za-z0-9+_-]+(?:\.[A-Za-z0-9+_-]+)*", paragraph))
                continue
            for line in paragraph.split("\n"):
                line = line.strip(BLANKS)
                if line and line != ".":
                    lines.append(line)

    if text.startswith("Format: "):
        files_paragraph = re.search(r"\n\nFiles:[ \t]*\*[ \t]*\n[^\n]+(\n[^\n]+)*", text)
        field = re.search(r"\nCopyright:([^\n]*(\n[ \t][^\n]*)*)",
                          files_paragraph[0] if files_paragraph else "")
        if not field:
            raise Failure(f"{path} has no \"Files: *\" paragraph with a Copyright field")
        expect(field[1])
    else:
        statement = re.search(r"[^\n]*Copyright (\([Cc]\)|©)[^\n]*(\n[^\n]+)*", text)
        expect(statement[0] if statement else "")
    for license in licenses:
        if "GCC-exception" in license:
            full.append(LICENSES + "GPL-3")
            at = text.find(GCC_EXCEPTION)
            exception = re.match(r".*\n2\. No Weakening[^\n]*\n\n[^\n]+(\n[^\n]+)*", text[at:], re.S)
            if at < 0 or not exception:
                raise Failure(f"{path} gives no GCC Runtime Library Exception")
            expect(exception[0])
        elif license == source:
            expect(text)
        else:
            given = re.search(rf"\nLicense: {re.escape(license)}((\n[ \t][^\n]*)+)", text)
            if given:
                expect(given[1])
            else:
                untold.append(license)
    return Expected(tuple(lines), tuple(dict.fromkeys(full)), tuple(untold))
