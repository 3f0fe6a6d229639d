"""The .buildinfo: release/write-buildinfo, run as its callers run it, on a
small release of its own, and banner_release.buildinfo's reader.  What the
writer writes is read here another way than the reader does: its lines
one by one, python3-debian's plain Deb822, sha256sum, stat and dpkg-query."""

import os
import re
import shutil
import socket
import subprocess
import time
import unittest
from pathlib import Path

from debian import deb822

from banner_release import Failure, buildinfo, records

from .scratch import ScratchTest, tree, write

WRITER = Path(__file__).resolve().parent.parent / "write-buildinfo"
VERSION = "9.8.7"
COMMIT = "0123456789abcdef0123456789abcdef01234567"
NAME = f"class-banner-{VERSION}.buildinfo"
FIELDS = ["Format", "Source", "Version", "Git-Commit", "Tests", "Checksums-Sha256", "Build-Origin",
          "Build-Suites", "Build-Architecture", "Installed-Build-Depends"]
# The suites' InRelease files, clear-signed as the mirrors serve them (a
# Release file's Suite is its class, its Codename the suite's own name):
# file, Suite, Codename, Date.
SUITES = [("security.InRelease", "stable-security", "trixie-security", "Mon, 15 Dec 2025 06:13:02 UTC"),
          ("InRelease", "stable", "trixie", "Sat, 08 Nov 2025 09:42:28 UTC"),
          ("updates.InRelease", "stable-updates", "trixie-updates", "Sun, 14 Dec 2025 20:21:18 UTC")]
BUILD_SUITES = [" debian trixie Sat, 08 Nov 2025 09:42:28 UTC",
                " debian-security trixie-security Mon, 15 Dec 2025 06:13:02 UTC",
                " debian trixie-updates Sun, 14 Dec 2025 20:21:18 UTC"]


def release_file(suite, codename, date):
    return (f"-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\nOrigin: Debian\nLabel: Debian\nSuite: {suite}\n"
            f"Codename: {codename}\nDate: {date}\nAcquire-By-Hash: yes\nArchitectures: all amd64 arm64\n"
            "-----BEGIN PGP SIGNATURE-----\n\nnot checked here\n-----END PGP SIGNATURE-----\n")


def output(args, **options):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, **options).stdout.decode("utf-8")


def continuation(text, field):
    """The lines that continue field in text, as written."""
    lines = text.splitlines()
    start = lines.index(f"{field}:") + 1
    end = start
    while end < len(lines) and lines[end].startswith(" "):
        end += 1
    return lines[start:end]


def dpkg_installed():
    """NAME[:ARCH] VERSION of each installed package, as dpkg-query tells."""
    native = output(["dpkg", "--print-architecture"]).strip()
    found = []
    for line in output(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}|${Package}|${Architecture}|${Version}\n"],
                       env={**os.environ, "LC_ALL": "C.UTF-8"}).splitlines():
        status, package, arch, version = line.split("|")
        if status.startswith("ii"):
            found.append(f"{package}{'' if arch in (native, 'all') else ':' + arch} {version}")
    return sorted(found)


