import hashlib
import json
import subprocess
import unittest
from pathlib import Path

import jsonschema

from banner_release import Failure, records, sbom

from .scratch import ScratchTest, write

HERE = Path(__file__).resolve().parent
COMMAND = HERE.parent / "write-sbom"
SCHEMA = HERE.parent / "spdx" / "spdx-schema.json"
FIXTURES = HERE / "sbom"
COMMIT = "0123456789abcdef0123456789abcdef01234567"
CREATED = "2025-01-02T03:04:05Z"
COPYRIGHT = "Copyright (c) 2025 The class-banner authors"
FACTS = {"name": "class-banner", "version": "9.8.7", "license": "MIT",
         "source_archive": "class-banner-9.8.7.tar.gz", "source_license": "MIT AND CC-BY-3.0",
         "source_license_comment": "release/spdx/spdx-schema.json is SPDX's JSON schema of SPDX 2.3, "
                                   "under CC-BY-3.0.",
         "publisher": "The class-banner authors", "summary": "Print a fixed eight-line banner"}
# The release: the source archive and a target's two packages.
DIST = {"class-banner-9.8.7.tar.gz": b"source archive\n",
        "class-banner_9.8.7-1_amd64.deb": b"a deb\n",
        "class-banner-9.8.7-linux-x86_64.tar.gz": b"a binary archive\n"}


class Layout(unittest.TestCase):
    def test_values_as_cmake_wrote_them(self):
        # Each expected text is what CMake's string(JSON) wrote of the value.
        for value, text in [
                ({}, "{}\n"),
                ({"b": [], "a": {}, "c": False}, '{\n  "a" : {},\n  "b" : [],\n  "c" : false\n}\n'),
                ({"k": "a\\b\"c\td\ne\rf\x01g\x1fh é € 𝄞 / ~"},
                 '{\n  "k" : "a\\\\b\\"c\\td\\ne\\rf\\u0001g\\u001fh \\u00e9 \\u20ac \\ud834\\udd1e / ~"\n}\n'),
                # A short array on one line, up to 73 characters; a longer
                # one a value a line.
                ({"a": ["x" * 62, "b"]}, '{\n  "a" : [ "' + "x" * 62 + '", "b" ]\n}\n'),
                ({"a": ["x" * 63, "b"]}, '{\n  "a" : \n  [\n    "' + "x" * 63 + '",\n    "b"\n  ]\n}\n'),
                ({"a": ["y"] * 24}, '{\n  "a" : \n  [\n' + ",\n".join(['    "y"'] * 24) + "\n  ]\n}\n"),
                ({"a": [[], {}, True]}, '{\n  "a" : [ [], {}, true ]\n}\n'),
                ({"a": [{"z": "1", "y": ["2"]}]},
                 '{\n  "a" : \n  [\n    {\n      "y" : [ "2" ],\n      "z" : "1"\n    }\n  ]\n}\n'),
        ]:
            with self.subTest(value=value):
                self.assertEqual(sbom.layout(value), text)


