import os
import shutil
from pathlib import Path
from unittest import mock

from banner_release import Failure, notices, placed

from .scratch import ScratchTest

FIXTURES = Path(__file__).resolve().parent / "notices"

# The memory map of GNU ld's map of a static program: what the checks read
# of it, since ld translates its headings and never these lines.  Sections
# of the toolchain's files, once named through GCC's own folders, once in
# a folder whose name holds parentheses as an archive member's do; one of
# a build tree's own object named by its absolute path (@BUILD@, in the
# scratch folder, whose name holds them too); and of the relative objects.
MEMORY_MAP = """\
Linker script and memory map

LOAD /usr/lib/musl/lib/rcrt1.o
 .text          0x0000000000001040       0x2c /usr/lib/musl/lib/rcrt1.o
 .text          0x0000000000001070      0x1f2 /usr/lib/musl/lib/libc.a(memcpy.lo)
 .text          0x0000000000001270       0x10 /usr/lib/gcc/x86_64-linux-gnu/12/../../../libgcc.a(_udivti3.o)
 .text          0x0000000000001280       0x10 CMakeFiles/class-banner.dir/src/main.cpp.o
 .text          0x0000000000001290       0x10 @BUILD@/generated.o
 .rodata.a_long_section_name
                0x00000000000012a0        0x8 /usr/lib/musl/lib/libc.a(fwrite.lo)
 .text          0x00000000000012b0        0x8 /opt/gcc (12)/lib/libgcc.a(_divdi3.o)
 *(.text.unlikely .text.*_unlikely .text.unlikely.*)
"""


class FilesTest(ScratchTest):
    def files(self, text):
        build = self.scratch / "build"
        path = self.scratch / "class-banner.map"
        path.write_text(text.replace("@BUILD@", str(build)))
        return placed.files(path, build)

    def test_the_files_placed_each_once_in_the_maps_order(self):
        self.assertEqual(self.files(MEMORY_MAP), [
            "/usr/lib/musl/lib/rcrt1.o", "/usr/lib/musl/lib/libc.a",
            "/usr/lib/gcc/x86_64-linux-gnu/12/../../../libgcc.a",
            "/opt/gcc (12)/lib/libgcc.a"])

    def test_the_same_whatever_the_headings_language(self):
        translated = MEMORY_MAP.replace("Linker script and memory map", "Guión del enlazador y mapa "
                                        "de memoria").replace("LOAD", "CARGAR")
        self.assertEqual(self.files(translated), self.files(MEMORY_MAP))

    def test_no_file_of_a_library(self):
        self.assertEqual(self.files(MEMORY_MAP.replace(" /", " @BUILD@/")), [])