@unittest.skipUnless(shutil.which("dpkg-query"), "no dpkg-query here: there are no installed packages to record")
class Release(ScratchTest):
    """A small release of the test's own, and the writer run on it."""

    def setUp(self):
        super().setUp()
        self.work = self.scratch / "first"
        self.dist = self.work / "dist"
        # A release: an archive, its checksum file, an empty file, and an
        # earlier record and its checksum file, which are not files of the
        # release and are written anew; a folder, which is no file of it.
        write(self.dist, {f"class-banner-{VERSION}-linux-x86_64.tar.gz": os.urandom(3000),
                          f"class-banner_{VERSION}-1_amd64.deb": b"",
                          f"class-banner-{VERSION}-NOTES.txt": b"after the archive by its bytes, before it by its letters\n",
                          NAME: b"stale\n", f"{NAME}.sha256": b"stale\n",
                          "old [backup]/photo.jpg": b"not the release's"})
        archive = f"class-banner-{VERSION}-linux-x86_64.tar.gz"
        (self.dist / f"{archive}.sha256").write_bytes(
            subprocess.run(["sha256sum", archive], cwd=self.dist, check=True, stdout=subprocess.PIPE).stdout)
        for file, suite, codename, date in SUITES:
            (self.work / file).write_text(release_file(suite, codename, date))

    def write(self, *options, cwd=None, env=None, umask=-1):
        """Runs the writer; returns its exit status and what it said."""
        done = subprocess.run([WRITER, *options], cwd=cwd or self.work, env=env, umask=umask,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return done.returncode, done.stderr.decode("utf-8")

    def release(self, tests="passed"):
        status, said = self.write("--dist", "dist", "--version", VERSION, "--commit", COMMIT, "--tests", tests,
                                  *(option for file, *_ in SUITES for option in ("--release-file", file)))
        self.assertEqual((status, said), (0, ""))
        return (self.dist / NAME).read_text("utf-8")


class Writer(Release):

    def test_the_fields_in_order_each_once_in_debians_form(self):
        text = self.release()
        self.assertEqual([line.split(":")[0] for line in text.splitlines() if not line.startswith(" ")], FIELDS)
        fields = deb822.Deb822(text)
        self.assertEqual(list(fields), FIELDS)
        arch = output(["dpkg", "--print-architecture"]).strip()
        for field, value in [("Format", "1.0"), ("Source", "class-banner"), ("Version", VERSION),
                             ("Git-Commit", COMMIT), ("Tests", "passed"), ("Build-Origin", "Debian"),
                             ("Build-Architecture", arch)]:
            self.assertEqual(fields[field], value, field)
        # Every other line continues a field: a blank, then no blank.
        for line in text.splitlines():
            self.assertRegex(line, r"^([A-Z][A-Za-z0-9-]*: [^ ]|[A-Z][A-Za-z0-9-]*:$| [^ ])")
        self.assertTrue(text.endswith("\n") and not text.endswith("\n\n"))

    def test_the_checksums_give_every_other_file_by_name_with_its_size_and_sha256(self):
        text = self.release()
        files = sorted((entry for entry in os.listdir(self.dist)
                        if entry not in (NAME, f"{NAME}.sha256") and (self.dist / entry).is_file()),
                       key=os.fsencode)
        summed = output(["sha256sum", "--", *files], cwd=self.dist).splitlines()
        sizes = output(["stat", "-c", "%s", "--", *files], cwd=self.dist).split()
        self.assertEqual(continuation(text, "Checksums-Sha256"),
                         [f" {line.split()[0]} {size} {line.split()[1]}" for line, size in zip(summed, sizes)])
        self.assertEqual(len(files), 4)

    def test_each_suite_by_its_name_with_its_archive_and_date(self):
        self.assertEqual(continuation(self.release(), "Build-Suites"), BUILD_SUITES)

    def test_every_installed_package_with_its_version_by_name(self):
        lines = continuation(self.release(), "Installed-Build-Depends")
        for line in lines[:-1]:
            self.assertRegex(line, r"^ [a-z0-9][a-z0-9+.-]*(:[a-z0-9-]+)? \(= [^ ]+\),$")
        self.assertRegex(lines[-1], r"^ [a-z0-9][a-z0-9+.-]*(:[a-z0-9-]+)? \(= [^ ]+\)$")
        recorded = [re.sub(r"^ (\S+) \(= (.*)\),?$", r"\1 \2", line) for line in lines]
        self.assertEqual(sorted(recorded), dpkg_installed())
        names = [line.split()[0] for line in recorded]
        self.assertEqual(names, sorted(names, key=os.fsencode))
        self.assertEqual(output([WRITER, "--installed"]).splitlines(),
                         [line.replace(" ", "=") for line in recorded])

    def test_the_record_has_a_checksum_file_that_checks(self):
        self.release()
        subprocess.run(["sha256sum", "--check", "--quiet", f"{NAME}.sha256"], cwd=self.dist, check=True)
        self.assertEqual((self.dist / f"{NAME}.sha256").read_text("utf-8"), output(["sha256sum", NAME], cwd=self.dist))

    def test_the_packages_as_dpkg_tells_them(self):
        # A dpkg of the test's own, on a machine of another architecture:
        # a package of another machine, one for every machine, one removed
        # but configured still, an epoch, and names out of order.
        tools = self.scratch / "tools"
        write(tools, {"dpkg": b"#!/bin/sh\necho ppc64el\n",
                      "dpkg-query": "#!/bin/sh\nprintf '%s\\n' 'ii \tzlib1g ppc64el 1:1.3.dfsg-3.1' "
                                    "'ii \tmusl-dev arm64 1.2.5-3' 'rc \told-tool ppc64el 1.0' "
                                    "'ii \tlibc6-dev ppc64el 2.41-12' 'ii \tdebian-archive-keyring all 2025.1' "
                                    "'ii \tmusl-dev ppc64el 1.2.5-3' 'iU \thalf-there ppc64el 1'\n".encode()})
        for tool in ("dpkg", "dpkg-query"):
            (tools / tool).chmod(0o755)
        env = {**os.environ, "PATH": f"{tools}{os.pathsep}{os.environ['PATH']}"}
        status, said = self.write("--dist", "dist", "--version", VERSION, "--commit", COMMIT, "--tests", "passed",
                                  "--release-file", "InRelease", env=env)
        self.assertEqual((status, said), (0, ""))
        text = (self.dist / NAME).read_text("utf-8")
        self.assertEqual(text.split("Build-Architecture: ")[1],
                         "ppc64el\nInstalled-Build-Depends:\n debian-archive-keyring (= 2025.1),\n"
                         " libc6-dev (= 2.41-12),\n musl-dev (= 1.2.5-3),\n musl-dev:arm64 (= 1.2.5-3),\n"
                         " zlib1g (= 1:1.3.dfsg-3.1)\n")
        self.assertEqual(output([WRITER, "--installed"], env=env),
                         "debian-archive-keyring=2025.1\nlibc6-dev=2.41-12\nmusl-dev=1.2.5-3\n"
                         "musl-dev:arm64=1.2.5-3\nzlib1g=1:1.3.dfsg-3.1\n")

    def test_nothing_of_where_who_or_when(self):
        text = self.release()
        for word in [str(self.scratch), self.scratch.name, os.environ.get("USER") or "root", socket.gethostname(),
                     time.strftime("%Y-%m-%d", time.gmtime()), time.strftime("%d %b %Y", time.gmtime())]:
            # As a word of its own: a package may be called fakeroot.
            self.assertNotRegex(text, rf"(?<![\w.+-]){re.escape(word)}(?![\w.+-])")

    def test_the_same_bytes_from_another_folder_and_environment(self):
        first = self.release()
        other = self.scratch / "elsewhere, ça et là"
        shutil.copytree(self.work, other, symlinks=True)
        (other / "dist" / f"{NAME}.sha256").unlink()
        (other / "cwd").mkdir()
        status, said = self.write(
            "--dist", "../dist", "--version", VERSION, "--commit", COMMIT, "--tests", "passed",
            *(option for file, *_ in reversed(SUITES) for option in ("--release-file", f"../{file}")),
            cwd=other / "cwd", umask=0o077,
            env={"PATH": os.environ["PATH"], "HOME": "/nonexistent", "USER": "somebody-else",
                 "LOGNAME": "somebody-else", "LANG": "fr_FR.UTF-8", "LC_ALL": "fr_FR.UTF-8", "LANGUAGE": "fr",
                 "TZ": "Pacific/Kiritimati"})
        self.assertEqual((status, said), (0, ""))
        self.assertEqual((other / "dist" / NAME).read_text("utf-8"), first)
        self.assertEqual((other / "dist" / f"{NAME}.sha256").read_bytes(), (self.dist / f"{NAME}.sha256").read_bytes())

    def test_an_untested_build_says_so(self):
        self.assertEqual(deb822.Deb822(self.release("not run"))["Tests"], "not run")

    def test_what_makes_no_record(self):
        (self.work / "no-date.InRelease").write_text("Codename: trixie-backports\n")
        (self.work / "no-codename.InRelease").write_text("Date: Sat, 08 Nov 2025 09:42:28 UTC\n")
        (self.dist / f"{NAME}.sha256.new").write_text("someone's\n")
        given = {"--dist": "dist", "--version": VERSION, "--commit": COMMIT, "--tests": "passed",
                 "--release-file": "InRelease"}
        for change, words in [
                ({"--release-file": ["InRelease", "InRelease"]}, "two Release files of the suite trixie"),
                ({"--release-file": ["InRelease", "security.InRelease", "InRelease"]},
                 "two Release files of the suite trixie"),
                ({"--release-file": ["no-date.InRelease"]}, "no-date.InRelease has no Date"),
                ({"--release-file": ["no-codename.InRelease"]}, "no-codename.InRelease has no Codename"),
                ({"--release-file": ["missing.InRelease"]}, "cannot read .*missing.InRelease"),
                ({"--release-file": []}, "usage: "),
                ({"--tests": None}, "usage: "), ({"--tests": ""}, "usage: "),
                ({"--tests": "not-run"}, "--tests is 'passed' or 'not run', not 'not-run'"),
                ({"--tests": "passed "}, "not 'passed '"), ({"--tests": "failed"}, "not 'failed'"),
                ({"--commit": COMMIT[:12]}, f"{COMMIT[:12]} is not a full commit id"),
                ({"--commit": COMMIT.upper()}, "is not a full commit id"),
                ({"--version": None}, "usage: "), ({"--dis": "dist"}, "unrecognized arguments: --dis"),
                # Another's file by the name the record is written under first.
                ({}, f"{NAME}.sha256.new is there already")]:
            with self.subTest(change=change):
                options = []
                for option, value in {**given, **change}.items():
                    for each in value if isinstance(value, list) else [] if value is None else [value]:
                        options += [option, each]
                before = tree(self.dist)
                status, said = self.write(*options)
                self.assertEqual(status, 1)
                self.assertRegex(said, rf"^write-buildinfo: [^\n]*{words}[^\n]*\n$")
                self.assertEqual(tree(self.dist), before)


class Reader(Release):
    """What the writer wrote, read back; the same record broken, refused."""

    def test_gives_back_what_was_written(self):
        text = self.release()
        record = buildinfo.read(self.dist / NAME)
        self.assertEqual(list(record), FIELDS)
        self.assertEqual((record["Git-Commit"], record["Version"], record["Tests"]), (COMMIT, VERSION, "passed"))
        self.assertEqual([f" {c.sha256} {c.size} {c.name}" for c in buildinfo.checksums(record)],
                         continuation(text, "Checksums-Sha256"))
        self.assertEqual([f" {s.archive} {s.suite} {s.date}" for s in buildinfo.suites(record)], BUILD_SUITES)
        self.assertEqual([buildinfo.snapshot_stamp(s) for s in buildinfo.suites(record)],
                         ["20251108T094228Z", "20251215T061302Z", "20251214T202118Z"])
        self.assertEqual(buildinfo.packages(record), output([WRITER, "--installed"]).splitlines())

    def test_reads_an_older_record_and_a_published_one(self):
        text = self.release()
        for name, edited in [
                ("no-tests", re.sub(r"(?m)^Tests: .*\n", "", text)),
                ("published", records.mark_buildinfo(text, [(f"class-banner-{VERSION}-1.x86_64.rpm", "signed")])),
                ("another-machines-package", text.replace("\nInstalled-Build-Depends:\n",
                                                          "\nInstalled-Build-Depends:\n musl-dev:arm64 (= 1.2.5-3),\n"))]:
            with self.subTest(name=name):
                (self.work / name).write_text(edited)
                record = buildinfo.read(self.work / name)
                self.assertEqual(record["Git-Commit"], COMMIT)
                self.assertEqual(len(buildinfo.checksums(record)), 4)
        self.assertEqual(buildinfo.packages(buildinfo.read(self.work / "another-machines-package"))[0],
                         "musl-dev:arm64=1.2.5-3")

    def test_refuses_a_record_of_another_form_naming_what_is_wrong(self):
        text = self.release()
        lines = text.splitlines(keepends=True)
        checksums = lines.index("Checksums-Sha256:\n")
        depends = lines.index("Installed-Build-Depends:\n")
        for name, edited, words in [
                ("a-field-twice", "".join(lines[:3] + lines[2:]), "line 4: Version a second time"),
                ("a-field-again-at-the-end", text + "Version: 2\n", f"line {len(lines) + 1}: Version a second time"),
                ("a-line-of-no-field", "".join(lines[:3] + ["not a field\n"] + lines[3:]),
                 "line 4, is neither a field nor its continuation"),
                ("a-line-of-two-blanks", "".join(lines[:checksums + 1] + ["  indented twice\n"] + lines[checksums + 1:]),
                 "a Checksums-Sha256 line of another form than SHA256 SIZE NAME: indented twice"),
                ("two-blanks-in-a-line", "".join(lines[:checksums + 1] + [lines[checksums + 1].replace(" ", "  ", 2)]
                                                 + lines[checksums + 2:]),
                 f"line {checksums + 2}, is neither a field nor its continuation"),
                ("a-size-of-no-number", text.replace(" 3000 ", " 3k "), "another form than SHA256 SIZE NAME"),
                ("a-checksum-of-no-name", re.sub(r" 3000 .*", " 3000", text), "another form than SHA256 SIZE NAME"),
                ("a-checksum-of-four-words", text.replace(" 3000 ", " 3000 3000 "), "another form than SHA256 SIZE NAME"),
                ("tests-of-another-word", text.replace("Tests: passed\n", "Tests: yes\n"),
                 "says Tests: 'yes', neither 'passed' nor 'not run'"),
                ("no-suites", re.sub(r"(?m)^Build-Suites:\n( .*\n)*", "", text), "has no Build-Suites"),
                ("no-commit", re.sub(r"(?m)^Git-Commit: .*\n", "", text), "has no Git-Commit"),
                ("a-suite-of-no-date", text.replace("UTC\n", "o'clock\n", 1), "'Sat, 08 Nov 2025 09:42:28 o'clock' of trixie is no date"),
                ("a-suite-of-two-words", text.replace(" debian trixie Sat,", " debian-trixie Sat,"),
                 "Build-Suites line of another form than ARCHIVE SUITE DATE"),
                ("a-package-of-no-version", "".join(lines[:depends + 1] + [" make,\n"] + lines[depends + 1:]),
                 "Installed-Build-Depends of another form than NAME[:ARCH] (= VERSION): make"),
                ("a-package-of-some-version", "".join(lines[:depends + 1] + [" make (>= 4),\n"] + lines[depends + 1:]),
                 "(= VERSION): make"),
                ("a-package-or-another", "".join(lines[:depends + 1] + [" make (= 4) | bmake (= 1),\n"]
                                                 + lines[depends + 1:]), "(= VERSION): make | bmake"),
                ("a-second-paragraph", text + "\nSource: another\n", f"line {len(lines) + 1}, is neither"),
                ("no-last-newline", text[:-1], "does not end in one newline"),
                ("clear-signed", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n" + text, "line 1, is neither"),
                ("not-utf-8", text.replace("Debian", "D\xe9bian").encode("latin-1"), "byte [0-9]+ is not UTF-8"),
                ("empty", "", "has no Source"),
                ("missing", None, "cannot read .*missing: No such file or directory")]:
            with self.subTest(name=name):
                path = self.work / name
                if isinstance(edited, str):
                    path.write_text(edited, "utf-8")
                elif edited is not None:
                    path.write_bytes(edited)
                with self.assertRaises(Failure) as caught:
                    buildinfo.read(path)
                self.assertRegex(str(caught.exception), words if name in ("not-utf-8", "missing")
                                 else re.escape(words))
                self.assertNotIn("\n", str(caught.exception))
