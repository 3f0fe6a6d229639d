#!/usr/bin/env bash
# in-throwaway-root.sh WORK_DIR SOURCE_DIR BUILD_DIR COMMAND...: run COMMAND,
# as root, in a copy of this system that is thrown away when it ends: an
# overlay of / whose changes go to a tmpfs, in a mount namespace of its own,
# so that installing and purging a package there leaves the machine's own
# dpkg database and files as they were, whatever else runs beside it.
# SOURCE_DIR and BUILD_DIR are the trees that COMMAND reads and writes, seen
# at the same paths inside.
set -euo pipefail
if (($# < 4)); then
    echo "usage: $0 WORK_DIR SOURCE_DIR BUILD_DIR COMMAND..." >&2
    exit 2
fi
work=$1 source=$2 build=$3
shift 3
rm -rf -- "$work"
mkdir -p -- "$work"
# Mounts made here must not reach the system's own mount namespace.  In a
# chroot (a build root made by mmdebstrap), / is no mount point that could
# be made private: the work folder, made a mount point of its own, is.
exec unshare --mount --propagation unchanged --fork -- bash -euc '
    work=$1 source=$2 build=$3
    shift 3
    if ! mount --make-rprivate / 2>/dev/null; then
        mount --bind "$work" "$work"
        mount --make-private "$work"
    fi
    mount -t tmpfs -o mode=0755 throwaway-root "$work"
    cd "$work"
    mkdir changes scratch root
    # Relative paths: the overlay options cannot quote a comma or a colon
    # in the build path.
    mount -t overlay -o lowerdir=/,upperdir=changes,workdir=scratch throwaway-root root
    mount --rbind /dev root/dev
    mount --rbind /proc root/proc
    for tree in "$source" "$build"; do
        mkdir -p "root$tree"
        mount --bind "$tree" "root$tree"
    done
    exec chroot root "$@"
' in-throwaway-root "$work" "$source" "$build" "$@"
