import gzip
import hashlib
import io
import json
import os
import shutil
import socket
import subprocess
import tarfile
import time
import unittest
import urllib.error
import urllib.request
from pathlib import Path

from banner_release import NAME, Failure, checkout, oci

from .scratch import ScratchTest

HERE = Path(__file__).resolve().parent
TOP = HERE.parent.parent
COMMAND = HERE.parent / "write-oci"
VERSION = "9.8.7"
STAMP = 1700000000
COMMIT = "0123456789abcdef0123456789abcdef01234567"
# Two targets' archives, as the release workflows pack them.
TARGETS = {"linux-x86_64": "amd64", "linux-aarch64": "arm64"}
DOCS = f"share/doc/{NAME}"
# The registry test's registry: Debian's docker-registry, installed or
# unpacked where CLASS_BANNER_REGISTRY names its program (CI unpacks the
# package: installed, it starts a registry service on every interface).
REGISTRY = os.environ.get("CLASS_BANNER_REGISTRY") or shutil.which("docker-registry")
MISSING = ([] if shutil.which("skopeo") else ["skopeo (skopeo)"]) + ([] if REGISTRY else ["docker-registry (docker-registry)"])
if MISSING and os.environ.get("CLASS_BANNER_PUBLISH_TESTS") == "required":
    raise RuntimeError(f"the registry test needs {', '.join(MISSING)}")


def shipped(target):
    """What the archive of target ships that the image takes, by the
    name the image gives it."""
    return {NAME: f"program of {target}\n".encode(), "LICENSE": b"the license\n",
            "THIRD-PARTY-NOTICES": f"notices of {target}\n".encode()}


def archive(path, target, skip=()):
    """A target's archive as cpack writes it: the files under a folder of
    the archive's name, with a README that the image leaves out."""
    top = f"{NAME}-{VERSION}-{target}"
    files = shipped(target)
    members = {f"{top}/bin/{NAME}": files[NAME], f"{top}/{DOCS}/LICENSE": files["LICENSE"],
               f"{top}/{DOCS}/THIRD-PARTY-NOTICES": files["THIRD-PARTY-NOTICES"],
               f"{top}/{DOCS}/README.md": b"readme\n"}
    with tarfile.open(path, "w:gz") as tar:
        for name, data in members.items():
            if any(name.endswith(s) for s in skip):
                continue
            info = tarfile.TarInfo(name)
            info.size, info.mode = len(data), 0o755 if "/bin/" in name else 0o644
            tar.addfile(info, io.BytesIO(data))


def members(data):
    """The members of a tar file's bytes, by name: (TarInfo, bytes or None)."""
    found = {}
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        for member in tar:
            found[member.name] = (member, tar.extractfile(member).read() if member.isreg() else None)
    return found


class Fixture(ScratchTest):
    def setUp(self):
        super().setUp()
        self.dist = self.scratch / "dist"
        self.dist.mkdir()
        for target in TARGETS:
            archive(self.dist / oci.archive_name(NAME, VERSION, target), target)

    def image(self, architectures=TARGETS):
        return oci.image(self.dist, NAME, VERSION, COMMIT, STAMP, architectures)


