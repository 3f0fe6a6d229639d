import os
import stat
from pathlib import PurePosixPath
from unittest import mock

from banner_release import Failure, folder
from banner_release.folder import KEEP, replace_folder

from .scratch import ScratchTest, tree, write


def release_file(relative):
    return len(relative.parts) == 1 and relative.name.startswith("class-banner-")


class ReplaceFolder(ScratchTest):
    def setUp(self):
        super().setUp()
        self.target = self.scratch / "dist"

    def leftovers(self):
        return sorted(p.name for p in self.scratch.iterdir() if p.name != "dist")

    def fill_with(self, files, keep=()):
        def fill(new, old):
            for name in keep:
                folder.copy_entry(old / name, new / name)
            write(new, files)
        return fill

    def test_fills_a_missing_folder(self):
        replace_folder(self.target / "in" / "here", self.fill_with({"class-banner-1.deb": b"a"}), ours=release_file)
        self.assertEqual(tree(self.target / "in" / "here"), {"class-banner-1.deb": b"a"})

    def test_replaces_the_commands_own_files(self):
        write(self.target, {"class-banner-1.deb": b"old", "class-banner-0.deb": b"older"})
        replace_folder(self.target, self.fill_with({"class-banner-1.deb": b"new"}), ours=release_file)
        self.assertEqual(tree(self.target), {"class-banner-1.deb": b"new"})
        self.assertEqual(self.leftovers(), [])

    def test_refuses_what_it_did_not_make_and_changes_nothing(self):
        # A file, a folder with what it holds, an empty folder, a link.
        for stranger in ({"notes.txt": b"mine"}, {"photos/2019.jpg": b"jpg"}, {"empty/": None}, {"link": "photos"}):
            with self.subTest(stranger=stranger):
                write(self.target, {"class-banner-1.deb": b"old"})
                for name, content in stranger.items():
                    if content is None:
                        (self.target / name).mkdir()
                    elif isinstance(content, str):
                        (self.target / name).symlink_to(content)
                    else:
                        write(self.target, {name: content})
                before = tree(self.target)
                with self.assertRaisesRegex(Failure, "holds " + next(iter(stranger)).split("/")[0].rstrip("/") + ", which"):
                    replace_folder(self.target, self.fill_with({"class-banner-1.deb": b"new"}), ours=release_file)
                self.assertEqual(tree(self.target), before)
                self.assertEqual(self.leftovers(), [])
                folder.shutil.rmtree(self.target)

    def test_keeps_what_it_did_not_make_when_asked(self):
        write(self.target, {"class-banner-1.deb": b"old", "index.html": b"mine", "photos/2019.jpg": b"jpg"})
        replace_folder(self.target, self.fill_with({"class-banner-2.deb": b"new"}, keep=["class-banner-1.deb"]),
                       ours=release_file, strangers=KEEP)
        self.assertEqual(tree(self.target), {"class-banner-1.deb": b"old", "class-banner-2.deb": b"new",
                                             "index.html": b"mine", "photos": None, "photos/2019.jpg": b"jpg"})
        self.assertEqual(self.leftovers(), [])

    def test_a_kept_stranger_must_stay_as_it_was(self):
        write(self.target, {"index.html": b"mine"})
        before = tree(self.target)
        with self.assertRaisesRegex(Failure, "would change index.html"):
            replace_folder(self.target, self.fill_with({"index.html": b"theirs"}), ours=release_file, strangers=KEEP)
        self.assertEqual(tree(self.target), before)
        self.assertEqual(self.leftovers(), [])

    def test_a_failure_before_the_swap_changes_nothing(self):
        def disk_full(new, old):
            write(new, {"class-banner-1.deb": b"half"})
            raise OSError(28, "No space left on device")

        def interrupted(new, old):
            write(new, {"class-banner-1.deb": b"half"})
            raise KeyboardInterrupt("SIGTERM")

        def refused(new):
            raise Failure("not whole")

        cases = [(disk_full, None, OSError), (interrupted, None, KeyboardInterrupt),
                 (self.fill_with({"class-banner-1.deb": b"new"}), refused, Failure)]
        write(self.target, {"class-banner-1.deb": b"old"})
        before = tree(self.target)
        for fill, check, error in cases:
            with self.subTest(fill=fill, check=check):
                with self.assertRaises(error):
                    replace_folder(self.target, fill, ours=release_file, check=check)
                self.assertEqual(tree(self.target), before)
                self.assertEqual(self.leftovers(), [])

    def test_what_arrives_while_it_works_is_kept(self):
        write(self.target, {"class-banner-1.deb": b"old"})

        def fill(new, old):
            write(new, {"class-banner-1.deb": b"new"})
            write(old, {"notes.txt": b"saved meanwhile"})
        with self.assertRaisesRegex(Failure, "still holds notes.txt"):
            replace_folder(self.target, fill, ours=release_file)
        self.assertEqual(tree(self.target), {"class-banner-1.deb": b"new"})
        [aside] = self.leftovers()
        self.assertEqual(tree(self.scratch / aside), {"notes.txt": b"saved meanwhile"})

    def test_a_link_stays_a_link(self):
        real = self.scratch / "real dist"
        write(real, {"class-banner-1.deb": b"old"})
        self.target.symlink_to(real.name)
        self.assertEqual(replace_folder(self.target, self.fill_with({"class-banner-1.deb": b"new"}),
                                        ours=release_file), real)
        self.assertTrue(self.target.is_symlink())
        self.assertEqual(tree(real), {"class-banner-1.deb": b"new"})
        self.assertEqual(self.leftovers(), ["real dist"])

    def test_refuses_a_file_in_the_folders_place(self):
        self.target.write_bytes(b"mine")
        with self.assertRaisesRegex(Failure, "is no folder"):
            replace_folder(self.target, self.fill_with({}), ours=release_file)
        self.assertEqual(self.target.read_bytes(), b"mine")

    def test_keeps_the_folders_mode(self):
        self.target.mkdir(mode=0o750)
        self.target.chmod(0o750)
        replace_folder(self.target, self.fill_with({"class-banner-1.deb": b"a"}), ours=release_file)
        self.assertEqual(stat.S_IMODE(self.target.stat().st_mode), 0o750)

    def test_swaps_without_renameat2_too(self):
        write(self.target, {"class-banner-1.deb": b"old"})
        with mock.patch.object(folder.ctypes, "CDLL", side_effect=lambda *a, **k: object()):
            replace_folder(self.target, self.fill_with({"class-banner-1.deb": b"new"}), ours=release_file)
        self.assertEqual(tree(self.target), {"class-banner-1.deb": b"new"})
        self.assertEqual(self.leftovers(), [])

    def test_the_swap_is_one_step(self):
        # A reader that holds the target open sees the old content whole,
        # and the path gives the new content whole: the folder was
        # exchanged, not emptied and refilled.
        write(self.target, {"class-banner-1.deb": b"old"})
        inode = self.target.stat().st_ino
        calls = []
        real_rename = os.rename
        with mock.patch.object(folder.os, "rename", side_effect=lambda *a: calls.append(a) or real_rename(*a)):
            replace_folder(self.target, self.fill_with({"class-banner-1.deb": b"new"}), ours=release_file)
        self.assertEqual(calls, [])
        self.assertNotEqual(self.target.stat().st_ino, inode)
        self.assertEqual(tree(self.target), {"class-banner-1.deb": b"new"})


class Entries(ScratchTest):
    def test_lists_parents_first_and_never_follows_links(self):
        write(self.scratch, {"b/c": b"", "a": b""})
        (self.scratch / "l").symlink_to("b")
        self.assertEqual(folder.entries(self.scratch),
                         [PurePosixPath(p) for p in ("a", "b", "l", "b/c")])
