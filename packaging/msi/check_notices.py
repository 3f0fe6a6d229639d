"""The Windows installer's part of the notices test
(../notices/check-notices): its THIRD-PARTY-NOTICES.  Facts: MSI, the
installer's file name, and MSIEXTRACT."""

from banner_release import tool


def check(test, facts):
    msi = test.package(facts["MSI"])
    # msiextract names each file that it writes, relative to its folder.
    unpacked = test.work / "msi"
    written = tool.run([facts["MSIEXTRACT"], "--directory", unpacked, msi], f"cannot unpack {msi}")
    found = [unpacked / line for line in written.decode().split("\n")
             if line == "THIRD-PARTY-NOTICES" or line.endswith("/THIRD-PARTY-NOTICES")]
    notices = found[0] if found and found[0].is_file() else None
    test.check(facts["MSI"], notices.read_text("utf-8", "surrogateescape") if notices else None)
