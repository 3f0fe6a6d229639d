"""The notices of the third-party code that the linker put into the
program.  Which code that is, the linker's map says (linkmap); whose it is
and on what terms, the copyright file of the Debian package that installed
each library or object file.  Nothing is listed by hand, so a new
toolchain, a new processor or one more library brings its own notice, or
stops the release.

A DEP-5 copyright file is read with python3-debian; a file that it finds
not machine-readable (GCC's) is read as free text, the one special case.

The linked files are toolchain paths such as /usr/lib/<triple>/libc.a, the
same on every machine with the same packages; the build tree's own objects
are the program's and are left out, so no build path gets into the
notices."""

import io
import os
import re
import textwrap
from dataclasses import dataclass, field
from pathlib import Path

from debian import copyright as dep5

from . import Failure, linkmap, tool

COMMON_LICENSES = "/usr/share/common-licenses"
GCC_EXCEPTION = "GCC RUNTIME LIBRARY EXCEPTION"
GCC_LAST_SECTION = "No Weakening of GCC Copyleft."
STATEMENT = r"Copyright (\([Cc]\)|©) "
# The SPDX names of the licenses that Debian's copyright files name; the
# public domain is no license.  A license not here stops the build, so that
# no package's license metadata leaves it out.
SPDX_NAMES = {
    "Expat": "MIT",
    "MIT": "MIT",
    "BSD-2-clause": "BSD-2-Clause",
    "BSD-3-clause": "BSD-3-Clause",
    "ISC": "ISC",
    "ZPL-2.1": "ZPL-2.1",
    "GPL-3+ with GCC-exception-3.1": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "public-domain": "",
}
INTRODUCTION = """\
Besides its own code, which is under the license in LICENSE, the program
of this package holds code from the following components, linked into it
when it was built, in the files named, as the toolchain provided them.
Each component's section names the copyright holders of that code and
gives the full text of each license it is under, as the copyright file of
the Debian package that provided it gives them, or, for a license that
the file names without giving its text, as Debian's base-files package
gives it.
"""


def owners(paths):
    """For each absolute path, the installed package that holds it as
    dpkg-query names it (package:arch when several architectures have it),
    or "" if none does, and the path by which dpkg knows it: the path made
    plain, or the one that its symbolic links lead to.  One search for them
    all: each reads dpkg's whole list."""
    candidates = {}
    for path in paths:
        # By the names alone, as the toolchain's own folders put ".." there
        # ("lib/gcc/<triple>/12/../../..").
        normal = os.path.normpath(path)
        candidates[path] = (normal, os.path.realpath(normal))
    owner = {}
    # Its status says only whether it found every one of them.
    searched = tool.dpkg_query("--search", *dict.fromkeys(c for pair in candidates.values() for c in pair))
    for line in searched.stdout.split("\n"):
        found = re.fullmatch(r"(.+): (/.*)", line)
        # A diversion's lines name no owner.
        if found and not line.startswith("diversion by "):
            owner[found[2]] = found[1].split(", ")[0]
    return {path: next(((owner[c], c) for c in pair if owner.get(c)), ("", pair[0]))
            for path, pair in candidates.items()}


def parse_copyright(text, path):
    """The DEP-5 copyright file text as python3-debian reads it, or None for
    a file in a form of its own; refuses one that claims the form and breaks
    it."""
    try:
        return dep5.Copyright(io.StringIO(text))
    except dep5.NotMachineReadableError:
        return None
    except (dep5.Error, ValueError) as error:
        raise Failure(f"{path} is not a DEP-5 copyright file python3-debian can read: "
                      + " ".join(str(error).split()))


def read_text(path):
    """The file's text, or "" if there is no such file."""
    try:
        return Path(path).read_bytes().decode("utf-8")
    except FileNotFoundError:
        return ""
    except UnicodeDecodeError as error:
        raise Failure(f"{path} is not UTF-8: {error}")


# A line of the file components, a component each, in this order (the
# SBOM reads it; components.cmake gives the same to the formats' fields).
COMPONENT_FIELDS = ("source", "version", "package", "copyright", "upstream", "name", "spdx", "dep5")


