"""The winget manifests of the site: for each release with a Windows
.msi or .zip, the three files of a multi-file manifest of winget's
schema 1.6.0 (version, default locale, installer), in
winget/manifests/c/class-banner/class-banner/<version>/, the folder that
`winget install --manifest` takes.  The installers are the files as the
site gives them, signed, by their SHA-256: the .msi (wix, for the
machine) with the product and upgrade codes read from it, and the .zip
with the program inside it, portable, by the command name.

winget reads YAML.  The manifests are written by the small emitter
below, every value a double-quoted string, after the data passes
winget's own schema."""

from pathlib import Path

from . import Failure, tool, windows

FOLDER = Path("winget")
VERSION = "1.6.0"
LOCALE = "en-US"
SCHEMA = f"winget/manifest.{{kind}}.{VERSION}.json"


def folder(package, version):
    """Where winget's own repository keeps the manifests of a package
    identifier's version."""
    return FOLDER.joinpath("manifests", package[0].lower(), *package.split("."), version)


def msi_codes(msi):
    """The ProductCode and UpgradeCode of the .msi's Property table."""
    tool.need("msiinfo", "msitools")
    table = tool.run(["msiinfo", "export", msi, "Property"], f"msiinfo cannot read the Property table of {msi.name}")
    # Two header lines of column names and types, the table's name and
    # key, then a row a line, tab-separated, with DOS line ends; the codes
    # are ASCII, whatever code page the other values are in.
    rows = table.decode("utf-8", "replace").split("\r\n")[3:]
    properties = dict(row.split("\t", 1) for row in rows if "\t" in row)
    codes = {key: properties.get(key) for key in ("ProductCode", "UpgradeCode")}
    for key, value in codes.items():
        if not value:
            raise Failure(f"{msi.name} has no {key}")
    return codes


def manifests(url, version, files):
    """The manifests of the release (files: the site's paths of its
    files), by file name, as JSON values; {} if it has no Windows file."""
    found = windows.installers(files)
    first = (found["msi"] + found["zip"])[:1]
    if not first:
        return {}
    facts = windows.facts(files, first[0][0])
    name = facts["name"]
    # winget names a package Publisher.Name, where neither holds a blank:
    # the project publishes itself.
    identifier = f"{name}.{name}"
    package = {"PackageIdentifier": identifier, "PackageVersion": version}
    entries = []
    for msi, architecture in found["msi"]:
        codes = msi_codes(msi)
        entries.append({"Architecture": architecture, "InstallerType": "wix", "Scope": "machine",
                        "InstallerUrl": f"{url}/{msi.name}", "InstallerSha256": windows.sha256(msi),
                        "ProductCode": codes["ProductCode"],
                        "AppsAndFeaturesEntries": [{"UpgradeCode": codes["UpgradeCode"]}]})
    for archive, architecture in found["zip"]:
        entries.append({"Architecture": architecture, "InstallerType": "zip", "NestedInstallerType": "portable",
                        "NestedInstallerFiles": [{"RelativeFilePath": "\\".join(windows.program(archive, name)),
                                                  "PortableCommandAlias": name}],
                        "InstallerUrl": f"{url}/{archive.name}", "InstallerSha256": windows.sha256(archive)})
    common = {"ManifestVersion": VERSION}
    return {
        f"{identifier}.yaml": dict(package, DefaultLocale=LOCALE, ManifestType="version", **common),
        f"{identifier}.locale.{LOCALE}.yaml": dict(
            package, PackageLocale=LOCALE, Publisher=facts["publisher"], PackageName=name, PackageUrl=url,
            License=facts["license"], ShortDescription=facts["summary"], Moniker=name,
            ManifestType="defaultLocale", **common),
        f"{identifier}.installer.yaml": dict(package, Installers=entries, ManifestType="installer", **common)}


def scalar(text):
    """text as a YAML double-quoted scalar: every character that YAML does
    not print as it is, and the quote and backslash, escaped."""
    if not isinstance(text, str):
        raise Failure(f"a winget manifest holds {text!r}, not a string")
    out = []
    for char in text:
        code = ord(char)
        if char in '"\\':
            out.append("\\" + char)
        elif 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xD7FF or 0xE000 <= code <= 0xFFFD and code != 0xFEFF \
                or code >= 0x10000:
            out.append(char)
        else:
            out.append(f"\\u{code:04X}")
    return '"' + "".join(out) + '"'


def emit(value, indent=""):
    """The lines of a mapping whose values are strings, mappings or lists
    of mappings, in its own order, two blanks an indent."""
    lines = []
    for key, item in value.items():
        if isinstance(item, list):
            lines.append(f"{indent}{key}:")
            for element in item:
                inner = emit(element, indent + "    ")
                lines += [f"{indent}  - {inner[0].lstrip()}"] + inner[1:]
        elif isinstance(item, dict):
            lines += [f"{indent}{key}:"] + emit(item, indent + "  ")
        else:
            lines.append(f"{indent}{key}: {scalar(item)}")
    return lines


def text(manifest):
    """The manifest as its file holds it, named by its schema for editors."""
    schema = f"https://aka.ms/winget-manifest.{manifest['ManifestType'].lower()}.{VERSION}.schema.json"
    return "\n".join([f"# yaml-language-server: $schema={schema}", *emit(manifest), ""])


def write(site, url, version, files):
    """Writes the release's manifests into site, each checked first."""
    made = manifests(url, version, files)
    for file, manifest in made.items():
        windows.check(manifest, SCHEMA.format(kind=manifest["ManifestType"]), f"the winget manifest {file}")
    if made:
        where = site / folder(next(iter(made.values()))["PackageIdentifier"], version)
        where.mkdir(parents=True, exist_ok=True)
        for file, manifest in made.items():
            (where / file).write_text(text(manifest), "utf-8")
