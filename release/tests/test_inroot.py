import hashlib
import os
import subprocess
from pathlib import Path
from unittest import mock

from banner_release import Failure, buildinfo, checkout, inroot

from .scratch import ScratchTest, write

COMMIT = "0123456789abcdef0123456789abcdef01234567"


def checksum(name, data):
    return f"{hashlib.sha256(data).hexdigest()}  {name}\n".encode()


class CheckDist(ScratchTest):
    """dist/ against what each workflow made, in a checkout named as
    people name folders."""

    def setUp(self):
        super().setUp()
        self.top = self.scratch / "class-banner (1)"
        made = {"build/linux-x86_64/packages/class-banner-1.0.0-linux-x86_64.tar.gz": b"archive",
                "build/linux-x86_64/packages/class-banner-1.0.0-linux-x86_64.tar.gz.sha256":
                    checksum("class-banner-1.0.0-linux-x86_64.tar.gz", b"archive"),
                "build/source/packages/ignored": b"the source workflow's own"}
        for tree in ("linux-x86_64", "source"):
            made[f"build/{tree}/CMakeCache.txt"] = b"CMAKE_PROJECT_VERSION:STATIC=1.0.0\n"
        write(self.top, made)
        self.dist = {Path(name).name: data for name, data in made.items() if "/packages/class-banner" in name}
        self.dist["class-banner-1.0.0.tar.gz"] = b"source"
        self.dist["class-banner-1.0.0.tar.gz.sha256"] = checksum("class-banner-1.0.0.tar.gz", b"source")
        self.workflows = ["release-linux-x86_64", "release-source"]

    def check(self, commit=""):
        write(self.top / "dist", self.dist)
        inroot.check_dist(self.top, self.workflows, commit)

    def refused(self, words, commit=""):
        with self.assertRaises(Failure) as raised:
            self.check(commit)
        self.assertIn(words, str(raised.exception))

    def test_whole(self):
        self.check()

    def test_missing(self):
        del self.dist["class-banner-1.0.0.tar.gz.sha256"]
        self.refused("dist/ lacks what the workflows promise: class-banner-1.0.0.tar.gz.sha256")

    def test_stranger(self):
        self.dist["class-banner-0.9.0.tar.gz"] = b"older"
        self.refused("dist/ holds what no workflow of this release made: class-banner-0.9.0.tar.gz")

    def test_changed(self):
        self.dist["class-banner-1.0.0-linux-x86_64.tar.gz"] = b"other"
        with mock.patch("sys.stderr"):
            self.refused("dist/ differs from what the workflows made")

    def test_bad_checksum(self):
        self.dist["class-banner-1.0.0.tar.gz.sha256"] = checksum("class-banner-1.0.0.tar.gz", b"other")
        self.refused("class-banner-1.0.0.tar.gz is not what its checksum file says it is")

    def test_versions_differ(self):
        write(self.top, {"build/source/CMakeCache.txt": b"CMAKE_PROJECT_VERSION:STATIC=1.0.1\n"})
        self.refused("release-source built version '1.0.1', and the others '1.0.0'")

    def test_made_nothing(self):
        for path in (self.top / "build/linux-x86_64/packages").iterdir():
            path.unlink()
        self.refused("release-linux-x86_64 made nothing in")

    def with_records(self, commit=COMMIT, leave_out=None):
        """dist/ with the OCI image, the bill of materials and the
        .buildinfo, which records every other file (but leave_out)."""
        for name, data in (("class-banner-1.0.0-oci.tar", b"image"), ("class-banner-1.0.0.spdx.json", b"{}")):
            self.dist[name] = data
            self.dist[f"{name}.sha256"] = checksum(name, data)
        write(self.top / "dist", self.dist)
        (self.scratch / "InRelease").write_text("Codename: trixie\nDate: Sat, 08 Nov 2025 09:42:28 UTC\n")
        if leave_out:
            (self.top / "dist" / leave_out).unlink()
        buildinfo.write(self.top / "dist", "1.0.0", commit, buildinfo.TESTS_PASSED, [self.scratch / "InRelease"])
        for name in ("class-banner-1.0.0.buildinfo", "class-banner-1.0.0.buildinfo.sha256"):
            self.dist[name] = (self.top / "dist" / name).read_bytes()

    def test_records(self):
        self.with_records()
        self.check(COMMIT)

    def test_records_of_another_commit(self):
        self.with_records("f" * 40)
        self.refused(f"the .buildinfo names the commit {'f' * 40}, not {COMMIT}", COMMIT)

    def test_records_of_other_files(self):
        self.with_records(leave_out="class-banner-1.0.0.spdx.json.sha256")
        self.refused("the .buildinfo records other files than dist/ holds", COMMIT)

    def test_records_missing(self):
        self.refused("dist/ lacks what the workflows promise: class-banner-1.0.0-oci.tar "
                     "class-banner-1.0.0-oci.tar.sha256 class-banner-1.0.0.buildinfo", COMMIT)


