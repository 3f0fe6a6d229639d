"""Steps 2 and 3 of a release (release/lib.sh tells them all), as root in
a Debian root made for it, in the checkout: install the packages, then
build every release workflow into dist/ and record it."""

import difflib
import os
import subprocess
import sys
from pathlib import Path

from debian import deb822

from . import NAME, Failure, buildinfo, checkout, debian, dist, jobs, tool

SOURCES = Path("/etc/apt/sources.list")
SOURCES_FOLDER = Path("/etc/apt/sources.list.d")
LISTS = Path("/var/lib/apt/lists")
REQUIRE_ALL_TESTS = "CLASS_BANNER_REQUIRE_ALL_TESTS:BOOL=ON"


def say(line):
    print(f"in-root: {line}", flush=True)


def install(top):
    """The packages of the jobs build, test, release and of each release
    target, the job named like the target's configure preset."""
    listed = jobs.listed_jobs(top)
    jobs.install(listed["build"])
    targets, _ = jobs.target_jobs(top)
    wanted = ["build", "test", "release"]
    # release-source needs nothing that build does not bring.
    wanted += [workflow.removeprefix("release-") for workflow in jobs.workflows(top, binary=True)]
    known = {**listed, **targets}
    for job in wanted:
        if job not in known:
            raise Failure(f"no job '{job}' in debian-packages.txt or targets/")
    jobs.install([package for job in wanted for package in known[job]])


def install_exactly(path):
    """Exactly the packages of the package list at path, and then the root
    must hold those and nothing else; a version no longer on the mirrors
    is taken from the snapshot sources that the list names."""
    packages, snapshots = debian.read_packages(path)
    wanted = sorted(packages, key=buildinfo.package_order)
    if not wanted:
        raise Failure(f"{path} names no package")
    for architecture in sorted({debian.package_architecture(entry) for entry in wanted} - {None}):
        tool.run(["dpkg", "--add-architecture", architecture], f"dpkg cannot add the architecture {architecture}")
    debian.apt_get("update", "-qq")
    missing = not_on_mirror(wanted)
    if missing and snapshots:
        # The suites have moved on: the archives as they were at the
        # recorded dates have every version.
        print("in-root: these versions are no longer on the mirrors; taking the suites from snapshot.debian.org:",
              *(f"  {entry}" for entry in missing), sep="\n", file=sys.stderr, flush=True)
        use_sources(snapshots)
        debian.apt_get("update", "-qq")
        missing = not_on_mirror(wanted)
    if missing:
        raise Failure(f"these versions are not on the mirrors: {' '.join(missing)}")
    debian.apt_get("install", "-y", "-qq", "--no-install-recommends", "--allow-downgrades", *wanted)
    installed = debian.installed_packages().splitlines()
    if installed != wanted:
        sys.stderr.writelines(line + "\n" for line in difflib.unified_diff(
            wanted, installed, "wanted", "installed", lineterm=""))
        raise Failure("the root does not hold exactly the packages wanted: the lines above differ "
                      "(- wanted, + installed)")


def use_sources(lines, sources=SOURCES, folder=SOURCES_FOLDER):
    """Makes the apt sources of the root exactly lines."""
    sources.write_text("".join(line + "\n" for line in lines))
    if folder.is_dir():
        for entry in sorted(folder.iterdir()):
            if entry.name.endswith((".list", ".sources")):
                entry.unlink()


def offered(records, native):
    """The package list entries of every version that apt's records (as
    apt-cache dumpavail prints them) offer."""
    return {buildinfo.package_line(record["Package"], record["Architecture"], record["Version"], native)
            for record in deb822.Deb822.iter_paragraphs(records, fields=["Package", "Architecture", "Version"])}


def not_on_mirror(wanted):
    """The entries of wanted that no source offers in that version."""
    records = subprocess.run(["apt-cache", "dumpavail"], stdout=subprocess.PIPE)
    if records.returncode != 0:
        raise Failure("apt-cache cannot list what the sources offer")
    available = offered(records.stdout.decode("utf-8").splitlines(True), buildinfo.architecture())
    return [entry for entry in wanted if entry not in available]


def release_files(lists=LISTS):
    """The Release file of each suite in the sources (InRelease, else
    Release): its date is what snapshot.debian.org serves the same
    archive by."""
    names = sorted((path.name for path in lists.iterdir()), key=os.fsencode) if lists.is_dir() else []
    found = [lists / name for name in names if name.endswith("_InRelease") or (
             name.endswith("_Release") and name.removesuffix("_Release") + "_InRelease" not in names)]
    if not found:
        raise Failure(f"no suite's Release file in {lists}")
    return found


def cached_version(tree):
    """The version a build tree configured."""
    try:
        lines = Path(tree, "CMakeCache.txt").read_text("utf-8").splitlines()
    except OSError as error:
        raise Failure(f"cannot read {tree}/CMakeCache.txt: {error.strerror}")
    for line in lines:
        if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
            return line.split("=", 1)[1]
    return ""


