"""The tree a release is built from: a git checkout of its own, whose
commit the records name, or an unpacked source archive, which has no
commit and may lie inside another checkout."""

import re
import subprocess
from pathlib import Path

from . import Failure


def is_checkout(top):
    """Whether top is a git checkout of its own."""
    return Path(top, ".git").exists()


def commit(top):
    """The commit that top, a git checkout, is at.  A checkout that git
    will not read (one another user owns, "dubious ownership") is a
    failure, never taken for no checkout."""
    ran = subprocess.run(["git", "-C", str(top), "rev-parse", "--verify", "HEAD^{commit}"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if ran.returncode != 0:
        said = ran.stderr.decode("utf-8", "replace").strip().replace("\n", "; ")
        raise Failure(f"{top} is a git checkout that git does not read: {said} "
                      f"(run this as its owner, or see git config safe.directory)")
    return ran.stdout.decode().strip()


def full_id(commit):
    """commit, if it is a full commit id (SHA-1 or SHA-256), as the
    records name the commit; a short or symbolic one is refused."""
    if not re.fullmatch(r"[0-9a-f]{40}([0-9a-f]{24})?", commit):
        raise Failure(f"{commit} is not a full commit id")
    return commit


def commit_time(top, commit):
    """The time of commit, in top's repository, in seconds since 1970 UTC:
    the date of every file that a release makes from it."""
    ran = subprocess.run(["git", "-C", str(top), "log", "-1", "--format=%ct", commit, "--"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if ran.returncode != 0 or not ran.stdout.strip().isdigit():
        said = " ".join(ran.stderr.decode("utf-8", "replace").split())
        raise Failure(f"git does not know the commit {commit}{f': {said}' if said else ''}")
    return int(ran.stdout)