@dataclass
class Component:
    """A Debian source package whose code is in the program."""
    source: str
    version: str
    package: str
    copyright: str
    upstream: str
    # Upstream's, which Writer.write finds in the copyright file.
    name: str = ""
    files: list = field(default_factory=list)
    stems: list = field(default_factory=list)
    licenses: list = field(default_factory=list)
    statements: str = ""
    texts: str = ""
    holders: str = ""
    about: str = ""
    spdx: str = ""
    dep5: str = ""


def component(package, root):
    """What dpkg says of the package: its source package and exact version,
    as Debian's Built-Using fields name them; its upstream version (no
    epoch, no Debian revision); and its copyright file under root."""
    shown = tool.dpkg_query("--show", "--showformat=${source:Package}\t${source:Version}\t${Version}",
                            package)
    fields = re.fullmatch(r"([^\t]+)\t([^\t]+)\t([^\t]+)", shown.stdout)
    if shown.returncode != 0 or not fields:
        raise Failure(f"dpkg-query cannot tell the source and version of {package}")
    upstream = re.sub(r"-[^-]*\Z", "", re.sub(r"\A[0-9]+:", "", fields[3]))
    return Component(fields[1], fields[2], package, f"{root}/{package.split(':')[0]}/copyright",
                     upstream)


def components(linked, build_dir, root):
    """The components whose code the linked files (linkmap.read) put into
    the program, sorted by source, and the triple of the toolchain's
    library folder."""
    found = {}
    triple = ""
    build = os.path.normpath(build_dir)
    toolchain = [f for f in linked
                 if f.path.startswith("/") and not Path(os.path.normpath(f.path)).is_relative_to(build)]
    owned = owners([f.path for f in toolchain])
    for linked_file in toolchain:
        package, shown = owned[linked_file.path]
        if not package:
            raise Failure(
                f"{shown} is linked into the program, but no installed Debian package provides "
                "it (dpkg-query --search), so its copyright and license are unknown. Link only "
                "libraries installed from Debian packages.")
        this = component(package, root)
        known = found.setdefault(this.source, this)
        if known.package != package:
            raise Failure(
                f"Two packages of the source {this.source}, {known.package} and {package}, "
                "provide code linked into the program: give each its notice first.")
        # The linked files' names less their extension, for the licenses.
        if linked_file.members is not None:
            known.stems += [re.sub(r"\.[^.]*\Z", "", m) for m in linked_file.members]
            known.files.append(member_list(shown, linked_file.members))
        else:
            known.stems.append(re.sub(r"\.[^.]*\Z", "", Path(shown).name))
            known.files.append(shown)
        in_triple = re.match(r"/usr/lib/([^/]+-[^/]+)/", shown)
        if not triple and in_triple:
            triple = in_triple[1]
    return [found[s] for s in sorted(found)], triple


def member_list(archive, members):
    """The archive's members, sorted, a few to a line, under its name."""
    lines = textwrap.wrap(" ".join(sorted(set(members))), 71, break_long_words=False,
                          break_on_hyphens=False)
    return f"{archive}, its members:" + "".join(f"\n    {line}" for line in lines)


def indent(text):
    """text as the continuation lines of a DEP-5 field: each line after a
    space, a blank line as a lone "."."""
    first, *rest = text.rstrip("\n").split("\n")
    return " " + first + "".join("\n " + (line if line.strip(" \t") else ".") for line in rest)


def plain(text):
    """The text that a DEP-5 field's continuation lines stand for: each
    line less its first space, " ." a blank line."""
    out = ""
    for line in text.split("\n"):
        if re.fullmatch(r"[ \t]*\.?[ \t]*", line):
            out += "\n"
        else:
            out += (line[1:] if line[:1] in (" ", "\t") else line) + "\n"
    return out.strip("\n")


