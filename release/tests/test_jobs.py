import os
import shutil
import subprocess
from pathlib import Path
from unittest import mock

from banner_release import Failure, jobs

from .scratch import ScratchTest

RELEASE = Path(__file__).resolve().parent.parent


class TargetFacts(ScratchTest):
    """Target files as people write them, in a checkout of their own; CMake
    reads them, so a comment or a line break changes nothing, and what a
    target includes (which stops where its tools are missing) is not run."""

    def checkout(self, name, code):
        top = self.scratch / f"checkout {name}"
        (top / "targets" / "common").mkdir(parents=True)
        (top / "release").mkdir()
        shutil.copy(RELEASE / "target-facts.cmake", top / "release")
        (top / "targets" / f"linux-{name}.cmake").write_text(code + "\n")
        (top / "targets" / "common" / "musl.cmake").write_text('message(FATAL_ERROR "the tools are missing")\n')
        return top

    def test_read(self):
        for name, expected, code in [
                ("plain", ("linux-plain", 0, ["g++-x", "musl-dev:arm64", "qemu-user"]),
                 "set(target_debian_packages g++-x musl-dev:arm64 qemu-user)\n"
                 "include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)"),
                ("comment", ("linux-comment", 13, ["g++-x", "musl-dev:riscv64"]),
                 "set(target_debian_packages g++-x musl-dev:riscv64) # the compiler and musl\n"
                 "set(target_debian_since 13) # Debian 12 has no musl for it"),
                ("lines", ("linux-lines", 0, ["g++-x", "musl-dev:s390x", "qemu-user"]),
                 "set(target_debian_packages\n  g++-x      # the compiler\n  musl-dev:s390x\n  qemu-user)")]:
            with self.subTest(name):
                self.assertEqual(jobs.target_facts(self.checkout(name, code)), [expected])

    def test_refused(self):
        for name, expected, code in [
                ("no-packages", "names no Debian packages", "set(target_deb_architectures arm64)"),
                ("empty-packages", "names no Debian packages", 'set(target_debian_packages "")'),
                ("since-a-word", "target_debian_since is 'trixie'",
                 "set(target_debian_packages x)\nset(target_debian_since trixie)"),
                ("two-packages-as-one", "is no Debian package name", 'set(target_debian_packages "g++-x musl-dev")')]:
            with self.subTest(name), self.assertRaises(Failure) as raised:
                jobs.target_facts(self.checkout(name, code))
            message = str(raised.exception)
            self.assertTrue(message.startswith("cannot read the targets' facts: "), message)
            # CMake breaks its message where it likes, and each break is
            # "; " in the one line.
            self.assertIn(expected, " ".join(message.replace("; ", " ").split()))
            self.assertNotIn("\n", message)

    def test_no_targets(self):
        (self.scratch / "targets").mkdir()
        with self.assertRaises(Failure):
            jobs.target_facts(self.scratch)

    def test_too_new(self):
        top = self.checkout("new", "set(target_debian_packages g++-x)\nset(target_debian_since 13)")
        for release, system, expected in [
                (13, None, ({"linux-new": ["g++-x"]}, {})),
                (12, None, ({}, {"linux-new": "Debian 13 or later, and this is Debian 12"})),
                (None, "Ubuntu 24.04.1 LTS, which is not Debian",
                 ({}, {"linux-new": "Debian 13 or later, and this system's Debian release is unknown "
                                    "(Ubuntu 24.04.1 LTS, which is not Debian)"}))]:
            with self.subTest(release=release), mock.patch.object(jobs, "this_release", return_value=(release, system)):
                self.assertEqual(jobs.target_jobs(top), expected)


