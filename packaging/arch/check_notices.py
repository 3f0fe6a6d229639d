"""The Arch Linux package's part of the notices test
(../notices/check-notices): it carries THIRD-PARTY-NOTICES, and its
license fields name every license that the notices found for the code in
the program (written by from-archive.cmake).  Facts: ARCH_FILE, and ZSTD,
which unpacks it."""

from banner_release import tool


def check(test, facts):
    name = facts["ARCH_FILE"]
    arch = test.package(name)
    payload = tool.run([facts["ZSTD"], "--decompress", "--stdout", arch], f"cannot unpack {arch}")
    test.check(name, test.member(payload, f"usr/{test.docdir}/THIRD-PARTY-NOTICES"))
    info = test.member(payload, ".PKGINFO") or ""
    licenses = " AND ".join(line.removeprefix("license = ") for line in info.split("\n")
                            if line.startswith("license = "))
    test.licenses_named(f"{name}: the licenses", licenses, "spdx")
    test.status(f"{name}: licenses: {licenses}")