class DpkgTest(ScratchTest):
    """With the fixtures' dpkg-query, which knows the files and packages of
    the table that it reads beside itself."""

    def setUp(self):
        super().setUp()
        bin = self.scratch / "bin"
        bin.mkdir()
        shutil.copy(FIXTURES / "dpkg-query", bin)
        (bin / "dpkg-table").write_text(
            "musl-dev:amd64\tmusl\t1.2.3-1\t1.2.3-1\t/usr/lib/musl/lib/libc.a\n"
            "libc6-dev:amd64, libc6-dev:i386\tglibc\t2.36-9\t1:2.36-9\t/usr/include/stdio.h\n"
            "libgcc-12-dev:amd64\tgcc-12\t12.2.0-14\t12.2.0-14\t"
            "/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a\n"
            # A package of its source's name and version, and one rebuilt
            # alone (a binNMU), whose source has a version of its own.
            "musl:amd64\tmusl\t1.2.3-1\t1.2.3-1\n"
            "gcc-mingw-w64-x86-64-win32-runtime\tgcc-mingw-w64\t25.2\t12.2.0-14+25.2+b1\n"
            # dpkg's line of a diversion, which names no owner.
            "diversion by dash from\t\t\t\t/usr/lib/diverted.a\n")
        patched = mock.patch.dict(os.environ, PATH=f"{bin}{os.pathsep}{os.environ['PATH']}")
        patched.start()
        self.addCleanup(patched.stop)
        self.doc = self.scratch / "doc"

    def test_owners_by_the_plain_path_else_the_linked_one(self):
        link = self.scratch / "lib" / "libgcc.a"
        link.parent.mkdir()
        link.symlink_to("/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a")
        found = placed.owners(["/usr/lib/musl/lib/../lib/libc.a", str(link), "/usr/include/stdio.h",
                               "/usr/lib/nowhere/libfoo.a", "/usr/lib/diverted.a"])
        self.assertEqual(list(found.values()), [
            placed.Owned("/usr/lib/musl/lib/libc.a", ("musl-dev:amd64",)),
            placed.Owned("/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a", ("libgcc-12-dev:amd64",)),
            placed.Owned("/usr/include/stdio.h", ("libc6-dev:amd64", "libc6-dev:i386")),
            placed.Owned("/usr/lib/nowhere/libfoo.a", ()), placed.Owned("/usr/lib/diverted.a", ())])

    def test_no_search_for_no_file(self):
        # dpkg-query refuses a search for nothing.
        with mock.patch.dict(os.environ, PATH=str(self.scratch)):
            self.assertEqual(placed.owners([]), {})

    def write_copyright(self, package, text):
        path = self.doc / package / "copyright"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def test_source(self):
        dep5 = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        cases = [
            # package, its copyright file, its Source
            ("musl-dev:amd64", f"{dep5}Upstream-Name: musl libc  \n\nFiles: *\n",
             ("musl", "1.2.3-1", "1.2.3", "musl libc")),
            ("musl-dev:amd64", f"{dep5}Source: x\n\nUpstream-Name: not the header's\n",
             ("musl", "1.2.3-1", "1.2.3", "musl")),
            ("musl-dev:amd64", "Upstream-Name: no DEP-5 file's\n", ("musl", "1.2.3-1", "1.2.3", "musl")),
            ("libgcc-12-dev:amd64", "Copyright (C) FSF\n\nGCC RUNTIME LIBRARY EXCEPTION\n",
             ("gcc-12", "12.2.0-14", "12.2.0", "GCC")),
            ("libgcc-12-dev:amd64", None, ("gcc-12", "12.2.0-14", "12.2.0", "gcc-12")),
            # Its epoch and its Debian revision are not upstream's.
            ("libc6-dev:amd64, libc6-dev:i386", "", ("glibc", "2.36-9", "2.36", "glibc")),
            ("musl:amd64", None, ("musl", "1.2.3-1", "1.2.3", "musl")),
            ("gcc-mingw-w64-x86-64-win32-runtime", None, ("gcc-mingw-w64", "25.2", "12.2.0", "gcc-mingw-w64")),
        ]
        for package, text, facts in cases:
            with self.subTest(package=package, text=text):
                copyright = self.doc / package.split(":")[0] / "copyright"
                if text is None:
                    copyright.unlink(missing_ok=True)
                else:
                    self.write_copyright(package.split(":")[0], text)
                self.assertEqual(placed.source(package, self.doc), (*facts[:3], str(copyright), facts[3]))

    def test_no_source_of_a_package_dpkg_does_not_know(self):
        with self.assertRaisesRegex(Failure, "cannot tell the source and version of libfoo$"):
            placed.source("libfoo", self.doc)

    def test_what_the_writers_golden_notices_give(self):
        # The checks' reading of the fixtures' copyright files finds every
        # line it expects, and the name and version of each, in the notices
        # that release/notices writes of them.
        shutil.copytree(FIXTURES / "doc", self.doc)
        (self.scratch / "bin" / "dpkg-table").write_text(
            "musl-dev:amd64\tmusl\t1.2.3-1\t1.2.3-1\n"
            "libc6-dev:amd64\tglibc\t2.36-9+deb12u15\t1:2.36-9+deb12u15\n"
            "libgcc-12-dev:amd64\tgcc-12\t12.2.0-14\t12.2.0-14\n")
        written = (FIXTURES / "expected" / "THIRD-PARTY-NOTICES").read_text().replace(
            "@GPL-3@", Path("/usr/share/common-licenses/GPL-3").read_text().strip("\n"))
        for component in notices.read_components(FIXTURES / "expected" / "components"):
            with self.subTest(component.source):
                source = placed.source(component.package, self.doc)
                self.assertIn(f"\n{source.name} {source.upstream}, from ", written)
                expected = placed.expected(placed.read(source.copyright), source.copyright,
                                           source.source, component.dep5.split(" and "))
                self.assertEqual(expected.untold, ())
                self.assertTrue(expected.lines)
                self.assertEqual([line for line in expected.lines if line not in written], [])
                for license in expected.full:
                    self.assertIn(placed.read(license).strip(placed.BLANKS), written)


DEP5 = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: musl

