"""CHANGELOG.md, the one record of what each version changed, and the
Debian and RPM changelogs written from it.

It is laid out as keepachangelog.com has it, in the form BUILDING.md
("Releases") tells; [Unreleased] goes into no package.  read() refuses
whatever else, with the line and the reason, so that a mistake stops the
build rather than reaching a package.
"""

import datetime
import email.utils
import re
from dataclasses import dataclass, field

from . import Failure

SUBSECTIONS = ("Added", "Changed", "Deprecated", "Removed", "Fixed", "Security")

_RELEASE = re.compile(r"## \[([0-9]+\.[0-9]+\.[0-9]+)\] - ([0-9]{4})-([0-9]{2})-([0-9]{2})")
_UNRELEASED = "## [Unreleased]"
_SUBSECTION = re.compile(r"### (.*)")
_ITEM = re.compile(r"- [^ ].*")
_CONTINUED = re.compile(r"  +[^ ].*")
_LINK = re.compile(r"\[[^\]]+\]: +[^ ].*")
_FORM = ('neither a heading ("## [X.Y.Z] - YYYY-MM-DD", "### Added" and the like) '
         'nor a change ("- ", continued after two blanks) nor a link reference ("[X.Y.Z]: URL")')

# The RPM stamp's names, in English whatever the locale.
_WEEKDAYS = ("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")
_MONTHS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")


@dataclass
class Release:
    version: str
    date: datetime.date  # None for [Unreleased], which read() returns not
    line: int
    # (subsection or None for the plain items, its line, [item]), in the
    # file's order; an item is its lines, the first without its "- ".
    groups: list = field(default_factory=list)


def version_numbers(version):
    """An X.Y.Z version as numbers, which compare as the versions do."""
    return tuple(int(part) for part in version.split("."))


def read(text, name):
    """The releases of a CHANGELOG.md whose text is given, newest first;
    name is how a refusal names the file."""
    releases = []
    section = None          # the Release being read: [Unreleased]'s too
    state = "introduction"  # then "sections", then "links"

    def refuse(number, reason):
        raise Failure(f"{name}:{number}: {reason}")

    def close_group():
        if section and section.date and section.groups:
            heading, number, items = section.groups[-1]
            if heading and not items:
                refuse(number, f'"### {heading}" of {section.version} lists no change')

    def close_section():
        # [Unreleased] may be empty, or hold subsections' headings alone,
        # as a template to fill.
        close_group()
        if section and section.date and not section.groups:
            refuse(section.line, f"{section.version} lists no change")

    lines = text.replace("\r\n", "\n").split("\n")
    if lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        if state == "links":
            if line and not _LINK.fullmatch(line):
                refuse(number, f"only link references may follow the first one: {line}")
            continue
        release = _RELEASE.fullmatch(line)
        if release:
            close_section()
            version = release[1]
            try:
                date = datetime.date(*(int(part) for part in release.group(2, 3, 4)))
            except ValueError:
                refuse(number, f"no such date: {release[2]}-{release[3]}-{release[4]}")
            if releases:
                newer = releases[-1]
                if version_numbers(version) >= version_numbers(newer.version):
                    refuse(number, f"{version} comes after {newer.version}: newest first")
                if date > newer.date:
                    refuse(number, f"{version}'s date {date} is later than {newer.version}'s")
            section = Release(version, date, number)
            releases.append(section)
            state = "sections"
        elif line == _UNRELEASED:
            if state != "introduction":
                refuse(number, f'"{_UNRELEASED}" goes on top, before every release')
            section = Release("[Unreleased]", None, number)
            state = "sections"
        elif line.startswith("## ") or line == "##":
            refuse(number, f'not a heading "## [X.Y.Z] - YYYY-MM-DD" or "{_UNRELEASED}": {line}')
        elif state == "introduction" or line == "":
            pass
        elif _SUBSECTION.fullmatch(line):
            heading = line[4:]
            if heading not in SUBSECTIONS:
                refuse(number, f'"{line}" is none of Keep a Changelog\'s subsections: '
                       + ", ".join(SUBSECTIONS))
            close_group()
            if any(heading == other for other, _, _ in section.groups):
                refuse(number, f'"{line}" comes twice in {section.version}')
            section.groups.append((heading, number, []))
        elif _ITEM.fullmatch(line):
            if not section.groups:
                section.groups.append((None, number, []))
            section.groups[-1][2].append([line[2:]])
        elif _CONTINUED.fullmatch(line) and section.groups and section.groups[-1][2]:
            section.groups[-1][2][-1].append(line)
        elif _LINK.fullmatch(line):
            close_section()
            state = "links"
        else:
            refuse(number, f"{_FORM}: {line}")
    if not releases:
        raise Failure(f'{name} has no release heading "## [X.Y.Z] - YYYY-MM-DD"')
    if state == "sections":
        close_section()
    return releases


def check(releases, name, version, not_after=None):
    """Refuses a changelog whose newest release is not version, the one
    being built, or is dated after not_after, the commit's date: rpmlint
    refuses a changelog entry later than the package's build."""
    newest = releases[0]
    if version not in (release.version for release in releases):
        raise Failure(f'{name} has no release {version}, project()\'s version: add '
                      f'"## [{version}] - YYYY-MM-DD" and its changes above {newest.version}')
    if newest.version != version:
        raise Failure(f"{name}:{newest.line}: the newest release is {newest.version}, "
                      f"not project()'s version {version}")
    if not_after is not None and newest.date > not_after:
        raise Failure(f"{name}:{newest.line}: {newest.version} is dated {newest.date}, "
                      f"after its commit ({not_after})")


def _stamps(releases):
    """Each release's time, newest first: its day's midnight UTC, and a
    second later for each older release of the same day, as Debian wants
    every entry strictly later than the one before."""
    stamps = []
    day_before, same_day = None, 0
    for release in reversed(releases):
        same_day = same_day + 1 if release.date == day_before else 0
        day_before = release.date
        midnight = datetime.datetime.combine(release.date, datetime.time(), datetime.timezone.utc)
        stamps.append(midnight + datetime.timedelta(seconds=same_day))
    return stamps[::-1]


def debian(releases, package, revision, maintainer):
    """The text of changelog.Debian: the items as Debian's "  * ", their
    further lines two blanks deeper, each subsection under a line of its
    name."""
    entries = []
    for release, stamp in zip(releases, _stamps(releases)):
        body = []
        for heading, _, items in release.groups:
            if heading:
                if body:
                    body.append("")
                body.append(f"  {heading}:")
            for first, *further in items:
                body.append(f"  * {first}")
                body.extend(f"  {line}" for line in further)
        entries.append(f"{package} ({release.version}-{revision}) unstable; urgency=medium\n\n"
                       + "".join(f"{line}\n" for line in body)
                       + f"\n -- {maintainer}  {email.utils.format_datetime(stamp)}\n")
    return "\n".join(entries)


def rpm(releases, revision, packager):
    """The text of the RPM's %changelog: each item a "- " line, with its
    subsection's name ahead of it, its further lines as written."""
    entries = []
    for release, stamp in zip(releases, _stamps(releases)):
        day = f"{_WEEKDAYS[stamp.weekday()]} {_MONTHS[stamp.month - 1]} {stamp.day:02} {stamp.year:04}"
        body = [f"* {day} {packager} - {release.version}-{revision}"]
        for heading, _, items in release.groups:
            for first, *further in items:
                body.append(f"- {heading}: {first}" if heading else f"- {first}")
                body.extend(further)
        entries.append("".join(f"{line}\n" for line in body))
    return "\n".join(entries)
