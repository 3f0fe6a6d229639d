import hashlib
import os
import subprocess
import sys
from pathlib import Path
from unittest import mock

from banner_release import Failure, dist

from .scratch import ScratchTest, tree, write

RELEASE = Path(__file__).resolve().parent.parent
COMMAND = RELEASE / "replace-dist"


def with_checksums(files):
    """files, each with the checksum file that sha256sum and cpack write."""
    result = dict(files)
    for name, content in files.items():
        result[name + ".sha256"] = f"{hashlib.sha256(content).hexdigest()}  {name}\n".encode()
    return result


OLDER = with_checksums({"class-banner-1.0.0.tar.gz": b"older source", "class-banner_1.0.0-1_amd64.deb": b"older deb",
                        "class-banner-1.0.0.buildinfo": b"older record"})
BUILT = with_checksums({"class-banner-2.0.0.tar.gz": b"source", "class-banner_2.0.0-1_amd64.deb": b"deb",
                        "class-banner-2.0.0.buildinfo": b"record"})


class ReplaceDist(ScratchTest):
    def setUp(self):
        super().setUp()
        self.source = self.scratch / "new release"
        self.dist = self.scratch / "class-banner (1)" / "dist"
        write(self.source, BUILT)

    def leftovers(self):
        return sorted(path.name for path in self.dist.parent.iterdir() if path.name != self.dist.name)

    def replace(self, **options):
        dist.replace(self.dist, self.source, "class-banner", report=lambda line: None, **options)

    def test_replaces_an_older_release_whole(self):
        for before in ({}, OLDER, BUILT):
            with self.subTest(before=sorted(before)):
                write(self.dist, before)
                self.replace()
                self.assertEqual(tree(self.dist), BUILT)
                self.assertEqual(self.leftovers(), [])

    def test_refuses_what_no_release_makes_and_changes_nothing(self):
        # Each beside an older release, which stays too.
        strangers = [({"photos/2019.jpg": b"jpg", "notes.txt": b"mine"}, "notes.txt"),
                     ({"photos/2019.jpg": b"jpg"}, "photos"),
                     ({"class-banner-notes/a.txt": b"mine"}, "class-banner-notes"),
                     ({"CMakeLists.txt": b"project(x)", ".git/HEAD": b"ref"}, ".git")]
        for stranger, first in strangers:
            for release in (None, "2.0.0"):
                with self.subTest(stranger=sorted(stranger), release=release):
                    write(self.dist, {**OLDER, **stranger})
                    before = tree(self.dist)
                    with self.assertRaisesRegex(Failure, f"holds {first}, which no release of class-banner makes"):
                        self.replace(version=release)
                    self.assertEqual(tree(self.dist), before)
                    self.assertEqual(self.leftovers(), [])
                    dist.shutil.rmtree(self.dist)

    def test_refuses_a_link_or_an_empty_folder_of_a_releases_name(self):
        for make in (lambda path: path.symlink_to("elsewhere"), lambda path: path.mkdir()):
            with self.subTest(make=make):
                write(self.dist, OLDER)
                make(self.dist / "class-banner-2.0.0.tar.gz")
                before = tree(self.dist)
                with self.assertRaisesRegex(Failure, "holds class-banner-2.0.0.tar.gz, which"):
                    self.replace()
                self.assertEqual(tree(self.dist), before)
                dist.shutil.rmtree(self.dist)

    def test_an_interruption_leaves_the_old_release_whole(self):
        write(self.dist, OLDER)
        before = tree(self.dist)
        copied = []

        def copy_then_stop(source, destination):
            if copied:
                raise KeyboardInterrupt("SIGTERM")
            copied.append(destination)
            Path(destination).write_bytes(Path(source).read_bytes())
        with mock.patch.object(dist.shutil, "copy2", side_effect=copy_then_stop):
            with self.assertRaises(KeyboardInterrupt):
                self.replace()
        self.assertEqual(len(copied), 1)
        self.assertEqual(tree(self.dist), before)
        self.assertEqual(self.leftovers(), [])

    def test_refuses_a_source_whose_checksums_do_not_hold(self):
        cases = [({"class-banner-2.0.0.tar.gz": b"changed since"}, "is not what its checksum file says"),
                 ({"class-banner-3.0.0.tar.gz": b"unchecked"}, "class-banner-3.0.0.tar.gz has no checksum file"),
                 ({"class-banner-3.0.0.tar.gz.sha256": b"x"}, "is the checksum file of no file")]
        write(self.dist, OLDER)
        before = tree(self.dist)
        for extra, message in cases:
            with self.subTest(extra=extra):
                write(self.source, {**BUILT, **extra})
                with self.assertRaisesRegex(Failure, message):
                    self.replace()
                self.assertEqual(tree(self.dist), before)
                for name in extra:
                    if name not in BUILT:
                        (self.source / name).unlink()

    def test_a_release_published_by_its_workflows_keeps_its_other_files(self):
        other = with_checksums({"class-banner-2.0.0-linux-i686.tar.gz": b"i686, of this release"})
        records = with_checksums({"class-banner-2.0.0.spdx.json": b"{}"})
        earlier = with_checksums({"class-banner_2.0.0-1_amd64.deb": b"deb, an earlier build"})
        write(self.dist, {**OLDER, **other, **records, **earlier})
        self.replace(version="2.0.0")
        self.assertEqual(tree(self.dist), {**other, **BUILT})
        self.assertEqual(self.leftovers(), [])


