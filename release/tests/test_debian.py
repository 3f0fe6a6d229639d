import os
import subprocess
import unittest
from pathlib import Path
from unittest import mock

from banner_release import Failure, buildinfo, debian

from .scratch import ScratchTest

RELEASE = Path(__file__).resolve().parent.parent

RELEASES = ("version,codename,series,created,release,eol\n"
            "12,Bookworm,bookworm,2021-08-14,2023-06-10,2026-06-10\n"
            "13,Trixie,trixie,2023-06-10,2025-08-09\n"
            "14,Forky,forky,2025-08-09\n")


class DebianRelease(ScratchTest):
    """os-release as each system writes it, and the release; for testing,
    from the table of releases as distro-info-data has it."""
    CASES = [
        ("bookworm", 12, 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nNAME="Debian GNU/Linux"\nVERSION_ID="12"\n'
                         'VERSION="12 (bookworm)"\nVERSION_CODENAME=bookworm\nID=debian\n'),
        ("trixie", 13, 'PRETTY_NAME="Debian GNU/Linux 13 (trixie)"\nVERSION_ID="13"\nVERSION_CODENAME=trixie\nID=debian\n'),
        ("trixie-sid", 13, 'PRETTY_NAME="Debian GNU/Linux trixie/sid"\nNAME="Debian GNU/Linux"\n'
                           'VERSION_CODENAME=trixie\nID=debian\n'),
        ("forky-sid", 14, 'PRETTY_NAME="Debian GNU/Linux forky/sid"\nVERSION_CODENAME=forky\nID=debian\n'),
        ("sid-unknown", "unknown: Debian GNU/Linux nowhere/sid",
         'PRETTY_NAME="Debian GNU/Linux nowhere/sid"\nVERSION_CODENAME=nowhere\nID=debian\n'),
        ("ubuntu", "unknown: Ubuntu 24.04.1 LTS, which is not Debian",
         'PRETTY_NAME="Ubuntu 24.04.1 LTS"\nNAME="Ubuntu"\nVERSION_ID="24.04"\nVERSION_CODENAME=noble\n'
         'ID=ubuntu\nID_LIKE=debian\n'),
    ]

    def test_systems(self):
        table = self.scratch / "debian.csv"
        table.write_text(RELEASES)
        for name, expected, text in self.CASES:
            with self.subTest(name):
                os_release = self.scratch / f"os-release-{name}"
                os_release.write_text(text)
                if isinstance(expected, int):
                    self.assertEqual(debian.debian_release(os_release, table), expected)
                else:
                    with self.assertRaises(Failure) as raised:
                        debian.debian_release(os_release, table)
                    self.assertTrue(str(raised.exception).startswith(expected), raised.exception)

    def test_no_os_release(self):
        missing = self.scratch / "no such file"
        with self.assertRaises(Failure) as raised:
            debian.debian_release(missing)
        self.assertEqual(str(raised.exception), f"unknown: a system without {missing}")


class PackageList(ScratchTest):
    """Written from dpkg's words, read back as written; a line of another
    form is refused, naming it."""
    WORDS = [("zlib1g", "amd64", "1:1.3.dfsg-3+b1"), ("musl-dev", "s390x", "1.2.5-3"),
             ("tzdata", "all", "2025b-4+deb13u1"), ("g++", "amd64", "4:14.2.0-1")]
    LIST = "g++=4:14.2.0-1\nmusl-dev:s390x=1.2.5-3\ntzdata=2025b-4+deb13u1\nzlib1g=1:1.3.dfsg-3+b1\n"

    def test_written(self):
        def written(words, native):
            return "".join(sorted(buildinfo.package_line(*word, native) + "\n" for word in words))
        self.assertEqual(written(self.WORDS, "amd64"), self.LIST)
        # On another machine, its own packages are the foreign ones.
        self.assertEqual(written(self.WORDS[:2], "s390x"), "musl-dev=1.2.5-3\nzlib1g:amd64=1:1.3.dfsg-3+b1\n")

    def test_read_back(self):
        path = self.scratch / "list"
        snapshot = "deb http://snapshot.debian.org/archive/debian/20251108T094228Z/ trixie main"
        path.write_text(f"# a comment\n# snapshot: {snapshot}\n" + self.LIST)
        packages, snapshots = debian.read_packages(path)
        self.assertEqual(packages, self.LIST.splitlines())
        self.assertEqual(snapshots, [snapshot])
        self.assertEqual([debian.package_architecture(entry) for entry in packages], [None, "s390x", None, None])

    def test_refused(self):
        path = self.scratch / "list"
        for line in ["zlib1g", "musl-dev:s390x", "zlib1g 1:1.3", "zlib1g=", "Zlib1g=1.0", "zlib1g=1.0 ", "=1.0", "", "zlib1g=1.0\r"]:
            with self.subTest(line=line):
                path.write_text(self.LIST + line + "\n")
                with self.assertRaises(Failure) as raised:
                    debian.read_packages(path)
                self.assertEqual(str(raised.exception), f"{path}, line 5, is not NAME[:ARCH]=VERSION: {line}")

    def test_a_word_missing(self):
        with self.assertRaises(Failure):
            buildinfo.package_line("zlib1g", "amd64", "", "amd64")
        with self.assertRaises(Failure):
            buildinfo.package_line("zlib1g", "amd64", "1.0 2.0", "amd64")

    def test_installed_here(self):
        # dpkg's own list, through the writer and back through the reader.
        packages, _ = debian.parse_packages(debian.installed_packages(), "installed")
        self.assertIn(f"dpkg={subprocess.run(['dpkg-query', '-W', '-f', '${Version}', 'dpkg'], capture_output=True, text=True).stdout}",
                      packages)


