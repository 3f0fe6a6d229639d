import datetime
import email.utils
import os
import subprocess
import sys
import unittest
from pathlib import Path

from debian import changelog as debian_changelog

from banner_release import Failure, changelog

from .scratch import ScratchTest

WHO = "The class-banner authors <class-banner@example.org>"
COMMAND = Path(__file__).resolve().parent.parent / "changelog"

# Each accepted form: CHANGELOG.md, then changelog.Debian and the RPM's
# %changelog exactly as the packages carry them.
ACCEPTED = {
    # As the releases have written it so far: plain items, a version a
    # second after the one before on one day, continuation lines, a blank
    # line between items, an introduction with anything but a "## " line.
    "plain items": (
        "# Changelog\n"
        "\n"
        "Intro text, with - a dash and ## hashes inside.\n"
        "- even a list item in the introduction\n"
        "\n"
        "## [1.2.10] - 2027-03-01\n"
        "\n"
        "- Three releases on one day, the newest a second after the one before.\n"
        "- A change whose text goes on\n"
        "  over two lines,\n"
        "    and a third indented deeper.\n"
        "\n"
        "- An item after a blank line\n"
        "  continued.\n"
        "\n"
        "## [1.2.9] - 2027-03-01\n"
        "- Straight after its heading.\n"
        "\n"
        "## [1.2.8] - 2027-03-01\n"
        "\n"
        "- Oldest of the day.\n"
        "\n"
        "## [0.9.0] - 2024-02-29\n"
        "\n"
        "- A leap day, a Thursday.\n",

        "class-banner (1.2.10-1) unstable; urgency=medium\n"
        "\n"
        "  * Three releases on one day, the newest a second after the one before.\n"
        "  * A change whose text goes on\n"
        "    over two lines,\n"
        "      and a third indented deeper.\n"
        "  * An item after a blank line\n"
        "    continued.\n"
        "\n"
        f" -- {WHO}  Mon, 01 Mar 2027 00:00:02 +0000\n"
        "\n"
        "class-banner (1.2.9-1) unstable; urgency=medium\n"
        "\n"
        "  * Straight after its heading.\n"
        "\n"
        f" -- {WHO}  Mon, 01 Mar 2027 00:00:01 +0000\n"
        "\n"
        "class-banner (1.2.8-1) unstable; urgency=medium\n"
        "\n"
        "  * Oldest of the day.\n"
        "\n"
        f" -- {WHO}  Mon, 01 Mar 2027 00:00:00 +0000\n"
        "\n"
        "class-banner (0.9.0-1) unstable; urgency=medium\n"
        "\n"
        "  * A leap day, a Thursday.\n"
        "\n"
        f" -- {WHO}  Thu, 29 Feb 2024 00:00:00 +0000\n",

        f"* Mon Mar 01 2027 {WHO} - 1.2.10-1\n"
        "- Three releases on one day, the newest a second after the one before.\n"
        "- A change whose text goes on\n"
        "  over two lines,\n"
        "    and a third indented deeper.\n"
        "- An item after a blank line\n"
        "  continued.\n"
        "\n"
        f"* Mon Mar 01 2027 {WHO} - 1.2.9-1\n"
        "- Straight after its heading.\n"
        "\n"
        f"* Mon Mar 01 2027 {WHO} - 1.2.8-1\n"
        "- Oldest of the day.\n"
        "\n"
        f"* Thu Feb 29 2024 {WHO} - 0.9.0-1\n"
        "- A leap day, a Thursday.\n"),

    # As keepachangelog.com lays it out: [Unreleased] on top, which no
    # package carries; subsections, after a release's plain items if it
    # has any; the link references at the end.
    "Keep a Changelog": (
        "# Changelog\n"
        "\n"
        "All notable changes to this project are documented in this file.\n"
        "\n"
        "The format is based on [Keep a Changelog](https://keepachangelog.com/en/1.1.0/).\n"
        "\n"
        "## [Unreleased]\n"
        "\n"
        "- Not released yet.\n"
        "\n"
        "### Added\n"
        "\n"
        "- Nor is this.\n"
        "\n"
        "## [1.1.0] - 2027-01-04\n"
        "\n"
        "- A plain item first.\n"
        "\n"
        "### Added\n"
        "\n"
        "- An option that does\n"
        "  something new.\n"
        "- Another.\n"
        "\n"
        "### Fixed\n"
        "- A crash on a full disk.\n"
        "\n"
        "## [1.0.1] - 2026-12-31\n"
        "\n"
        "### Deprecated\n"
        "\n"
        "- The old way.\n"
        "\n"
        "### Changed\n"
        "\n"
        "- One.\n"
        "\n"
        "### Removed\n"
        "\n"
        "- Two.\n"
        "\n"
        "### Security\n"
        "\n"
        "- Three.\n"
        "\n"
        "[unreleased]: https://example.org/compare/v1.1.0...HEAD\n"
        "[1.1.0]: https://example.org/compare/v1.0.1...v1.1.0\n"
        "\n"
        "[1.0.1]: https://example.org/releases/tag/v1.0.1\n",

        "class-banner (1.1.0-1) unstable; urgency=medium\n"
        "\n"
        "  * A plain item first.\n"
        "\n"
        "  Added:\n"
        "  * An option that does\n"
        "    something new.\n"
        "  * Another.\n"
        "\n"
        "  Fixed:\n"
        "  * A crash on a full disk.\n"
        "\n"
        f" -- {WHO}  Mon, 04 Jan 2027 00:00:00 +0000\n"
        "\n"
        "class-banner (1.0.1-1) unstable; urgency=medium\n"
        "\n"
        "  Deprecated:\n"
        "  * The old way.\n"
        "\n"
        "  Changed:\n"
        "  * One.\n"
        "\n"
        "  Removed:\n"
        "  * Two.\n"
        "\n"
        "  Security:\n"
        "  * Three.\n"
        "\n"
        f" -- {WHO}  Thu, 31 Dec 2026 00:00:00 +0000\n",

        f"* Mon Jan 04 2027 {WHO} - 1.1.0-1\n"
        "- A plain item first.\n"
        "- Added: An option that does\n"
        "  something new.\n"
        "- Added: Another.\n"
        "- Fixed: A crash on a full disk.\n"
        "\n"
        f"* Thu Dec 31 2026 {WHO} - 1.0.1-1\n"
        "- Deprecated: The old way.\n"
        "- Changed: One.\n"
        "- Removed: Two.\n"
        "- Security: Three.\n"),

    # An empty [Unreleased], and one holding its subsections' headings
    # alone, as a template; CR LF line ends and no last line end.
    "empty Unreleased, CR LF": (
        "## [Unreleased]\r\n"
        "\r\n"
        "## [2.0.0] - 2030-06-15\r\n"
        "\r\n"
        "### Removed\r\n"
        "- Everything.",

        "class-banner (2.0.0-1) unstable; urgency=medium\n"
        "\n"
        "  Removed:\n"
        "  * Everything.\n"
        "\n"
        f" -- {WHO}  Sat, 15 Jun 2030 00:00:00 +0000\n",

        f"* Sat Jun 15 2030 {WHO} - 2.0.0-1\n"
        "- Removed: Everything.\n"),
    "Unreleased as a template": (
        "## [Unreleased]\n"
        "### Added\n"
        "### Fixed\n"
        "\n"
        "## [0.1.0] - 2000-02-29\n"
        "- First.\n",

        "class-banner (0.1.0-1) unstable; urgency=medium\n"
        "\n"
        "  * First.\n"
        "\n"
        f" -- {WHO}  Tue, 29 Feb 2000 00:00:00 +0000\n",

        f"* Tue Feb 29 2000 {WHO} - 0.1.0-1\n"
        "- First.\n"),
}

