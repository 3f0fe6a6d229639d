"""The dnf repository of the site: every release's .rpm signed, in rpm/,
with its signed index, and the .repo file that names the site."""

from pathlib import Path

from . import tool

FOLDER = Path("rpm")


def sign(rpm, keyring):
    """Signs the .rpm in place, dated as keyring's signatures are."""
    # rpm takes its arguments for patterns: the file's own name is none.
    # Debian's rpm opens a database in the home folder unless told where:
    # the keyring's folder, which goes when publish ends.
    tool.run(["rpmsign", "--define", f"_dbpath {keyring.home}/rpmdb", "--define", f"_gpg_path {keyring.home}",
              "--define", f"_gpg_name {keyring.fingerprint}", "--define", f"__gpg {tool.need('gpg', 'gpg')}",
              "--define", f"_gpg_sign_cmd_extra_args --batch --faked-system-time {keyring.signed_at}!",
              "--addsign", f"./{rpm.name}"], f"rpmsign could not sign {rpm.name}", cwd=rpm.parent)


def write(site, name, url, epoch, keyring):
    folder = site / FOLDER
    folder.mkdir(exist_ok=True)
    tool.run(["createrepo_c", "--quiet", "--simple-md-filenames", "--no-database", "--general-compress-type",
              "gz", "--revision", str(epoch), "--set-timestamp-to-revision", "."],
             "createrepo_c could not index rpm/", cwd=folder)
    repomd = folder / "repodata" / "repomd.xml"
    keyring.sign("--armor", "--detach-sign", "--output", f"{repomd}.asc", repomd)
    (site / f"{name}.repo").write_text(
        f"[{name}]\nname={name}\nbaseurl={url}/rpm/\nenabled=1\ngpgcheck=1\nrepo_gpgcheck=1\n"
        f"gpgkey={url}/{name}.asc\nskip_if_unavailable=False\n", "utf-8")


def signed(site):
    repomd = site / FOLDER / "repodata" / "repomd.xml"
    return [(repomd.with_name(f"{repomd.name}.asc"), repomd)]
