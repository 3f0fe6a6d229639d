"""The pinned release: every release of the last commit, built in a Debian
root made for it alone (root.py), checked against its .buildinfo and
swapped in whole for the old dist/ (steps 1 and 4 of release/lib.sh);
and the same again from a .buildinfo's suites and packages, compared
file by file with what it records."""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from . import NAME, Failure, buildinfo, checkout, debian, dist, root, tool

# Where a rebuild goes in the checkout, to be compared.
REBUILT = Path("build", "rebuilt-dist")


def add_root_options(parser):
    """The options of the root that build-pinned and rebuild-pinned share,
    on an argparse parser; root_cache(args) reads --cache."""
    parser.add_argument("--cache", type=Path, metavar="DIR", help="where the root's downloaded packages stay")
    parser.add_argument("--mirror", default=debian.MIRROR, metavar="URL", help="Debian's archive")
    parser.add_argument("--security-mirror", default=debian.SECURITY_MIRROR, metavar="URL",
                        help="Debian's security archive")
    parser.add_argument("--untested", action="store_true", help="pack without the tests, to compare only")


def root_cache(args):
    """--cache, or the default, as a path from the caller's directory."""
    return (args.cache or debian.pinned_cache()).resolve()


def scratch_folder(prefix):
    """A folder of this run's own, removed with all it holds afterwards."""
    return tempfile.TemporaryDirectory(prefix=prefix, dir=os.environ.get("TMPDIR") or "/tmp")


def copy_source(top, into):
    """The tree to build, into the folder into; returns its commit, or ""
    for an unpacked source archive, which is built as it is."""
    if not checkout.is_checkout(top):
        # The binary releases alone, as the root says, since the source
        # archive and the .buildinfo need the commit.
        print(f"build-pinned: {top} is not a git checkout: building the tree as it is",
              file=sys.stderr, flush=True)
        into.mkdir()
        packed = subprocess.Popen(["tar", "-C", str(top), "--exclude=./build", "--exclude=./dist", "-c", "."],
                                  stdout=subprocess.PIPE)
        unpacked = subprocess.run(["tar", "-C", str(into), "-x"], stdin=packed.stdout)
        packed.stdout.close()
        if packed.wait() != 0 or unpacked.returncode != 0:
            raise Failure(f"cannot copy {top}, as tar says above")
        return ""
    commit = checkout.commit(top)
    changed = tool.run(["git", "-C", top, "status", "--porcelain", "--untracked-files=no"],
                       f"git cannot tell what changed in {top}")
    if changed:
        print(f"build-pinned: building the last commit, {commit}; changes not committed are left out",
              file=sys.stderr, flush=True)
    tool.run(["git", "clone", "--quiet", "--no-checkout", top, into], f"git cannot clone {top}")
    tool.run(["git", "-C", into, "checkout", "--quiet", "--detach", commit], f"git cannot check out {commit}")
    return commit


def check_release(new, commit, tests, suites):
    """What came out of the root, against its .buildinfo: every file it
    records and nothing else, each with its checksum file, from each
    suite asked for."""
    if not any(new.iterdir()):
        raise Failure("the root made no release")
    dist.checked_files(new)
    if not commit:
        return
    records = [path for path in new.iterdir() if path.name.endswith(".buildinfo")]
    if len(records) != 1 or not records[0].is_file():
        raise Failure("the root made no one .buildinfo")
    record = buildinfo.read(records[0])
    if record["Git-Commit"] != commit:
        raise Failure(f"the .buildinfo names the commit {record['Git-Commit']}, not {commit}")
    if record.get("Tests") != tests:
        raise Failure(f"the .buildinfo says Tests: '{record.get('Tests', '')}', not '{tests}'")
    recorded = [checksum.name for checksum in buildinfo.checksums(record)]
    made = sorted((path.name for path in new.iterdir()
                   if path.name not in (records[0].name, f"{records[0].name}.sha256")), key=os.fsencode)
    if recorded != made:
        raise Failure(f"the .buildinfo records {' '.join(recorded)}, and the release holds {' '.join(made)}")
    took = sorted(suite.suite for suite in buildinfo.suites(record))
    if took != sorted(suites):
        raise Failure(f"the root was made from the suites {' '.join(took)}, not {' '.join(suites)}")


