"""The release's OCI image: NAME-VERSION-oci.tar, an OCI image layout in
a tar file, whose index holds one image for each Linux target of the
release, each a single layer of the program that target's archive in
dist/ ships, its LICENSE and THIRD-PARTY-NOTICES beside it, and nothing
else.  Made from the shipped archives, so the image runs the very program
that was tested and shipped.

Every date is the commit's, every owner root, every mode fixed, the JSON
written with its members sorted and the gzip streams with no name and no
time: the same archives give the same bytes, in any directory, locale,
time zone and umask."""

import gzip
import hashlib
import io
import json
import subprocess
import tarfile
from datetime import datetime, timezone
from pathlib import Path

from . import Failure

# A Debian architecture, as targets/*.cmake name it
# (target_debian_architecture), and the OCI platform of its program: the
# architecture and variant as Go and the registries name them.  The 32-bit
# ARM program is ARMv5TE, which v5 says; the runtimes' matchers give a v5
# image to a request for v6 or v7 too.
PLATFORMS = {
    "amd64": {"architecture": "amd64"},
    "i386": {"architecture": "386"},
    "arm64": {"architecture": "arm64"},
    "armel": {"architecture": "arm", "variant": "v5"},
    "riscv64": {"architecture": "riscv64"},
    "ppc64el": {"architecture": "ppc64le"},
    "s390x": {"architecture": "s390x"},
}
# The image's user: nobody and nogroup, as most systems number them; the
# image has no /etc/passwd to name them by.
USER = "65534:65534"

OCI = "application/vnd.oci."
INDEX_TYPE = OCI + "image.index.v1+json"
MANIFEST_TYPE = OCI + "image.manifest.v1+json"
CONFIG_TYPE = OCI + "image.config.v1+json"
LAYER_TYPE = OCI + "image.layer.v1.tar+gzip"


def image_name(name, version):
    return f"{name}-{version}-oci.tar"


def archive_name(name, version, target):
    return f"{name}-{version}-{target}.tar.gz"


def debian_architectures(top, targets):
    """The Debian architecture of each of targets that has one (the Linux
    ones), as CMake reads it from the target's file in top/targets."""
    files = [Path(top, "targets", f"{t}.cmake") for t in targets]
    for file in files:
        if not file.is_file():
            raise Failure(f"no target file {file}")
    done = subprocess.run(["cmake", "-D", "TARGET_FILES=" + ";".join(map(str, files)),
                           "-D", "FACT=target_debian_architecture",
                           "-P", Path(top, "release", "target-facts.cmake")],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        said = " ".join(done.stderr.split())
        raise Failure(f"cannot read the targets' Debian architectures: {said}")
    return dict(line.split(" ", 1) for line in done.stdout.splitlines())


def platform(architecture):
    """The OCI platform of a Debian architecture's program."""
    if architecture not in PLATFORMS:
        raise Failure(f"no OCI platform is known for the Debian architecture {architecture}")
    return dict(PLATFORMS[architecture], os="linux")


def shipped_files(archive, name, version, target):
    """The program, LICENSE and THIRD-PARTY-NOTICES of a target's archive:
    their names in the image, and their bytes."""
    top = f"{name}-{version}-{target}"
    wanted = {f"{top}/bin/{name}": name,
              f"{top}/share/doc/{name}/LICENSE": "LICENSE",
              f"{top}/share/doc/{name}/THIRD-PARTY-NOTICES": "THIRD-PARTY-NOTICES"}
    found = {}
    try:
        with tarfile.open(archive, "r:gz") as tar:
            for member in tar:
                if member.name in wanted:
                    if not member.isreg():
                        raise Failure(f"{archive}: {member.name} is no file")
                    found[wanted[member.name]] = tar.extractfile(member).read()
    except (tarfile.TarError, EOFError, OSError) as error:
        raise Failure(f"cannot read {archive}: {error}")
    for path, as_named in wanted.items():
        if as_named not in found:
            raise Failure(f"{archive} holds no {path}")
    return found


def tar_bytes(entries, mtime):
    """A tar file of entries (name: (bytes, or None for a folder, mode)),
    in byte order of their names, each owned by root."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name in sorted(entries, key=lambda n: n.encode("utf-8")):
            data, mode = entries[name]
            info = tarfile.TarInfo(name)
            info.mode, info.mtime = mode, mtime
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if data is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def json_bytes(value):
    return json.dumps(value, sort_keys=True, separators=(",", ":")).encode("ascii")


def digest(data):
    return "sha256:" + hashlib.sha256(data).hexdigest()


def descriptor(media_type, data, **more):
    return dict(more, mediaType=media_type, digest=digest(data), size=len(data))


def created(timestamp):
    """A time in seconds since the epoch as OCI and SPDX write dates, in
    UTC."""
    return datetime.fromtimestamp(timestamp, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def image(dist, name, version, commit, timestamp, architectures):
    """The image layout's tar file, as bytes, of the archives in dist of
    the targets in architectures (target: Debian architecture)."""
    date = created(timestamp)
    annotations = {"org.opencontainers.image.created": date,
                   "org.opencontainers.image.revision": commit,
                   "org.opencontainers.image.title": name,
                   "org.opencontainers.image.version": version}
    blobs = {}

    def blob(data):
        blobs[digest(data)] = data
        return data

    manifests = []
    platforms = set()
    for target in sorted(architectures):
        where = platform(architectures[target])
        if json_bytes(where) in platforms:
            raise Failure(f"two targets would be the image of {json_bytes(where).decode()}")
        platforms.add(json_bytes(where))
        files = shipped_files(Path(dist, archive_name(name, version, target)), name, version, target)
        # The image's one layer: the files at its root.
        plain = tar_bytes({n: (data, 0o755 if n == name else 0o644) for n, data in files.items()}, timestamp)
        packed = blob(gzip.compress(plain, compresslevel=9, mtime=0))
        config = blob(json_bytes(dict(where, created=date, config={
            "Entrypoint": [f"/{name}"], "User": USER, "WorkingDir": "/",
            "Labels": annotations}, rootfs={"type": "layers", "diff_ids": [digest(plain)]},
            history=[{"created": date, "created_by": f"{name} {version} of {target}"}])))
        manifest = blob(json_bytes({
            "schemaVersion": 2, "mediaType": MANIFEST_TYPE,
            "config": descriptor(CONFIG_TYPE, config), "layers": [descriptor(LAYER_TYPE, packed)],
            "annotations": annotations}))
        manifests.append(descriptor(MANIFEST_TYPE, manifest, platform=where))
    if not manifests:
        raise Failure("the release has no Linux target: no image to make")
    # One index of the images, named by the layout's index as the
    # project's name and version are, which podman and skopeo take.
    index = blob(json_bytes({"schemaVersion": 2, "mediaType": INDEX_TYPE,
                             "manifests": manifests, "annotations": annotations}))
    top = {"schemaVersion": 2, "mediaType": INDEX_TYPE, "manifests": [descriptor(
        INDEX_TYPE, index, annotations={"org.opencontainers.image.ref.name": f"{name}:{version}"})]}
    entries = {"oci-layout": (json_bytes({"imageLayoutVersion": "1.0.0"}), 0o644),
               "index.json": (json_bytes(top), 0o644),
               "blobs": (None, 0o755), "blobs/sha256": (None, 0o755)}
    for key, data in blobs.items():
        entries["blobs/sha256/" + key.removeprefix("sha256:")] = (data, 0o644)
    return tar_bytes(entries, timestamp)
