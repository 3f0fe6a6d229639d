"""The pacman repository of the site: pacman/<architecture>/ keeps every
release's Arch Linux package, each with its detached signature, and the
repository's databases, <name>.db and <name>.files, which name the newest
and are signed too, as pacman's SigLevel = Required wants."""

import io
import os
import subprocess
import tarfile
import tempfile
from pathlib import Path

from . import Failure, tool

FOLDER = Path("pacman")
SUFFIX = ".pkg.tar.zst"


def need():
    # What repo-add runs, besides bash and coreutils.
    for program, package in (("repo-add", "pacman-package-manager"), ("vercmp", "pacman-package-manager"),
                             ("bsdtar", "libarchive-tools"), ("gzip", "gzip"), ("gpgv", "gpgv")):
        tool.need(program, package)


def is_package(file):
    return file.endswith(SUFFIX)


def folder_of(file):
    """The folder of a package, by the architecture that ends its name,
    as makepkg names it: NAME-VERSION-RELEASE-ARCH.pkg.tar.zst."""
    return FOLDER / file[:-len(SUFFIX)].rsplit("-", 1)[-1]


def _packages(folder, name):
    return sorted(path for path in folder.iterdir() if path.name.startswith(f"{name}-") and is_package(path.name))


def _verifies(signature, data, public):
    return signature.is_file() and subprocess.run(
        ["gpgv", "--keyring", public, signature, data], stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL).returncode == 0


def _repack(database, epoch):
    """repo-add's database as the same bytes for everyone: its entries
    sorted, owned by root, dated epoch, compressed without a date."""
    out = io.BytesIO()
    with tarfile.open(database) as source, tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for member in sorted(source.getmembers(), key=lambda member: member.name):
            if not (member.isdir() or member.isfile()):
                raise Failure(f"repo-add wrote {member.name} in {database.name}, which is neither a file nor a folder")
            entry = tarfile.TarInfo(member.name)
            entry.type, entry.mtime, entry.mode = member.type, epoch, 0o755 if member.isdir() else 0o644
            entry.size = member.size if member.isfile() else 0
            tar.addfile(entry, source.extractfile(member) if member.isfile() else None)
    return tool.run(["gzip", "-9", "-n", "-c"], "gzip failed", input=out.getvalue())


def write(site, name, epoch, keyring):
    """Signs each package of each architecture's folder that no signature
    by keyring's key covers yet, and writes that folder's databases, dated
    epoch, signed."""
    if not (site / FOLDER).is_dir():
        return
    with tempfile.TemporaryDirectory(prefix=f"{name}-pacman-") as work:
        work = Path(work)
        public = work / "public.gpg"
        public.write_bytes(keyring.export(armor=False))
        for folder in sorted(path for path in (site / FOLDER).iterdir() if path.is_dir()):
            packages = _packages(folder, name)
            for package in packages:
                # A signature holds while the key does; after a rollover,
                # the new key signs every package again.
                signature = Path(f"{package}.sig")
                if not _verifies(signature, package, public):
                    keyring.sign("--detach-sign", "--output", signature, package)
            # repo-add signs with gpg, but only warns and succeeds when that
            # fails, and dates its databases by the clock: it writes them
            # unsigned, and they are made again, then signed, here.
            made = work / folder.name
            made.mkdir()
            env = {"PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8", "TMPDIR": str(work), "HOME": str(work)}
            result = subprocess.run(["repo-add", "--quiet", "--nocolor", "--prevent-downgrade",
                                     made / f"{name}.db.tar.gz"] + [package.name for package in packages],
                                    cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if result.returncode != 0:
                said = result.stdout.decode("utf-8", "replace").strip().replace("\n", "; ")
                raise Failure(f"repo-add could not index {FOLDER / folder.name}: {said}")
            for database in ("db", "files"):
                out = folder / f"{name}.{database}"
                out.write_bytes(_repack(made / f"{name}.{database}.tar.gz", epoch))
                keyring.sign("--detach-sign", "--output", f"{out}.sig", out)


def signed(site, name):
    """Each signature of the repository with what it signs."""
    pairs = []
    if (site / FOLDER).is_dir():
        for folder in sorted(path for path in (site / FOLDER).iterdir() if path.is_dir()):
            for data in [folder / f"{name}.db", folder / f"{name}.files"] + _packages(folder, name):
                pairs.append((Path(f"{data}.sig"), data))
    return pairs
