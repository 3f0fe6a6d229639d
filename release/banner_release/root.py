"""The pinned root: a Debian root made with mmdebstrap from the pinned
suites, for one release alone, with the package cache synced in and out
and the source copied in; in it, as root, release/in-root install and
release/in-root release; its dist/ copied out.  mmdebstrap removes it."""

import os
import subprocess
# Each word of a hook as a shell reads it back: mmdebstrap's special hooks
# split their arguments as a shell does, too.
from shlex import quote

from . import NAME, Failure, debian

# Where the source is built in the root.
BUILD = f"/build/{NAME}"
IN_ROOT = f"/usr/bin/python3 -B {BUILD}/release/in-root"


def hooks(scratch, *, cache, packages, untested):
    """mmdebstrap's options that fill the root and run the release in it:
    scratch holds the source (NAME), the package list (packages,
    or None) and receives the release (dist).

    The cache's packages are offered to apt, which takes those it would
    download; download/empty would remove them again, and essential/unlink
    the Essential ones.  The lists of the suites stay for the .buildinfo,
    which reads the date of each archive from them.  Python comes in with
    the root, as the root's own steps are Python's; the job test installs
    it anyway."""
    in_root = " ".join(['chroot "$1" /usr/bin/env -i', *map(quote, debian.ROOT_ENVIRONMENT),
                        quote(f"CTEST_PARALLEL_LEVEL={debian.test_jobs()}"), IN_ROOT])
    install = f"{in_root} install" + (" --packages /build/packages" if packages is not None else "")
    return [
        "--include=python3,python3-debian",
        "--skip=essential/unlink,download/empty",
        '--setup-hook=mkdir -p "$1"/var/cache/apt/archives',
        f"--setup-hook=sync-in {quote(str(cache))} /var/cache/apt/archives/",
        f'--customize-hook=mkdir -p "$1"{BUILD}',
        f"--customize-hook=sync-in {quote(str(scratch / NAME))} {BUILD}",
        *([f"--customize-hook=upload {quote(str(packages))} /build/packages"] if packages is not None else []),
        '--customize-hook=chown -R 0:0 "$1"/build',
        f"--customize-hook={install}",
        f"--customize-hook=sync-out /var/cache/apt/archives {quote(str(cache))}",
        f"--customize-hook={in_root} release" + (" --untested" if untested else ""),
        f"--customize-hook=sync-out {BUILD}/dist {quote(str(scratch / 'dist'))}",
    ]


def build(mode, scratch, *, cache, suites, sources, packages, untested):
    """Makes the root of suites from sources in mode (root, or unshare for
    an ordinary user), and the release in it into scratch/dist.

    As root, in a mount namespace of its own, so that no mount made in the
    root (the package test's throwaway root among them) can reach the
    system's, whatever its propagation; unshare mode has one already.  In
    a chroot, / is no mount point whose propagation can change, and the
    chroot's own namespace is what is left to keep the mounts in.
    mmdebstrap's own dpkg and apt never look into the caller's home (dpkg
    reads ~/.dpkg.cfg): their home is /nonexistent, Debian's home for
    users who have none, which no one may make.  A folder of the caller's
    would not do: in unshare mode they run as another user, whom its mode
    shuts out, and dpkg warns of that."""
    namespace = [] if mode == "unshare" else [
        "unshare", "--mount", "--propagation", "unchanged", "--",
        "sh", "-c", 'mount --make-rprivate / 2>/dev/null; exec "$@"', "sh"]
    environment = {name: value for name, value in os.environ.items() if name != "LANGUAGE"}
    environment.update(HOME="/nonexistent", LC_ALL="C.UTF-8")
    command = [*namespace, "mmdebstrap", f"--mode={mode}", "--variant=apt",
               '--aptopt=Acquire::Retries "3"', '--aptopt=Acquire::Check-Valid-Until "false"',
               "--dpkgopt=force-unsafe-io",
               *hooks(scratch, cache=cache, packages=packages, untested=untested),
               suites[0], "/dev/null", *sources]
    if subprocess.run(command, env=environment).returncode != 0:
        raise Failure("the root failed, as said above")
