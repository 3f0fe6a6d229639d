"""The jobs and their Debian packages, as release/install-packages tells
them: a target's file names its packages (target_debian_packages) and may
name the first Debian release that has all it needs (target_debian_since).
CMake reads the target files (release/target-facts.cmake), so that a
comment or a line break in one changes nothing.  And the release
workflows that this machine can build, as CMakePresets.json names them."""

import os
import re
import subprocess
from pathlib import Path

from . import Failure, buildinfo, debian, tool

SOURCE_WORKFLOW = "release-source"


def listed_jobs(top):
    """The jobs of debian-packages.txt, in its order: name -> packages."""
    path = Path(top, "debian-packages.txt")
    try:
        text = path.read_text("utf-8")
    except OSError as error:
        raise Failure(f"cannot read {path}, which names the jobs' packages: {error.strerror}")
    jobs = {}
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if len(words) == 1:
            raise Failure(f"{path} names no packages for the job {words[0]}")
        jobs[words[0]] = words[1:]
    if not jobs:
        raise Failure(f"{path} names no job")
    return jobs


def target_facts(top):
    """For each target file in top/targets, in byte order of its name:
    (target, since, packages), since being the first Debian release that
    has all it needs, 0 for any."""
    files = sorted(Path(top, "targets").glob("*.cmake"), key=lambda path: path.name.encode())
    if not files:
        raise Failure(f"{Path(top, 'targets')} holds no target file")
    output = tool.run(["cmake", "-D", "TARGET_FILES=" + ";".join(map(str, files)),
                       "-P", Path(top, "release", "target-facts.cmake")],
                      "cannot read the targets' facts").decode()
    facts = []
    for line in output.splitlines():
        target, since, *packages = line.split(" ")
        facts.append((target, int(since), packages))
    return facts


def this_release():
    """This system's Debian release, and None with why where it cannot be
    told."""
    try:
        return debian.debian_release(), None
    except Failure as unknown:
        return None, str(unknown).removeprefix("unknown: ")


def target_jobs(top):
    """The targets' jobs that this system can build, name -> packages, and
    those it cannot, name -> why."""
    release, system = this_release()
    jobs, too_new = {}, {}
    for target, since, packages in target_facts(top):
        if since and release is None:
            too_new[target] = f"Debian {since} or later, and this system's Debian release is unknown ({system})"
        elif since and release < since:
            too_new[target] = f"Debian {since} or later, and this is Debian {release}"
        else:
            jobs[target] = packages
    return jobs, too_new


def workflows(top, binary=False):
    """The release workflows that CMakePresets.json names and this machine
    can build, as cmake lists them; with binary, those that build a
    program (all but release-source)."""
    _, too_new = target_jobs(top)
    listed = subprocess.run(["cmake", "--list-presets=workflow"], cwd=top, stdout=subprocess.PIPE)
    if listed.returncode != 0:
        raise Failure("cmake cannot list the workflow presets, as it says above")
    names = re.findall(r'^ *"(release-[^"]*)"', listed.stdout.decode(), re.MULTILINE)
    if not names:
        raise Failure("CMakePresets.json names no release workflow")
    return [workflow for workflow in names if workflow.removeprefix("release-") not in too_new
            and not (binary and workflow == SOURCE_WORKFLOW)]


def installed(wanted):
    """Which of the packages wanted (apt-get's names: NAME, the machine's
    own or an architecture-independent package, or NAME:ARCH) are
    installed here."""
    native = buildinfo.architecture()
    present = set()
    for entry in buildinfo.installed():
        # NAME=VERSION for the machine's own or an architecture-independent
        # package, NAME:ARCH=VERSION for a foreign one.
        package = entry.partition("=")[0]
        present.update((package,) if ":" in package else (package, f"{package}:{native}", f"{package}:all"))
    return [package for package in wanted if package in present]


def install(packages):
    """Installs those of packages that are missing, adding the foreign
    architectures they need first; nothing at all, not even apt-get
    update, when none is."""
    done = set(installed(packages))
    missing = [package for package in packages if package not in done]
    if not missing:
        return
    if os.geteuid() != 0:
        raise Failure(f"missing: {' '.join(missing)}; run this as root (or with sudo)")
    native = buildinfo.architecture()
    known = tool.run(["dpkg", "--print-foreign-architectures"],
                     "dpkg cannot list its foreign architectures").decode().split()
    for package in missing:
        architecture = debian.package_architecture(package)
        if architecture and architecture != native and architecture not in known:
            print(f"install-packages: adding the architecture {architecture}", flush=True)
            tool.run(["dpkg", "--add-architecture", architecture], f"dpkg cannot add the architecture {architecture}")
            known.append(architecture)
    print(f"install-packages: installing {' '.join(missing)}", flush=True)
    debian.apt_get("update", "-qq")
    debian.apt_get("install", "-y", "-qq", "--no-install-recommends", *missing)