GOOD = "## [1.1.0] - 2027-01-04\n\n- A.\n\n"
OLDER = "## [1.0.0] - 2026-12-15\n\n- B.\n"

# Each refused form: CHANGELOG.md, then the line and the reason given.
REFUSED = {
    "no release at all": ("# Changelog\n\nNothing yet.\n", None, 'has no release heading "## [X.Y.Z] - YYYY-MM-DD"'),
    "only [Unreleased]": ("## [Unreleased]\n\n- A.\n", None, 'has no release heading'),
    "older version on top": ("## [1.0.0] - 2026-12-15\n- A.\n## [1.1.0] - 2026-12-15\n- B.\n", 3,
                             "1.1.0 comes after 1.0.0: newest first"),
    "version twice": (GOOD + "## [1.1.0] - 2027-01-04\n- B.\n", 5, "1.1.0 comes after 1.1.0: newest first"),
    "versions compared as numbers": ("## [1.9.0] - 2027-01-04\n- A.\n## [1.10.0] - 2027-01-04\n- B.\n", 3,
                                     "1.10.0 comes after 1.9.0"),
    "older release dated later": ("## [1.1.0] - 2026-12-14\n- A.\n" + OLDER, 3,
                                  "1.0.0's date 2026-12-15 is later than 1.1.0's"),
    "no 29 February that year": ("## [1.0.0] - 2027-02-29\n- A.\n", 1, "no such date: 2027-02-29"),
    "no 13th month": ("## [1.0.0] - 2027-13-01\n- A.\n", 1, "no such date: 2027-13-01"),
    "no day 0": ("## [1.0.0] - 2027-01-00\n- A.\n", 1, "no such date: 2027-01-00"),
    "no 31 April": ("## [1.0.0] - 2027-04-31\n- A.\n", 1, "no such date: 2027-04-31"),
    "a release without a change": ("## [1.1.0] - 2027-01-04\n\n" + OLDER, 1, "1.1.0 lists no change"),
    "the last release without a change": (GOOD + "## [1.0.0] - 2026-12-15\n\n", 5, "1.0.0 lists no change"),
    "a subsection without a change": (GOOD + "### Fixed\n\n" + OLDER, 5, '"### Fixed" of 1.1.0 lists no change'),
    "the last subsection without a change": ("## [1.1.0] - 2027-01-04\n### Added\n", 2,
                                            '"### Added" of 1.1.0 lists no change'),
    "a subsection without a change before the links": ("## [1.1.0] - 2027-01-04\n### Added\n\n[1.1.0]: https://x\n",
                                                      2, '"### Added" of 1.1.0 lists no change'),
    "an unknown subsection": (GOOD + "### Notes\n- C.\n", 5,
                              '"### Notes" is none of Keep a Changelog\'s subsections: '
                              "Added, Changed, Deprecated, Removed, Fixed, Security"),
    "a subsection not spelt as the format has it": (GOOD + "### added\n- C.\n", 5, '"### added" is none of'),
    "a subsection twice": (GOOD + "### Fixed\n- C.\n### Fixed\n- D.\n", 7, '"### Fixed" comes twice in 1.1.0'),
    "a subsection twice in [Unreleased]": ("## [Unreleased]\n### Fixed\n### Fixed\n" + GOOD, 3,
                                           '"### Fixed" comes twice in [Unreleased]'),
    "[Unreleased] below a release": (GOOD + "## [Unreleased]\n- C.\n", 5,
                                     '"## [Unreleased]" goes on top, before every release'),
    "[Unreleased] twice": ("## [Unreleased]\n## [Unreleased]\n" + GOOD, 2, '"## [Unreleased]" goes on top'),
    "a heading without a date": ("## [1.1.0]\n- A.\n" + OLDER, 1,
                                 'not a heading "## [X.Y.Z] - YYYY-MM-DD" or "## [Unreleased]": ## [1.1.0]'),
    "a version of two numbers": ("# Changelog\n\n## [1.1] - 2027-01-04\n- A.\n" + OLDER, 3, "not a heading"),
    "a date as people say it": (GOOD + "## [1.0.0] - 15 December 2026\n- B.\n", 5, "not a heading"),
    "a heading of another kind": (GOOD + "## Older releases\n", 5, "not a heading"),
    "an item marked with *": ("## [1.1.0] - 2027-01-04\n* A.\n", 2,
                              'neither a heading ("## [X.Y.Z] - YYYY-MM-DD", "### Added" and the like) '
                              'nor a change ("- ", continued after two blanks) nor a link reference '
                              '("[X.Y.Z]: URL"): * A.'),
    "a paragraph under a release": (GOOD + "Some words.\n", 5, "neither a heading"),
    "a continuation before any item": ("## [1.1.0] - 2027-01-04\n  continued\n- A.\n", 2, "neither a heading"),
    "a continuation before a subsection's first item": (GOOD + "### Added\n  continued\n- A.\n", 6,
                                                        "neither a heading"),
    "a continuation of one blank": ("## [1.1.0] - 2027-01-04\n- A.\n continued\n", 3, "neither a heading"),
    "an item without its blank": ("## [1.1.0] - 2027-01-04\n-A.\n", 2, "neither a heading"),
    "an item of blanks": ("## [1.1.0] - 2027-01-04\n-  A.\n", 2, "neither a heading"),
    "a deeper heading": (GOOD + "#### Details\n", 5, "neither a heading"),
    "text after the link references": (GOOD + "[1.1.0]: https://x\nMore words.\n", 6,
                                       "only link references may follow the first one: More words."),
    "a release after the link references": (GOOD + "[1.1.0]: https://x\n" + OLDER, 6,
                                            "only link references may follow the first one: ## [1.0.0]"),
}


