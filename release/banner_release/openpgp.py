"""The OpenPGP key that signs the site, with gpg in a home of its own that
lives as long as the `with` block."""

import shutil
import subprocess
import tempfile
from pathlib import Path

from . import Failure, tool


def fingerprints(colons, kind):
    """The fingerprints of the primary keys of kind ("sec" or "pub") in
    gpg's --with-colons listing."""
    found, want = [], False
    for line in colons.decode("utf-8", "replace").splitlines():
        fields = line.split(":")
        if fields[0] in ("sec", "pub", "ssb", "sub"):
            want = fields[0] == kind
        elif fields[0] == "fpr" and want:
            found.append(fields[9])
            want = False
    return found


class Keyring:
    """gpg with the secret key of key_file alone."""

    def __init__(self, key_file, work):
        self.home = Path(tempfile.mkdtemp(prefix="gnupg-", dir=work))
        self.home.chmod(0o700)
        self.gpg = [tool.need("gpg", "gpg"), "--batch", "--quiet", "--homedir", self.home]
        try:
            tool.run(self.gpg + ["--import", "--", key_file], f"gpg cannot read the key {key_file}")
            listing = tool.run(self.gpg + ["--with-colons", "--list-secret-keys"], "gpg cannot list the key")
            found = fingerprints(listing, "sec")
            if len(found) != 1:
                raise Failure(f"{key_file} must hold one secret key, not {len(found)}")
        except BaseException:
            self.close()
            raise
        self.fingerprint = found[0]
        # The newest of the key's parts: no signature is dated before it.
        self.created = max(int(line.split(":")[5] or 0) for line in listing.decode().splitlines()
                           if line.split(":")[0] in ("sec", "ssb"))
        self.signed_at = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        if self.home.exists():
            for what in ("--kill", "all"), ("--remove-socketdir",):
                subprocess.run(["gpgconf", "--homedir", self.home, *what],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shutil.rmtree(self.home)

    def published(self, key_file):
        """The fingerprints of the primary keys in a public key file."""
        return fingerprints(tool.run(self.gpg + ["--with-colons", "--show-keys", "--", key_file],
                                     f"gpg cannot read {key_file}"), "pub")

    def export(self, armor):
        return tool.run(self.gpg + ["--export"] + (["--armor"] if armor else []) + [self.fingerprint],
                        "gpg cannot export the public key")

    def sign(self, *args):
        """gpg's signing with args, dated signed_at."""
        tool.run(self.gpg + ["--yes", "--faked-system-time", f"{self.signed_at}!", "--digest-algo", "SHA512",
                             "--local-user", self.fingerprint, *args], f"gpg could not sign {args[-1]}")
