#!/usr/bin/env bash
# build-package.sh FOLDER: makepkg builds the Arch Linux package in FOLDER,
# which holds the PKGBUILD, the archive it names and makepkg.conf, dated
# by SOURCE_DATE_EPOCH; then packs it again, as makepkg packs, with
# .BUILDINFO naming the build folders that Arch's own build roots have,
# /build and /startdir, in place of FOLDER, whose name differs at every
# build.  Run by make-package.cmake, as a user other than root, as
# makepkg wants, with the environment that it gives.
set -euo pipefail
fail() {
    echo "build-package.sh: $*" >&2
    exit 1
}
[[ $# == 1 || ($# == 2 && $1 == --repack) ]] || fail "usage: $0 FOLDER"
[[ -n ${SOURCE_DATE_EPOCH-} ]] || fail "SOURCE_DATE_EPOCH is not set"
# What makepkg and the repacking write, the same whatever the umask.
umask 0022

# entries: every entry of the current folder, sorted byte by byte, the
# package's own files first, as makepkg lists them.
entries() {
    (
        export LC_COLLATE=C
        shopt -s dotglob globstar
        printf '%s\0' **/*
    )
}

if [[ $1 == --repack ]]; then
    # Under fakeroot, as makepkg packs: the files keep the owner root
    # that they have in the package.
    package=$2
    # The compressor that makepkg used, from the settings that it read.
    # shellcheck source=makepkg.conf
    source "${package%/*}/makepkg.conf"
    tree=$package.repack
    rm -rf -- "$tree"
    mkdir -- "$tree"
    cd -- "$tree"
    bsdtar -xpf "$package"
    sed -i -e 's|^builddir = .*|builddir = /build|' -e 's|^startdir = .*|startdir = /startdir|' .BUILDINFO
    if ! grep -qx 'builddir = /build' .BUILDINFO || ! grep -qx 'startdir = /startdir' .BUILDINFO; then
        fail ".BUILDINFO of $package names no builddir and startdir"
    fi
    touch -h -d "@$SOURCE_DATE_EPOCH" .BUILDINFO
    entries | LANG=C bsdtar -cnf - --format=mtree \
        --options='!all,use-set,type,uid,gid,mode,time,size,md5,sha256,link' \
        --null --files-from - --exclude .MTREE | gzip -c -f -n >"$package.mtree"
    mv -- "$package.mtree" .MTREE
    touch -h -d "@$SOURCE_DATE_EPOCH" .MTREE
    entries | LANG=C bsdtar --no-fflags --no-read-sparse -cnf - --null --files-from - |
        "${COMPRESSZST[@]}" >"$package"
    cd ..
    rm -rf -- "$tree"
    exit
fi

cd -- "$1"
makepkg --config "$PWD/makepkg.conf" --nodeps --noprogressbar
packages=(*.pkg.tar.zst)
[[ ${#packages[@]} == 1 && -f ${packages[0]} ]] || fail "makepkg made ${packages[*]}, not one package"
fakeroot -- bash "$0" --repack "$PWD/${packages[0]}"
