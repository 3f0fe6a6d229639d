"""The .buildinfo of a release, in the form of Debian's .buildinfo
(deb822), read here alone, with python3-debian: what built the release
(the commit, the suites the root came from, every installed package with
its exact version), whether its tests passed, and every other file of the
release with its size and SHA-256."""

import datetime
import email.utils
from collections import namedtuple
from pathlib import Path

from debian import deb822

from . import Failure

# What the Tests field says: the release's tests passed, or a build was
# packed untested, for comparing only.
TESTS_PASSED = "passed"
TESTS_NOT_RUN = "not run"
# Every record has these; Tests came later, and older records lack it.
REQUIRED = ("Source", "Version", "Git-Commit", "Checksums-Sha256", "Build-Suites", "Installed-Build-Depends")

Checksum = namedtuple("Checksum", "sha256 size name")
Suite = namedtuple("Suite", "archive suite date")


def read(path):
    """The record at path, a deb822.BuildInfo, or Failure naming what is
    wrong with it.  A record is taken only in the very form that it is
    written in: what python3-debian reads, written back, is the file byte
    for byte, so that no line is dropped or read two ways."""
    path = Path(path)
    try:
        data = path.read_bytes()
    except OSError as error:
        raise Failure(f"cannot read {path}: {error.strerror}")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Failure(f"{path} is no .buildinfo: byte {error.start} is not UTF-8")
    record = deb822.BuildInfo(text)
    try:
        written = record.dump()
    except KeyError:
        # A checksum line of fewer than three words.
        written = ""
    if written != text:
        raise Failure(_first_difference(path, record, text, written))
    for field in REQUIRED:
        if field not in record:
            raise Failure(f"{path} has no {field}")
    tests = record.get("Tests")
    if tests is not None and tests not in (TESTS_PASSED, TESTS_NOT_RUN):
        raise Failure(f"{path} says Tests: '{tests}', neither '{TESTS_PASSED}' nor '{TESTS_NOT_RUN}'")
    for checksum in record["Checksums-Sha256"]:
        if len(checksum) != 3 or not checksum["size"].isdigit():
            raise Failure(f"{path} has a Checksums-Sha256 line of another form than SHA256 SIZE NAME: "
                          + " ".join(checksum.values()))
    for alternatives in record.relations["installed-build-depends"]:
        relation = alternatives[0]
        if (len(alternatives) != 1 or relation["version"] is None or relation["version"][0] != "="
                or relation["arch"] or relation["restrictions"]):
            raise Failure(f"{path} has an Installed-Build-Depends of another form than NAME[:ARCH] (= VERSION): "
                          + " | ".join(alternative["name"] for alternative in alternatives))
    for suite in suites(record):
        try:
            snapshot_stamp(suite)
        except Failure as failure:
            raise Failure(f"{path}: {failure}")
    return record


def _first_difference(path, record, text, written):
    lines = text.splitlines()
    again = written.splitlines()
    for number, line in enumerate(lines, 1):
        if number > len(again) or line != again[number - 1]:
            break
    else:
        return f"{path} does not end in one newline"
    field = list(deb822.Deb822(line))
    if field and field[0] in record and not line.startswith(" "):
        seen = [n for n, other in enumerate(lines[:number - 1], 1) if list(deb822.Deb822(other)) == field]
        if seen:
            return f"{path}, line {number}: {field[0]} a second time"
    return f"{path}, line {number}, is neither a field nor its continuation as a .buildinfo writes them: {line}"


def checksums(record):
    """Each file the record gives, with its SHA-256 and size, in its
    order."""
    return [Checksum(line["sha256"], int(line["size"]), line["name"]) for line in record["Checksums-Sha256"]]


def suites(record):
    """Each suite the root was made from: its archive, its name, and the
    Date of its Release file."""
    found = []
    for line in record["Build-Suites"].splitlines():
        if line.strip():
            words = line.split(None, 2)
            if len(words) != 3:
                raise Failure(f"a Build-Suites line of another form than ARCHIVE SUITE DATE: {line.strip()}")
            found.append(Suite(*words))
    return found


def snapshot_stamp(suite):
    """The moment of a Suite's Release file, by which snapshot.debian.org
    serves the archive as it was then (20251108T094228Z)."""
    try:
        moment = email.utils.parsedate_to_datetime(suite.date)
    except (TypeError, ValueError):
        moment = None
    if moment is None or moment.tzinfo is None:
        raise Failure(f"'{suite.date}' of {suite.suite} is no date")
    return moment.astimezone(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ")


def packages(record):
    """The installed packages, as the package list names them:
    NAME[:ARCH]=VERSION, in the record's order."""
    found = []
    for (relation,) in record.relations["installed-build-depends"]:
        qualifier = f":{relation['archqual']}" if relation["archqual"] else ""
        found.append(f"{relation['name']}{qualifier}={relation['version'][1]}")
    return found
