"""Publishing: a release's dist/ added to the site, a folder that any web
server serves as it is.

The new state of the site is made beside it, on its filesystem, from what
it holds and the release, signed and checked, and then put in its place
in one step (folder.replace_folder): a reader sees the old site or the
new one, and a failure or an interruption at any point leaves the site as
it was.  Every date is the release's, so the same releases published
again give the same bytes; a published file never changes."""

import filecmp
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
from pathlib import Path, PurePosixPath

from . import NAME, Failure, apt, authenticode, buildinfo, checkout, dnf, folder, pacman, records, scoop, tool, winget
from .changelog import version_numbers
from . import dist as dist_folder
from .openpgp import Keyring

_VERSION = re.compile(re.escape(NAME) + r"[-_]([0-9]+(?:\.[0-9]+)*)(?=[-_.])")


def version_of(file):
    """The version in a release file's name, else None."""
    match = _VERSION.match(file)
    return match.group(1) if match else None


def kind_of(file):
    """What a release file is, whatever its version: its name with the
    version left out."""
    match = _VERSION.match(file)
    return file[:match.start(1)] + "{version}" + file[match.end(1):]


def read_release(dist):
    """The files of the release in dist, sorted, without their checksum
    files, which they must match (dist.checked_files), and its version."""
    files = [name for name in dist_folder.checked_files(dist) if not name.endswith(dist_folder.CHECKSUM)]
    for file in files:
        if version_of(file) is None:
            raise Failure(f"{dist / file} is not a release file of {NAME}")
    versions = sorted({version_of(file) for file in files}, key=version_numbers)
    if len(versions) > 1:
        raise Failure(f"{dist} holds the files of {len(versions)} versions, {', '.join(versions)}: one release at a time")
    return files, versions[0]


def private(path):
    """A secret that others may read is no longer the signer's alone."""
    if not (path.is_file() and os.access(path, os.R_OK)):
        raise Failure(f"cannot read {path}")
    mode = path.stat().st_mode & 0o777
    if mode & 0o077:
        raise Failure(f"{path} may be read by others (mode {mode:o}): chmod 600 it, and check who has had it")


def release_epoch(dist, files, buildinfo, top):
    """When the release was made: SOURCE_DATE_EPOCH, else the time of the
    commit that its .buildinfo names, in top's repository, else the newest
    file in its archives."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch and buildinfo is not None and buildinfo.get("Git-Commit"):
        try:
            epoch = str(checkout.commit_time(top, buildinfo["Git-Commit"]))
        except Failure:
            epoch = None
    if not epoch:
        times = []
        for file in files:
            if file.endswith(".tar.gz"):
                with tarfile.open(dist / file) as archive:
                    times += [member.mtime for member in archive]
            elif file.endswith(".deb"):
                with subprocess.Popen(["dpkg-deb", "--fsys-tarfile", dist / file], stdout=subprocess.PIPE) as unpack:
                    with tarfile.open(fileobj=unpack.stdout, mode="r|") as archive:
                        times += [member.mtime for member in archive]
                if unpack.returncode != 0:
                    raise Failure(f"dpkg-deb cannot read {dist / file}")
        epoch = str(int(max(times))) if times else None
    if not epoch or not epoch.isdigit():
        raise Failure(f"cannot tell when {dist} was made: set SOURCE_DATE_EPOCH to its commit's time")
    return int(epoch)


def missing(site, files, version):
    """What the site's newest other release had and this one lacks: the
    files it would have by that release's kinds, and that release's
    version."""
    others = {}
    if site is not None and site.is_dir():
        for path in site.iterdir():
            other = version_of(path.name)
            if other not in (None, version) and not path.name.endswith(".sha256") and path.is_file():
                others.setdefault(other, set()).add(kind_of(path.name))
    if not others:
        return [], None
    previous = max(others, key=version_numbers)
    lacking = others[previous] - {kind_of(file) for file in files}
    return sorted(kind.replace("{version}", version) for kind in lacking), previous


# What publish makes in the site: the files at its top besides the
# releases', and the repositories' trees with all they hold.
_FILES = ("SHA256SUMS", "SHA256SUMS.asc", f"{NAME}.asc", f"{NAME}.gpg", f"{NAME}.repo")
_TREES = tuple(PurePosixPath(tree.as_posix()) for tree in (apt.SUITE, apt.pool(NAME), dnf.FOLDER,
                                                              pacman.FOLDER, winget.FOLDER, scoop.FOLDER))


def ours(relative):
    """Whether an entry of the site, relative to it, is one that publish
    makes: a release file or its checksum file, one of _FILES, or in a
    repository's tree or one of its parents."""
    if len(relative.parts) == 1 and (version_of(relative.name) is not None or relative.name in _FILES):
        return True
    return any(relative == tree or tree in relative.parents or relative in tree.parents for tree in _TREES)


