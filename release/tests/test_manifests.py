import contextlib
import hashlib
import json
import shutil
import subprocess
import unittest
import zipfile
from pathlib import Path
from unittest import mock

import jsonschema

from banner_release import Failure, scoop, windows, winget

from .scratch import ScratchTest, tree

SCHEMAS = Path(__file__).resolve().parent.parent
URL = "https://example.org/class-banner (1)"
PRODUCT = "{11111111-2222-3333-4444-555555555555}"
UPGRADE = "{66666666-7777-8888-9999-AAAAAAAAAAAA}"
FACTS = {"name": "class-banner", "license": "MIT AND ZPL-2.1", "supplier": "Organization: The class-banner authors",
         "summary": "Print a fixed eight-line banner"}
WIXL = shutil.which("wixl") and shutil.which("msiinfo")
INSTALLER = """\
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{product}" UpgradeCode="{upgrade}" Name="class-banner" Version="{version}"
           Manufacturer="The class-banner authors" Language="1033">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="files.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="class-banner">
          <Component Id="program" Guid="{{12345678-1234-1234-1234-123456789ABC}}" Win64="yes">
            <File Id="program" Source="class-banner.exe"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Complete" Level="1"><ComponentRef Id="program"/></Feature>
  </Product>
</Wix>
"""


def windows_files(folder, version, facts=FACTS):
    """A release's Windows .zip and .msi in folder, and the bill of
    materials that names them, by name: bytes."""
    top = f"class-banner-{version}-windows-x86_64"
    folder.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(folder / f"{top}.zip", "w") as archive:
        for member in ("bin/class-banner.exe", "share/doc/class-banner/LICENSE"):
            archive.writestr(f"{top}/{member}", f"{member}\n")
    work = folder / "wixl"
    work.mkdir()
    (work / "class-banner.exe").write_bytes(b"a program\n")
    (work / "installer.wxs").write_text(INSTALLER.format(product=PRODUCT, upgrade=UPGRADE, version=version))
    subprocess.run(["wixl", "-a", "x64", "-o", folder / f"{top}.msi", "installer.wxs"], cwd=work, check=True)
    shutil.rmtree(work)
    files = {name: (folder / name).read_bytes() for name in (f"{top}.zip", f"{top}.msi")}
    for path in (folder / f"{top}.zip", folder / f"{top}.msi"):
        path.unlink()
    files[f"class-banner-{version}.spdx.json"] = json.dumps({"packages": [
        {"packageFileName": file, "name": facts["name"], "versionInfo": version, "licenseDeclared": facts["license"],
         "supplier": facts["supplier"], "summary": facts["summary"]} for file in sorted(files)]}).encode()
    return files


class Emitter(unittest.TestCase):
    def test_the_yaml_of_each_value(self):
        # Each text as PyYAML reads it back to the value.
        for value, text in [
                ({"A": "b"}, 'A: "b"'),
                ({"A": ""}, 'A: ""'),
                ({"A": "yes"}, 'A: "yes"'),
                ({"A": 'q"b\\s'}, 'A: "q\\"b\\\\s"'),
                ({"A": "t\tn\nr\rd\x7fc\x85z\ufeff"}, 'A: "t\\u0009n\\u000Ar\\u000Dd\\u007Fc\\u0085z\\uFEFF"'),
                ({"A": "é € 𝄞 #: - '"}, "A: \"é € 𝄞 #: - '\""),
                ({"L": [{"A": "1", "B": "2"}, {"C": "3"}]}, 'L:\n  - A: "1"\n    B: "2"\n  - C: "3"'),
                ({"L": [{"M": [{"A": "1", "B": "2"}]}]}, 'L:\n  - M:\n      - A: "1"\n        B: "2"'),
                ({"M": {"A": "1"}, "B": "2"}, 'M:\n  A: "1"\nB: "2"')]:
            with self.subTest(value=value):
                self.assertEqual("\n".join(winget.emit(value)), text)
        with self.assertRaisesRegex(Failure, "holds 1, not a string"):
            winget.emit({"A": 1})