Files: debian/*
Copyright: 2013 Not This One
License: MIT

Files: *
Copyright: 2005-2020 Rich Felker <dalias@aerifal.cx>
           2005-2020 Many other contributors [see COPYRIGHT]; and more
License: MIT

Files: src/string/memcpy.c
Copyright: 2011 Some One
License: BSD-2-clause
 Redistribution and use [in source]; permitted.
 .
   Indented, kept stripped.

License: MIT
 Permission is hereby granted.
 .
 THE SOFTWARE IS PROVIDED "AS IS".

License: GPL-2+
 This program is free software.
 .
 On Debian systems, the full text is in /usr/share/common-licenses/GPL-2, and
 that of the LGPL in /usr/share/common-licenses/LGPL-2.1.
"""

GCC = """\
This is the Debian prepackaged version of the GNU compiler collection.

Copyright (C) 1986-2022 Free Software Foundation, Inc.
    All rights reserved.

Not a statement: Copyright (C) 2000 Someone Else.

GCC RUNTIME LIBRARY EXCEPTION

Version 3.1, 31 March 2009

0. Definitions.

2. No Weakening of GCC Copyleft.

The availability of this Exception does not imply any general presumption.

The libgcc library is licensed under the terms of the GPL.
"""


class ExpectedTest(ScratchTest):
    def test_expected(self):
        gpl_2 = "/usr/share/common-licenses/GPL-2"
        lgpl = "/usr/share/common-licenses/LGPL-2.1"
        gpl_3 = "/usr/share/common-licenses/GPL-3"
        statements = ("2005-2020 Rich Felker <dalias@aerifal.cx>",
                      "2005-2020 Many other contributors [see COPYRIGHT]; and more")
        mit = ("Permission is hereby granted.", 'THE SOFTWARE IS PROVIDED "AS IS".')
        bsd = ("Redistribution and use [in source]; permitted.", "Indented, kept stripped.")
        exception = ("GCC RUNTIME LIBRARY EXCEPTION", "Version 3.1, 31 March 2009", "0. Definitions.",
                     "2. No Weakening of GCC Copyleft.",
                     "The availability of this Exception does not imply any general presumption.")
        cases = [
            # copyright file, source, its licenses: lines, full texts, licenses with no text
            (DEP5, "musl", ["MIT"], (statements + mit, (), ())),
            # The paragraph that points to a license file stands for it, and
            # no other.
            (DEP5, "musl", ["BSD-2-clause", "GPL-2+"],
             (statements + bsd + ("This program is free software.",), (gpl_2, lgpl), ())),
            (DEP5, "musl", ["MIT", "BSD-3-clause", "GPL-3"],
             (statements + mit, (), ("BSD-3-clause", "GPL-3"))),
            (DEP5, "musl", [], (statements, (), ())),
            (GCC, "gcc-12", ["GPL-3+ with GCC-exception-3.1"],
             (("Copyright (C) 1986-2022 Free Software Foundation, Inc.", "All rights reserved.")
              + exception, (gpl_3,), ())),
            # A free-form file whole, its pointer to a license standing for
            # that license's text.
            (DEP5.replace("Format: ", "Formerly: "), "musl", ["musl"],
             (("Formerly: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
               "Upstream-Name: musl", "Files: debian/*", "Copyright: 2013 Not This One", "License: MIT",
               "Files: *", "Copyright: " + statements[0], statements[1], "License: MIT",
               "Files: src/string/memcpy.c", "Copyright: 2011 Some One", "License: BSD-2-clause",
               bsd[0], bsd[1], "License: MIT", mit[0], mit[1], "License: GPL-2+",
               "This program is free software."), (gpl_2, lgpl), ())),
            (GCC.replace("GCC RUNTIME LIBRARY EXCEPTION\n", ""), "gcc-12", ["gcc-12"],
             (("Copyright (C) 1986-2022 Free Software Foundation, Inc.", "All rights reserved.",
               "This is the Debian prepackaged version of the GNU compiler collection.",
               "Copyright (C) 1986-2022 Free Software Foundation, Inc.", "All rights reserved.",
               "Not a statement: Copyright (C) 2000 Someone Else.") + exception[1:] + (
               "The libgcc library is licensed under the terms of the GPL.",), (), ())),
        ]
        for text, source, licenses, (lines, full, untold) in cases:
            with self.subTest(text=text[:9], licenses=licenses):
                found = placed.expected(text, "copyright", source, licenses)
                self.assertEqual(found, (lines, full, untold))

    def test_refused(self):
        cases = [
            (DEP5.replace("Files: *\n", "Files: src/*\n"), ["MIT"],
             'copyright has no "Files: \\*" paragraph with a Copyright field'),
            (GCC.replace("GCC RUNTIME", "GCC's RUNTIME"), ["GPL-3+ with GCC-exception-3.1"],
             "copyright gives no GCC Runtime Library Exception"),
            (GCC.replace("2. No Weakening", "2. Cut"), ["GPL-3+ with GCC-exception-3.1"],
             "copyright gives no GCC Runtime Library Exception"),
        ]
        for text, licenses, message in cases:
            with self.subTest(message, text=text[:20]):
                with self.assertRaisesRegex(Failure, message):
                    placed.expected(text, "copyright", "musl", licenses)
