"""One way to fill or replace a folder: dist/, the published site, and
every other folder a command gives its output to.

replace_folder() builds the new content in a folder of its own beside the
target, on the same filesystem; has it checked; then makes it visible in
one step, by exchanging the two folders (renameat2 RENAME_EXCHANGE), so
that a reader sees the old content or the new one and never a mixture;
and only then removes the old content, file by file.  A failure or an
interruption before the exchange leaves the target as it was, and
removes only the aside folder that it made.  It never loses a file that
the command did not make: a file of the old folder is removed only if it
is the command's own or the new folder holds the same bytes under the
same name, and every other entry is refused or carried over.
"""

import ctypes
import errno
import filecmp
import os
import shutil
import stat
import tempfile
from pathlib import Path, PurePosixPath

from . import Failure

REFUSE = "refuse"
KEEP = "keep"

_AT_FDCWD = -100
_RENAME_EXCHANGE = 2


def entries(folder):
    """Every entry below folder, relative to it, parents before their
    children, in the same order on every system; symbolic links are
    entries, never followed."""
    found = []
    for parent, dirs, files in os.walk(folder, followlinks=False):
        dirs.sort()
        here = Path(parent).relative_to(folder)
        for name in sorted(dirs + files):
            found.append(PurePosixPath(here.as_posix(), name) if here.parts else PurePosixPath(name))
    return found


def _is_folder(path):
    return path.is_dir() and not path.is_symlink()


def _same(first, second):
    """Whether two entries are the same: the same kind, and for a file the
    same bytes, for a link the same target."""
    try:
        a, b = os.lstat(first), os.lstat(second)
    except FileNotFoundError:
        return False
    if stat.S_IFMT(a.st_mode) != stat.S_IFMT(b.st_mode):
        return False
    if stat.S_ISLNK(a.st_mode):
        return os.readlink(first) == os.readlink(second)
    if stat.S_ISREG(a.st_mode):
        return filecmp.cmp(first, second, shallow=False)
    return stat.S_ISDIR(a.st_mode)


def copy_entry(source, destination):
    """Copies a file, a symbolic link (as a link) or a folder with all it
    holds, with its mode and times, making the parent folders it lacks."""
    destination.parent.mkdir(parents=True, exist_ok=True)
    if _is_folder(source):
        shutil.copytree(source, destination, symlinks=True, dirs_exist_ok=True)
    else:
        shutil.copy2(source, destination, follow_symlinks=False)


def _fsync(path, flags=os.O_RDONLY):
    fd = os.open(path, flags)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def _sync(folder):
    """Writes what folder holds to the disk before it is made visible, so
    that a crash after the exchange cannot leave empty files in place."""
    for parent, _dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(parent, name)
            if not os.path.islink(path):
                _fsync(path)
        _fsync(parent, os.O_RDONLY | os.O_DIRECTORY)


def _exchange(first, second):
    """Swaps two folders in one step.  Where the filesystem or the C
    library cannot, it renames twice, and for a moment neither is there."""
    try:
        renameat2 = ctypes.CDLL(None, use_errno=True).renameat2
    except AttributeError:
        renameat2 = None
    if renameat2 is not None:
        if renameat2(_AT_FDCWD, os.fsencode(first), _AT_FDCWD, os.fsencode(second), _RENAME_EXCHANGE) == 0:
            return
        error = ctypes.get_errno()
        if error not in (errno.EINVAL, errno.ENOSYS):
            raise OSError(error, f"cannot put {first} in the place of {second}: {os.strerror(error)}")
    parked = Path(tempfile.mkdtemp(prefix=f".{second.name}.old-", dir=second.parent))
    os.rename(second, parked / "old")
    try:
        os.rename(first, second)
    except OSError:
        os.rename(parked / "old", second)
        parked.rmdir()
        raise
    os.rename(parked / "old", first)
    parked.rmdir()


def _remove_old(old, new, ours):
    """Removes the content that the exchange took out of the target: each
    file that is the command's own or that the new content holds the same,
    then each folder that this leaves empty.  Anything else stays, and the
    folder with it; returns what stayed."""
    kept = []
    for relative in reversed(entries(old)):
        path = old / relative
        if _is_folder(path):
            try:
                path.rmdir()
            except OSError:
                kept.append(relative)
        elif ours(relative) or _same(path, new / relative):
            path.unlink()
        else:
            kept.append(relative)
    if kept:
        return kept
    old.rmdir()
    return []


def replace_folder(target, fill, *, ours, strangers=REFUSE, check=None, mode=None):
    """Fills or replaces the folder target, whole.

    fill(new, old) writes the new content into the empty folder new; old
    is the target as it is (a Path), or None if there is none yet, from
    which fill copies what it keeps.  check(new), if given, raises Failure
    when the content is not whole.  ours(relative) says whether an entry of
    the old target, a PurePosixPath relative to it, is one that this
    command makes, and may drop.  strangers says what becomes of every
    other entry: REFUSE stops before anything changes, naming the first;
    KEEP copies it into the new content before fill runs, and fill must
    leave it as it is.  A target that is a symbolic link stays one: the
    folder it leads to is replaced.  The new folder takes the old one's
    mode, else mode, else what the umask leaves of 0777.  Returns the
    target's real path."""
    target = Path(os.path.abspath(target))
    if target.is_symlink():
        target = Path(os.path.realpath(target))
    old = None
    if target.exists():
        if not _is_folder(target):
            raise Failure(f"{target} is there and is no folder")
        old = target
    # A stranger: an entry, file, link or folder, that the command does not
    # make; a stranger folder is one, with all it holds.
    alien = []
    if old is not None:
        for relative in entries(old):
            if not ours(relative) and not any(folder in relative.parents for folder in alien):
                alien.append(relative)
    if alien and strangers == REFUSE:
        raise Failure(f"{target} holds {alien[0]}, which this command does not make"
                      f"{f' (and {len(alien) - 1} more)' if len(alien) > 1 else ''}: "
                      f"it replaces the folder whole, so move them elsewhere, or name another folder")
    target.parent.mkdir(parents=True, exist_ok=True)
    new = Path(tempfile.mkdtemp(prefix=f".{target.name}.new-", dir=target.parent))
    try:
        if old is not None:
            mode = stat.S_IMODE(old.stat().st_mode)
        elif mode is None:
            umask = os.umask(0)
            os.umask(umask)
            mode = 0o777 & ~umask
        new.chmod(mode)
        for relative in alien:
            copy_entry(old / relative, new / relative)
        fill(new, old)
        for relative in alien:
            if not _same(old / relative, new / relative):
                raise Failure(f"the new {target} would change {relative}, which this command does not make")
        if check is not None:
            check(new)
        _sync(new)
        if old is None:
            os.rename(new, target)
            return target
        _exchange(new, target)
    except BaseException:
        # Only the aside folder is removed: all of it is this command's.
        if new.exists():
            shutil.rmtree(new)
        raise
    # new now holds the old content, and target the new.
    kept = _remove_old(new, target, ours)
    if kept:
        raise Failure(f"{target} holds its new content; its old content is in {new}, "
                      f"which still holds {kept[0]}, changed while it was replaced: see to it, then remove it")
    return target
