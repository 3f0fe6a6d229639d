"""The dist folder: the files of one release, each with its checksum file,
that the release workflows publish into and release/build-pinned
replaces; filled and replaced whole through folder.replace_folder.

A dist folder holds only what a release of the project makes: files
directly in it whose names begin with the project's name and a dash or
an underscore.  Anything else, a folder, a link, a file of another name,
is the user's: the folder is refused, with nothing changed, and the user
moves it away.  That is what keeps `--dist .` or `--dist ~` from ever
costing a checkout or a home folder.
"""

import hashlib
import os
import shutil
from pathlib import Path

from . import Failure
from .folder import entries, replace_folder

CHECKSUM = ".sha256"
# The records describe the dist folder as it was, and are written again
# over the new one: a publish drops them.
RECORDS = (".buildinfo", ".spdx.json")


def release_file(project):
    """Whether an entry of a dist folder, relative to it, is a file that
    some release of project makes."""
    def ours(relative):
        return len(relative.parts) == 1 and relative.name.startswith((f"{project}-", f"{project}_"))
    return ours


def checksum_line(name, data):
    """The checksum file of the file name, of bytes data: sha256sum's
    line, which cpack writes too."""
    return f"{hashlib.sha256(data).hexdigest()}  {name}\n".encode()


def refuse_strangers(dist, project):
    """Fails, naming the first, when dist holds anything that no release
    of project makes; a dist that is not there yet holds nothing."""
    dist = Path(os.path.abspath(dist))
    if not dist.exists() and not dist.is_symlink():
        return
    if not dist.is_dir():
        raise Failure(f"{dist} is there and is no folder")
    ours = release_file(project)
    for relative in entries(dist):
        path = dist / relative
        if not ours(relative) or path.is_symlink() or not path.is_file():
            raise Failure(f"{dist} holds {relative}, which no release of {project} makes: "
                          f"it is replaced whole, so move that elsewhere, or name another folder")


def checked_files(source):
    """The files of source, a folder of files each with its checksum file,
    sorted; fails when one lacks it, is not what it says, or a checksum
    file has no file."""
    source = Path(source)
    if not source.is_dir():
        raise Failure(f"{source} is no folder")
    names = sorted(path.name for path in source.iterdir())
    files = [name for name in names if not name.endswith(CHECKSUM)]
    if not files:
        raise Failure(f"{source} holds no file to publish")
    for name in names:
        path = source / name
        if path.is_symlink() or not path.is_file():
            raise Failure(f"{path} is no file")
        if name.endswith(CHECKSUM) and name[:-len(CHECKSUM)] not in names:
            raise Failure(f"{path} is the checksum file of no file")
    for name in files:
        checksum = source / (name + CHECKSUM)
        if not checksum.is_file():
            raise Failure(f"{name} has no checksum file")
        if checksum.read_bytes() != checksum_line(name, (source / name).read_bytes()):
            raise Failure(f"{name} is not what its checksum file says it is")
    return names


def replace(dist, source, project, *, version=None, report=print):
    """Makes dist hold the files of source, which checked_files checks.

    Without version, dist holds those files alone: the old release goes
    whole.  With version, the release being published file by file by
    its workflows, dist keeps the files of project-version that the other
    workflows published there, and drops those of other releases and the
    records.  Either way, dist is refused, unchanged, while it holds
    anything that no release makes (refuse_strangers)."""
    dist = Path(dist)
    names = checked_files(source)
    refuse_strangers(dist, project)
    starts = (f"{project}-{version}-", f"{project}-{version}.", f"{project}_{version}-")
    records = {f"{project}-{version}{record}{checksum}" for record in RECORDS for checksum in ("", CHECKSUM)}

    def keeps(name):
        return (version is not None and name.startswith(starts) and name not in records
                and name not in names)

    def fill(new, old):
        if old is not None:
            for path in sorted(old.iterdir()):
                if keeps(path.name):
                    shutil.copy2(path, new / path.name)
                elif path.name not in names and not path.name.endswith(CHECKSUM):
                    report(f"Dropping {path.name}: of another release, or the record of {dist} as it was")
        for name in names:
            shutil.copy2(Path(source) / name, new / name)
            if not name.endswith(CHECKSUM):
                report(f"{dist / name} and its checksum file")

    return replace_folder(dist, fill, ours=release_file(project), check=checked_files)


def write_file(dist, name, data):
    """Writes the release file name, its bytes data, and its checksum file
    into dist, each in one step once both are written beside them; a file
    by the name one is written under first is someone else's, and stops
    both, with nothing changed."""
    dist = Path(dist)
    files = {dist / name: data, dist / f"{name}{CHECKSUM}": checksum_line(name, data)}
    made = []
    try:
        for path, content in files.items():
            new = path.with_name(f"{path.name}.new")
            try:
                file = open(new, "xb")
            except FileExistsError:
                raise Failure(f"{new} is there already: it is not this command's to replace")
            made.append(new)
            with file:
                file.write(content)
    except BaseException:
        for new in made:
            new.unlink()
        raise
    for path, new in zip(files, made):
        new.replace(path)
