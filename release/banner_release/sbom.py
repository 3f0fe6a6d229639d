"""The release's software bill of materials, an SPDX 2.3 JSON document:
each file of the release, with its SHA-256 and SHA-1; the program each
binary package contains; and the components linked into that program, as
its build tree's notices/components names them (notices.read_components),
each with its upstream name, version and licenses.

The project's name, version, licenses, publisher and summary are the
build tree's facts (release-facts.json, which packaging/CMakeLists.txt
writes).  The same files and facts give the same bytes: the document is
laid out as CMake's JSON writer laid out the releases made before this
module, members in name order, arrays in name order too, so that a
rebuild of an old release compares byte for byte."""

import hashlib
import json
import re
from pathlib import Path

from . import Failure, notices

FACTS = "release-facts.json"
FACT_NAMES = ("name", "version", "license", "source_archive", "source_license",
              "source_license_comment", "publisher", "summary")
# SPDX's own prefix for a document namespace that no site of the project
# serves.
NAMESPACES = "https://spdx.org/spdxdocs"
# The document comment of a build whose tests did not run: such a build is
# for comparing, and publish refuses it.
UNTESTED_COMMENT = ("Built with its tests not run: for comparing with a tested release only, "
                    "never to be published")
INDENT = "  "
# A short array's line is shorter than this (jsoncpp's right margin).
MARGIN = 74


def read_facts(tree):
    """The facts that the build tree's configuration wrote, by name."""
    path = Path(tree, FACTS)
    try:
        facts = json.loads(path.read_text("utf-8"))
    except FileNotFoundError:
        raise Failure(f"{path} is missing: configure the build tree {tree} again")
    except ValueError as error:
        raise Failure(f"{path} is no JSON: {error}")
    missing = [n for n in FACT_NAMES if not isinstance(facts.get(n), str)]
    if missing:
        raise Failure(f"{path} gives no {missing[0]}: configure the build tree {tree} again")
    return {n: facts[n] for n in FACT_NAMES}


def short(value):
    """A value that is written on one line, as it is written, else None: a
    scalar, an empty object or array, or an array of those whose line,
    brackets and commas included, is shorter than the margin."""
    if isinstance(value, (str, bool)) or value == {} or value == []:
        # Text with all but ASCII escaped as \\uXXXX, as CMake's writer
        # escaped it too (which dropped DEL, which this keeps).
        return json.dumps(value)
    if isinstance(value, list):
        items = [short(v) if not isinstance(v, (dict, list)) or not v else None for v in value]
        if None not in items and len(", ".join(items)) + 4 < MARGIN:
            return "[ " + ", ".join(items) + " ]"
        return None
    if isinstance(value, dict):
        return None
    raise Failure(f"a bill of materials holds no {type(value).__name__}")


def layout(document):
    """The text of the document: two spaces an indent, " : " after a
    member's name, an object or a long array opened on a line of its own
    (in an array, on its item's line), a short array on one line, and a
    newline at the end."""
    def text(value, indent):
        inner = indent + INDENT
        if short(value) is not None:
            return short(value)
        if isinstance(value, dict):
            return "{" + ",".join(f"\n{inner}{json.dumps(key)} : "
                                  + (short(value[key]) or f"\n{inner}{text(value[key], inner)}")
                                  for key in sorted(value)) + f"\n{indent}}}"
        return "[" + ",".join(f"\n{inner}{text(item, inner)}" for item in value) + f"\n{indent}]"

    return text(document, "") + "\n"


def as_tested(data):
    """The document of a build packed untested (bytes), as the same build
    with its tests run writes it: less its comment's line."""
    line = f'{INDENT}"comment" : {json.dumps(UNTESTED_COMMENT)},\n'.encode()
    return b"".join(kept for kept in data.splitlines(keepends=True) if kept != line)


def spdx_id(kind, name):
    """SPDXRef-KIND-NAME, with each byte that an SPDX identifier may not
    hold (letters, digits, '.' and '-') made '-'."""
    return f"SPDXRef-{kind}-" + re.sub(rb"[^A-Za-z0-9.-]", b"-", name.encode()).decode()


def purl_version(version):
    """A Debian version as a package URL holds it."""
    return version.replace(":", "%3A").replace("+", "%2B").replace("~", "%7E")


def package(spdx, name, version, purpose, concluded, declared, copyright):
    """A package of no files of its own listed, found nowhere to download."""
    return {"SPDXID": spdx, "name": name, "versionInfo": version, "primaryPackagePurpose": purpose,
            "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
            "licenseConcluded": concluded, "licenseDeclared": declared, "copyrightText": copyright}


def program_license(own, components):
    """The program's license: its own and each license of its components'
    code in it, each named once."""
    terms = [own]
    for c in components:
        if " OR " in c.spdx:
            terms.append(f"({c.spdx})")
        else:
            terms += [t for t in c.spdx.split(" AND ") if t]
    return " AND ".join(dict.fromkeys(terms))