class Read(unittest.TestCase):
    def test_accepted_forms_give_these_changelogs(self):
        for case, (text, deb, rpm) in ACCEPTED.items():
            with self.subTest(case):
                releases = changelog.read(text, "CHANGELOG.md")
                self.assertEqual(changelog.debian(releases, "class-banner", "1", WHO), deb)
                self.assertEqual(changelog.rpm(releases, "1", WHO), rpm)

    def test_debian_reads_the_debian_changelog_back(self):
        # python3-debian's reader, not ours: the versions, the dates (each
        # later than the one below it), the maintainer and the changes.
        for case, (text, deb, _) in ACCEPTED.items():
            with self.subTest(case):
                releases = changelog.read(text, "CHANGELOG.md")
                entries = list(debian_changelog.Changelog(changelog.debian(releases, "class-banner", "7", WHO),
                                                          strict=True))
                self.assertEqual([str(entry.version) for entry in entries],
                                 [f"{release.version}-7" for release in releases])
                times = [email_time(entry.date) for entry in entries]
                self.assertEqual([time.date() for time in times], [release.date for release in releases])
                self.assertEqual(times, sorted(times, reverse=True))
                self.assertEqual(len(set(times)), len(times))
                self.assertTrue(all(entry.author == WHO for entry in entries))
                self.assertTrue(all(entry.package == "class-banner" for entry in entries))
                for entry in entries:
                    self.assertTrue(entry.changes()[1].startswith("  "), entry.changes())

    def test_the_weekdays_are_the_calendars(self):
        for day, debian_date, rpm_date in (
                ("1970-01-01", "Thu, 01 Jan 1970", "Thu Jan 01 1970"),
                ("2000-03-01", "Wed, 01 Mar 2000", "Wed Mar 01 2000"),
                ("2026-12-15", "Tue, 15 Dec 2026", "Tue Dec 15 2026"),
                ("2100-03-01", "Mon, 01 Mar 2100", "Mon Mar 01 2100")):
            with self.subTest(day):
                releases = changelog.read(f"## [1.0.0] - {day}\n- A.\n", "CHANGELOG.md")
                self.assertIn(f"  {debian_date} 00:00:00 +0000\n", changelog.debian(releases, "p", "1", WHO))
                self.assertTrue(changelog.rpm(releases, "1", WHO).startswith(f"* {rpm_date} {WHO} - 1.0.0-1\n"))

    def test_refused_forms_say_the_line_and_why(self):
        for case, (text, line, reason) in REFUSED.items():
            with self.subTest(case):
                with self.assertRaises(Failure) as refused:
                    changelog.read(text, "CHANGELOG.md")
                where = "CHANGELOG.md " if line is None else f"CHANGELOG.md:{line}: "
                self.assertTrue(str(refused.exception).startswith(where + reason), str(refused.exception))
                self.assertNotIn("\n", str(refused.exception))


