"""The Windows files of a release as the winget and Scoop manifests give
them: which they are, what the bill of materials says of them, the
program inside the zip, and the check of a manifest against its tool's
own schema, which a manifest must pass before publish writes it."""

import hashlib
import json
import re
import zipfile
from pathlib import Path

import jsonschema

from . import Failure, records

# The schemas, as the tools' projects publish them (their README.md says
# whence).
SCHEMAS = Path(__file__).resolve().parent.parent
# Each architecture of a Windows file's name, as winget names it.
ARCHITECTURES = {"x86_64": "x64", "i686": "x86", "aarch64": "arm64"}
_FILE = re.compile(r".*-windows-([^.]+)\.(msi|zip)\Z")


def installers(files):
    """The release's Windows .msi and .zip files (paths), each with its
    architecture as winget names it, by kind: {"msi": [...], "zip": [...]}."""
    found = {"msi": [], "zip": []}
    for path in sorted(files):
        match = _FILE.match(path.name)
        if match:
            if match.group(1) not in ARCHITECTURES:
                raise Failure(f"{path.name}: no manifest names the architecture {match.group(1)}")
            found[match.group(2)].append((path, ARCHITECTURES[match.group(1)]))
    return found


def facts(files, path):
    """What the release's bill of materials says of path."""
    sboms = [file for file in files if file.name.endswith(".spdx.json")]
    if len(sboms) != 1:
        raise Failure(f"the manifests give what the bill of materials says of {path.name}, "
                      f"and the release holds {len(sboms)} bills of materials, not one")
    return records.shipped_facts(sboms[0].read_text("utf-8"), path.name)


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, "sha256").hexdigest()


def program(path, name):
    """The program's path inside the zip, its folders as a list."""
    try:
        with zipfile.ZipFile(path) as archive:
            members = archive.namelist()
    except (OSError, zipfile.BadZipFile) as error:
        raise Failure(f"cannot read {path.name}: {error}")
    programs = [member for member in members if member.endswith(f"/bin/{name}.exe")]
    if len(programs) != 1:
        raise Failure(f"{path.name} holds {len(programs)} {name}.exe, not one")
    return programs[0].split("/")


def check(manifest, schema, what):
    """Refuses the manifest, a JSON value, unless it passes the schema
    (relative to SCHEMAS)."""
    with open(SCHEMAS / schema, encoding="utf-8") as file:
        validator = jsonschema.Draft7Validator(json.load(file))
    errors = sorted(validator.iter_errors(manifest), key=lambda error: list(error.absolute_path))
    if errors:
        where = "/".join(str(part) for part in errors[0].absolute_path) or "its top"
        raise Failure(f"{what} fails {schema}, at {where}: {errors[0].message}")
