import base64
import hashlib
import io
import json
import os
import shutil
import subprocess
import tarfile
import tempfile
import textwrap
import unittest
from pathlib import Path, PurePosixPath

import jsonschema

from banner_release import Failure, openpgp, publish, records
from banner_release.buildinfo import read as read_buildinfo

from .scratch import ScratchTest, tree, write
from .test_manifests import WIXL, windows_files

COMMAND = Path(__file__).resolve().parent.parent / "publish"
SCHEMA = Path(__file__).resolve().parent.parent / "spdx" / "spdx-schema.json"
EPOCH = "1767225600"  # 2026-01-01
LATER = "1767312000"  # 2026-01-02

# What the end-to-end tests run, by Debian package.
TOOLS = {"gpg": "gpg", "gpgv": "gpgv", "apt-ftparchive": "apt-utils", "dpkg-deb": "dpkg",
         "createrepo_c": "createrepo-c", "rpmsign": "rpm", "rpmbuild": "rpm", "xz": "xz-utils",
         "unshare": "util-linux", "wixl": "wixl", "msiinfo": "msitools", "repo-add": "pacman-package-manager",
         "bsdtar": "libarchive-tools", "zstd": "zstd"}
MISSING = sorted(f"{tool} ({package})" for tool, package in TOOLS.items() if shutil.which(tool) is None)
if MISSING and os.environ.get("CLASS_BANNER_PUBLISH_TESTS") == "required":
    raise RuntimeError(f"the publish tests need {', '.join(MISSING)}")


def buildinfo(version, checksums, tests="passed"):
    text = (f"Format: 1.0\nSource: class-banner\nVersion: {version}\nGit-Commit: {'0' * 40}\n"
            f"Checksums-Sha256:\n{checksums}Build-Origin: Debian\n"
            "Build-Suites:\n debian trixie Sat, 08 Nov 2025 09:42:28 UTC\nBuild-Architecture: amd64\n"
            "Installed-Build-Depends:\n make (= 4.4.1-2)\n")
    return text + (f"Tests: {tests}\n" if tests is not None else "")


class Names(unittest.TestCase):
    def test_version_and_kind_of_each_release_file(self):
        for file, version, kind in [
                ("class-banner_1.2.10-1_arm64.deb", "1.2.10", "class-banner_{version}-1_arm64.deb"),
                ("class-banner-1.2.10-1.x86_64.rpm", "1.2.10", "class-banner-{version}-1.x86_64.rpm"),
                ("class-banner-1.2.10.tar.gz", "1.2.10", "class-banner-{version}.tar.gz"),
                ("class-banner-1.2.10-windows-x86_64.zip", "1.2.10", "class-banner-{version}-windows-x86_64.zip"),
                ("class-banner-1.2.10-1-x86_64.pkg.tar.zst", "1.2.10", "class-banner-{version}-1-x86_64.pkg.tar.zst"),
                ("class-banner-1.2.10.buildinfo", "1.2.10", "class-banner-{version}.buildinfo"),
                ("class-banner-1.2.10.spdx.json", "1.2.10", "class-banner-{version}.spdx.json")]:
            with self.subTest(file=file):
                self.assertEqual(publish.version_of(file), version)
                self.assertEqual(publish.kind_of(file), kind)
        for file in ("class-banner.asc", "class-banner.repo", "SHA256SUMS", "class-banner-notes.txt", "index.html"):
            self.assertIsNone(publish.version_of(file), file)

    def test_what_publish_makes_in_the_site(self):
        for relative, made in [
                ("class-banner_1.0.0-1_amd64.deb", True), ("class-banner_1.0.0-1_amd64.deb.sha256", True),
                ("SHA256SUMS.asc", True), ("class-banner.gpg", True), ("class-banner.repo", True),
                ("dists", True), ("dists/stable/main/binary-amd64/by-hash/SHA256/00", True),
                ("pool", True), ("pool/main/c", True), ("pool/main/c/class-banner/x.deb", True),
                ("rpm/repodata/repomd.xml", True), ("winget/manifests/c/class-banner/class-banner/1.0.0/x.yaml", True),
                ("scoop/class-banner.json", True), ("pacman", True), ("pacman/x86_64/class-banner.db.sig", True),
                ("index.html", False), ("dists/other", False), ("pool/main/o/other/o.deb", False),
                ("pool/main/c/class-banner-other", False), ("photos/2019.jpg", False)]:
            with self.subTest(relative=relative):
                self.assertEqual(publish.ours(PurePosixPath(relative)), made)