class Document(ScratchTest):
    def setUp(self):
        super().setUp()
        self.dist = self.scratch / "dist"
        write(self.dist, DIST)
        self.tree = self.scratch / "build" / "linux-x86_64"
        write(self.tree / "packages", {name: DIST[name] for name in DIST if "9.8.7-" in name or "_" in name})
        write(self.tree / "packages", {"class-banner_9.8.7-1_amd64.deb.sha256": b"sum\n"})
        write(self.tree / "notices", {"components": (FIXTURES / "components").read_bytes()})

    def text(self, facts=FACTS, untested=False):
        document = sbom.document(self.dist, facts, COMMIT, CREATED, COPYRIGHT,
                                 {"linux-x86_64": self.tree}, True, untested)
        return sbom.layout(document).encode()

    def test_the_bytes_of_the_release_and_its_components(self):
        # The expected bytes are laid out as the CMake writer this replaced
        # laid them out.
        expected = (FIXTURES / "expected.spdx.json").read_bytes()
        self.assertEqual(self.text(), expected)
        jsonschema.validate(json.loads(expected), json.loads(SCHEMA.read_text("utf-8")))

    def test_an_untested_build_says_so_and_less_that_is_the_tested_build(self):
        tested, untested = self.text(), self.text(untested=True)
        comment = f'  "comment" : "{sbom.UNTESTED_COMMENT}",\n'.encode()
        self.assertEqual(untested.replace(comment, b""), tested)
        self.assertEqual(untested.count(comment), 1)
        self.assertEqual(sbom.as_tested(untested), tested)
        self.assertEqual(sbom.as_tested(tested), tested)
        # The command that release/rebuild-pinned runs.
        path = self.scratch / "untested.spdx.json"
        path.write_bytes(untested)
        shown = subprocess.run(["/usr/bin/python3", "-B", COMMAND, "--as-tested", path],
                               capture_output=True, check=True)
        self.assertEqual(shown.stdout, tested)

    def test_the_names_and_licenses_are_the_facts(self):
        facts = dict(FACTS, name="other", license="0BSD", source_archive="other-9.8.7.tar.gz",
                     source_license="0BSD AND CC0-1.0", source_license_comment="a comment",
                     publisher="Other & Co", summary="Print another thing")
        (self.dist / "other-9.8.7.tar.gz").write_bytes(b"source archive\n")
        document = json.loads(self.text(facts))
        self.assertNotIn("class-banner-9.8.7", json.dumps(document["name"]))
        self.assertEqual(document["name"], "other-9.8.7")
        self.assertEqual(document["creationInfo"]["creators"], ["Tool: other-write-sbom-9.8.7"])
        source = next(p for p in document["packages"] if p.get("packageFileName") == "other-9.8.7.tar.gz")
        self.assertEqual((source["name"], source["licenseConcluded"], source["licenseDeclared"],
                          source["licenseComments"]), ("other", "0BSD AND CC0-1.0", "0BSD", "a comment"))
        program = next(p for p in document["packages"] if p["SPDXID"] == "SPDXRef-Program-linux-x86-64")
        self.assertTrue(program["licenseDeclared"].startswith("0BSD AND GPL-3.0-or-later"), program)
        # Each of the project's packages, and none of its components.
        for package in document["packages"]:
            ours = not package["SPDXID"].startswith("SPDXRef-Component-")
            self.assertEqual((package.get("supplier"), package.get("summary")),
                             ("Organization: Other & Co", "Print another thing") if ours
                             else ("Organization: Debian", None), package["SPDXID"])

    def test_an_image_contains_the_programs_of_its_targets(self):
        image = "class-banner-9.8.7-oci.tar"
        (self.dist / image).write_bytes(b"an image\n")
        document = json.loads(sbom.layout(sbom.document(
            self.dist, FACTS, COMMIT, CREATED, COPYRIGHT, {"linux-x86_64": self.tree}, True,
            images={image: ["linux-x86_64"]})))
        jsonschema.validate(document, json.loads(SCHEMA.read_text("utf-8")))
        element = next(p for p in document["packages"] if p.get("packageFileName") == image)
        program = next(p for p in document["packages"] if p["SPDXID"] == "SPDXRef-Program-linux-x86-64")
        self.assertEqual((element["primaryPackagePurpose"], element["licenseConcluded"], element["checksums"][1]),
                         ("CONTAINER", program["licenseConcluded"],
                          {"algorithm": "SHA256", "checksumValue": hashlib.sha256(b"an image\n").hexdigest()}))
        related = sorted((r["relationshipType"], r["relatedSpdxElement"]) for r in document["relationships"]
                         if element["SPDXID"] in (r["spdxElementId"], r["relatedSpdxElement"]))
        self.assertEqual(related, [("CONTAINS", program["SPDXID"]), ("DESCRIBES", element["SPDXID"])])
        # The other files are as they were.
        self.assertEqual([p for p in document["packages"] if p is not element],
                         json.loads(self.text())["packages"])

    def test_a_missing_file_is_refused(self):
        (self.dist / "class-banner_9.8.7-1_amd64.deb").unlink()
        with self.assertRaisesRegex(Failure, r"holds no class-banner_9\.8\.7-1_amd64\.deb$"):
            self.text()
        (self.tree / "notices" / "components").unlink()
        with self.assertRaisesRegex(Failure, "components is missing"):
            self.text()

    def test_publish_rewrites_its_checksums(self):
        published = {"class-banner_9.8.7-1_amd64.deb": b"signed"}
        rewritten = json.loads(records.rewrite_sbom(self.text().decode(), published, "class-banner-publish"))
        jsonschema.validate(rewritten, json.loads(SCHEMA.read_text("utf-8")))
        deb = next(p for p in rewritten["packages"] if p.get("packageFileName") == "class-banner_9.8.7-1_amd64.deb")
        self.assertEqual(deb["checksums"], [{"algorithm": "SHA1", "checksumValue": hashlib.sha1(b"signed").hexdigest()},
                                            {"algorithm": "SHA256",
                                             "checksumValue": hashlib.sha256(b"signed").hexdigest()}])


class Facts(ScratchTest):
    def test_the_facts_of_the_build_tree(self):
        write(self.scratch, {sbom.FACTS: json.dumps(FACTS).encode()})
        self.assertEqual(sbom.read_facts(self.scratch), FACTS)
        for text, message in [(None, "is missing"), (b"{", "is no JSON"),
                              (json.dumps(dict(FACTS, license=None)).encode(), "gives no license")]:
            with self.subTest(text=text):
                (self.scratch / sbom.FACTS).unlink(missing_ok=True)
                if text is not None:
                    write(self.scratch, {sbom.FACTS: text})
                with self.assertRaisesRegex(Failure, message):
                    sbom.read_facts(self.scratch)