def email_time(text):
    return email.utils.parsedate_to_datetime(text)


class Check(unittest.TestCase):
    releases = changelog.read(GOOD + OLDER, "CHANGELOG.md")

    def test_the_newest_release_is_the_version_built_and_not_after_its_commit(self):
        changelog.check(self.releases, "CHANGELOG.md", "1.1.0")
        changelog.check(self.releases, "CHANGELOG.md", "1.1.0", datetime.date(2027, 1, 4))
        for version, commit, reason in (
                ("1.2.0", None, 'CHANGELOG.md has no release 1.2.0, project()\'s version: '
                                'add "## [1.2.0] - YYYY-MM-DD" and its changes above 1.1.0'),
                ("1.0.0", None, "CHANGELOG.md:1: the newest release is 1.1.0, not project()'s version 1.0.0"),
                ("1.1.0", datetime.date(2027, 1, 3),
                 "CHANGELOG.md:1: 1.1.0 is dated 2027-01-04, after its commit (2027-01-03)")):
            with self.subTest(version=version, commit=commit):
                with self.assertRaises(Failure) as refused:
                    changelog.check(self.releases, "CHANGELOG.md", version, commit)
                self.assertEqual(str(refused.exception), reason)


class Command(ScratchTest):
    """release/changelog, as packaging/ and the `changelog` test run it."""

    def run_command(self, *args):
        return subprocess.run([sys.executable, "-B", str(COMMAND), *map(str, args)],
                              capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))

    def test_writes_both_changelogs_and_prints_the_versions(self):
        text, deb, rpm = ACCEPTED["Keep a Changelog"]
        source = self.scratch / "CHANGELOG.md"
        source.write_text(text)
        outputs = [self.scratch / "debian" / "changelog.Debian", self.scratch / "rpm" / "changelog"]
        args = [source, "--version", "1.1.0", "--not-after", "2027-01-04", "--revision", "1",
                "--debian", outputs[0], "--package", "class-banner", "--rpm", outputs[1], "--maintainer", WHO]
        done = self.run_command(*args)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "1.1.0\n1.0.1\n", ""))
        self.assertEqual([path.read_bytes() for path in outputs], [deb.encode(), rpm.encode()])
        # Written again only if it would change, so that the build does not
        # compress or pack again what has not changed.
        for path in outputs:
            os.utime(path, ns=(1, 1))
        self.assertEqual(self.run_command(*args).returncode, 0)
        self.assertEqual([path.stat().st_mtime_ns for path in outputs], [1, 1])
        outputs[0].write_text("stale")
        self.assertEqual(self.run_command(*args).returncode, 0)
        self.assertEqual(outputs[0].read_bytes(), deb.encode())

    def test_refuses_in_one_line_and_writes_nothing(self):
        source = self.scratch / "CHANGELOG.md"
        output = self.scratch / "changelog.Debian"
        for text, args, message in (
                (GOOD + "### Notes\n- C.\n", ["--version", "1.1.0"],
                 f"changelog: {source}:5: \"### Notes\" is none of Keep a Changelog's subsections: "
                 "Added, Changed, Deprecated, Removed, Fixed, Security\n"),
                (GOOD + OLDER, ["--version", "1.0.0"],
                 f"changelog: {source}:1: the newest release is 1.1.0, not project()'s version 1.0.0\n"),
                (GOOD + OLDER, ["--version", "1.1.0", "--not-after", "2027-01-03"],
                 f"changelog: {source}:1: 1.1.0 is dated 2027-01-04, after its commit (2027-01-03)\n"),
                (b"## [1.0.0] - 2026-12-15\n- \xff\n", ["--version", "1.0.0"],
                 f"changelog: {source} is not UTF-8: "),
                (None, ["--version", "1.0.0"], "changelog: [Errno 2] No such file or directory: ")):
            with self.subTest(message):
                source.unlink(missing_ok=True)
                if isinstance(text, str):
                    source.write_text(text)
                elif text is not None:
                    source.write_bytes(text)
                done = self.run_command(source, *args, "--debian", output, "--package", "p", "--maintainer", WHO)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, "")
                self.assertTrue(done.stderr.startswith(message), done.stderr)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertFalse(output.exists())


if __name__ == "__main__":
    unittest.main()