def check_dist(top, workflows, commit):
    """dist/ holds exactly what each workflow published (the files that its
    tests passed, in packages/ of its build tree, release-NAME building in
    build/NAME), the source archive, and the bill of materials and the
    .buildinfo when there is a commit; each file byte for byte, each with
    its checksum file, which checks; and the .buildinfo records each
    file."""
    folder = top / "dist"
    expected, wrong, version = set(), [], None
    for workflow in workflows:
        tree = top / "build" / workflow.removeprefix("release-")
        built = cached_version(tree)
        if not built or version not in (None, built):
            raise Failure(f"{workflow} built version '{built}', and the others '{version or ''}'")
        version = built
        if workflow == jobs.SOURCE_WORKFLOW:
            expected |= {f"{NAME}-{version}.tar.gz", f"{NAME}-{version}.tar.gz.sha256"}
            continue
        made = [path for path in sorted((tree / "packages").glob("*")) if path.is_file()]
        if not made:
            raise Failure(f"{workflow} made nothing in {tree}/packages")
        for path in made:
            expected.add(path.name)
            published = folder / path.name
            if not published.is_file() or published.read_bytes() != path.read_bytes():
                print(f"in-root: dist/{path.name} is not what {workflow} made and tested", file=sys.stderr)
                wrong.append(path.name)
    record = f"{NAME}-{version}.buildinfo"
    if commit:
        expected |= {f"{NAME}-{version}-oci.tar", f"{NAME}-{version}-oci.tar.sha256",
                     f"{NAME}-{version}.spdx.json", f"{NAME}-{version}.spdx.json.sha256",
                     record, f"{record}.sha256"}
    held = set(os.listdir(folder)) if folder.is_dir() else set()
    if expected - held:
        raise Failure(f"dist/ lacks what the workflows promise: {' '.join(sorted(expected - held))}")
    if held - expected:
        raise Failure(f"dist/ holds what no workflow of this release made: {' '.join(sorted(held - expected))}")
    if wrong:
        raise Failure("dist/ differs from what the workflows made, as said above")
    dist.checked_files(folder)
    if commit:
        read = buildinfo.read(folder / record)
        recorded = [checksum.name for checksum in buildinfo.checksums(read)]
        others = sorted((name for name in held if name not in (record, f"{record}.sha256")), key=os.fsencode)
        if recorded != others:
            raise Failure(f"the .buildinfo records other files than dist/ holds: {' '.join(recorded)}")
        if read["Git-Commit"] != commit:
            raise Failure(f"the .buildinfo names the commit {read['Git-Commit']}, not {commit}")


def run(args, failed, cwd, env=None):
    """Runs args, its output the caller's, stopping at its failure."""
    if subprocess.run(args, cwd=cwd, env=env).returncode != 0:
        raise Failure(f"{failed}, as said above")


def release(top, untested):
    """Every release workflow into dist/, its records written and dist/
    checked; with untested, the binary workflows packed without their
    tests, for comparing only."""
    workflows = jobs.workflows(top)
    commit = ""
    if checkout.is_checkout(top):
        commit = checkout.commit(top)
    else:
        say("not a git checkout: no source archive, no OCI image, no bill of materials, no .buildinfo")
        workflows = [workflow for workflow in workflows if workflow != jobs.SOURCE_WORKFLOW]
    if os.path.lexists(top / "dist"):
        raise Failure(f"{top / 'dist'} is there already: a release is made into a dist/ of its own")
    python = [sys.executable, "-B"]
    if commit:
        # The tools of the records, tested here where they are used, before
        # the long builds; a test that cannot run here is a failure.
        run([*python, "-m", "unittest", "tests.test_debian", "tests.test_jobs", "tests.test_inroot", "tests.test_pinned",
             "tests.test_buildinfo"],
            "the release layer's tests failed", top / "release",
            env={**os.environ, "SCRATCH": str(top / "build" / "release-tests")})
    for workflow in workflows:
        preset = workflow.removeprefix("release-")
        if untested and workflow != jobs.SOURCE_WORKFLOW:
            # The workflow's own steps, its tests left out: every test sets
            # up the fixture "passed", which publish requires.
            say(f"{workflow}, packed untested, to be compared")
            run(["cmake", "--preset", preset], f"{workflow} did not configure", top)
            run(["cmake", "--build", "--preset", preset], f"{workflow} did not build", top)
            run(["ctest", "--preset", preset, "--tests-regex", "^publish$", "--fixture-exclude-setup", "^passed$"],
                f"{workflow} did not publish", top)
        else:
            say(workflow)
            run(["cmake", "--workflow", "--preset", workflow], f"{workflow} failed", top)
        # A release is never packed untested: each binary release is
        # configured to stop when a test cannot run (the without-emulator
        # test shows that it does).
        if workflow != jobs.SOURCE_WORKFLOW and \
                REQUIRE_ALL_TESTS not in (top / "build" / preset / "CMakeCache.txt").read_text("utf-8").splitlines():
            raise Failure(f"{workflow} would be packed even if a test could not run")
    if commit:
        version = cached_version(top / "build" / "source")
        # The OCI image, of the Linux archives just made, and its test.
        run([*python, "release/write-oci", "--dist", "dist", "--version", version, "--commit", commit, *workflows],
            "release/write-oci failed", top)
        if not untested:
            run([*python, "release/check-oci", "build/check-oci", "--commit", commit], "release/check-oci failed", top)
        # The bill of materials describes every other file, and the
        # .buildinfo records it with them.  The records of an untested
        # build say so, and publish refuses it.
        run([*python, "release/write-sbom", "--dist", "dist", "--version", version, "--commit", commit,
             *(["--untested"] if untested else []), *workflows], "release/write-sbom failed", top)
        run([*python, "release/check-sbom", "build/check-sbom", *workflows], "release/check-sbom failed", top)
        files = [option for path in release_files() for option in ("--release-file", path)]
        run([*python, "release/write-buildinfo", "--dist", "dist", "--version", version, "--commit", commit,
             "--tests", buildinfo.TESTS_NOT_RUN if untested else buildinfo.TESTS_PASSED, *files],
            "release/write-buildinfo failed", top)
    check_dist(top, workflows, commit)
    run(["ls", "-l", "dist"], "cannot list dist/", top)