class Writer:
    """Writes the notices of the components, one at a time."""

    def __init__(self, program, triple):
        self.program = program
        self.triple = triple
        self.paragraphs = ""
        self.license_blocks = {}

    def full_text(self, component, name):
        """The text of the license that base-files installs as
        /usr/share/common-licenses/<name>, under a heading."""
        path = Path(COMMON_LICENSES, name)
        if not path.is_file():
            raise Failure(
                f"{component.copyright} gives the license of {component.source}'s code as the "
                f"text of {path}, which is missing: reinstall base-files.")
        return f"-------- {name}, the full text:\n\n" + read_text(path).strip("\n")

    def self_contained(self, component, text):
        """text, plain, with each pointer to a license in
        /usr/share/common-licenses/, which is on no system but Debian's,
        replaced by that license's full text: the paragraph that names it
        keeps its sentences before the one that does.  A license that the
        text names twice is written once."""
        out = ""
        given = []
        for block in re.split(r"\n(?:[ \t]*\n)+", text):
            at = block.find(COMMON_LICENSES)
            if at < 0:
                out += block + "\n\n"
                continue
            named = [m[0] for m in re.finditer(
                COMMON_LICENSES + r"/[A-Za-z0-9+_-]+(\.[A-Za-z0-9+_-]+)*", block)]
            if not named:
                raise Failure(f"{component.copyright} points to {COMMON_LICENSES} for a license "
                              f"of {component.source} without naming the file: \"{block}\"")
            before = re.match(r"(.*[.:])[ \t\n]", block[:at], re.DOTALL)
            if before:
                out += before[1] + "\n\n"
            for path in named:
                real = os.path.realpath(path)
                if real not in given:
                    given.append(real)
                    out += self.full_text(component, path[len(COMMON_LICENSES) + 1:]) + "\n\n"
        return out.rstrip("\n")

    def applies(self, component, patterns):
        """Whether the code in the program of component is under a DEP-5
        Files paragraph with these patterns: "*" covers all that no other
        paragraph names; a pattern covers a linked file of the same name
        less its extension (memcpy.lo, from src/string/arm/memcpy.S), if
        its folders name no processor or the toolchain's (the triple's
        first word begins with it).  Whole folders (crt/*) are not told
        apart: musl's and MinGW-w64's are in the public domain, which no
        license names."""
        for pattern in patterns:
            if pattern == "*":
                return True
            file_name = pattern.rsplit("/", 1)[-1]
            if file_name == "*":
                continue
            processor = re.match(r"src/[^/]+/([^/*]+)/|arch/([^/*]+)/", pattern)
            if processor and not self.triple.startswith(processor[1] or processor[2]):
                continue
            stem = re.escape(re.sub(r"\.[^.]*\Z", "", file_name)).replace(r"\*", "[^/]*")
            if any(re.fullmatch(stem, linked, re.DOTALL) for linked in component.stems):
                return True
        return False

    def machine_readable(self, component, parsed, comment):
        """A DEP-5 file gives its paragraphs, its patterns under the source's
        name, less its header and Debian's own packaging; the first gains a
        comment on what is linked."""
        inline = {}
        standalone = {}
        # The header comes first.
        for paragraph in list(parsed.all_paragraphs())[1:]:
            block = paragraph.dump().strip("\n")
            name = paragraph.license.synopsis
            if isinstance(paragraph, dep5.LicenseParagraph):
                # A license named by two components is written once, and
                # only if both give the same text.
                standalone[name] = block[block.find("\n"):] if "\n" in block else ""
                known = self.license_blocks.setdefault(name, block)
                if known is block:
                    self.paragraphs += f"\n{block}\n"
                elif known != block:
                    raise Failure(f"{component.copyright} and another copyright file give "
                                  f"different texts for the license '{name}'.")
                continue
            patterns = list(paragraph.files)
            if patterns[0].startswith("debian/"):
                continue
            fields = paragraph._underlying_paragraph
            files_field = fields.get_kvpair_element("Files").convert_to_text()
            if not block.startswith(files_field.rstrip("\n")):
                raise Failure(f"{component.copyright}: a Files paragraph begins with another field")
            rest = block[len(files_field) - 1:]
            copyright = raw_value(fields, "Copyright")
            if patterns == ["*"]:
                component.holders = copyright
            if self.applies(component, patterns):
                component.licenses.append(name)
                component.statements += re.sub(r"\n[ \t]*", "\n", plain(copyright)) + "\n"
                # A license's text in the paragraph itself serves for it;
                # paragraphs that give the same name different texts give
                # them all.
                text = raw_value(fields, "License")
                if "\n" in text:
                    text = text[text.find("\n"):]
                    if name not in inline:
                        inline[name] = text
                    elif text not in inline[name]:
                        inline[name] += "\n ." + text
            files = "\n       ".join(f"{component.source}/{p}" for p in patterns)
            self.paragraphs += f"\nFiles: {files}{rest}"
            if comment:
                self.paragraphs += f"\nComment:\n{indent(comment)}"
                comment = ""
            self.paragraphs += "\n"
        # The text of each license of the code in the program: the one in
        # its Files paragraph, or else the License paragraph of its name;
        # of a combination (A and B, A or B), each one's.
        names = []
        for expression in component.licenses:
            names += re.sub(" (and|or) ", ";", expression).replace(", ", ";").split(";")
        texts = ""
        for name in dict.fromkeys(names):
            license = plain(inline.get(name, standalone.get(name, "")))
            if not license.strip(" \t\n"):
                raise Failure(f"{component.copyright} puts code of {component.source} in the "
                              f"program under the license '{name}', and gives no text for it.")
            texts += f"\n\n-------- {name}:\n\n" + self.self_contained(component, license)
        component.texts = texts.lstrip("\n")

    def free_form(self, component, text, gcc_runtime, comment):
        """Any other file gives one paragraph: its first copyright
        statement, and the whole file as the license text."""
        # The paragraph of the first statement, from the line it is on.
        found = re.search(r"[^\n]*" + STATEMENT + r"[^\n]*(\n[^\n]+)*", text)
        first = found[0] if found else ""
        holder = re.sub(r"[ \t]*\n[ \t]*", " ", re.sub(r"\A[^\n]*?" + STATEMENT, "", first))
        license = "GPL-3+ with GCC-exception-3.1" if gcc_runtime else component.source
        component.licenses.append(license)
        component.holders = holder
        if gcc_runtime:
            # libgcc is GCC's: its statement, the GPL's text, and the
            # exception's, which the file gives from its title to the end
            # of its section 2.
            component.statements = re.sub(r"\n[ \t]*", "\n", first).strip() + "\n"
            exception = re.search(GCC_EXCEPTION + ".*?" + re.escape(GCC_LAST_SECTION)
                                  + r"[^\n]*\n+[^\n]+(\n[^\n]+)*", text, re.DOTALL)
            if not exception:
                raise Failure(
                    f"{component.copyright} names GCC's runtime library exception, and its "
                    f"text, from its title to section 2, \"{GCC_LAST_SECTION}\", is not there "
                    "to be copied.")
            component.texts = (self.full_text(component, "GPL-3") + "\n\n-------- GCC Runtime "
                               "Library Exception 3.1, the full text:\n\n" + exception[0])
        else:
            # A file of its own form: which of its terms cover the code in
            # the program, only a reader can tell, so all of it is given.
            for line in re.finditer(r"[^\n]*" + STATEMENT + r"[^\n]*", text):
                component.statements += line[0].strip() + "\n"
            component.texts = (f"-------- {component.name}'s terms, as its copyright file "
                               "gives them:\n\n" + self.self_contained(component, text))
        self.paragraphs += (f"\nFiles: {component.source}/*\nCopyright: {holder}\n"
                            f"License: {license}\n{indent(text)}\nComment:\n{indent(comment)}\n")

    def write(self, component):
        text = read_text(component.copyright)
        if not text.strip(" \t\n"):
            raise Failure(
                f"{component.copyright} is missing or empty, and it is the only source of the "
                f"copyright and license of {component.source}, whose code is linked into the "
                f"program: nothing is released without it. Reinstall {component.package} "
                f"(apt-get install --reinstall {component.package}).")
        text = text.rstrip("\n") + "\n"
        parsed = parse_copyright(text, component.copyright)
        gcc_runtime = GCC_EXCEPTION in text
        # Upstream's name: Debian names GCC's sources gcc-14, gcc-14-cross,
        # gcc-mingw-w64.
        if parsed and parsed.header.upstream_name:
            component.name = parsed.header.upstream_name
        else:
            component.name = "GCC" if gcc_runtime else component.source
        linked = "\n  ".join(component.files)
        component.about = (f"{component.name} {component.upstream}, from Debian's "
                           f"{component.package} (source {component.source} "
                           f"{component.version}):\n  {linked}")
        comment = f"Linked statically into {self.program}: {component.about}"
        if gcc_runtime:
            # GCC's runtime ships under the GPL with the GCC Runtime Library
            # Exception, which lets the program be conveyed on the program's
            # own terms, with no notice; it is named all the same, so nobody
            # has to wonder what the GPL'd code in the program is doing there.
            # The notices give the exception's text in the component's
            # section; the Debian copyright file, in GCC's paragraph.
            runtime = ("GCC's runtime library: GPL-3 or later, with the GCC Runtime Library "
                       "Exception 3.1, whose text {}: it lets the program be conveyed on terms "
                       "of its own, and asks for no notice.")
            wrap = textwrap.TextWrapper(70, initial_indent="  ", subsequent_indent="  ").fill
            comment += "\n" + wrap(runtime.format("GCC's copyright file gives"))
            component.about += "\n" + wrap(runtime.format("follows"))
        if parsed:
            self.machine_readable(component, parsed, comment)
        else:
            self.free_form(component, text, gcc_runtime, comment)
        dep5_names = list(dict.fromkeys(component.licenses))
        # A free-form copyright file names no license that SPDX lists; its
        # whole text is the license, under a name of its own.
        spdx = {component.source: f"LicenseRef-{component.source}", **SPDX_NAMES}
        for license in dep5_names:
            if license not in spdx:
                raise Failure(f"{component.copyright} names the license '{license}' for code "
                              "in the program, and no SPDX name is known for it: add it to "
                              "release/banner_release/notices.py.")
        component.spdx = " AND ".join(dict.fromkeys(spdx[n] for n in dep5_names if spdx[n]))
        component.dep5 = " and ".join(dep5_names)


