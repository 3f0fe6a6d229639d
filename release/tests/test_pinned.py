import hashlib
import shlex
import subprocess
from pathlib import Path
from unittest import mock

from banner_release import Failure, buildinfo, pinned, root

from .scratch import HOSTILE, ScratchTest, write

COMMIT = "0123456789abcdef0123456789abcdef01234567"
RELEASE_FILES = {"trixie": "Sat, 08 Nov 2025 09:42:28 UTC", "trixie-security": "Mon, 15 Dec 2025 06:13:02 UTC"}


def with_checksums(files):
    result = dict(files)
    for name, content in files.items():
        result[name + ".sha256"] = f"{hashlib.sha256(content).hexdigest()}  {name}\n".encode()
    return result


class Release(ScratchTest):
    """A release as a root makes it: its files, each with its checksum
    file, and the .buildinfo that records them."""

    def make(self, tests=buildinfo.TESTS_NOT_RUN, commit=COMMIT, files=None):
        self.new = self.scratch / "new dist"
        write(self.new, with_checksums(files or {"class-banner-1.0.0.tar.gz": b"source",
                                                 "class-banner_1.0.0-1_amd64.deb": b"deb"}))
        release_files = []
        for suite, date in RELEASE_FILES.items():
            path = self.scratch / f"{suite}_InRelease"
            path.write_text(f"Codename: {suite}\nDate: {date}\n")
            release_files.append(path)
        buildinfo.write(self.new, "1.0.0", commit, tests, release_files)
        return buildinfo.read(self.new / "class-banner-1.0.0.buildinfo")


class CheckRelease(Release):
    def check(self, commit=COMMIT, tests=buildinfo.TESTS_NOT_RUN, suites=("trixie", "trixie-security")):
        pinned.check_release(self.new, commit, tests, list(suites))

    def refused(self, words, **given):
        with self.assertRaises(Failure) as raised:
            self.check(**given)
        self.assertIn(words, str(raised.exception))

    def test_whole(self):
        self.make()
        self.check()
        self.check(suites=("trixie-security", "trixie"))

    def test_refused(self):
        self.make()
        self.refused(f"the .buildinfo names the commit {COMMIT}, not {'f' * 40}", commit="f" * 40)
        self.refused("the .buildinfo says Tests: 'not run', not 'passed'", tests=buildinfo.TESTS_PASSED)
        self.refused("the root was made from the suites trixie trixie-security, not trixie trixie-updates "
                     "trixie-security", suites=("trixie", "trixie-updates", "trixie-security"))

    def test_a_file_not_recorded(self):
        self.make()
        write(self.new, with_checksums({"class-banner-1.0.0.spdx.json": b"{}"}))
        self.refused("the .buildinfo records class-banner-1.0.0.tar.gz class-banner-1.0.0.tar.gz.sha256")

    def test_a_checksum_wrong(self):
        self.make()
        write(self.new, {"class-banner-1.0.0.tar.gz": b"changed"})
        self.refused("class-banner-1.0.0.tar.gz is not what its checksum file says it is")

    def test_two_records(self):
        self.make()
        write(self.new, with_checksums({"class-banner-0.9.0.buildinfo": b"older"}))
        self.refused("the root made no one .buildinfo")

    def test_nothing(self):
        self.new = self.scratch / "empty"
        self.new.mkdir()
        self.refused("the root made no release", commit="")

    def test_no_commit(self):
        # An unpacked source archive: the files alone, each checked.
        self.new = self.scratch / "binary"
        write(self.new, with_checksums({"class-banner_1.0.0-1_amd64.deb": b"deb"}))
        self.check(commit="")


