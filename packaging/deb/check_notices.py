"""The Debian packages' part of the notices test (../notices/check-notices):
each package's THIRD-PARTY-NOTICES; its copyright file, with a DEP-5
paragraph for each source whose code is in the program, and a paragraph
for the program, after the others that match it, whose License names
every license that the notices found for its code; and its
Static-Built-Using field (written by normalize.cmake), which names exactly
those sources with their exact versions.  Facts: DEBS (the packages' file
names, "|"-separated), DPKG_DEB, and PROGRAM, the program's path in the
package (usr/bin/<name>)."""

import re

from banner_release import tool


def check(test, facts):
    built_using = [f"{name} (= {source.version})" for name, source in test.sources.items()]
    program = facts["PROGRAM"]
    for deb_name in facts["DEBS"].split("|"):
        deb = test.package(deb_name)
        payload = tool.run([facts["DPKG_DEB"], "--fsys-tarfile", deb], f"cannot unpack {deb}")
        test.check(deb_name, test.member(payload, f"usr/{test.docdir}/THIRD-PARTY-NOTICES"))

        copyright = test.member(payload, f"usr/{test.docdir}/copyright") or ""
        for name in test.sources:
            if not re.search(rf"\nFiles: {re.escape(name)}/[^\n]*\n(  [^\n]*\n)*Copyright: ", copyright):
                test.error(f"{deb_name}: the copyright file has no paragraph for {name}, whose code "
                           "is in the program")
        paragraph = re.search(rf"\n\nFiles: {re.escape(program)}\n(Copyright:[^\n]*\n( [^\n]*\n)*)"
                              r"License: ([^\n]*)\n", copyright)
        if not paragraph:
            test.error(f"{deb_name}: the copyright file has no paragraph for {program}")
        else:
            test.licenses_named(f"{deb_name}: the License of {program}'s paragraph", paragraph[3],
                                "dep5")

        field = tool.run([facts["DPKG_DEB"], "--field", deb, "Static-Built-Using"],
                         f"dpkg-deb cannot read {deb}'s fields").decode().strip()
        test.same_set(f"{deb_name}: Static-Built-Using names", field.split(", ") if field else [],
                      built_using)
