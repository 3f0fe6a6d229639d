"""Authenticode signatures, made with osslsigncode from a PKCS#12 file
with an empty password: the .msi, and the program inside the Windows
.zip; with an RFC 3161 timestamp if given a time-stamping service, so
that Windows accepts them after the certificate expires."""

import datetime
import filecmp
import os
import shutil
import subprocess
import tempfile

from . import Failure, tool


class Signer:
    def __init__(self, p12, name, url, epoch, timestamp):
        for program, package in (("osslsigncode", "osslsigncode"), ("openssl", "openssl"), ("zip", "zip"),
                                 ("unzip", "unzip"), ("strip-nondeterminism", "strip-nondeterminism")):
            tool.need(program, package)
        self.p12, self.name, self.url, self.timestamp = p12, name, url, timestamp
        certificate = tool.run(["openssl", "pkcs12", "-in", p12, "-passin", "pass:", "-nokeys", "-clcerts"],
                               f"openssl cannot read the certificate in {p12}")
        start = tool.run(["openssl", "x509", "-noout", "-startdate"], f"openssl cannot read the certificate in {p12}",
                         input=certificate).decode().strip()
        start = datetime.datetime.strptime(start.removeprefix("notBefore="), "%b %d %H:%M:%S %Y GMT")
        # The signature is dated by the release, or by the certificate's
        # start if that is later.
        self.epoch = epoch
        self.signed_at = max(epoch, int(start.replace(tzinfo=datetime.timezone.utc).timestamp()))

    def same_unsigned(self, first, second):
        """Whether two signed files are the same but for their signatures."""
        with tempfile.TemporaryDirectory(prefix="unsigned-", dir=os.path.dirname(first)) as work:
            stripped = []
            for number, path in enumerate((first, second)):
                out = os.path.join(work, str(number))
                if subprocess.run(["osslsigncode", "remove-signature", "-in", path, "-out", out],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
                    return False
                stripped.append(out)
            return filecmp.cmp(*stripped, shallow=False)

    def sign_file(self, unsigned, signed, published):
        """Signs unsigned into signed.  A timestamp is never the same twice:
        with one, the file published already (published), signed for the
        same bytes, is taken as it is."""
        tool.run(["osslsigncode", "sign", "-pkcs12", self.p12, "-pass", "", "-h", "sha256", "-n", self.name,
                  "-i", self.url, "-time", str(self.signed_at)]
                 + (["-ts", self.timestamp] if self.timestamp else []) + ["-in", unsigned, "-out", signed],
                 f"osslsigncode could not sign {unsigned}{' with a timestamp from ' + self.timestamp if self.timestamp else ''}")
        if self.timestamp and published is not None and self.same_unsigned(signed, published):
            shutil.copyfile(published, signed)

    def _member(self, archive, member, folder):
        tool.run(["unzip", "-q", archive, member, "-d", folder], f"unzip cannot unpack {archive}")
        return os.path.join(folder, member)

    def sign_zip(self, archive, published):
        """Signs the program inside archive, in place; the archive keeps
        the release's times.  published: the archive as the site gives it
        already, if it does (see sign_file)."""
        members = tool.run(["unzip", "-Z1", archive], f"unzip cannot read {archive}").decode().splitlines()
        exes = [member for member in members if member.endswith(f"/bin/{self.name}.exe")]
        if len(exes) != 1:
            raise Failure(f"{archive.name} holds {len(exes)} {self.name}.exe, not one")
        unpacked = tempfile.mkdtemp(prefix="unpacked-", dir=archive.parent)
        try:
            exe = self._member(archive, exes[0], unpacked)
            theirs = None
            if published is not None and exes[0] in tool.run(["unzip", "-Z1", published],
                                                             f"unzip cannot read {published}").decode().splitlines():
                theirs = self._member(published, exes[0], os.path.join(unpacked, "published"))
            self.sign_file(exe, exe + ".signed", theirs)
            shutil.copymode(exe, exe + ".signed")
            os.replace(exe + ".signed", exe)
            os.utime(exe, (self.epoch, self.epoch))
            tool.run(["zip", "-q", "-X", archive.resolve(), exes[0]], f"zip cannot update {archive}", cwd=unpacked)
            tool.run(["strip-nondeterminism", "--type", "zip", "--timestamp", str(self.epoch), archive],
                     f"strip-nondeterminism failed on {archive}")
        finally:
            shutil.rmtree(unpacked)
        return exes[0]
