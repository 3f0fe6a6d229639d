"""The Scoop manifest of the site, scoop/<name>.json, which `scoop
install` takes by its URL: the newest release's Windows .zip as the site
gives it, signed, by its SHA-256, with the program inside it on the PATH.
Its checkver reads the version of the site's manifest, and its
autoupdate takes each version's .zip and the .sha256 beside it, so that
a copy of it in a bucket follows the site."""

import json
from pathlib import Path

from . import Failure, changelog, windows

FOLDER = Path("scoop")
SCHEMA = "scoop/schema.json"


def manifest(url, version, files):
    """The manifest of the release (files: the site's paths of its files),
    a JSON value, and its file's name; None if the release has no 64-bit
    Windows .zip."""
    archives = [path for path, architecture in windows.installers(files)["zip"] if architecture == "x64"]
    if not archives:
        return None
    archive = archives[0]
    facts = windows.facts(files, archive)
    name = facts["name"]
    top, *program = windows.program(archive, name)
    if top != archive.name.removesuffix(".zip"):
        raise Failure(f"{archive.name} holds its files in {top}/, not in a folder of its own name")
    template = archive.name.replace(version, "$version")
    return f"{name}.json", {
        "version": version, "description": facts["summary"], "homepage": url, "license": facts["license"],
        "url": f"{url}/{archive.name}", "hash": windows.sha256(archive), "extract_dir": top,
        "bin": "\\".join(program),
        "checkver": {"url": f"{url}/{FOLDER.as_posix()}/{name}.json", "jsonpath": "$.version"},
        "autoupdate": {"url": f"{url}/{template}", "hash": {"url": "$url.sha256", "regex": "^$sha256"},
                       "extract_dir": template.removesuffix(".zip")}}


def write(site, url, version, files):
    """Writes the release's manifest into site, checked first, unless the
    site's manifest is of a newer version."""
    found = manifest(url, version, files)
    if found is None:
        return
    file, made = found
    windows.check(made, SCHEMA, f"the Scoop manifest {file}")
    path = site / FOLDER / file
    if path.is_file():
        try:
            theirs = json.loads(path.read_text("utf-8"))["version"]
            newer = changelog.version_numbers(theirs) > changelog.version_numbers(version)
        except (ValueError, KeyError, TypeError) as error:
            raise Failure(f"{path} is no Scoop manifest of publish's: {error}")
        if newer:
            return
    path.parent.mkdir(exist_ok=True)
    path.write_text(json.dumps(made, indent=4, ensure_ascii=False) + "\n", "utf-8")
