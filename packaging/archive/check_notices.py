"""The archive's part of the notices test (../notices/check-notices): its
THIRD-PARTY-NOTICES.  Fact: ARCHIVE, the archive's file name."""

import re


def check(test, facts):
    name = facts["ARCHIVE"]
    top = re.sub(r"\.(tar\.gz|zip)$", "", name)
    test.check(name, test.member(test.package(name), f"{top}/{test.docdir}/THIRD-PARTY-NOTICES"))