class Image(Fixture):
    def test_the_layout_and_each_image(self):
        data = self.image()
        outer = members(data)
        blobs = {n.removeprefix("blobs/sha256/"): b for n, (_, b) in outer.items() if n.startswith("blobs/sha256/")}
        self.assertEqual(sorted(outer), ["blobs", "blobs/sha256"] + [f"blobs/sha256/{d}" for d in sorted(blobs)]
                         + ["index.json", "oci-layout"])
        for name, (member, _) in outer.items():
            self.assertEqual((member.uid, member.gid, member.uname, member.gname, member.mtime),
                             (0, 0, "", "", STAMP), name)
            self.assertEqual(member.mode, 0o755 if member.isdir() else 0o644, name)
        # Each blob is named by its own digest.
        for digest, blob in blobs.items():
            self.assertEqual(hashlib.sha256(blob).hexdigest(), digest)
        self.assertEqual(json.loads(outer["oci-layout"][1]), {"imageLayoutVersion": "1.0.0"})

        def follow(descriptor, media_type):
            self.assertEqual(descriptor["mediaType"], media_type)
            blob = blobs[descriptor["digest"].removeprefix("sha256:")]
            self.assertEqual(descriptor["size"], len(blob))
            return blob

        top = json.loads(outer["index.json"][1])
        self.assertEqual(len(top["manifests"]), 1)
        self.assertEqual(top["manifests"][0]["annotations"],
                         {"org.opencontainers.image.ref.name": f"{NAME}:{VERSION}"})
        index = json.loads(follow(top["manifests"][0], oci.INDEX_TYPE))
        platforms = [m["platform"] for m in index["manifests"]]
        self.assertEqual(platforms, [{"architecture": "arm64", "os": "linux"},
                                     {"architecture": "amd64", "os": "linux"}])
        for entry, target in zip(index["manifests"], sorted(TARGETS)):
            manifest = json.loads(follow(entry, oci.MANIFEST_TYPE))
            config = json.loads(follow(manifest["config"], oci.CONFIG_TYPE))
            self.assertEqual(len(manifest["layers"]), 1)
            packed = follow(manifest["layers"][0], oci.LAYER_TYPE)
            # gzip's header: no name, no time.
            self.assertEqual(packed[3:8], b"\0\0\0\0\0")
            plain = gzip.decompress(packed)
            self.assertEqual(config["rootfs"], {"type": "layers",
                                                "diff_ids": ["sha256:" + hashlib.sha256(plain).hexdigest()]})
            self.assertEqual((config["architecture"], config["os"], config["created"]),
                             (entry["platform"]["architecture"], "linux", "2023-11-14T22:13:20Z"))
            self.assertEqual(config["config"]["Entrypoint"], [f"/{NAME}"])
            self.assertEqual(config["config"]["User"], "65534:65534")
            layer = members(plain)
            self.assertEqual({n: b for n, (_, b) in layer.items()}, shipped(target))
            for name, (member, _) in layer.items():
                self.assertEqual((member.mode, member.uid, member.gid, member.mtime, member.type),
                                 (0o755 if name == NAME else 0o644, 0, 0, STAMP, tarfile.REGTYPE), name)

    def test_the_arm_program_is_arm_v5(self):
        archive(self.dist / oci.archive_name(NAME, VERSION, "linux-arm"), "linux-arm")
        outer = members(self.image({"linux-arm": "armel"}))
        top = json.loads(outer["index.json"][1])
        digest = top["manifests"][0]["digest"].removeprefix("sha256:")
        index = json.loads(outer[f"blobs/sha256/{digest}"][1])
        self.assertEqual([m["platform"] for m in index["manifests"]],
                         [{"architecture": "arm", "os": "linux", "variant": "v5"}])

    def test_every_target_with_a_debian_architecture_has_a_platform(self):
        targets = sorted(p.stem for p in (TOP / "targets").glob("*.cmake"))
        architectures = oci.debian_architectures(TOP, targets)
        self.assertIn("linux-x86_64", architectures)
        self.assertNotIn("windows-x86_64", architectures)
        seen = set()
        for target, architecture in architectures.items():
            with self.subTest(target=target):
                where = json.dumps(oci.platform(architecture), sort_keys=True)
                self.assertNotIn(where, seen)
                seen.add(where)

    def test_refused(self):
        cases = [
            ("an unknown architecture", {"linux-x86_64": "mips64el"}, None,
             "no OCI platform is known for the Debian architecture mips64el"),
            ("two targets of one platform", {"linux-x86_64": "amd64", "linux-aarch64": "amd64"}, None,
             r"two targets would be the image of"),
            ("no Linux target", {}, None, "no Linux target"),
            ("an archive without its notices", TARGETS, "THIRD-PARTY-NOTICES",
             rf"holds no {NAME}-{VERSION}-linux-aarch64/{DOCS}/THIRD-PARTY-NOTICES$"),
            ("an archive without its program", TARGETS, f"bin/{NAME}", rf"holds no .*/bin/{NAME}$"),
        ]
        for what, architectures, skip, message in cases:
            with self.subTest(what):
                if skip:
                    archive(self.dist / oci.archive_name(NAME, VERSION, "linux-aarch64"), "linux-aarch64", (skip,))
                with self.assertRaisesRegex(Failure, message):
                    self.image(architectures)
        (self.dist / oci.archive_name(NAME, VERSION, "linux-aarch64")).unlink()
        with self.assertRaisesRegex(Failure, "cannot read"):
            self.image()

    @unittest.skipUnless(checkout.is_checkout(TOP), "the image is dated by a commit, which only a git checkout has")
    def test_the_same_bytes_for_everyone(self):
        # The checkout may be another user's (CI's read-only step), which
        # git reads only when told that it is safe.
        trusted = dict(os.environ, GIT_CONFIG_COUNT="1", GIT_CONFIG_KEY_0="safe.directory",
                       GIT_CONFIG_VALUE_0=str(TOP))
        commit = subprocess.run(["git", "-C", TOP, "rev-parse", "HEAD"], capture_output=True, text=True,
                                env=trusted, check=True).stdout.strip()
        made = []
        for umask, environment in ((0o022, {"TZ": "UTC0", "LC_ALL": "C.UTF-8"}),
                                   (0o077, {"TZ": "Pacific/Chatham", "LC_ALL": "fr_FR.UTF-8", "LANGUAGE": "fr"})):
            before = os.umask(umask)
            try:
                subprocess.run(["/usr/bin/python3", "-B", COMMAND, "--dist", self.dist, "--version", VERSION,
                                "--commit", commit, *(f"release-{t}" for t in TARGETS), "release-windows-x86_64"],
                               env=dict(trusted, **environment), check=True)
            finally:
                os.umask(before)
            image = self.dist / oci.image_name(NAME, VERSION)
            data = image.read_bytes()
            self.assertEqual((self.dist / f"{image.name}.sha256").read_text(),
                             f"{hashlib.sha256(data).hexdigest()}  {image.name}\n")
            made.append(data)
        self.assertEqual(made[0], made[1])


