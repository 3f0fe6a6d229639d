"""The records of a release, as publish reads and gives them: the
.buildinfo (deb822, read with buildinfo.py, marked here with
python3-debian) and the SPDX bill of materials (JSON)."""

import hashlib
import json

from debian import deb822

from . import Failure

# The field that publish adds to a .buildinfo whose files the site gives
# otherwise: the .buildinfo records the build, and says so.
CHANGES = "Published-Changes"


def check_tested(path, fields):
    """Only a release whose tests passed goes to the users."""
    said = fields.get("Tests")
    if said != "passed":
        raise Failure(f"{path} says {f'Tests: {said}' if said is not None else 'nothing of its tests (no Tests field)'}"
                      f", not Tests: passed: only a release whose tests passed is published; "
                      f"build it again with its tests (release/build-pinned without --untested)")


def mark_buildinfo(text, changes):
    """The .buildinfo text with a field, after its checksums, that names
    each file the site gives otherwise than the build made it, and how.
    changes: (file, how) pairs."""
    fields = deb822.Deb822(text)
    if CHANGES in fields:
        raise Failure(f"the .buildinfo has a {CHANGES} field already")
    marked = deb822.Deb822()
    for key, value in fields.items():
        marked[key] = value
        if key == "Checksums-Sha256":
            marked[CHANGES] = ("Checksums-Sha256 gives the build's files; the site gives these otherwise:\n"
                               + "\n".join(f" {file}: {how}" for file, how in changes))
    if CHANGES not in marked:
        raise Failure("the .buildinfo has no Checksums-Sha256")
    return marked.dump()


def rewrite_sbom(text, published, tool_name):
    """The SPDX document text with the checksums of the files that
    published gives (name: bytes as the site gives them), and a comment
    that says so."""
    try:
        document = json.loads(text)
    except ValueError as error:
        raise Failure(f"the bill of materials is no JSON: {error}")
    found = set()
    for package in document.get("packages", []):
        file = package.get("packageFileName")
        if file in published:
            data = published[file]
            package["checksums"] = [{"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
                                    {"algorithm": "SHA256", "checksumValue": hashlib.sha256(data).hexdigest()}]
            found.add(file)
    if found != set(published):
        raise Failure(f"the bill of materials names no {sorted(set(published) - found)[0]}")
    # Another document than the build's: SPDX wants a namespace of its own.
    document["documentNamespace"] += "-published"
    creation = document.setdefault("creationInfo", {})
    creation["creators"] = creation.get("creators", []) + [f"Tool: {tool_name}"]
    creation["comment"] = ("The checksums are those of the files as published, signed: "
                           + ", ".join(sorted(published))
                           + ". The .buildinfo gives those of the build.")
    return json.dumps(document, indent=2, sort_keys=True, ensure_ascii=False) + "\n"


def shipped_facts(text, file):
    """What the bill of materials (text) says of a file of the release:
    its name, version, license, publisher and summary, as the facts of the
    build gave them."""
    try:
        packages = json.loads(text).get("packages", [])
    except (ValueError, AttributeError) as error:
        raise Failure(f"the bill of materials is no SPDX document: {error}")
    found = [package for package in packages if package.get("packageFileName") == file]
    if len(found) != 1:
        raise Failure(f"the bill of materials names {file} {len(found)} times, not once")
    package = found[0]
    facts = {"name": package.get("name"), "version": package.get("versionInfo"),
             "license": package.get("licenseDeclared"), "summary": package.get("summary"),
             "publisher": None}
    supplier = package.get("supplier") or ""
    if supplier.startswith("Organization: "):
        facts["publisher"] = supplier.removeprefix("Organization: ")
    for fact, value in facts.items():
        if not isinstance(value, str) or not value or value == "NOASSERTION":
            raise Failure(f"the bill of materials gives no {fact} of {file}: make the release again "
                          f"with this checkout's release/write-sbom")
    return facts
