"""The programs that the release layer runs, each with an argument list,
never a shell string, and each failure said in one line."""

import os
import shutil
import subprocess

from . import Failure


def need(program, package):
    """The path of program, or a Failure naming the Debian package that
    has it."""
    path = shutil.which(program)
    if path is None:
        raise Failure(f"{program} is missing (Debian package: {package})")
    return path


def run(args, failed, *, cwd=None, input=None):
    """Runs args; returns what it printed on standard output (bytes).  On
    a non-zero exit, raises Failure with the message failed, after what
    the program said."""
    result = subprocess.run([str(arg) for arg in args], cwd=cwd, input=input, capture_output=True)
    if result.returncode != 0:
        said = result.stderr.decode("utf-8", "replace").strip()
        raise Failure(f"{failed}{f': {said}' if said else ''}".replace("\n", "; "))
    return result.stdout


def dpkg_query(*arguments):
    """dpkg-query's answer, its status and its output as text, in C.UTF-8
    with LANGUAGE unset, whose words are the ones read in any builder's
    locale."""
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    environment.pop("LANGUAGE", None)
    return subprocess.run([need("dpkg-query", "dpkg"), *arguments], env=environment,
                          capture_output=True, encoding="utf-8", errors="surrogateescape")