def notices(components):
    """THIRD-PARTY-NOTICES: each component, what of it is in the program,
    whose it is and under which licenses, and their full texts, so that the
    notices stand alone on any system."""
    out = INTRODUCTION
    for c in components:
        licenses = c.dep5
        if c.spdx and c.spdx != c.dep5:
            licenses += f" (SPDX: {c.spdx})"
        # One holder may be named by several paragraphs, or sections.
        statements = "\n  ".join(dict.fromkeys(c.statements.rstrip("\n").split("\n")))
        out += (f"\n======== {c.name} {c.upstream}\n\n{c.about}\n\nCopyright:\n  {statements}"
                f"\n\nLicense: {licenses}\n\n{c.texts}\n")
    return out


def debian_copyright(head_path, program, components, paragraphs):
    """The Debian package's copyright file: the program's own, head_path,
    then the paragraph that matches the program, after the head's own,
    which it overrides there: the program's copyright and license, and
    every component's; then the components' paragraphs."""
    head = read_text(head_path).rstrip("\n")
    fields = re.search(r"\nCopyright: *([^\n]+)\nLicense: *([^\n]+)", head)
    if not fields:
        raise Failure(f"{head_path} has no Copyright and License fields to begin with")
    holders = fields[1]
    licenses = [fields[2]]
    for c in components:
        holders += "\n " + re.sub(r"[ \t]*\n[ \t]*", "\n ", c.holders)
        licenses += c.dep5.split(" and ")
    named = ", ".join(f"{c.name} {c.upstream}" for c in components)
    comment = indent("The program holds code of these components, linked into it statically, "
                     f"whose paragraphs follow: {named}.")
    return (f"{head}\n\nFiles: {program}\nCopyright: {holders}\n"
            f"License: {' and '.join(dict.fromkeys(licenses))}\nComment:\n{comment}\n\n{paragraphs}")


