import unittest

from banner_release import Failure, linkmap

# An excerpt of GNU ld's map of a static program, as ld writes it in C:
# the members taken (one on two lines, its name being long), the memory
# map's placed sections, and the files loaded.
MAP = """\
Archive member included to satisfy reference by file (symbol)

/usr/lib/musl/lib/libc.a(memcpy.lo)
                              CMakeFiles/class-banner.dir/src/main.cpp.o (memcpy)
/usr/lib/musl/lib/libc.a(__libc_start_main.lo)
                              /usr/lib/musl/lib/rcrt1.o (__libc_start_main)
/usr/lib/gcc/x86_64-linux-gnu/12/../../../x86_64-linux-gnu/libgcc.a(_udivti3.o)
                              /usr/lib/musl/lib/libc.a(memcpy.lo) (__udivti3)
/usr/lib/musl/lib/libc.a(memcpy.lo)
                              /usr/lib/musl/lib/libc.a(exit.lo) (memcpy)

Discarded input sections

 .text          0x0000000000000000        0x0 /usr/lib/musl/lib/rcrt1.o

Memory Configuration

Name             Origin             Length             Attributes
*default*        0x0000000000000000 0xffffffffffffffff

Linker script and memory map

LOAD /usr/lib/musl/lib/rcrt1.o
LOAD CMakeFiles/class-banner.dir/src/main.cpp.o
LOAD /usr/lib/musl/lib/libc.a
LOAD /usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o
LOAD /usr/lib/x86_64-linux-gnu/libstdc++.so.6.0.30
LOAD /usr/lib/x86_64-linux-gnu/libm.so
LOAD linker stubs
LOAD /usr/lib/musl/lib/rcrt1.o
 .text          0x0000000000001040       0x2c /usr/lib/musl/lib/rcrt1.o
 .text          0x0000000000001070      0x1f2 /usr/lib/musl/lib/libc.a(memcpy.lo)
 .text          0x0000000000001270       0x10 /usr/lib/gcc/x86_64-linux-gnu/12/../../../x86_64-linux-gnu/libgcc.a(_udivti3.o)
"""

# The same map as ld writes it in Spanish: its headings translated, and so
# the list of the members taken unread.
TRANSLATED = MAP.replace("Archive member included to satisfy reference by file (symbol)",
                         "Se incluyó el miembro del archivo para satisfacer la referencia por "
                         "fichero (símbolo)")


class ReadTest(unittest.TestCase):
    def test_members_then_objects_each_once(self):
        libgcc = "/usr/lib/gcc/x86_64-linux-gnu/12/../../../x86_64-linux-gnu/libgcc.a"
        self.assertEqual(linkmap.read(MAP, "class-banner.map"), [
            linkmap.Linked("/usr/lib/musl/lib/libc.a",
                           ("memcpy.lo", "__libc_start_main.lo", "memcpy.lo")),
            linkmap.Linked(libgcc, ("_udivti3.o",)),
            linkmap.Linked("/usr/lib/musl/lib/rcrt1.o", None),
            linkmap.Linked("CMakeFiles/class-banner.dir/src/main.cpp.o", None),
            linkmap.Linked("/usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o", None),
        ])

    def test_refused(self):
        cases = {
            "translated": (TRANSLATED, "places code of /usr/lib/musl/lib/libc.a in the program"),
            "not a map": ("int main() {}\n", "names no linked file"),
            "empty": ("", "names no linked file"),
        }
        for case, (text, message) in cases.items():
            with self.subTest(case), self.assertRaises(Failure) as raised:
                linkmap.read(text, "build 100%/class-banner.map")
            self.assertIn(message, str(raised.exception))
            self.assertIn("build 100%/class-banner.map", str(raised.exception))
