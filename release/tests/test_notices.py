import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

from banner_release import Failure, notices

from .scratch import ScratchTest

HERE = Path(__file__).resolve().parent
COMMAND = HERE.parent / "notices"
FIXTURES = HERE / "notices"
# What the fake dpkg-query knows: package, source, source version, version,
# then the files it installed.
DPKG = {
    "musl-dev:amd64": ["musl", "1.2.3-1", "1.2.3-1",
                       "/usr/lib/musl/lib/rcrt1.o", "/usr/lib/musl/lib/libc.a"],
    "libc6-dev:amd64": ["glibc", "2.36-9+deb12u15", "1:2.36-9+deb12u15",
                        "/usr/lib/x86_64-linux-gnu/libnss_files.a"],
    "libgcc-12-dev:amd64": ["gcc-12", "12.2.0-14", "12.2.0-14",
                            "/usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o",
                            "/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a"],
}
OUTPUTS = ["THIRD-PARTY-NOTICES", "copyright", "copyright-paragraphs", "components",
           "components.cmake"]

# GCC's copyright file is no DEP-5 file: its runtime library exception is
# copied from its title to the end of its section 2.
GCC = (FIXTURES / "doc" / "libgcc-12-dev" / "copyright").read_text()
GPL_3 = Path("/usr/share/common-licenses/GPL-3").read_bytes().strip(b"\n")


