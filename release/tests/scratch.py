"""A scratch folder for each test, in a path with the characters that
people's folders have: under SCRATCH (CTest gives one in the build tree),
else under the system's temporary folder."""

import os
import shutil
import tempfile
import unittest
from pathlib import Path

HOSTILE = "C & C++ [old] 100% (1) $HOME 'q' élève"


class ScratchTest(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("SCRATCH") or tempfile.gettempdir()
        Path(base).mkdir(parents=True, exist_ok=True)
        self.scratch = Path(tempfile.mkdtemp(prefix=self.id().rsplit(".", 1)[-1] + "-", dir=base)) / HOSTILE
        self.scratch.mkdir()
        self.addCleanup(shutil.rmtree, self.scratch.parent)


def tree(folder):
    """What folder holds: each file's bytes, each link's target, each
    folder as None, by path relative to it."""
    found = {}
    for parent, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = Path(parent, name)
            relative = path.relative_to(folder).as_posix()
            if path.is_symlink():
                found[relative] = ("link", os.readlink(path))
            elif path.is_dir():
                found[relative] = None
            else:
                found[relative] = path.read_bytes()
    return found


def write(folder, files):
    for relative, content in files.items():
        path = Path(folder, relative)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
