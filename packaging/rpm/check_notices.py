"""The RPM package's part of the notices test (../notices/check-notices):
it provides bundled(<name>) = <version>, upstream's, for each source whose
code is in the program (written by at-pack.cmake), lists LICENSE and
THIRD-PARTY-NOTICES as its license files, and carries THIRD-PARTY-NOTICES;
its License names every license that the notices found for the code in
the program, and the notices' list of components is the one that the map
shows here.  Facts: RPM_FILE and RPM."""

import re

from banner_release import tool


def check(test, facts):
    name = facts["RPM_FILE"]
    rpm = test.package(name)

    def query(*what):
        # rpm reads a package's path as a pattern: it is given from its
        # own folder.  Debian's rpm keeps a database in the home folder
        # unless told where: in the test's own folder.
        return tool.run([facts["RPM"], "--dbpath", test.work / "rpmdb", "--query", "--package",
                         f"./{name}", *what], f"rpm cannot query {rpm}", cwd=test.packages).decode()

    test.same_set(f"{name} provides", re.findall(r"bundled\([^\n]*", query("--provides")),
                  [f"bundled({s.name}) = {s.upstream}" for s in test.sources.values()])
    test.same_set("the notices' components are", [c.source for c in test.components],
                  list(test.sources))
    license = query("--queryformat=%{LICENSE}")
    test.licenses_named(f"{name}: the License", license, "spdx")
    test.status(f"{name}: License: {license}")
    test.same_set(f"{name} has as license files", re.findall(r"[^\n]+", query("--licensefiles")),
                  [f"/usr/{test.docdir}/LICENSE", f"/usr/{test.docdir}/THIRD-PARTY-NOTICES"])

    payload = tool.run([tool.need("rpm2archive", "rpm2cpio"), "--nocompression", "-"],
                       f"rpm2archive cannot unpack {rpm}", input=rpm.read_bytes())
    test.check(name, test.member(payload, f"usr/{test.docdir}/THIRD-PARTY-NOTICES"))
