"""The .buildinfo of a release, in the form of Debian's .buildinfo
(deb822), written and read here alone, with python3-debian;
release/write-buildinfo says what it records.

Nothing about who wrote it, where or when: the same packages and the same
files give the same bytes, in any directory, locale, time zone and
environment.  Written in a root that holds only what the release needs,
its packages are exactly what made the release."""

import datetime
import email.utils
import hashlib
import os
import stat
from collections import namedtuple
from pathlib import Path

from . import NAME, Failure, checkout, tool
from . import dist as dist_folder


def _deb822():
    """python3-debian's deb822, taken when a record is read or written:
    install-packages, which reads none, runs where only python3 is yet."""
    from debian import deb822
    return deb822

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
    record = _deb822().BuildInfo(text)
    for field in REQUIRED:
        if field not in record:
            raise Failure(f"{path} has no {field}")
    tests = record.get("Tests")
    if tests is not None and tests not in (TESTS_PASSED, TESTS_NOT_RUN):
        raise Failure(f"{path} says Tests: '{tests}', neither '{TESTS_PASSED}' nor '{TESTS_NOT_RUN}'")
    # Each line as it stands: python3-debian's releases split a line of
    # more words than three each their own way (Debian 12's drops the
    # rest, Debian 13's takes it into the name).
    for line in _deb822().Deb822(text)["Checksums-Sha256"].splitlines():
        words = line.split()
        if words and (len(words) != 3 or not words[1].isdigit()):
            raise Failure(f"{path} has a Checksums-Sha256 line of another form than SHA256 SIZE NAME: "
                          + " ".join(words))
    written = record.dump()
    if written != text:
        raise Failure(_first_difference(path, text, written))
    for alternatives in record.relations["installed-build-depends"]:
        relation = alternatives[0]
        if (len(alternatives) != 1 or relation["version"] is None or relation["version"][0] != "="
                or relation["arch"] or relation["restrictions"]):
            raise Failure(f"{path} has an Installed-Build-Depends of another form than NAME[:ARCH] (= VERSION): "
                          + " | ".join(alternative["name"] for alternative in alternatives))
    try:
        for suite in suites(record):
            snapshot_stamp(suite)
    except Failure as failure:
        raise Failure(f"{path}: {failure}")
    return record


def _first_difference(path, text, written):
    """What is wrong with a record that reads back otherwise: a field
    given twice in it, of which python3-debian keeps one, or the first line
    that it reads another way."""
    lines = text.splitlines()
    seen = set()
    for number, line in enumerate(lines, 1):
        if not line.strip():
            break
        for field in _deb822().Deb822(line) if not line[:1].isspace() else ():
            if field in seen:
                return f"{path}, line {number}: {field} a second time"
            seen.add(field)
    again = written.splitlines()
    for number, line in enumerate(lines, 1):
        if number > len(again) or line != again[number - 1]:
            return f"{path}, line {number}, is neither a field nor its continuation as a .buildinfo writes them: {line}"
    return f"{path} does not end in one newline"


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
            if len(words) != 3 or words[0] != archive_of(words[1]):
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


def write(dist, version, commit, tests, release_files):
    """Writes dist/NAME-VERSION.buildinfo and its checksum file; release_files
    are the suites' Release files (plain or clear-signed), one each."""
    if tests not in (TESTS_PASSED, TESTS_NOT_RUN):
        raise Failure(f"--tests is '{TESTS_PASSED}' or '{TESTS_NOT_RUN}', not '{tests}'")
    checkout.full_id(commit)
    taken = sorted((_suite_of(Path(file)) for file in release_files), key=lambda s: s.suite.encode())
    for first, second in zip(taken, taken[1:]):
        if first.suite == second.suite:
            raise Failure(f"two Release files of the suite {first.suite}")
    name = f"{NAME}-{version}.buildinfo"
    record = _deb822().Deb822()
    record["Format"] = "1.0"
    record["Source"] = NAME
    record["Version"] = version
    record["Git-Commit"] = commit
    record["Tests"] = tests
    record["Checksums-Sha256"] = "".join(f"\n {sha256} {size} {file}"
                                         for sha256, size, file in _files(dist, {name, f"{name}.sha256"}))
    record["Build-Origin"] = "Debian"
    record["Build-Suites"] = "".join(f"\n {' '.join(suite)}" for suite in taken)
    record["Build-Architecture"] = architecture()
    record["Installed-Build-Depends"] = ",".join(f"\n {_relation(line)}" for line in installed())
    dist_folder.write_file(dist, name, record.dump().encode("utf-8"))


def _suite_of(path):
    """The Suite of a Release file: its archive, its Codename (a Release
    file's Suite is the suite's class, stable or testing) and its Date."""
    try:
        with open(path, "rb") as file:
            fields = _deb822().Release(file)
    except OSError as error:
        raise Failure(f"cannot read {path.resolve()}: {error.strerror}")
    for field in ("Codename", "Date"):
        if not fields.get(field):
            raise Failure(f"{path.resolve()} has no {field}")
    return Suite(archive_of(fields["Codename"]), fields["Codename"], fields["Date"])


def archive_of(suite):
    """The archive that holds suite, as Debian's mirrors and
    snapshot.debian.org name it."""
    return "debian-security" if suite.endswith("-security") else "debian"


def _files(dist, left_out):
    """Each regular file of dist but left_out, in byte order of its name:
    its SHA-256, size and name."""
    found = []
    for entry in sorted(os.scandir(dist), key=lambda e: os.fsencode(e.name)):
        if entry.name in left_out or not stat.S_ISREG(entry.stat(follow_symlinks=False).st_mode):
            continue
        with open(entry.path, "rb") as file:
            digest = hashlib.file_digest(file, "sha256").hexdigest()
            found.append((digest, os.fstat(file.fileno()).st_size, entry.name))
    return found


def _relation(line):
    """A package list line, NAME[:ARCH]=VERSION, as a relation of
    Installed-Build-Depends, NAME[:ARCH] (= VERSION)."""
    name, version = line.split("=", 1)
    return f"{name} (= {version})"


def architecture():
    """This machine's Debian architecture."""
    return tool.run(["dpkg", "--print-architecture"], "dpkg cannot tell the architecture").decode().strip()


def installed():
    """Every package installed here, as the package list names them, in
    its order."""
    native = architecture()
    listed = tool.run(["dpkg-query", "--show", "--showformat",
                       "${db:Status-Abbrev}\t${Package} ${Architecture} ${Version}\n"],
                      "dpkg-query cannot list the installed packages").decode("utf-8")
    found = []
    for line in listed.splitlines():
        status, _, package = line.partition("\t")
        if status != "ii ":
            continue
        words = package.split(" ")
        if len(words) != 3:
            raise Failure(f"dpkg-query says a package of another form than NAME ARCH VERSION: {package}")
        found.append(package_line(*words, native))
    return sorted(found, key=package_order)


def package_line(name, arch, version, native):
    """A package as the package list names it: NAME[:ARCH]=VERSION, ARCH
    only where it is neither native, the machine's own, nor "all"; the
    form that apt-get install takes."""
    for word in (name, arch, version):
        if not word or any(character.isspace() for character in word):
            raise Failure(f"not NAME ARCH VERSION: {name} {arch} {version}")
    return f"{name}{'' if arch in (native, 'all') else f':{arch}'}={version}"


def package_order(line):
    """The package list's order: by NAME[:ARCH], in byte order."""
    return line.split("=", 1)[0].encode(), line.encode()