class Suites(unittest.TestCase):
    """The pinned release's three suites, each from the mirror given or
    Debian's own, and from snapshot.debian.org at the date its Release
    file names."""

    def test_pinned(self):
        self.assertEqual(debian.pinned_suites("bookworm"), ["bookworm", "bookworm-updates", "bookworm-security"])
        release = debian.PINNED_RELEASE
        self.assertEqual(debian.pinned_suites(), [release, f"{release}-updates", f"{release}-security"])

    def test_sources(self):
        mirrors = ("http://mirror.example/debian", "http://mirror.example/security")
        for suite, given, expected in [
                ("trixie", (), "deb http://deb.debian.org/debian trixie main"),
                ("trixie-updates", (), "deb http://deb.debian.org/debian trixie-updates main"),
                ("trixie-security", (), "deb http://deb.debian.org/debian-security trixie-security main"),
                ("trixie", mirrors, "deb http://mirror.example/debian trixie main"),
                ("trixie-security", mirrors, "deb http://mirror.example/security trixie-security main")]:
            with self.subTest(suite=suite, mirrors=given):
                self.assertEqual(debian.source_line(suite, *given), expected)

    def test_snapshots(self):
        cases = [
            ("trixie", "Sat, 08 Nov 2025 09:42:28 UTC",
             "deb http://snapshot.debian.org/archive/debian/20251108T094228Z/ trixie main"),
            ("trixie-updates", "Sun, 14 Dec 2025 20:21:18 UTC",
             "deb http://snapshot.debian.org/archive/debian/20251214T202118Z/ trixie-updates main"),
            ("trixie-security", "Mon, 15 Dec 2025 06:13:02 UTC",
             "deb http://snapshot.debian.org/archive/debian-security/20251215T061302Z/ trixie-security main"),
            # A date given in another zone is the same moment.
            ("trixie", "Sat, 08 Nov 2025 10:42:28 +0100",
             "deb http://snapshot.debian.org/archive/debian/20251108T094228Z/ trixie main"),
        ]
        # In another time zone and locale, with the same answer.
        with mock.patch.dict(os.environ, {"TZ": "Pacific/Kiritimati", "LC_ALL": "fr_FR.UTF-8"}):
            for suite, date, expected in cases:
                with self.subTest(date=date):
                    self.assertEqual(debian.snapshot_line(suite, date), expected)
        for date in ["someday", "", "Sat, 08 Nov 2025 09:42:28"]:
            with self.subTest(date=date), self.assertRaises(Failure) as raised:
                debian.snapshot_line("trixie", date)
            self.assertEqual(str(raised.exception), f"'{date}' of trixie is no date")


class TestJobs(unittest.TestCase):
    """The caller's level as it is, else one more than the CPUs this
    process may use: one of them, or the first two."""

    def test_levels(self):
        cpus = sorted(os.sched_getaffinity(0))
        cases = [("", cpus[:1], "2"), ("", cpus[:2], str(len(cpus[:2]) + 1)), ("7", cpus[:1], "7")]
        for level, allowed, expected in cases:
            with self.subTest(level=level, cpus=allowed):
                # In a process of its own, which the CPUs are set for.
                ran = subprocess.run(
                    ["taskset", "--cpu-list", ",".join(map(str, allowed)), "/usr/bin/python3", "-B", "-c",
                     "from banner_release import debian; print(debian.test_jobs())"],
                    cwd=RELEASE, env={**os.environ, "CTEST_PARALLEL_LEVEL": level},
                    capture_output=True, text=True, check=True)
                self.assertEqual(ran.stdout, expected + "\n")