class Compare(Release):
    """A rebuild against the record: every recorded file the same, and
    nothing else but the rebuild's own record."""

    def setUp(self):
        super().setUp()
        self.record = self.make()
        self.rebuilt = self.scratch / "rebuilt"
        write(self.rebuilt, {path.name: path.read_bytes() for path in self.new.iterdir()})

    def compare(self, untested=True):
        with mock.patch("builtins.print") as said:
            same = pinned.compare(self.record, self.rebuilt, untested)
        return same, [call.args[0] for call in said.call_args_list]

    def test_reproduced(self):
        self.assertEqual(self.compare(), (True, []))

    def test_differs(self):
        write(self.rebuilt, {"class-banner-1.0.0.tar.gz": b"sourcE"})
        self.assertEqual(self.compare(), (False, ["rebuild-pinned: class-banner-1.0.0.tar.gz differs"]))
        write(self.rebuilt, {"class-banner-1.0.0.tar.gz": b"source, longer"})
        self.assertEqual(self.compare(), (False, ["rebuild-pinned: class-banner-1.0.0.tar.gz differs"]))

    def test_size_recorded_wrong(self):
        line = next(line for line in self.record["Checksums-Sha256"] if line["name"] == "class-banner-1.0.0.tar.gz")
        line["size"] = str(int(line["size"]) + 1)
        self.assertEqual(self.compare(), (False, ["rebuild-pinned: class-banner-1.0.0.tar.gz differs"]))

    def test_missing_and_stranger(self):
        (self.rebuilt / "class-banner_1.0.0-1_amd64.deb").unlink()
        write(self.rebuilt, {f"class-banner {HOSTILE}": b"x"})
        self.assertEqual(self.compare(), (False, [
            "rebuild-pinned: class-banner_1.0.0-1_amd64.deb was not rebuilt",
            f"rebuild-pinned: class-banner {HOSTILE} is not in class-banner-1.0.0.buildinfo"]))

    def test_own_record_differs(self):
        # The rebuild's record is its own: other suites' dates, say.
        write(self.rebuilt, {"class-banner-1.0.0.buildinfo": b"other", "class-banner-1.0.0.buildinfo.sha256": b"x"})
        self.assertEqual(self.compare(), (True, []))

    def test_sbom_as_tested(self):
        # An untested rebuild of a tested release: its bill of materials is
        # compared as the tested build writes it.
        files = {"class-banner-1.0.0.spdx.json": b"tested"}
        self.record = self.make(tests=buildinfo.TESTS_PASSED, files=files)
        write(self.rebuilt, with_checksums({"class-banner-1.0.0.spdx.json": b"untested"}))
        with mock.patch.object(pinned.tool, "run", return_value=b"tested") as ran:
            self.assertEqual(self.compare()[0], True)
        self.assertEqual(ran.call_args.args[0][-2:], ["--as-tested", self.rebuilt / "class-banner-1.0.0.spdx.json"])
        self.assertEqual(self.compare(untested=False),
                         (False, ["rebuild-pinned: class-banner-1.0.0.spdx.json differs",
                                  "rebuild-pinned: class-banner-1.0.0.spdx.json.sha256 differs"]))


class Rebuild(Release):
    def test_package_list(self):
        # The root of a rebuild: exactly the record's packages, from the
        # suites as they were at the record's dates.
        record = self.make()
        top = self.scratch / "class-banner (1)"
        with mock.patch.object(pinned.checkout, "is_checkout", return_value=True), \
                mock.patch.object(pinned.checkout, "commit", return_value=COMMIT), \
                mock.patch.object(pinned, "build") as build, \
                mock.patch.object(pinned, "compare", return_value=True):
            build.side_effect = lambda *args, **options: setattr(self, "listed", options["packages"].read_text())
            self.assertTrue(pinned.rebuild(top, self.new / "class-banner-1.0.0.buildinfo", cache=self.scratch,
                                           mirror="m", security_mirror="s", untested=True))
        options = build.call_args.kwargs
        self.assertEqual(options["suites"], ["trixie", "trixie-security"])
        self.assertEqual(options["dist_folder"], top / "build" / "rebuilt-dist")
        lines = self.listed.splitlines()
        self.assertEqual(lines[:2], [
            "# snapshot: deb http://snapshot.debian.org/archive/debian/20251108T094228Z/ trixie main",
            "# snapshot: deb http://snapshot.debian.org/archive/debian-security/20251215T061302Z/ trixie-security main"])
        self.assertEqual(lines[2:], buildinfo.packages(record))

    def test_another_commit(self):
        self.make()
        with mock.patch.object(pinned.checkout, "is_checkout", return_value=True), \
                mock.patch.object(pinned.checkout, "commit", return_value="f" * 40), \
                mock.patch.object(pinned, "build") as build, self.assertRaises(Failure) as raised:
            pinned.rebuild(self.scratch, self.new / "class-banner-1.0.0.buildinfo", cache=self.scratch,
                           mirror="m", security_mirror="s", untested=True)
        self.assertIn(f"is of commit {COMMIT}, and this checkout is at {'f' * 40}", str(raised.exception))
        build.assert_not_called()


class Hooks(ScratchTest):
    def test_hostile_paths(self):
        # Every path reaches the hook as one word, whatever it holds.
        cache = self.scratch / "cache 'x' $(touch no)"
        options = root.hooks(self.scratch, cache=cache, packages=self.scratch / "packages", untested=True)
        words = {option.split("=", 1)[0].removeprefix("--"): [] for option in options}
        for option in options:
            name, value = option.removeprefix("--").split("=", 1)
            words[name].append(shlex.split(value))
        self.assertIn(["sync-in", str(cache), "/var/cache/apt/archives/"], words["setup-hook"])
        self.assertIn(["sync-out", "/var/cache/apt/archives", str(cache)], words["customize-hook"])
        self.assertIn(["sync-in", str(self.scratch / "class-banner"), "/build/class-banner"], words["customize-hook"])
        self.assertIn(["upload", str(self.scratch / "packages"), "/build/packages"], words["customize-hook"])
        runs = [hook for hook in words["customize-hook"] if hook[:2] == ["chroot", "$1"]]
        self.assertEqual([hook[hook.index("-B") + 2:] for hook in runs],
                         [["install", "--packages", "/build/packages"], ["release", "--untested"]])
        # And as sh runs it: the words a shell gives the command.
        ran = subprocess.run(["sh", "-c", f"printf '%s\\n' {root.quote(str(cache))}"], capture_output=True, text=True)
        self.assertEqual(ran.stdout, f"{cache}\n")
        self.assertFalse(Path("no").exists())