def raw_value(fields, name):
    """A field's value as the file writes it, continuation lines and all,
    or "" if the paragraph has none, from python3-debian's round-trip
    paragraph (the one under a debian.copyright paragraph)."""
    if name not in fields:
        return ""
    text = fields.get_kvpair_element(name).convert_to_text()
    return text[len(name) + 1:].lstrip(" \t").rstrip("\n")


def write(map_path, build_dir, program, copyright_head, root):
    """The notices' files, by name (BUILDING.md, "Third-party notices"):
    THIRD-PARTY-NOTICES, copyright-paragraphs (the components' DEP-5
    paragraphs), components, components.cmake and, with copyright_head,
    copyright."""
    try:
        text = Path(map_path).read_bytes().decode("utf-8", errors="surrogateescape")
    except FileNotFoundError:
        raise Failure(f"There is no linker map {map_path}: the program must be linked with "
                      f"-Wl,-Map={map_path} for its notices to be found.")
    found, triple = components(linkmap.read(text, map_path), build_dir, root)
    writer = Writer(program, triple)
    for c in found:
        writer.write(c)
    paragraphs = writer.paragraphs.lstrip("\n")
    files = {"copyright-paragraphs": paragraphs, "THIRD-PARTY-NOTICES": notices(found),
             "components": components_text(found), "components.cmake": components_cmake(found)}
    if copyright_head:
        files["copyright"] = debian_copyright(copyright_head, program, found, paragraphs)
    return files