def clash(site, file, signed):
    """Why the site's file differs, and what to do."""
    if signed:
        why = ("publish signs it, so the release was published before with another key or certificate, "
               "or without --authenticode, or it is another build of the same version")
    else:
        why = "it is another build of the same version"
    return (f"{site} holds {file} already, with other bytes: {why}. A published file never changes: publish this "
            f"release with the key and certificate it was published with, or leave it as the site has it, "
            f"and give a changed release a new version")


def publish(*, key, p12, url, dist, site, allow_partial=False, roll_over=False, timestamp=None, top):
    """Adds the release in dist to site, dated by its commit in top's
    repository (release_epoch), and returns how many release files the
    site then lists in SHA256SUMS."""
    url = url.rstrip("/")
    for program, package in (("gpg", "gpg"), ("gpgv", "gpgv"), ("apt-ftparchive", "apt-utils"),
                             ("dpkg-deb", "dpkg"), ("createrepo_c", "createrepo-c"), ("rpmsign", "rpm"),
                             ("xz", "xz-utils")):
        tool.need(program, package)
    pacman.need()
    private(key)
    if p12 is not None:
        private(p12)
    files, version = read_release(dist)
    built = None
    for file in files:
        if file.endswith(".buildinfo"):
            built = buildinfo.read(dist / file)
            records.check_tested(dist / file, built)
    site = Path(os.path.abspath(site))
    old = Path(os.path.realpath(site)) if site.is_dir() else None
    lacking, previous = missing(old, files, version)
    if lacking and not allow_partial:
        raise Failure(f"{dist} lacks what the site's release {previous} had: {', '.join(lacking)}; "
                      f"publish a whole release, or this one as it is with --allow-partial")
    epoch = release_epoch(dist, files, built, top)

    with tempfile.TemporaryDirectory(prefix=f"{NAME}-publish-") as work, Keyring(key, work) as keyring:
        work = Path(work)
        published_key = old / f"{NAME}.asc" if old is not None else None
        if published_key is not None and published_key.is_file():
            theirs = keyring.published(published_key)
            if keyring.fingerprint not in theirs and not roll_over:
                raise Failure(f"{key} is the key {keyring.fingerprint}, but the site is signed with "
                              f"{' and '.join(theirs) or 'no key'} ({published_key}): a site changes its key only "
                              f"by a rollover, as BUILDING.md says (\"The key\"): certify the new key with the old "
                              f"one, then publish with --roll-over")
        # The indexes are dated by the newest release in the site.
        site_epoch = max(epoch, apt.release_date(old / apt.SUITE) or 0) if old is not None else epoch
        keyring.signed_at = max(site_epoch, keyring.created)
        signer = authenticode.Signer(p12, NAME, url, epoch, timestamp) if p12 is not None else None

        # The release's files, as the site gives them.
        ready = work / "ready"
        ready.mkdir()
        changes = []
        for file in files:
            out = ready / file
            published = old / file if old is not None and (old / file).is_file() else None
            if file.endswith(".msi") and signer is not None:
                signer.sign_file(dist / file, out, published)
                changes.append((file, "signed with osslsigncode"))
            else:
                shutil.copyfile(dist / file, out)
            if "-windows-" in file and file.endswith(".zip") and signer is not None:
                exe = signer.sign_zip(out, published)
                changes.append((file, f"{exe} signed with osslsigncode"))
            elif file.endswith(".rpm"):
                dnf.sign(out, keyring)
                changes.append((file, "signed with rpmsign"))
        # The records give the files as published: the bill of materials
        # their checksums, the .buildinfo the build's, and says which
        # differ.
        sboms = [file for file in files if file.endswith(".spdx.json")]
        if changes and sboms:
            as_published = {file: (ready / file).read_bytes() for file, _ in changes}
            (ready / sboms[0]).write_text(records.rewrite_sbom((dist / sboms[0]).read_text("utf-8"), as_published,
                                                               f"{NAME}-publish-{version}"), "utf-8")
            changes.append((sboms[0], "the checksums of the files as published"))
        for file in files:
            if file.endswith(".buildinfo") and changes:
                (ready / file).write_text(records.mark_buildinfo((dist / file).read_text("utf-8"), sorted(changes)),
                                          "utf-8")
        signed = {file for file, _ in changes}
        # The records last: a clash of theirs follows from one of the files.
        for file in sorted(files, key=lambda file: file.endswith(dist_folder.RECORDS)):
            # Any web server may read it, whoever built it with whichever
            # umask.
            (ready / file).chmod(0o644)
            os.utime(ready / file, (epoch, epoch))
            if old is not None and (old / file).exists() and not filecmp.cmp(ready / file, old / file, shallow=False):
                raise Failure(clash(site, file, file in signed))

        def fill(new, old):
            if old is not None:
                for entry in sorted(old.iterdir()):
                    if ours(PurePosixPath(entry.name)):
                        folder.copy_entry(entry, new / entry.name)
            for file in files:
                shutil.copy2(ready / file, new / file)
                sum_file = new / f"{file}{dist_folder.CHECKSUM}"
                sum_file.write_bytes(dist_folder.checksum_line(file, (new / file).read_bytes()))
                os.utime(sum_file, (epoch, epoch))
                if file.endswith(".deb"):
                    folder.copy_entry(ready / file, new / apt.pool(NAME) / file)
                elif file.endswith(".rpm"):
                    folder.copy_entry(ready / file, new / dnf.FOLDER / file)
                elif pacman.is_package(file):
                    folder.copy_entry(ready / file, new / pacman.folder_of(file) / file)
            # The manifests name the files as the site gives them.
            for manifests in (winget, scoop):
                manifests.write(new, url, version, [new / file for file in files])
            (new / f"{NAME}.asc").write_bytes(keyring.export(armor=True))
            (new / f"{NAME}.gpg").write_bytes(keyring.export(armor=False))
            # SHA256SUMS: every release's files in the site.
            listed = sorted(path.name for path in new.iterdir()
                            if path.is_file() and version_of(path.name) and not path.name.endswith(".sha256"))
            (new / "SHA256SUMS").write_bytes(b"".join(dist_folder.checksum_line(name, (new / name).read_bytes())
                                                      for name in listed))
            keyring.sign("--armor", "--detach-sign", "--output", new / "SHA256SUMS.asc", new / "SHA256SUMS")
            apt.write(new, NAME, url, site_epoch, keyring)
            dnf.write(new, NAME, url, site_epoch, keyring)
            pacman.write(new, NAME, site_epoch, keyring)

        def check(new):
            # Every signature made checks against the published key before
            # the site changes.
            for signature, data in ([(new / "SHA256SUMS.asc", new / "SHA256SUMS")] + apt.signed(new)
                                    + dnf.signed(new) + pacman.signed(new, NAME)):
                tool.run(["gpgv", "--keyring", new / f"{NAME}.gpg", signature] + ([data] if data else []),
                         f"the signature {signature.relative_to(new)} does not verify")

        folder.replace_folder(site, fill, ours=ours, strangers=folder.KEEP, check=check, mode=0o755)
        return len((site / "SHA256SUMS").read_text("utf-8").splitlines())