def build(top, *, dist_folder, cache, suites, mirror, security_mirror, untested, packages):
    """release/build-pinned: every release of top, from a root of suites,
    into dist_folder."""
    try:
        # Refused now, as the swap at the end would refuse it, rather than
        # after the build, and before anything else is looked at.
        dist.refuse_strangers(dist_folder, NAME)
    except Failure as refused:
        raise Failure(f"refused --dist {dist_folder}: {refused}; nothing was built, nothing changed")
    if packages is not None and not os.access(packages, os.R_OK):
        raise Failure(f"cannot read {packages}")
    mode = "root" if os.geteuid() == 0 else "unshare"
    if shutil.which("mmdebstrap") is None:
        raise Failure(f"needs mmdebstrap (Debian: apt-get install mmdebstrap{' uidmap' if mode == 'unshare' else ''})")
    with scratch_folder(f"{NAME}-pinned.") as name:
        scratch = Path(name)
        commit = copy_source(top, scratch / NAME)
        cache.mkdir(parents=True, exist_ok=True)
        new = scratch / "dist"
        new.mkdir()
        if packages is not None:
            shutil.copyfile(packages, scratch / "packages")
        root.build(mode, scratch, cache=cache, suites=suites,
                   sources=[debian.source_line(suite, mirror, security_mirror) for suite in suites],
                   packages=scratch / "packages" if packages is not None else None, untested=untested)
        check_release(new, commit, buildinfo.TESTS_NOT_RUN if untested else buildinfo.TESTS_PASSED, suites)
        # A whole release, or the old one: the new one is built beside the
        # folder and swapped in at once.
        try:
            dist.replace(dist_folder, new, NAME, report=lambda line: None)
        except Failure as failure:
            raise Failure(f"{dist_folder} was left as it was: {failure}")
    print(f"build-pinned: the releases of {commit or top} are in {dist_folder}", flush=True)


def rebuild(top, record_path, *, cache, mirror, security_mirror, untested):
    """release/rebuild-pinned: the release that record_path records, built
    again into top/REBUILT and compared; True when the same."""
    record = buildinfo.read(record_path)
    commit = record["Git-Commit"]
    if not checkout.is_checkout(top):
        raise Failure(f"{top} is no git checkout: rebuild from a checkout of {commit}")
    head = checkout.commit(top)
    if head != commit:
        raise Failure(f"{record_path} is of commit {commit}, and this checkout is at {head}: "
                      f"check that one out first (git checkout {commit})")
    suites = buildinfo.suites(record)
    rebuilt = top / REBUILT
    with scratch_folder(f"{NAME}-rebuild.") as scratch:
        # The suites as the record names them, and as they were then.
        listed = Path(scratch, "packages")
        listed.write_text("".join(f"{debian.SNAPSHOT_COMMENT}{debian.snapshot_line(suite.suite, suite.date)}\n"
                                  for suite in suites)
                          + "".join(f"{entry}\n" for entry in buildinfo.packages(record)))
        debian.read_packages(listed)
        try:
            build(top, dist_folder=rebuilt, cache=cache, suites=[suite.suite for suite in suites], mirror=mirror,
                  security_mirror=security_mirror, untested=untested, packages=listed)
        except Failure as failure:
            raise Failure(f"the rebuild failed: {failure}")
    return compare(record, rebuilt, untested)


def compare(record, rebuilt, untested):
    """Says each file of rebuilt that differs from what record records,
    is missing, or is not recorded; True when none does.  The rebuild's
    own record is left out, whatever the name of the one given.  An
    untested rebuild of a tested record has its bill of materials
    compared as the tested build writes it."""
    own = f"{record['Source']}-{record['Version']}.buildinfo"
    sbom = f"{record['Source']}-{record['Version']}.spdx.json"
    unmark = untested and record.get("Tests") != buildinfo.TESTS_NOT_RUN

    def as_recorded(name):
        if unmark and name in (sbom, f"{sbom}.sha256"):
            tested = tool.run([sys.executable, "-B", Path(__file__).resolve().parent.parent / "write-sbom",
                               "--as-tested", rebuilt / sbom], "release/write-sbom --as-tested failed")
            if name == sbom:
                return tested
            return f"{hashlib.sha256(tested).hexdigest()}  {sbom}\n".encode()
        return (rebuilt / name).read_bytes()

    same = True
    recorded = set()
    for checksum in buildinfo.checksums(record):
        recorded.add(checksum.name)
        if not (rebuilt / checksum.name).is_file():
            print(f"rebuild-pinned: {checksum.name} was not rebuilt", flush=True)
            same = False
            continue
        data = as_recorded(checksum.name)
        if hashlib.sha256(data).hexdigest() != checksum.sha256 or len(data) != checksum.size:
            print(f"rebuild-pinned: {checksum.name} differs", flush=True)
            same = False
    for name in sorted(os.listdir(rebuilt), key=os.fsencode):
        if name not in recorded and name not in (own, f"{own}.sha256"):
            print(f"rebuild-pinned: {name} is not in {own}", flush=True)
            same = False
    return same