class NoticesTest(ScratchTest):
    def setUp(self):
        super().setUp()
        self.doc = self.scratch / "doc"
        shutil.copytree(FIXTURES / "doc", self.doc)
        self.build = self.scratch / "build"
        self.build.mkdir()
        self.map = self.build / "class-banner.map"
        text = (FIXTURES / "class-banner.map").read_text()
        self.map.write_text(text.replace("@BUILD@", str(self.build)))
        self.out = self.scratch / "out"
        self.out.mkdir()
        self.bin = self.scratch / "bin"
        self.bin.mkdir()
        shutil.copy(FIXTURES / "dpkg-query", self.bin)
        self.dpkg = {package: list(facts) for package, facts in DPKG.items()}

    def run_command(self):
        (self.bin / "dpkg-table").write_text(
            "".join("\t".join([p, *facts]) + "\n" for p, facts in self.dpkg.items()))
        env = dict(os.environ, PATH=f"{self.bin}{os.pathsep}{os.environ['PATH']}")
        return subprocess.run(
            [sys.executable, "-B", str(COMMAND), "--map", str(self.map), "--build-dir",
             str(self.build), "--output-dir", str(self.out), "--program", "usr/bin/class-banner",
             "--copyright-head", str(FIXTURES / "copyright.head"), "--copyright-root", str(self.doc)],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, encoding="utf-8")

    def test_writes_the_golden_files(self):
        done = self.run_command()
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        for name in OUTPUTS:
            with self.subTest(name):
                expected = (FIXTURES / "expected" / name).read_bytes()
                # GCC's license as base-files gives it, not a copy of it.
                expected = expected.replace(b"@DOC@", str(self.doc).encode()).replace(b"@GPL-3@", GPL_3)
                self.assertEqual((self.out / name).read_bytes(), expected)
        self.assertEqual(sorted(os.listdir(self.out)), sorted(OUTPUTS))
        # Written again only when they change, so the build makes nothing
        # again for nothing.
        times = {name: (self.out / name).stat().st_mtime_ns for name in OUTPUTS}
        for name in OUTPUTS:
            os.utime(self.out / name, ns=(1, 1))
        self.assertEqual(self.run_command().returncode, 0)
        self.assertEqual({name: (self.out / name).stat().st_mtime_ns for name in OUTPUTS},
                         dict.fromkeys(times, 1))

    def refusals(self):
        """Each way to break the fixtures, and what the command says then."""
        musl = self.doc / "musl-dev" / "copyright"
        dep5 = musl.read_text()

        def edit(old, new):
            self.assertIn(old, dep5)
            return lambda: musl.write_text(dep5.replace(old, new))

        def translate():
            self.map.write_text(self.map.read_text().replace(
                "Archive member included to satisfy reference by file (symbol)",
                "Se incluyó el miembro del archivo para satisfacer la referencia"))
        cases = {}
        # Each component's, DEP-5 or free-form: nothing is released without it.
        for package in ("musl-dev", "libc6-dev", "libgcc-12-dev"):
            copyright = self.doc / package / "copyright"
            missing = f"{copyright} is missing or empty"
            cases[f"{package}: empty copyright file"] = (lambda file=copyright: file.write_text(" \n\n"),
                                                         missing)
            cases[f"{package}: no copyright file"] = (copyright.unlink, missing)
        cases.update({
            "malformed DEP-5 file": (edit("License: public-domain\n", ""),
                                     f"{musl} is not a DEP-5 copyright file"),
            "license unknown to SPDX": (edit("License: MIT\n\n", "License: Foo\n foo\n\n"),
                                        f"{musl} names the license 'Foo'"),
            "license without text": (edit("License: MIT\n Permission", "License: X\n Permission"),
                                     "under the license 'MIT', and gives no text for it"),
            "missing common license": (edit("common-licenses/BSD", "common-licenses/No-such"),
                                       "common-licenses/No-such, which is missing"),
            "file of no package": (lambda: self.dpkg["musl-dev:amd64"].pop(),
                                   "/usr/lib/musl/lib/libc.a is linked into the program, but no "
                                   "installed Debian package provides it"),
            "translated map": (translate, "was the map written in another language than C?"),
            "no map": (self.map.unlink, f"There is no linker map {self.map}"),
        })
        return cases

    def test_refused(self):
        for case in self.refusals():
            with self.subTest(case):
                self.setUp()
                breaking, message = self.refusals()[case]
                breaking()
                done = self.run_command()
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertTrue(done.stderr.startswith("notices: "), done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(os.listdir(self.out), [])

    def write_gcc(self, text):
        copyright = self.scratch / "gcc-copyright"
        copyright.write_text(text)
        component = notices.Component("gcc-12", "12.2.0-14", "libgcc-12-dev:amd64",
                                      str(copyright), "12.2.0", "GCC",
                                      files=["/usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o"])
        notices.Writer("usr/bin/class-banner", "x86_64-linux-gnu").write(component)
        return component

    def test_gcc_runtime_exception(self):
        gcc = self.write_gcc(GCC)
        self.assertEqual((gcc.dep5, gcc.spdx), ("GPL-3+ with GCC-exception-3.1",
                                                "GPL-3.0-or-later WITH GCC-exception-3.1"))
        self.assertEqual(gcc.statements,
                         "Copyright (C) 1986-2022 Free Software Foundation, Inc.\n"
                         "All rights reserved.\n")
        start = GCC.index("GCC RUNTIME")
        end = GCC.index("\n\nThe libgcc library")
        self.assertEqual(gcc.texts, f"-------- GPL-3, the full text:\n\n{GPL_3.decode()}\n\n-------- GCC "
                         f"Runtime Library Exception 3.1, the full text:\n\n{GCC[start:end]}")
        self.assertIn("GCC Runtime Library\n  Exception 3.1, whose text follows", gcc.about)

    def test_gcc_runtime_exception_cut_short(self):
        with self.assertRaisesRegex(Failure, "is not there to be copied"):
            self.write_gcc(GCC.replace("2. No Weakening of GCC Copyleft.", "2. Cut."))


class AppliesTest(ScratchTest):
    def test_patterns(self):
        # pattern, triple, whether it covers a linked memcpy.lo
        cases = [
            ("*", "x86_64-linux-gnu", True),
            ("src/string/memcpy.c", "x86_64-linux-gnu", True),
            ("src/string/mem*.c", "x86_64-linux-gnu", True),
            ("src/string/arm/memcpy.S", "arm-linux-gnueabihf", True),
            ("src/string/arm/memcpy.S", "x86_64-linux-gnu", False),
            ("arch/x86_64/memcpy.s", "x86_64-linux-gnu", True),
            ("arch/aarch64/memcpy.s", "x86_64-linux-gnu", False),
            ("src/string/*", "x86_64-linux-gnu", False),
            ("src/string/memcpy.c.orig", "x86_64-linux-gnu", False),
            ("src/string/memcp?.c", "x86_64-linux-gnu", False),
        ]
        component = notices.Component("musl", "1.2.3-1", "musl-dev", "copyright", "1.2.3", "musl",
                                      stems=["memcpy", "exit"])
        for pattern, triple, covers in cases:
            with self.subTest(pattern=pattern, triple=triple):
                writer = notices.Writer("usr/bin/class-banner", triple)
                self.assertEqual(writer.applies(component, [pattern]), covers)


class Components(ScratchTest):
    @unittest.skipUnless(shutil.which("cmake"), "no cmake on PATH")
    def test_cmake_reads_each_value_as_written(self):
        values = ["]]", "]=]", "a]", "a]=", "]==]b]=]", "${HOME} $ENV{PATH} @x@ \\", "tea;milk",
                  '"q" (x) # y', "\nline", "\rline\r", "", "élève"]
        found = [notices.Component(f"s{i}", v, v, v, v, v, spdx=v, dep5=v)
                 for i, v in enumerate(values)]
        path = self.scratch / "components.cmake"
        path.write_bytes(notices.components_cmake(found).encode("utf-8"))
        show = self.scratch / "show.cmake"
        show.write_text('include("${FILE}")\n'
                        'foreach(source IN LISTS notices_components)\n'
                        '  foreach(field IN LISTS FIELDS)\n'
                        '    string(HEX "${notices_${field}_${source}}" hex)\n'
                        '    message("${source} ${field} ${hex}")\n'
                        '  endforeach()\n'
                        'endforeach()\n')
        fields = notices.COMPONENT_FIELDS[1:]
        done = subprocess.run(["cmake", f"-DFILE={path}", f"-DFIELDS={';'.join(fields)}",
                               "-P", str(show)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, encoding="utf-8")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr.splitlines(),
                         [f"{c.source} {f} {getattr(c, f).encode().hex()}" for c in found for f in fields])
        with self.assertRaisesRegex(Failure, "holds a CR LF"):
            notices.cmake_bracket("line\r\n")

    def test_read_as_written(self):
        path = self.scratch / "components"
        path.write_bytes((HERE / "sbom" / "components").read_bytes())
        found = notices.read_components(path)
        self.assertEqual([(c.source, c.package, c.spdx) for c in found],
                         [("gcc-12", "libgcc-12-dev:amd64", "GPL-3.0-or-later WITH GCC-exception-3.1"),
                          ("mingw-w64", "mingw-w64-x86-64-dev", "ZPL-2.1 AND MIT"),
                          ("musl", "musl-dev:amd64", "MIT OR BSD-2-Clause")])
        self.assertEqual(notices.components_text(found), path.read_text("utf-8"))
        for text, message in [("a\tb\n", "line 1, is not 8 fields"),
                              ("\t" * 7 + "\na\n", "line 2, is not 8 fields"),
                              ("\t" * 7, "does not end with a whole line")]:
            with self.subTest(text=text):
                path.write_text(text)
                with self.assertRaisesRegex(Failure, message):
                    notices.read_components(path)