class Mirrors(ScratchTest):
    RECORDS = ("Package: musl-dev\nArchitecture: s390x\nVersion: 1.2.5-3\nDescription: x\n more\n\n"
               "Package: tzdata\nVersion: 2025b-4\nArchitecture: all\n\n"
               "Package: zlib1g\nArchitecture: amd64\nVersion: 1:1.3.dfsg-3+b1\n\n"
               "Package: zlib1g\nArchitecture: amd64\nVersion: 1:1.3.dfsg-3+b2\n")

    def test_offered(self):
        # Every version offered, a foreign architecture's named as the
        # package list names it.
        self.assertEqual(inroot.offered(self.RECORDS.splitlines(True), "amd64"),
                         {"musl-dev:s390x=1.2.5-3", "tzdata=2025b-4", "zlib1g=1:1.3.dfsg-3+b1", "zlib1g=1:1.3.dfsg-3+b2"})

    def test_not_on_mirror(self):
        # A version no longer there, and a package of another architecture
        # than the one offered.
        wanted = ["musl-dev:s390x=1.2.5-3", "musl-dev:arm64=1.2.5-3", "zlib1g=1:1.3.dfsg-3+b0", "tzdata=2025b-4"]
        ran = subprocess.CompletedProcess([], 0, self.RECORDS.encode())
        with mock.patch.object(inroot.subprocess, "run", return_value=ran), \
                mock.patch.object(inroot.buildinfo, "architecture", return_value="amd64"):
            self.assertEqual(inroot.not_on_mirror(wanted), ["musl-dev:arm64=1.2.5-3", "zlib1g=1:1.3.dfsg-3+b0"])

    def test_use_sources(self):
        sources = self.scratch / "sources.list"
        folder = self.scratch / "sources.list.d"
        write(folder, {"debian.sources": b"x", "old.list": b"x", "keep.list.save": b"mine", "[x].list": b"x"})
        sources.write_text("deb http://deb.debian.org/debian trixie main\n")
        snapshot = "deb http://snapshot.debian.org/archive/debian/20251108T094228Z/ trixie main"
        inroot.use_sources([snapshot], sources, folder)
        self.assertEqual(sources.read_text(), snapshot + "\n")
        self.assertEqual(sorted(os.listdir(folder)), ["keep.list.save"])

    def test_release_files(self):
        lists = self.scratch / "lists"
        write(lists, {"a_dists_trixie_InRelease": b"", "a_dists_trixie_Release": b"", "b_dists_x_Release": b"",
                      "a_dists_trixie_main_binary-amd64_Packages": b""})
        self.assertEqual([path.name for path in inroot.release_files(lists)],
                         ["a_dists_trixie_InRelease", "b_dists_x_Release"])
        with self.assertRaises(Failure):
            inroot.release_files(self.scratch / "none")


class Checkout(ScratchTest):
    """An unpacked source archive is no checkout, even inside another one;
    a checkout is at its commit; and one that git refuses to read
    (another user's, to root) is a failure, never no checkout."""

    def test_checkout(self):
        tree = self.scratch / "class-banner (1)"
        (tree / "class-banner-1.0.0").mkdir(parents=True)
        self.assertFalse(checkout.is_checkout(tree))
        git = ["git", "-C", str(tree)]
        subprocess.run([*git, "init", "--quiet"], check=True)
        self.assertFalse(checkout.is_checkout(tree / "class-banner-1.0.0"))
        self.assertTrue(checkout.is_checkout(tree))
        subprocess.run([*git, "-c", "user.name=check", "-c", "user.email=check@example.org", "commit", "--quiet",
                        "--allow-empty", "-m", "check"], check=True)
        head = subprocess.run([*git, "rev-parse", "HEAD"], capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(checkout.commit(tree), head)
        if os.geteuid() != 0:
            self.skipTest("not root: no checkout of another user's to try")
        for path in [tree, *tree.rglob("*")]:
            os.lchown(path, 65534, 65534)
        self.addCleanup(lambda: [os.lchown(path, 0, 0) for path in [tree, *tree.rglob("*")]])
        with mock.patch.dict(os.environ, {"HOME": str(self.scratch)}), self.assertRaises(Failure) as raised:
            checkout.commit(tree)
        self.assertIn("git does not read", str(raised.exception))
        self.assertNotIn("\n", str(raised.exception))