@unittest.skipUnless(WIXL, "needs wixl and msiinfo (msitools)")
class Manifests(ScratchTest):
    def setUp(self):
        super().setUp()
        self.release = self.scratch / "site [old]"
        self.files = windows_files(self.release, "9.8.7")
        for name, data in self.files.items():
            (self.release / name).write_bytes(data)
        self.paths = [self.release / name for name in self.files]
        self.site = self.scratch / "class-banner (1)"
        self.site.mkdir()

    def sha256(self, name):
        return hashlib.sha256(self.files[name]).hexdigest()

    def test_the_winget_manifests(self):
        winget.write(self.site, URL, "9.8.7", self.paths)
        made = {path: data.decode() for path, data in tree(self.site).items() if data is not None}
        folder = "winget/manifests/c/class-banner/class-banner/9.8.7"
        self.assertEqual(sorted(made), sorted(f"{folder}/class-banner.class-banner.{kind}yaml"
                                              for kind in ("", "installer.", "locale.en-US.")))
        msi, archive = (self.sha256(f"class-banner-9.8.7-windows-x86_64.{kind}") for kind in ("msi", "zip"))
        self.assertEqual(made[f"{folder}/class-banner.class-banner.installer.yaml"], f"""\
# yaml-language-server: $schema=https://aka.ms/winget-manifest.installer.1.6.0.schema.json
PackageIdentifier: "class-banner.class-banner"
PackageVersion: "9.8.7"
Installers:
  - Architecture: "x64"
    InstallerType: "wix"
    Scope: "machine"
    InstallerUrl: "{URL}/class-banner-9.8.7-windows-x86_64.msi"
    InstallerSha256: "{msi}"
    ProductCode: "{PRODUCT}"
    AppsAndFeaturesEntries:
      - UpgradeCode: "{UPGRADE}"
  - Architecture: "x64"
    InstallerType: "zip"
    NestedInstallerType: "portable"
    NestedInstallerFiles:
      - RelativeFilePath: "class-banner-9.8.7-windows-x86_64\\\\bin\\\\class-banner.exe"
        PortableCommandAlias: "class-banner"
    InstallerUrl: "{URL}/class-banner-9.8.7-windows-x86_64.zip"
    InstallerSha256: "{archive}"
ManifestType: "installer"
ManifestVersion: "1.6.0"
""")
        self.assertEqual(made[f"{folder}/class-banner.class-banner.locale.en-US.yaml"], f"""\
# yaml-language-server: $schema=https://aka.ms/winget-manifest.defaultlocale.1.6.0.schema.json
PackageIdentifier: "class-banner.class-banner"
PackageVersion: "9.8.7"
PackageLocale: "en-US"
Publisher: "The class-banner authors"
PackageName: "class-banner"
PackageUrl: "{URL}"
License: "MIT AND ZPL-2.1"
ShortDescription: "Print a fixed eight-line banner"
Moniker: "class-banner"
ManifestType: "defaultLocale"
ManifestVersion: "1.6.0"
""")
        # Each file is the text of a value that passes winget's schema of
        # its kind.
        for file, manifest in winget.manifests(URL, "9.8.7", self.paths).items():
            with self.subTest(file=file):
                self.assertEqual(made[f"{folder}/{file}"], winget.text(manifest))
                schema = SCHEMAS / "winget" / f"manifest.{manifest['ManifestType']}.1.6.0.json"
                jsonschema.validate(manifest, json.loads(schema.read_text("utf-8")))

    def test_the_scoop_manifest(self):
        scoop.write(self.site, URL, "9.8.7", self.paths)
        manifest = json.loads((self.site / "scoop" / "class-banner.json").read_text("utf-8"))
        jsonschema.validate(manifest, json.loads((SCHEMAS / "scoop" / "schema.json").read_text("utf-8")))
        zip_name = "class-banner-9.8.7-windows-x86_64.zip"
        self.assertEqual(manifest, {
            "version": "9.8.7", "description": "Print a fixed eight-line banner", "homepage": URL,
            "license": "MIT AND ZPL-2.1", "url": f"{URL}/{zip_name}", "hash": self.sha256(zip_name),
            "extract_dir": "class-banner-9.8.7-windows-x86_64", "bin": "bin\\class-banner.exe",
            "checkver": {"url": f"{URL}/scoop/class-banner.json", "jsonpath": "$.version"},
            "autoupdate": {"url": f"{URL}/class-banner-$version-windows-x86_64.zip",
                           "hash": {"url": "$url.sha256", "regex": "^$sha256"},
                           "extract_dir": "class-banner-$version-windows-x86_64"}})
        # The manifest names the newest release: an older one leaves it.
        older = self.scratch / "older"
        for name, data in windows_files(older, "9.8.6").items():
            (older / name).write_bytes(data)
        scoop.write(self.site, URL, "9.8.6", sorted(older.iterdir()))
        self.assertEqual(json.loads((self.site / "scoop" / "class-banner.json").read_text("utf-8")), manifest)

    def test_a_manifest_that_fails_its_schema_is_never_written(self):
        short = {"version": "9.8.7", "license": "MIT", "summary": "ab", "name": "class-banner",
                 "publisher": "The class-banner authors"}
        bogus = dict(scoop.manifest(URL, "9.8.7", self.paths)[1], bogus="1")
        for module, url, patch, why in [
                (winget, URL, mock.patch.object(windows, "facts", return_value=short),
                 r"class-banner\.class-banner\.locale\.en-US\.yaml fails "
                 r"winget/manifest\.defaultLocale\.1\.6\.0\.json, at ShortDescription: 'ab' is too short"),
                (winget, "ftp://example.org", contextlib.nullcontext(),
                 r"locale\.en-US\.yaml fails winget/manifest\.defaultLocale\.1\.6\.0\.json, at PackageUrl: "
                 r"'ftp://example\.org' does not match"),
                (scoop, URL, mock.patch.object(scoop, "manifest", return_value=("class-banner.json", bogus)),
                 r"class-banner\.json fails scoop/schema\.json, at its top: "
                 r"Additional properties are not allowed \('bogus' was unexpected\)")]:
            with self.subTest(why=why), patch, self.assertRaisesRegex(Failure, why):
                module.write(self.site, url, "9.8.7", self.paths)
            self.assertEqual(tree(self.site), {})

    def test_the_codes_are_the_msi_s_own(self):
        msi = self.release / "class-banner-9.8.7-windows-x86_64.msi"
        self.assertEqual(winget.msi_codes(msi), {"ProductCode": PRODUCT, "UpgradeCode": UPGRADE})
        msi.write_bytes(b"no installer")
        with self.assertRaisesRegex(Failure, "msiinfo cannot read the Property table of "
                                             r"class-banner-9\.8\.7-windows-x86_64\.msi"):
            winget.msi_codes(msi)

    def test_the_facts_are_the_bill_of_materials(self):
        other = self.scratch / "other"
        facts = {"name": "class-banner", "license": "0BSD", "supplier": "Organization: Other & Co",
                 "summary": "Print another thing"}
        for name, data in windows_files(other, "9.8.7", facts).items():
            (other / name).write_bytes(data)
        locale = winget.manifests(URL, "9.8.7", sorted(other.iterdir()))["class-banner.class-banner.locale.en-US.yaml"]
        self.assertEqual((locale["Publisher"], locale["License"], locale["ShortDescription"]),
                         ("Other & Co", "0BSD", "Print another thing"))
        self.assertEqual(scoop.manifest(URL, "9.8.7", sorted(other.iterdir()))[1]["license"], "0BSD")
        sbom = other / "class-banner-9.8.7.spdx.json"
        whole = sbom.read_text("utf-8")
        for field in ("summary", "supplier"):
            with self.subTest(field=field):
                document = json.loads(whole)
                document["packages"][0].pop(field)
                sbom.write_text(json.dumps(document))
                fact = {"supplier": "publisher"}.get(field, field)
                with self.assertRaisesRegex(Failure, f"the bill of materials gives no {fact} of "):
                    winget.manifests(URL, "9.8.7", sorted(other.iterdir()))