def components_text(components):
    """The file components: a line of COMPONENT_FIELDS a component."""
    return "".join("\t".join(getattr(c, f) for f in COMPONENT_FIELDS) + "\n" for c in components)


def components_cmake(components):
    """The file components.cmake: notices_components, the list of the
    components' sources, and for each SOURCE and each other field of
    COMPONENT_FIELDS, notices_<field>_<SOURCE>, set in CMake."""
    lines = ["# The components whose code is in the program, as release/notices found them.\n",
             "set(notices_components" + "".join(" " + cmake_bracket(c.source) for c in components)
             + ")\n"]
    for c in components:
        lines += [f"set({cmake_bracket(f'notices_{f}_{c.source}')} {cmake_bracket(getattr(c, f))})\n"
                  for f in COMPONENT_FIELDS[1:]]
    return "".join(lines)


def cmake_bracket(text):
    """text as a CMake bracket argument, which CMake takes as it is, with no
    ';', '$' or '\\' read: with as many '=' as it takes for its closing
    bracket to be nowhere in the text nor to begin at its end, and a line
    feed at its start kept behind one that CMake drops.  CMake reads a CR LF
    in it as a line feed, so a text that holds one is refused."""
    if "\r\n" in text:
        raise Failure(f"{text!r} holds a CR LF, which CMake would read as a line feed")
    level = ""
    while f"]{level}]" in text + "]":
        level += "="
    first = "\n" if text.startswith("\n") else ""
    return f"[{level}[{first}{text}]{level}]"


def read_components(path):
    """The components of the file path, as components_text() wrote them:
    each a Component with the fields of COMPONENT_FIELDS."""
    try:
        text = Path(path).read_bytes().decode("utf-8", errors="surrogateescape")
    except FileNotFoundError:
        raise Failure(f"{path} is missing: build the project (its third-party-notices target) first")
    found = []
    for number, line in enumerate(text.split("\n")[:-1], 1):
        fields = line.split("\t")
        if len(fields) != len(COMPONENT_FIELDS):
            raise Failure(f"{path}, line {number}, is not {len(COMPONENT_FIELDS)} fields "
                          f"separated by tabs: {line}")
        found.append(Component(**dict(zip(COMPONENT_FIELDS, fields))))
    if not text.endswith("\n") and text:
        raise Failure(f"{path} does not end with a whole line")
    return found
