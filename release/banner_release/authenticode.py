"""Authenticode signatures, made with osslsigncode from a PKCS#12 file
with an empty password: the .msi, and the program inside the Windows
.zip."""

import datetime
import os
import shutil
import tempfile

from . import Failure, tool


class Signer:
    def __init__(self, p12, name, url, epoch):
        for program, package in (("osslsigncode", "osslsigncode"), ("openssl", "openssl"), ("zip", "zip"),
                                 ("unzip", "unzip"), ("strip-nondeterminism", "strip-nondeterminism")):
            tool.need(program, package)
        self.p12, self.name, self.url = p12, name, url
        certificate = tool.run(["openssl", "pkcs12", "-in", p12, "-passin", "pass:", "-nokeys", "-clcerts"],
                               f"openssl cannot read the certificate in {p12}")
        start = tool.run(["openssl", "x509", "-noout", "-startdate"], f"openssl cannot read the certificate in {p12}",
                         input=certificate).decode().strip()
        start = datetime.datetime.strptime(start.removeprefix("notBefore="), "%b %d %H:%M:%S %Y GMT")
        # The signature is dated by the release, or by the certificate's
        # start if that is later.
        self.epoch = epoch
        self.signed_at = max(epoch, int(start.replace(tzinfo=datetime.timezone.utc).timestamp()))

    def sign(self, unsigned, signed):
        tool.run(["osslsigncode", "sign", "-pkcs12", self.p12, "-pass", "", "-h", "sha256", "-n", self.name,
                  "-i", self.url, "-time", str(self.signed_at), "-in", unsigned, "-out", signed],
                 f"osslsigncode could not sign {unsigned}")

    def sign_zip(self, archive):
        """Signs the program inside archive, in place; the archive keeps
        the release's times."""
        members = tool.run(["unzip", "-Z1", archive], f"unzip cannot read {archive}").decode().splitlines()
        exes = [member for member in members if member.endswith(f"/bin/{self.name}.exe")]
        if len(exes) != 1:
            raise Failure(f"{archive.name} holds {len(exes)} {self.name}.exe, not one")
        unpacked = tempfile.mkdtemp(prefix="unpacked-", dir=archive.parent)
        try:
            tool.run(["unzip", "-q", archive, exes[0], "-d", unpacked], f"unzip cannot unpack {archive}")
            exe = os.path.join(unpacked, exes[0])
            self.sign(exe, exe + ".signed")
            shutil.copymode(exe, exe + ".signed")
            os.replace(exe + ".signed", exe)
            os.utime(exe, (self.epoch, self.epoch))
            tool.run(["zip", "-q", "-X", archive.resolve(), exes[0]], f"zip cannot update {archive}", cwd=unpacked)
            tool.run(["strip-nondeterminism", "--type", "zip", "--timestamp", str(self.epoch), archive],
                     f"strip-nondeterminism failed on {archive}")
        finally:
            shutil.rmtree(unpacked)
        return exes[0]