class Records(ScratchTest):
    def test_only_a_tested_release_is_published(self):
        for tests, refused in [("passed", None), ("not run", "says Tests: not run, not Tests: passed"),
                               (None, "no Tests field")]:
            with self.subTest(tests=tests):
                path = self.scratch / "class-banner-1.0.0.buildinfo"
                path.write_text(buildinfo("1.0.0", " ab 1 class-banner-1.0.0.tar.gz\n", tests))
                fields = read_buildinfo(path)
                if refused is None:
                    records.check_tested(path, fields)
                else:
                    with self.assertRaisesRegex(Failure, refused + ".*without --untested"):
                        records.check_tested(path, fields)
        # A record that says anything else is none that a build writes.
        path.write_text(buildinfo("1.0.0", " ab 1 class-banner-1.0.0.tar.gz\n", "failed"))
        with self.assertRaisesRegex(Failure, "says Tests: 'failed', neither 'passed' nor 'not run'"):
            read_buildinfo(path)

    def test_the_buildinfo_says_which_files_the_site_gives_otherwise(self):
        text = buildinfo("1.0.0", " ab 1 class-banner-1.0.0-1.x86_64.rpm\n cd 2 class-banner-1.0.0.spdx.json\n")
        self.assertEqual(
            records.mark_buildinfo(text, [("class-banner-1.0.0-1.x86_64.rpm", "signed with rpmsign"),
                                          ("class-banner-1.0.0.spdx.json", "the checksums of the files as published")]),
            "Format: 1.0\nSource: class-banner\nVersion: 1.0.0\nGit-Commit: " + "0" * 40 + "\n"
            "Checksums-Sha256:\n ab 1 class-banner-1.0.0-1.x86_64.rpm\n cd 2 class-banner-1.0.0.spdx.json\n"
            "Published-Changes: Checksums-Sha256 gives the build's files; the site gives these otherwise:\n"
            " class-banner-1.0.0-1.x86_64.rpm: signed with rpmsign\n"
            " class-banner-1.0.0.spdx.json: the checksums of the files as published\n"
            "Build-Origin: Debian\nBuild-Suites:\n debian trixie Sat, 08 Nov 2025 09:42:28 UTC\n"
            "Build-Architecture: amd64\nInstalled-Build-Depends:\n make (= 4.4.1-2)\nTests: passed\n")

    def test_the_bill_of_materials_gives_the_published_files(self):
        files = {"class-banner-1.0.0-1.x86_64.rpm": b"unsigned", "class-banner-1.0.0.tar.gz": b"archive"}
        text = sbom("1.0.0", files)
        rewritten = json.loads(records.rewrite_sbom(text, {"class-banner-1.0.0-1.x86_64.rpm": b"signed"},
                                                    "class-banner-publish-1.0.0"))
        jsonschema.validate(rewritten, json.loads(SCHEMA.read_text("utf-8")))
        sums = {package["packageFileName"]: {c["algorithm"]: c["checksumValue"] for c in package["checksums"]}
                for package in rewritten["packages"]}
        self.assertEqual(sums, {"class-banner-1.0.0-1.x86_64.rpm": {"SHA1": hashlib.sha1(b"signed").hexdigest(),
                                                                      "SHA256": hashlib.sha256(b"signed").hexdigest()},
                                "class-banner-1.0.0.tar.gz": {"SHA1": hashlib.sha1(b"archive").hexdigest(),
                                                              "SHA256": hashlib.sha256(b"archive").hexdigest()}})
        self.assertIn("class-banner-1.0.0-1.x86_64.rpm", rewritten["creationInfo"]["comment"])
        self.assertNotEqual(rewritten["documentNamespace"], json.loads(text)["documentNamespace"])
        with self.assertRaisesRegex(Failure, "names no class-banner-1.0.0.msi"):
            records.rewrite_sbom(text, {"class-banner-1.0.0.msi": b"x"}, "t")


