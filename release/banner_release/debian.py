"""Debian as the release layer takes it: the archives and suites a pinned
root is made from, the package list that records a root, and which Debian
release this system is.  Each fact here once; release/lib.sh hands the
few that .ci/'s shell steps need to them (release/facts).

The package list: NAME[:ARCH]=VERSION, a package a line, sorted by name,
ARCH only where it is neither the machine's own nor "all", the form
apt-get install takes.  Lines starting with "#" are comments; a comment
"# snapshot: deb ..." names an archive as it was, for versions that the
mirrors no longer offer (release/in-root install --packages).
"""

import csv
import os
import re
import shlex
import subprocess
from pathlib import Path

# The archives, the snapshot moments and the installed packages are read
# as the .buildinfo records them.
from . import NAME, Failure, buildinfo

# Debian's archives, as apt takes them; snapshot.debian.org serves each as
# it was at any moment.  http, since a root of Essential and apt has no
# certificates to check https with; apt checks the signatures.
MIRROR = "http://deb.debian.org/debian"
SECURITY_MIRROR = "http://deb.debian.org/debian-security"
SNAPSHOT_ARCHIVES = "http://snapshot.debian.org/archive"
# The Debian release the published releases are built on.
PINNED_RELEASE = "trixie"
# Where the pinned root's downloaded packages stay between runs, as root.
ROOT_CACHE = Path("/var/cache", NAME, "debs")
# The environment of every command run as root in a root: nothing of the
# caller's (env -i), no home of the caller's for dpkg or git to read, and
# tool output in one locale.  LANGUAGE is left unset.
ROOT_ENVIRONMENT = ("PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
                    "HOME=/root", "LC_ALL=C.UTF-8", "DEBIAN_FRONTEND=noninteractive")

SNAPSHOT_COMMENT = "# snapshot: "
_ENTRY = re.compile(r"[a-z0-9][a-z0-9+.-]*(?::[a-z0-9-]+)?=[A-Za-z0-9.+~:-]+")


def pinned_suites(release=PINNED_RELEASE):
    """The suites a root of release takes: the release, its point updates
    and its security updates, so that a fix to what every program links
    statically (musl, libgcc), or to the compilers, reaches a release."""
    return [release, f"{release}-updates", f"{release}-security"]


def source_line(suite, mirror=MIRROR, security_mirror=SECURITY_MIRROR):
    """The apt source of suite, from mirror, or security_mirror for the
    security suites."""
    return f"deb {mirror if buildinfo.archive_of(suite) == 'debian' else security_mirror} {suite} main"


def snapshot_line(suite, date):
    """The apt source of suite as it was at date, the Date of its Release
    file, as a .buildinfo records it."""
    archive = buildinfo.archive_of(suite)
    stamp = buildinfo.snapshot_stamp(buildinfo.Suite(archive, suite, date))
    return f"deb {SNAPSHOT_ARCHIVES}/{archive}/{stamp}/ {suite} main"


def pinned_cache():
    """The pinned root's package cache of whoever runs this: root's, else
    under XDG_CACHE_HOME (~/.cache when unset or empty)."""
    if os.geteuid() == 0:
        return ROOT_CACHE
    base = os.environ.get("XDG_CACHE_HOME")
    if not base:
        if not os.environ.get("HOME"):
            raise Failure("neither XDG_CACHE_HOME nor HOME is set: name the package cache with --cache")
        base = os.path.join(os.environ["HOME"], ".cache")
    return Path(base, NAME, "debs")


def test_jobs():
    """How many tests ctest runs side by side (CTEST_PARALLEL_LEVEL) in a
    release build: the caller's choice, else one more than the CPUs this
    process may use, since many of them wait on an emulator, wine or dpkg
    rather than compute.  The bytes of a release do not depend on it."""
    return os.environ.get("CTEST_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)) + 1)


def parse_packages(text, origin):
    """The packages and the snapshot sources of a package list: a list of
    NAME[:ARCH]=VERSION and a list of apt source lines.  A line of any
    other form is refused, naming the first."""
    packages, snapshots = [], []
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        if line.startswith(SNAPSHOT_COMMENT):
            snapshots.append(line[len(SNAPSHOT_COMMENT):])
        elif line.startswith("#"):
            continue
        elif _ENTRY.fullmatch(line):
            packages.append(line)
        else:
            raise Failure(f"{origin}, line {number}, is not NAME[:ARCH]=VERSION: {line}")
    return packages, snapshots


def read_packages(path):
    """parse_packages of the file at path."""
    try:
        text = Path(path).read_bytes().decode("utf-8")
    except (OSError, UnicodeDecodeError) as error:
        raise Failure(f"cannot read the package list {path}: {getattr(error, 'strerror', None) or error}")
    return parse_packages(text, path)


def package_architecture(entry):
    """The architecture an entry of a package list names, or None."""
    name = entry.split("=", 1)[0]
    return name.split(":", 1)[1] if ":" in name else None


def installed_packages():
    """The package list of every package installed here."""
    return "".join(f"{entry}\n" for entry in buildinfo.installed())


def apt_get(*args):
    """Runs apt-get with args, its questions answered as asked by nobody;
    fails naming what it could not do."""
    # Waiting for another apt or dpkg to finish (a fresh machine's unattended
    # upgrades, another job) instead of failing at once on its lock.
    command = ["apt-get", "-o", "DPkg::Lock::Timeout=900", *args]
    if subprocess.run(command, stdin=subprocess.DEVNULL,
                      env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"}).returncode != 0:
        raise Failure(f"{' '.join(command)} failed, as it says above")


def debian_release(os_release=Path("/etc/os-release"),
                   releases=Path("/usr/share/distro-info/debian.csv")):
    """This system's Debian release, as a number (12, 13...), from
    os-release: its VERSION_ID, or for testing and unstable, which have
    none, the number of the release that testing is becoming, by its
    VERSION_CODENAME in the table releases (distro-info-data's).  Raises
    Failure "unknown: NAME" where that cannot be told: another system
    (Ubuntu's numbers are not Debian's), or a codename not in the table."""
    try:
        text = Path(os_release).read_text("utf-8")
    except FileNotFoundError:
        raise Failure(f"unknown: a system without {os_release}")
    fields = {}
    for line in text.splitlines():
        name, equals, value = line.partition("=")
        if equals and name in ("ID", "VERSION_ID", "VERSION_CODENAME", "PRETTY_NAME"):
            words = shlex.split(value)
            fields[name] = words[0] if words else ""
    pretty = fields.get("PRETTY_NAME", "")
    if fields.get("ID", "") != "debian":
        raise Failure(f"unknown: {pretty or fields.get('ID', '')}, which is not Debian")
    if re.fullmatch(r"[0-9]+", fields.get("VERSION_ID", "")):
        return int(fields["VERSION_ID"])
    codename = fields.get("VERSION_CODENAME", "")
    try:
        with open(releases, encoding="utf-8", newline="") as table:
            for row in csv.reader(table):
                if len(row) > 2 and row[2] == codename and re.fullmatch(r"[0-9]+", row[0]):
                    return int(row[0])
    except OSError:
        pass
    raise Failure(f"unknown: {pretty or 'Debian'} (codename '{codename}', not in {releases})")