def copyright_of(license_file):
    """The program's copyright, as its LICENSE says it, on one line."""
    lines = [line for line in Path(license_file).read_text("utf-8").split("\n")
             if line.startswith("Copyright ")]
    if len(lines) != 1:
        raise Failure(f"{license_file} holds {len(lines)} Copyright lines, not one")
    return lines[0]


def document(dist, facts, commit, created, copyright, trees, source, untested=False, images=None):
    """The bill of materials of the files in dist: the source archive if
    source, for each target (name: build tree) the files of its packages/
    folder, and each container image of images (file: the targets whose
    programs it holds), each in dist."""
    name, version, own = facts["name"], facts["version"], facts["license"]
    elements = {}
    relationships = []

    def add(element):
        if element["SPDXID"] in elements:
            raise Failure(f"two elements would be {element['SPDXID']}")
        elements[element["SPDXID"]] = element

    def project(spdx, purpose, concluded, declared):
        # Who gives the project's packages, and what they are: publish
        # reads these for the manifests it writes.
        element = package(spdx, name, version, purpose, concluded, declared, copyright)
        element["supplier"] = f"Organization: {facts['publisher']}"
        element["summary"] = facts["summary"]
        return element

    def shipped(spdx, file, purpose, concluded, declared):
        element = project(spdx, purpose, concluded, declared)
        element["packageFileName"] = file
        try:
            data = Path(dist, file).read_bytes()
        except FileNotFoundError:
            raise Failure(f"{dist} holds no {file}")
        element["checksums"] = [{"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
                                {"algorithm": "SHA256", "checksumValue": hashlib.sha256(data).hexdigest()}]
        return element

    source_id = None
    if source:
        source_id = spdx_id("Package", facts["source_archive"])
        element = shipped(source_id, facts["source_archive"], "SOURCE", facts["source_license"], own)
        element["licenseComments"] = facts["source_license_comment"]
        add(element)
        relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", source_id))
    for target, tree in trees.items():
        components = notices.read_components(Path(tree, "notices", "components"))
        license = program_license(own, components)
        program_id = spdx_id("Program", target)
        element = project(program_id, "APPLICATION", license, license)
        element["licenseComments"] = (f"The program of {target}, with the code of its components linked "
                                      "in; their notices are in THIRD-PARTY-NOTICES beside LICENSE in "
                                      "every package.")
        add(element)
        if source_id:
            relationships.append((program_id, "GENERATED_FROM", source_id))
        for c in components:
            component_id = spdx_id("Component", f"{target}-{c.source}")
            element = package(component_id, c.name, c.upstream, "LIBRARY", c.spdx, c.spdx, "NOASSERTION")
            element["supplier"] = "Organization: Debian"
            element["sourceInfo"] = (f"Debian's source package {c.source} {c.version}, installed as "
                                     f"{c.package}, whose copyright file is {c.copyright}")
            # The Debian source, and the binary package that installed the code.
            binary, _, arch = c.package.partition(":")
            element["externalRefs"] = [
                {"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl", "referenceLocator": locator}
                for locator in (f"pkg:deb/debian/{c.source}@{purl_version(c.version)}?arch=source",
                                f"pkg:deb/debian/{binary}" + (f"?arch={arch}" if arch else ""))]
            add(element)
            relationships.append((program_id, "STATIC_LINK", component_id))
        for file in packaged(tree):
            file_id = spdx_id("Package", file)
            purpose = "INSTALL" if re.search(r"\.(deb|rpm|msi)\Z", file) else "ARCHIVE"
            add(shipped(file_id, file, purpose, license, license))
            relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", file_id))
            relationships.append((file_id, "CONTAINS", program_id))

    for file, targets in (images or {}).items():
        # Each license of its programs, once.
        terms = []
        for target in targets:
            own = elements[spdx_id("Program", target)]["licenseConcluded"]
            terms += [own] if "(" in own else own.split(" AND ")
        license = " AND ".join(dict.fromkeys(terms))
        file_id = spdx_id("Package", file)
        add(shipped(file_id, file, "CONTAINER", license, license))
        relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", file_id))
        for target in targets:
            relationships.append((file_id, "CONTAINS", spdx_id("Program", target)))

    made = {"spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
            "name": f"{name}-{version}", "documentNamespace": f"{NAMESPACES}/{name}-{version}-{commit}",
            "creationInfo": {"created": created, "creators": [f"Tool: {name}-write-sbom-{version}"]}}
    if untested:
        made["comment"] = UNTESTED_COMMENT
    made["packages"] = [elements[e] for e in sorted(elements)]
    made["relationships"] = [{"spdxElementId": e, "relationshipType": t, "relatedSpdxElement": r}
                             for e, t, r in sorted(relationships)]
    return made


def packaged(tree):
    """The files that the build tree's packages/ folder holds, less their
    checksum files, in byte order: those its tests passed, which its
    workflow published."""
    folder = Path(tree, "packages")
    if not folder.is_dir():
        raise Failure(f"{tree} has no packages folder: run its release workflow first")
    return sorted((p.name for p in folder.iterdir()
                   if p.is_file() and not p.is_symlink() and not p.name.endswith(".sha256")),
                  key=lambda n: n.encode("utf-8", errors="surrogateescape"))