class ListedJobs(ScratchTest):
    def test_read(self):
        (self.scratch / "debian-packages.txt").write_text(
            "# a comment\nbuild  cmake make # the build\n\ncross g++-x musl-dev:s390x\n")
        self.assertEqual(jobs.listed_jobs(self.scratch), {"build": ["cmake", "make"],
                                                          "cross": ["g++-x", "musl-dev:s390x"]})

    def test_refused(self):
        for text, expected in [("build\n", "names no packages for the job build"),
                               ("# nothing\n", "names no job")]:
            with self.subTest(text=text), self.assertRaises(Failure) as raised:
                (self.scratch / "debian-packages.txt").write_text(text)
                jobs.listed_jobs(self.scratch)
            self.assertIn(expected, str(raised.exception))


class Installed(ScratchTest):
    def test_names(self):
        # The machine's own package, by its name and with its architecture;
        # an architecture-independent one by its name; and what is not here.
        native = jobs.buildinfo.architecture()
        self.assertEqual(jobs.installed(["dpkg", f"dpkg:{native}", "tzdata", "dpkg:no-such-arch", "no-such-package"]),
                         ["dpkg", f"dpkg:{native}", "tzdata"])

    def test_listing(self):
        # As dpkg-query lists them: a package removed with its files kept
        # ("rc") and one only half installed are not installed.
        listing = (b"ii \tdpkg s390x 1.22\nii \ttzdata all 2025b-1\nrc \tgone s390x 1.0\niU \thalf s390x 1.0\n"
                   b"ii \tmusl-dev arm64 1.2.5-3\n")
        with mock.patch.object(jobs.buildinfo.tool, "run", return_value=listing), \
                mock.patch.object(jobs.buildinfo, "architecture", return_value="s390x"):
            self.assertEqual(jobs.installed(["dpkg", "dpkg:s390x", "tzdata", "gone", "half", "musl-dev",
                                             "musl-dev:arm64", "dpkg:arm64"]),
                             ["dpkg", "dpkg:s390x", "tzdata", "musl-dev:arm64"])


class BareSystem(ScratchTest):
    def test_install_packages_runs_without_python3_debian(self):
        # A minimal system has python3 and git alone when BUILDING's
        # install-packages first runs: it may not need what it installs.
        script = ("import runpy, sys; sys.modules['debian'] = None; "
                  f"sys.argv = ['install-packages', '--jobs']; runpy.run_path({str(RELEASE / 'install-packages')!r}, "
                  "run_name='__main__')")
        done = subprocess.run(["/usr/bin/python3", "-B", "-c", script], cwd=RELEASE.parent,
                              env=dict(os.environ, PYTHONPATH=str(RELEASE)), capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("build", done.stdout.split())


class ProjectName(ScratchTest):
    """The project's name, read from the top-level CMakeLists.txt as the
    package is imported: every command's first fact, so a tree that does
    not give it once stops the command with one line."""

    def test_name(self):
        for name, cmake, status, said in [
                ("one", "cmake_minimum_required(VERSION 3.25)\nproject(\n  other-name VERSION 2.0)\n", 0,
                 "other-name\n"),
                ("none", None, 1, "cannot read the project's name from "),
                ("commented", "# project(x)\n", 1, "has 0 project() calls that begin a line, not one"),
                ("two", "project(a)\nproject(b)\n", 1, "has 2 project() calls that begin a line, not one")]:
            with self.subTest(name):
                top = self.scratch / name
                shutil.copytree(RELEASE, top / "release", ignore=shutil.ignore_patterns("tests", "__pycache__"))
                if cmake is not None:
                    (top / "CMakeLists.txt").write_text(cmake)
                ran = subprocess.run([top / "release" / "facts", "name"], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, encoding="utf-8")
                self.assertEqual(ran.returncode, status, ran.stderr)
                if status == 0:
                    self.assertEqual((ran.stdout, ran.stderr), (said, ""))
                else:
                    self.assertEqual(ran.stdout, "")
                    self.assertTrue(ran.stderr.startswith("release: ") and said in ran.stderr, ran.stderr)
                    self.assertEqual(ran.stderr.count("\n"), 1, ran.stderr)