class Command(ScratchTest):
    """The command, as the publish test runs it: a folder the user names is
    refused, in one line, with nothing changed."""

    def run_command(self, *arguments, cwd, home):
        environment = {**os.environ, "HOME": str(home)}
        return subprocess.run([sys.executable, "-B", str(COMMAND), *arguments], cwd=cwd, env=environment,
                              capture_output=True, text=True)

    def test_refuses_the_current_folder_and_home(self):
        home = self.scratch / "home"
        checkout = home / "class-banner (1)"
        write(checkout, {"CMakeLists.txt": b"project(class-banner)", "src/main.cpp": b"int main() {}",
                         "dist/class-banner-1.0.0.tar.gz": b"older"})
        write(self.scratch / "release", BUILT)
        before = tree(home)
        release = str(self.scratch / "release")
        # `--dist ~` reaches the command as the home folder's path.
        for given, cwd, first in ((".", checkout, "CMakeLists.txt"), (str(home), checkout, "class-banner (1)"),
                                  (".", home, "class-banner (1)")):
            with self.subTest(given=given, cwd=cwd):
                ran = self.run_command("class-banner", release, given, cwd=cwd, home=home)
                self.assertEqual(ran.returncode, 1, ran.stderr)
                expected = f"replace-dist: {Path(cwd, given).resolve()} holds {first}, which no release"
                self.assertTrue(ran.stderr.startswith(expected), ran.stderr)
                self.assertEqual(ran.stderr.count("\n"), 1)
                self.assertEqual(tree(home), before)

    def test_fills_a_folder_of_older_releases(self):
        write(self.scratch / "release", BUILT)
        write(self.scratch / "dist", OLDER)
        ran = self.run_command("class-banner", "release", "dist", cwd=self.scratch, home=self.scratch)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertEqual(tree(self.scratch / "dist"), BUILT)

    def test_build_pinned_refuses_before_it_builds(self):
        # A package list that is not there stops build-pinned before it
        # builds anything: a check that let the folder through fails the
        # test, and never starts a build.
        write(self.scratch, {"V/photos/2019.jpg": b"jpg", "V/notes.txt": b"mine"})
        before = tree(self.scratch)
        ran = subprocess.run([str(RELEASE / "build-pinned"), "--dist", "V", "--packages", "no such list"],
                             cwd=self.scratch, env={**os.environ, "HOME": str(self.scratch)},
                             capture_output=True, text=True)
        self.assertEqual(ran.returncode, 1, ran.stderr)
        folder = self.scratch / "V"
        self.assertTrue(ran.stderr.startswith(f"build-pinned: refused --dist {folder}: {folder} holds notes.txt, "
                                              f"which no release of class-banner makes"), ran.stderr)
        self.assertTrue(ran.stderr.endswith("; nothing was built, nothing changed\n"), ran.stderr)
        self.assertEqual(ran.stderr.count("\n"), 1, ran.stderr)
        self.assertEqual(tree(self.scratch), before)