def pacman_package(version):
    """An Arch Linux package, as repo-add reads it: its .PKGINFO, and a
    file."""
    files = {".PKGINFO": (f"pkgname = class-banner\npkgbase = class-banner\npkgver = {version}-1\n"
                          f"pkgdesc = a banner\nbuilddate = {EPOCH}\nsize = 7\narch = x86_64\n"
                          f"license = MIT\n").encode(),
             "usr/share/doc/class-banner/README": b"banner\n"}
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, data in files.items():
            entry = tarfile.TarInfo(name)
            entry.size, entry.mtime, entry.mode = len(data), int(EPOCH), 0o644
            tar.addfile(entry, io.BytesIO(data))
    return subprocess.run(["zstd", "-q", "-c"], input=out.getvalue(), stdout=subprocess.PIPE, check=True).stdout


def sbom(version, files):
    return json.dumps({
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"class-banner-{version}", "documentNamespace": f"https://spdx.org/spdxdocs/class-banner-{version}-0",
        "creationInfo": {"created": "2026-01-01T00:00:00Z", "creators": ["Tool: class-banner-write-sbom"]},
        "packages": [{"SPDXID": f"SPDXRef-Package-{number}", "name": "class-banner", "downloadLocation": "NOASSERTION",
                      "filesAnalyzed": False, "packageFileName": file, "versionInfo": version,
                      "licenseDeclared": "MIT", "supplier": "Organization: The class-banner authors",
                      "summary": "Print a fixed eight-line banner",
                      "checksums": [{"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
                                    {"algorithm": "SHA256", "checksumValue": hashlib.sha256(data).hexdigest()}]}
                     for number, (file, data) in enumerate(sorted(files.items()))]}, indent=2) + "\n"


@unittest.skipIf(MISSING, f"needs {', '.join(MISSING)}")
class Publish(ScratchTest):
    """The command, on small releases of its own: a .deb of two
    architectures, an .rpm, an archive, the .buildinfo and the bill of
    materials, each with its .sha256."""

    @classmethod
    def setUpClass(cls):
        # gpg's and rpm's own folders, in a short path of their own: an
        # agent's socket has a short limit, and rpm reads its paths as
        # patterns.
        cls.fixtures = Path(tempfile.mkdtemp(prefix="publish-"))
        cls.addClassCleanup(shutil.rmtree, cls.fixtures)
        home = cls.fixtures / "gnupg"
        home.mkdir(mode=0o700)
        cls.addClassCleanup(subprocess.run, ["gpgconf", "--homedir", home, "--kill", "all"])
        cls.keys = {}
        for who in ("release", "other"):
            subprocess.run(["gpg", "--batch", "--quiet", "--homedir", home, "--generate-key"], check=True,
                           input=(f"%no-protection\nKey-Type: eddsa\nKey-Curve: ed25519\nKey-Usage: sign\n"
                                  f"Name-Real: class-banner {who}\nName-Email: {who}@example.org\n"
                                  f"Creation-Date: 20250101T000000\n%commit\n").encode())
            key = cls.fixtures / f"{who}.asc"
            with open(os.open(key, os.O_WRONLY | os.O_CREAT, 0o600), "wb") as file:
                subprocess.run(["gpg", "--batch", "--quiet", "--homedir", home, "--armor", "--export-secret-keys",
                                f"{who}@example.org"], stdout=file, check=True)
            listing = subprocess.run(["gpg", "--batch", "--quiet", "--homedir", home, "--with-colons", "--list-keys",
                                      f"{who}@example.org"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     check=True).stdout
            cls.keys[who] = (key, openpgp.fingerprints(listing, "pub")[0])
        cls.rpms = {}
        for version, summary in (("1.0.0", "a banner"), ("2.0.0", "a banner"), ("1.0.0", "another build")):
            top = cls.fixtures / "rpmbuild"
            spec = cls.fixtures / "class-banner.spec"
            spec.write_text(f"Name: class-banner\nVersion: {version}\nRelease: 1\nSummary: {summary}\n"
                            f"License: MIT\nBuildArch: noarch\n%description\n{summary}\n%files\n")
            # Debian's rpm keeps its database in the home folder unless told.
            subprocess.run(["rpmbuild", "--quiet", "-bb", "--define", f"_topdir {top}",
                            "--define", f"_dbpath {top}/rpmdb", spec], check=True,
                           env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH), stdout=subprocess.DEVNULL)
            built = top / "RPMS" / "noarch" / f"class-banner-{version}-1.noarch.rpm"
            cls.rpms[version, summary] = built.read_bytes()
            shutil.rmtree(top)

    def setUp(self):
        super().setUp()
        self.site = self.scratch / "www [old]" / "class-banner (1)"

    def deb(self, version, architecture):
        root = Path(tempfile.mkdtemp(dir=self.scratch))
        (root / "DEBIAN").mkdir()
        (root / "DEBIAN" / "control").write_text(
            f"Package: class-banner\nVersion: {version}-1\nArchitecture: {architecture}\n"
            f"Maintainer: The class-banner authors <class-banner@example.org>\nDescription: a banner\n")
        write(root, {"usr/share/doc/class-banner/README": b"banner\n"})
        # The package's modes, whatever the umask (dpkg-deb refuses a
        # control folder that others cannot read).
        for path in (root, *root.rglob("*")):
            path.chmod(0o755 if path.is_dir() else 0o644)
        out = self.scratch / "built.deb"
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", root, out], check=True,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH))
        shutil.rmtree(root)
        data = out.read_bytes()
        out.unlink()
        return data

    def dist(self, version, *, architectures=("amd64", "arm64"), tests="passed", rpm="a banner",
             archive=b"archive\n", name="dist", windows=False):
        """A release's dist/, in a folder named name; with the Windows
        files if windows."""
        files = {f"class-banner_{version}-1_{arch}.deb": self.deb(version, arch) for arch in architectures}
        if windows:
            files.update((file, data) for file, data in windows_files(self.scratch / "windows", version).items()
                         if not file.endswith(".spdx.json"))
        files[f"class-banner-{version}-1.noarch.rpm"] = self.rpms[version, rpm]
        files[f"class-banner-{version}-1-x86_64.pkg.tar.zst"] = pacman_package(version)
        files[f"class-banner-{version}.tar.gz"] = archive
        files[f"class-banner-{version}.spdx.json"] = sbom(version, files).encode()
        files[f"class-banner-{version}.buildinfo"] = buildinfo(version, "".join(
            f" {hashlib.sha256(data).hexdigest()} {len(data)} {file}\n" for file, data in sorted(files.items())),
            tests).encode()
        dist = self.scratch / f"{name} {version} & more"
        write(dist, files)
        write(dist, {f"{file}.sha256": f"{hashlib.sha256(data).hexdigest()}  {file}\n".encode()
                     for file, data in files.items()})
        return dist

    def publish(self, dist, *options, key="release", check=True, epoch=EPOCH):
        result = subprocess.run([COMMAND, "--key", self.keys[key][0], "--url", "http://127.0.0.1:1/class-banner",
                                 *options, dist, self.site], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                env=dict(os.environ, SOURCE_DATE_EPOCH=epoch))
        if check and result.returncode != 0:
            self.fail(f"publish failed: {result.stdout.decode()}")
        return result

    def refused(self, dist, why, *options, key="release"):
        """publish refuses, saying why, and changes nothing."""
        before = tree(self.site)
        result = self.publish(dist, *options, key=key, check=False)
        self.assertEqual(result.returncode, 1, result.stdout.decode())
        self.assertRegex(result.stdout.decode(), why)
        self.assertEqual(tree(self.site), before)
        self.assertEqual(sorted(path.name for path in self.site.parent.iterdir()), [self.site.name])

    def test_publishes_and_again_the_same_bytes(self):
        dist = self.dist("1.0.0")
        self.assertRegex(self.publish(dist).stdout.decode(), r"holds 7 release files, for http://127.0.0.1:1/class-banner\n")
        # What publish does not make stays as it is.
        write(self.site, {"index.html": b"mine", "pool/main/o/other/other.deb": b"theirs"})
        once = tree(self.site)
        self.publish(dist)
        self.assertEqual(tree(self.site), once)
        self.assertEqual(sorted(path.name for path in self.site.parent.iterdir()), [self.site.name])
        for file in ("pool/main/c/class-banner/class-banner_1.0.0-1_arm64.deb", "rpm/class-banner-1.0.0-1.noarch.rpm",
                     "dists/stable/InRelease", "rpm/repodata/repomd.xml.asc", "SHA256SUMS.asc",
                     "pacman/x86_64/class-banner.db.sig"):
            self.assertIn(file, once)

    def test_refuses_another_key_than_the_sites(self):
        self.publish(self.dist("1.0.0"))
        self.refused(self.dist("2.0.0"), f"is the key {self.keys['other'][1]}, but the site is signed with "
                     f"{self.keys['release'][1]} .*BUILDING.md.*--roll-over", key="other")
        self.publish(self.dist("2.0.0", name="next"), "--roll-over", key="other")
        self.assertEqual(openpgp.fingerprints(subprocess.run(
            ["gpg", "--homedir", self.fixtures / "gnupg", "--with-colons", "--show-keys", self.site / "class-banner.asc"],
            stdout=subprocess.PIPE, check=True).stdout, "pub"), [self.keys["other"][1]])
        # The new key signs the older package again, and pacman, which
        # reads its signature in the database, installs it with that key.
        self.assertEqual(self.pacman_signatures(), ["class-banner-1.0.0-1-x86_64.pkg.tar.zst.sig",
                                                    "class-banner-2.0.0-1-x86_64.pkg.tar.zst.sig",
                                                    "class-banner.db.sig", "class-banner.files.sig"])

    def pacman_signatures(self):
        """The signatures of the pacman repository, each binary, as pacman
        takes them, and verified against the published key."""
        folder = self.site / "pacman" / "x86_64"
        names = sorted(path.name for path in folder.iterdir() if path.name.endswith(".sig"))
        for name in names:
            with self.subTest(signature=name):
                self.assertNotIn(b"BEGIN PGP", (folder / name).read_bytes())
                verified = subprocess.run(["gpgv", "--keyring", self.site / "class-banner.gpg", folder / name,
                                           folder / name[:-len(".sig")]], stdout=subprocess.PIPE,
                                          stderr=subprocess.STDOUT)
                self.assertEqual(verified.returncode, 0, verified.stdout.decode())
        return names

    def test_the_pacman_repository(self):
        """The databases name the newest package, by its checksum and with
        its signature, in the same bytes for everyone; each package stays
        as released, and a signature that holds stays as it was."""
        first = self.dist("1.0.0")
        self.publish(first)
        folder = self.site / "pacman" / "x86_64"
        signature = (folder / "class-banner-1.0.0-1-x86_64.pkg.tar.zst.sig").read_bytes()
        second = self.dist("2.0.0")
        self.publish(second, epoch=LATER)
        site = tree(self.site)
        self.assertEqual(sorted(name for name in site if name.startswith("pacman")), [
            "pacman", "pacman/x86_64", "pacman/x86_64/class-banner-1.0.0-1-x86_64.pkg.tar.zst",
            "pacman/x86_64/class-banner-1.0.0-1-x86_64.pkg.tar.zst.sig",
            "pacman/x86_64/class-banner-2.0.0-1-x86_64.pkg.tar.zst",
            "pacman/x86_64/class-banner-2.0.0-1-x86_64.pkg.tar.zst.sig",
            "pacman/x86_64/class-banner.db", "pacman/x86_64/class-banner.db.sig",
            "pacman/x86_64/class-banner.files", "pacman/x86_64/class-banner.files.sig"])
        self.assertEqual(self.pacman_signatures(), ["class-banner-1.0.0-1-x86_64.pkg.tar.zst.sig",
                                                    "class-banner-2.0.0-1-x86_64.pkg.tar.zst.sig",
                                                    "class-banner.db.sig", "class-banner.files.sig"])
        self.assertEqual(site["pacman/x86_64/class-banner-1.0.0-1-x86_64.pkg.tar.zst.sig"], signature)
        for dist, version in ((first, "1.0.0"), (second, "2.0.0")):
            package = f"class-banner-{version}-1-x86_64.pkg.tar.zst"
            self.assertEqual(site[f"pacman/x86_64/{package}"], (dist / package).read_bytes())
        package = "class-banner-2.0.0-1-x86_64.pkg.tar.zst"
        for database, entries in (("db", ["desc"]), ("files", ["desc", "files"])):
            with self.subTest(database=database), tarfile.open(folder / f"class-banner.{database}", "r:gz") as tar:
                members = tar.getmembers()
                self.assertEqual([member.name for member in members],
                                 ["class-banner-2.0.0-1"] + [f"class-banner-2.0.0-1/{entry}" for entry in entries])
                self.assertEqual({(member.mtime, member.uid, member.gid, member.uname, member.gname)
                                  for member in members}, {(int(LATER), 0, 0, "", "")})
                desc = tar.extractfile("class-banner-2.0.0-1/desc").read().decode()
                self.assertIn(f"%FILENAME%\n{package}\n\n", desc)
                self.assertIn(f"%SHA256SUM%\n{hashlib.sha256(site['pacman/x86_64/' + package]).hexdigest()}\n\n",
                              desc)
                self.assertIn(f"%PGPSIG%\n{base64.b64encode(site[f'pacman/x86_64/{package}.sig']).decode()}\n\n",
                              desc)
                if database == "files":
                    self.assertEqual(tar.extractfile("class-banner-2.0.0-1/files").read(),
                                     b"%FILES%\nusr/share/doc/class-banner/README\n")

    def test_refuses_a_partial_release_unless_told(self):
        self.publish(self.dist("1.0.0"))
        for dist, lacking in [(self.dist("2.0.0", architectures=("amd64",)), "class-banner_2.0.0-1_arm64.deb"),
                              (self.dist("2.0.0", name="no records"), "class-banner-2.0.0.buildinfo")]:
            if "records" in dist.name:
                for file in ("class-banner-2.0.0.buildinfo", "class-banner-2.0.0.spdx.json"):
                    (dist / file).unlink()
                    (dist / f"{file}.sha256").unlink()
            with self.subTest(lacking=lacking):
                self.refused(dist, f"lacks what the site's release 1.0.0 had: .*{lacking}.*--allow-partial")
        self.publish(self.dist("2.0.0", architectures=("amd64",), name="partial"), "--allow-partial")
        self.assertIn("pool/main/c/class-banner/class-banner_1.0.0-1_arm64.deb", tree(self.site))

    def test_an_older_release_published_again_leaves_the_sites_date(self):
        # The indexes are dated by the newest release in the site, so that
        # an older one published after it does not date the site back.
        released = "Date: Fri, 02 Jan 2026 00:00:00 UTC\n"
        self.publish(self.dist("2.0.0"), epoch=LATER)
        self.assertIn(released, (self.site / "dists" / "stable" / "Release").read_text())
        self.publish(self.dist("1.0.0"), epoch=EPOCH)
        self.assertIn(released, (self.site / "dists" / "stable" / "Release").read_text())

    def test_refuses_an_untested_release(self):
        self.publish(self.dist("1.0.0"))
        self.refused(self.dist("2.0.0", tests="not run"), "says Tests: not run, not Tests: passed")

    def test_the_records_agree_with_the_published_files(self):
        dist = self.dist("1.0.0")
        self.publish(dist)
        site = tree(self.site)
        document = json.loads(site["class-banner-1.0.0.spdx.json"])
        for package in document["packages"]:
            file = package["packageFileName"]
            self.assertEqual({c["algorithm"]: c["checksumValue"] for c in package["checksums"]},
                             {"SHA1": hashlib.sha1(site[file]).hexdigest(),
                              "SHA256": hashlib.sha256(site[file]).hexdigest()}, file)
        jsonschema.validate(document, json.loads(SCHEMA.read_text("utf-8")))
        # The .buildinfo gives the build's files, and says which the site
        # gives otherwise.
        fields = read_buildinfo(self.site / "class-banner-1.0.0.buildinfo")
        self.assertEqual(fields["Checksums-Sha256"], read_buildinfo(
            dist / "class-banner-1.0.0.buildinfo")["Checksums-Sha256"])
        self.assertEqual(fields[records.CHANGES].splitlines()[1:], [
            " class-banner-1.0.0-1.noarch.rpm: signed with rpmsign",
            " class-banner-1.0.0.spdx.json: the checksums of the files as published"])
        self.assertNotEqual(site["class-banner-1.0.0-1.noarch.rpm"], (dist / "class-banner-1.0.0-1.noarch.rpm").read_bytes())
        for line in site["SHA256SUMS"].decode().splitlines():
            checksum, file = line.split("  ")
            self.assertEqual(hashlib.sha256(site[file]).hexdigest(), checksum, file)

    def test_a_clash_says_why(self):
        self.publish(self.dist("1.0.0"))
        for dist, file, why in [
                (self.dist("1.0.0", archive=b"rebuilt\n", name="rebuilt"), "class-banner-1.0.0.tar.gz",
                 "it is another build of the same version"),
                (self.dist("1.0.0", rpm="another build", name="signed"), "class-banner-1.0.0-1.noarch.rpm",
                 "publish signs it, so the release was published before with another key or certificate")]:
            with self.subTest(file=file):
                self.refused(dist, f"holds {file} already, with other bytes: {why}.*new version")

    def test_a_failure_or_an_interruption_leaves_the_site_as_it_was(self):
        """publish is stopped by a signal while each step's program runs;
        then the same command succeeds."""
        self.publish(self.dist("1.0.0"))
        dist = self.dist("2.0.0")
        bin_folder = self.scratch / "bin"
        bin_folder.mkdir()
        for step, signal in (("rpmsign", "SIGTERM"), ("apt-ftparchive", "SIGTERM"), ("createrepo_c", "SIGINT"),
                             ("repo-add", "SIGHUP"), ("gpgv", "SIGTERM")):
            with self.subTest(step=step, signal=signal):
                wrapper = bin_folder / step
                wrapper.write_text(textwrap.dedent(f"""\
                    #!/usr/bin/python3
                    import os, signal, sys
                    os.kill(os.getppid(), signal.{signal})
                    os.execv({shutil.which(step)!r}, sys.argv)
                    """))
                wrapper.chmod(0o755)
                self.addCleanup(wrapper.unlink, missing_ok=True)
                before = tree(self.site)
                result = subprocess.run([COMMAND, "--key", self.keys["release"][0], "--url", "http://127.0.0.1:1/cb",
                                         dist, self.site], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH,
                                                 PATH=f"{bin_folder}:{os.environ['PATH']}"))
                self.assertNotEqual(result.returncode, 0, result.stdout.decode())
                self.assertIn(f"stopped by {signal}", result.stdout.decode())
                self.assertEqual(tree(self.site), before)
                self.assertEqual(sorted(path.name for path in self.site.parent.iterdir()), [self.site.name])
                wrapper.unlink()
        self.publish(dist)
        self.assertIn("class-banner-2.0.0.tar.gz", tree(self.site))

    @unittest.skipUnless(WIXL, "needs wixl and msiinfo (msitools)")
    def test_the_manifests_name_the_published_files(self):
        self.publish(self.dist("1.0.0", windows=True))
        site = tree(self.site)
        folder = "winget/manifests/c/class-banner/class-banner/1.0.0/"
        self.assertEqual(sorted(file for file in site if file.startswith(folder)), [
            folder + f"class-banner.class-banner.{kind}yaml" for kind in ("installer.", "locale.en-US.", "")])
        installers = site[folder + "class-banner.class-banner.installer.yaml"].decode()
        manifest = json.loads(site["scoop/class-banner.json"])
        for file in ("class-banner-1.0.0-windows-x86_64.msi", "class-banner-1.0.0-windows-x86_64.zip"):
            checksum = hashlib.sha256(site[file]).hexdigest()
            self.assertEqual(site[f"{file}.sha256"].decode(), f"{checksum}  {file}\n")
            self.assertIn(f'    InstallerUrl: "http://127.0.0.1:1/class-banner/{file}"\n'
                          f'    InstallerSha256: "{checksum}"\n', installers)
        self.assertEqual((manifest["url"], manifest["hash"]),
                         (f"http://127.0.0.1:1/class-banner/{file}", hashlib.sha256(site[file]).hexdigest()))
        # A copy in a bucket follows the site: checkver reads this very
        # manifest, and autoupdate finds a version's .zip and its hash in
        # the .sha256 beside it.
        site_url = "http://127.0.0.1:1/class-banner/"
        self.assertEqual(manifest["checkver"]["url"], site_url + "scoop/class-banner.json")
        update = manifest["autoupdate"]
        self.assertEqual(update["url"].replace("$version", "1.0.0"), manifest["url"])
        self.assertEqual(update["hash"], {"url": "$url.sha256", "regex": "^$sha256"})
        self.assertTrue(site[update["url"].replace("$version", "1.0.0").removeprefix(site_url) + ".sha256"]
                        .decode().startswith(manifest["hash"] + "  "))
        # A manifest that fails its schema stops publish.
        self.refused(self.dist("2.0.0", windows=True), r"^publish: the winget manifest "
                     r"class-banner\.class-banner\.locale\.en-US\.yaml fails winget/manifest\.defaultLocale\.1\.6\.0\.json, "
                     r"at PackageUrl: 'ftp://127\.0\.0\.1/class-banner' does not match", "--url", "ftp://127.0.0.1/class-banner")

    def test_a_full_disk_leaves_the_site_as_it_was(self):
        # In a mount namespace of its own, the site's folder on a tmpfs that
        # holds the first release and not the second's big archive, then
        # one with room for both.
        first, second = self.dist("1.0.0"), self.dist("2.0.0", archive=os.urandom(1 << 20))
        self.site.parent.mkdir()
        scenario = textwrap.dedent("""\
            import json, os, subprocess, sys
            sys.path.insert(0, sys.argv[1])
            from tests.scratch import tree
            command, key, first, second, site = sys.argv[2:7]
            def publish(dist):
                return subprocess.run([command, "--key", key, "--url", "http://127.0.0.1:1/cb", dist, site],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
            said = [publish(first)]
            before = tree(site)
            said.append(publish(second))
            after = tree(site)
            beside = sorted(os.listdir(os.path.dirname(site)))
            subprocess.run(["mount", "-t", "tmpfs", "-o", "remount,size=16m", "tmpfs", os.path.dirname(site)],
                           check=True)
            said.append(publish(second))
            print(json.dumps({"said": said, "same": before == after, "beside": beside,
                              "published": "class-banner-2.0.0.tar.gz" in tree(site)}))
            """)
        result = subprocess.run(
            ["unshare", "--mount", "--map-root-user", "--propagation", "private", "--", "/bin/sh", "-c",
             'mount -t tmpfs -o size=512k tmpfs "$1" && shift && exec /usr/bin/python3 -B -c "$@"', "-",
             self.site.parent, scenario, Path(__file__).resolve().parent.parent, COMMAND, self.keys["release"][0],
             first, second, self.site], stdout=subprocess.PIPE, env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH))
        self.assertEqual(result.returncode, 0)
        outcome = json.loads(result.stdout)
        self.assertRegex(outcome["said"][0], "holds 7 release files")
        self.assertRegex(outcome["said"][1], "No space left on device")
        self.assertTrue(outcome["same"], outcome["said"][1])
        self.assertEqual(outcome["beside"], [self.site.name])
        self.assertRegex(outcome["said"][2], "holds 14 release files")
        self.assertTrue(outcome["published"])
