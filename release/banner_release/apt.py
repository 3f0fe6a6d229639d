"""The apt repository of the site: dists/stable, component main, over the
pool that keeps every release's .deb."""

import email.utils
import hashlib
from pathlib import Path

from debian import deb822

from . import tool

SUITE = Path("dists", "stable")


def pool(name):
    return Path("pool", "main", name[0], name)


def release_date(suite):
    """The epoch of the Date of a Release file that suite holds, else None."""
    release = suite / "Release"
    if not release.is_file():
        return None
    date = deb822.Release(release.read_text("utf-8")).get("Date")
    return int(email.utils.parsedate_to_datetime(date).timestamp()) if date else None


def write(site, name, url, epoch, keyring):
    """Writes the indexes of site's pool and the signed Release files,
    dated epoch."""
    suite = site / SUITE
    debs = site / pool(name)
    # The suite offers the architectures of the packages in its pool, as
    # each package names its own.
    architectures = sorted({
        tool.run(["dpkg-deb", "--field", deb, "Architecture"], f"dpkg-deb cannot read {deb}").decode().strip()
        for deb in sorted(debs.iterdir()) if deb.name.endswith(".deb")} if debs.is_dir() else set())
    for architecture in architectures:
        index = suite / "main" / f"binary-{architecture}"
        index.mkdir(parents=True, exist_ok=True)
        packages = tool.run(["apt-ftparchive", "--arch", architecture, "packages", pool(name).as_posix()],
                            "apt-ftparchive could not index the pool", cwd=site)
        (index / "Packages").write_bytes(packages)
        (index / "Packages.gz").write_bytes(tool.run(["gzip", "-9", "-n", "-c"], "gzip failed", input=packages))
        (index / "Packages.xz").write_bytes(tool.run(["xz", "-c"], "xz failed", input=packages))
    # The Release file lists what the suite holds: not the last one.
    suite.mkdir(parents=True, exist_ok=True)
    for old in ("Release", "InRelease", "Release.gpg"):
        (suite / old).unlink(missing_ok=True)
    date = email.utils.formatdate(epoch, usegmt=True).replace(" GMT", " UTC")
    options = {"Origin": name, "Label": name, "Suite": "stable", "Codename": "stable",
               "Architectures": " ".join(architectures), "Components": "main",
               "Description": f"{name}, from {url}", "Date": date, "Acquire-By-Hash": "yes",
               "MD5": "false", "SHA1": "false", "SHA512": "false"}
    release = tool.run(["apt-ftparchive"] + [f"-oAPT::FTPArchive::Release::{key}={value}"
                                             for key, value in options.items()] + ["release", "."],
                       "apt-ftparchive could not write the Release file", cwd=suite)
    (suite / "Release").write_bytes(release)
    # apt asks for an index by its hash when the Release file says so: the
    # old ones stay for those that read the Release before this one.
    for architecture in architectures:
        index = suite / "main" / f"binary-{architecture}"
        by_hash = index / "by-hash" / "SHA256"
        by_hash.mkdir(parents=True, exist_ok=True)
        for file in ("Packages", "Packages.gz", "Packages.xz"):
            data = (index / file).read_bytes()
            (by_hash / hashlib.sha256(data).hexdigest()).write_bytes(data)
    keyring.sign("--clearsign", "--output", suite / "InRelease", suite / "Release")
    keyring.sign("--armor", "--detach-sign", "--output", suite / "Release.gpg", suite / "Release")


def signed(site):
    """Each signature of the repository with what it signs (None: inline)."""
    suite = site / SUITE
    return [(suite / "Release.gpg", suite / "Release"), (suite / "InRelease", None)]