def skopeo(state, *arguments, **options):
    """skopeo, keeping its temporary files and its cache in state, as
    release/check-oci does (skopeo_environment there)."""
    environment = dict(os.environ, _CONTAINERS_ROOTLESS_UID="65534", XDG_DATA_HOME=str(state / "data"),
                       XDG_CONFIG_HOME=str(state / "config"), XDG_RUNTIME_DIR=str(state / "run"))
    (state / "tmp").mkdir(parents=True, exist_ok=True)
    return subprocess.run(["skopeo", "--tmpdir", state / "tmp", *arguments], env=environment, check=True, **options)


@unittest.skipIf(MISSING, f"needs {', '.join(MISSING)}")
class Registry(Fixture):
    """BUILDING's push with skopeo copy, to a registry of the test's own
    on 127.0.0.1, and the image pulled back by its digest."""

    def serve(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        config = self.scratch / "registry.yml"
        config.write_text(f"version: 0.1\nlog:\n  level: error\nstorage:\n  filesystem:\n"
                          f"    rootdirectory: {json.dumps(str(self.scratch / 'store'))}\n"
                          f"http:\n  addr: 127.0.0.1:{port}\n", "utf-8")
        log = open(self.scratch / "registry.log", "wb")
        self.addCleanup(log.close)
        server = subprocess.Popen([REGISTRY, "serve", config], stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        for _ in range(200):
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{port}/v2/").close()
                return f"127.0.0.1:{port}"
            except (urllib.error.URLError, ConnectionError):
                self.assertIsNone(server.poll(), (self.scratch / "registry.log").read_text())
                time.sleep(0.05)
        self.fail(f"the registry did not answer on 127.0.0.1:{port}")

    def test_pushed_and_pulled_back_by_digest(self):
        archive(self.dist / oci.archive_name(NAME, VERSION, "linux-arm"), "linux-arm")
        image = self.scratch / oci.image_name(NAME, VERSION)
        image.write_bytes(self.image(dict(TARGETS, **{"linux-arm": "armel"})))
        outer = members(image.read_bytes())
        index = json.loads(outer["index.json"][1])["manifests"][0]["digest"]
        registry = self.serve()
        state = self.scratch / "skopeo"
        skopeo(state, "copy", "--quiet", "--all", "--dest-tls-verify=false",
               f"oci-archive:{image}", f"docker://{registry}/{NAME}:{VERSION}")
        pulled = self.scratch / "pulled"
        skopeo(state, "copy", "--quiet", "--all", "--src-tls-verify=false",
               f"docker://{registry}/{NAME}@{index}", f"oci:{pulled}:{VERSION}")
        # The same index, and every blob as it was.
        self.assertEqual(json.loads((pulled / "index.json").read_bytes())["manifests"][0]["digest"], index)
        for blob in (pulled / "blobs" / "sha256").iterdir():
            self.assertEqual(blob.read_bytes(), outer[f"blobs/sha256/{blob.name}"][1], blob.name)
        self.assertEqual(sorted(f"blobs/sha256/{b.name}" for b in (pulled / "blobs" / "sha256").iterdir()),
                         sorted(n for n in outer if n.startswith("blobs/sha256/")))
        # The tag names the same index, and a platform picks its own image.
        for arch, variant in (("arm64", None), ("arm", "v7")):
            shown = skopeo(state, "inspect", "--tls-verify=false", "--override-os", "linux", "--override-arch", arch,
                           *(["--override-variant", variant] if variant else []),
                           "--config", f"docker://{registry}/{NAME}:{VERSION}", capture_output=True)
            self.assertEqual(json.loads(shown.stdout)["architecture"], arch)
