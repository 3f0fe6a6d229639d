# shellcheck shell=bash
# release/lib.sh: what the scripts of release/ and .ci/ share, each fact
# once.  Sourced, never run, by scripts under `set -euo pipefail` that
# define fail MESSAGE (print it and exit 1).  .ci/ may source it; nothing
# here reads .ci/.
#
# The steps of a release, told here alone:
#  1. release/build-pinned, on the host, makes a Debian root with
#     mmdebstrap from the pinned suites (the release, its point updates
#     and its security updates: pinned_suites), with the package cache
#     synced in and out, and a clone of the last commit copied in;
#  2. release/in-root install, in the root, as root: the packages of the
#     jobs build, test, release and of each release target
#     (release/install-packages), or exactly those of a package list;
#  3. release/in-root release: every workflow of release/workflows, each
#     of which configures, builds, tests, packs and publishes into dist/
#     what its tests passed (packaging/CMakeLists.txt tells how); then the
#     tests of this library and of the .buildinfo's writer
#     (release/check-lib, release/check-buildinfo), the OCI image of the
#     Linux archives (release/write-oci) and its test (release/check-oci),
#     the software bill of materials of every other file
#     (release/write-sbom) and its test (release/check-sbom), the
#     .buildinfo (release/write-buildinfo), and the check that dist/ holds
#     exactly the files of every workflow, each with its checksum file,
#     the image, the bill of materials and the .buildinfo
#     (in-root's check_dist);
#  4. release/build-pinned checks the root's dist/ against its .buildinfo
#     and its suites, and only then swaps it in whole for the old dist/.
# release/rebuild-pinned runs the same from a .buildinfo's suites and
# packages, and compares.  On a Debian host, as BUILDING shows a
# developer, steps 2 and 3 run alone (.ci/fresh-debian).

# Debian's archives, as apt takes them; snapshot.debian.org serves each as
# it was at any moment.  http, since a root of Essential and apt has no
# certificates to check https with; apt checks the signatures.
debian_mirror=http://deb.debian.org/debian
debian_security_mirror=http://deb.debian.org/debian-security
snapshot_archives=http://snapshot.debian.org/archive
# The Debian release the published releases are built on.
pinned_release=trixie
# Where the pinned root's downloaded packages stay between runs.
root_cache=/var/cache/class-banner/debs

# pinned_suites [RELEASE]: the suites a root of RELEASE (default the
# pinned one) takes: the release, its point updates and its security
# updates, so that a fix to what every program links statically (musl,
# libgcc), or to the compilers, reaches a release.
pinned_suites() {
    local release=${1:-$pinned_release}
    printf '%s\n' "$release" "$release-updates" "$release-security"
}

# archive_of SUITE: the archive that holds SUITE, as Debian's mirrors and
# snapshot.debian.org name it.
archive_of() {
    case $1 in
    *-security) echo debian-security ;;
    *) echo debian ;;
    esac
}

# source_line SUITE [MIRROR [SECURITY_MIRROR]]: the apt source of SUITE,
# from MIRROR, or SECURITY_MIRROR for the security suites (default
# Debian's own).
source_line() {
    local mirror=${2:-$debian_mirror}
    [[ $(archive_of "$1") == debian ]] || mirror=${3:-$debian_security_mirror}
    echo "deb $mirror $1 main"
}

# snapshot_line SUITE DATE: the apt source of SUITE as it was at DATE (the
# Date of its Release file).
snapshot_line() {
    local stamp
    stamp=$(LC_ALL=C.UTF-8 TZ=UTC0 date -u -d "$2" +%Y%m%dT%H%M%SZ 2>/dev/null) ||
        fail "'$2' of $1 is no date"
    echo "deb $snapshot_archives/$(archive_of "$1")/$stamp/ $1 main"
}

# pinned_cache: the pinned root's package cache of whoever runs this:
# root's, else under XDG_CACHE_HOME (~/.cache when unset).
pinned_cache() {
    if ((EUID == 0)); then
        echo "$root_cache"
    else
        echo "${XDG_CACHE_HOME:-${HOME:?}/.cache}/class-banner/debs"
    fi
}

# The environment of every command run as root in a root: nothing of the
# caller's (env -i), no home of the caller's for dpkg or git to read, and
# tool output in one locale.  LANGUAGE is left unset.
# shellcheck disable=SC2034 # for the scripts that source this file
root_environment=(
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive
)

# test_jobs: how many tests ctest runs side by side (CTEST_PARALLEL_LEVEL)
# in a release build: the caller's choice, else one more than the CPUs
# this process may use, since many of them wait on an emulator, wine or
# dpkg rather than compute.  Tests that share a file take turns
# (RESOURCE_LOCK); the bytes of a release do not depend on it.
test_jobs() {
    echo "${CTEST_PARALLEL_LEVEL:-$(($(nproc) + 1))}"
}

# apt_get ARGUMENT...: apt-get, waiting for another apt or dpkg to finish
# (a fresh machine's unattended upgrades, another job) instead of failing
# at once on its lock.
apt_get() {
    apt-get -o DPkg::Lock::Timeout=900 "$@"
}

# The package list: NAME[:ARCH]=VERSION, a package a line, sorted by name,
# ARCH only where it is neither the machine's own nor "all", the form
# apt-get install takes.  Lines starting with "#" are comments.
#
# packages_write: "NAME ARCH VERSION" lines in, the package list out.
packages_write() {
    local native
    native=$(dpkg --print-architecture)
    awk -v native="$native" 'NF != 3 { print "not NAME ARCH VERSION: " $0 > "/dev/stderr"; exit 1 }
        { print $1 (($2 == native || $2 == "all") ? "" : ":" $2) "=" $3 }' |
        LC_ALL=C sort -t = -k 1,1
}
# packages_read FILE: the packages of the list FILE, one a line, each
# checked for the form; fails on a line of another form.
packages_read() {
    awk '/^#/ { next }
        !/^[a-z0-9][a-z0-9+.-]*(:[a-z0-9-]+)?=[A-Za-z0-9.+~:-]+$/ {
            printf "%s, line %d, is not NAME[:ARCH]=VERSION: %s\n", FILENAME, NR, $0 > "/dev/stderr"
            failed = 1
        }
        { print } END { exit failed }' "$1" ||
        fail "$1 is no package list"
}

# installed_packages: the package list of every package installed here.
installed_packages() {
    dpkg-query --show --showformat '${db:Status-Abbrev}\t${Package} ${Architecture} ${Version}\n' |
        sed -n 's/^ii \t//p' | packages_write
}

# buildinfo_read FILE: reads a .buildinfo once, into
#   buildinfo[FIELD]        the value on the field's own line;
#   buildinfo_lines[FIELD]  the lines that continue it, each without its
#                           leading blank and ending in a newline;
#   buildinfo_fields        the fields, in order.
# Fails on a line that is neither a field nor its continuation, on a
# field given twice, and on Tests saying anything but passed or not run.
buildinfo_read() {
    local line field='' number=0
    declare -gA buildinfo=() buildinfo_lines=()
    buildinfo_fields=()
    [[ -r $1 ]] || fail "cannot read $1"
    while IFS= read -r line || [[ -n $line ]]; do
        number=$((number + 1))
        if [[ $line =~ ^([A-Z][A-Za-z0-9-]*):(\ ([^ ].*))?$ ]]; then
            field=${BASH_REMATCH[1]}
            [[ ! -v buildinfo[$field] ]] || fail "$1, line $number: $field a second time"
            buildinfo[$field]=${BASH_REMATCH[3]}
            buildinfo_lines[$field]=
            buildinfo_fields+=("$field")
        elif [[ -n $field && $line =~ ^\ [^\ ] ]]; then
            buildinfo_lines[$field]+=${line# }$'\n'
        else
            fail "$1, line $number, is neither a field nor its continuation: $line"
        fi
    done <"$1"
    for field in Source Version Git-Commit Checksums-Sha256 Build-Suites Installed-Build-Depends; do
        [[ -v buildinfo[$field] ]] || fail "$1 has no $field"
    done
    # Tests, which records written before it lack, says one of two things.
    [[ ! -v buildinfo[Tests] || ${buildinfo[Tests]} == "$tests_passed" || ${buildinfo[Tests]} == "$tests_not_run" ]] ||
        fail "$1 says Tests: '${buildinfo[Tests]}', neither '$tests_passed' nor '$tests_not_run'"
}
# buildinfo_packages: the package list of the .buildinfo read last, from
# its Installed-Build-Depends (" NAME[:ARCH] (= VERSION),").
buildinfo_packages() {
    # shellcheck disable=SC2001 # a pattern with groups, which ${//} has not
    sed 's/^\([^ ]*\) (= \([^)]*\)),\?$/\1=\2/' <<<"${buildinfo_lines[Installed-Build-Depends]%$'\n'}"
}
# buildinfo_depends: the package list on standard input, as the lines of
# Installed-Build-Depends, which buildinfo_packages reads back.
buildinfo_depends() {
    sed 's/^\([^=]*\)=\(.*\)$/ \1 (= \2),/; $s/,$//'
}

# What a release's records say of its tests.  The .buildinfo's field
# "Tests: passed", or "Tests: not run" for a build packed untested
# (release/in-root release --untested), which is for comparing only:
# release/publish takes only a release whose tests passed.  The bill of
# materials of an untested build says so in its document comment, which a
# tested build's has not (release/write-sbom --untested, --as-tested).
# shellcheck disable=SC2034 # the scripts that source this read them
tests_passed=passed
# shellcheck disable=SC2034
tests_not_run='not run'

# is_checkout DIR: DIR is a git checkout of its own, not an unpacked
# source archive (which may lie inside another checkout).
is_checkout() {
    [[ -e $1/.git ]]
}
# checkout_commit DIR: the commit that DIR, a git checkout, is at.  A
# checkout that git will not read (one another user owns, "dubious
# ownership") is a failure, never taken for no checkout.
checkout_commit() {
    local commit
    commit=$(git -C "$1" rev-parse --verify 'HEAD^{commit}') ||
        fail "$1 is a git checkout that git does not read, as git says above (run this as its owner, or see git config safe.directory)"
    printf '%s\n' "$commit"
}

# debian_release [OS_RELEASE [RELEASES]]: this system's Debian release, as
# a number (12, 13...), from os-release (default /etc/os-release): its
# VERSION_ID, or for testing and unstable, which have none, the number of
# the release that testing is becoming, by its VERSION_CODENAME in the
# table RELEASES (default distro-info-data's debian.csv).  Prints "unknown: NAME" and returns 1 where that cannot be told:
# another system (Ubuntu's numbers are not Debian's), or a codename not in
# the table.
debian_release() {
    local file=${1:-/etc/os-release} releases=${2:-/usr/share/distro-info/debian.csv}
    local ID='' VERSION_ID='' VERSION_CODENAME='' PRETTY_NAME='' number
    [[ -r $file ]] || {
        echo "unknown: a system without $file"
        return 1
    }
    eval "$(grep -E '^(ID|VERSION_ID|VERSION_CODENAME|PRETTY_NAME)=' "$file")"
    if [[ $ID != debian ]]; then
        echo "unknown: ${PRETTY_NAME:-$ID}, which is not Debian"
        return 1
    fi
    if [[ $VERSION_ID =~ ^[0-9]+$ ]]; then
        echo "$VERSION_ID"
        return
    fi
    number=$(awk -F , -v codename="$VERSION_CODENAME" '$3 == codename { print $1 }' \
        "$releases" 2>/dev/null || true)
    if [[ $number =~ ^[0-9]+$ ]]; then
        echo "$number"
        return
    fi
    echo "unknown: ${PRETTY_NAME:-Debian} (codename '$VERSION_CODENAME', not in $releases)"
    return 1
}

# target_facts TOP: for each target file in TOP/targets, the line
# "TARGET SINCE PACKAGE...", with SINCE the first Debian release that has
# all it needs (0: any).  CMake reads the facts (target-facts.cmake).
target_facts() {
    local files=("$1"/targets/*.cmake) list
    [[ -e ${files[0]} ]] || fail "$1/targets holds no target file"
    list=$(printf '%s;' "${files[@]}")
    cmake -D "TARGET_FILES=${list%;}" -P "$1/release/target-facts.cmake" ||
        fail "cannot read the targets' facts, as cmake says above"
}

# doc_block FILE MARK: the commands of FILE's fenced block marked
# <!-- MARK --> (or <!-- MARK, as root -->), the one way CI takes a
# command from the docs.
doc_block() {
    local text
    text=$(awk -v mark="<!-- $2" '
        $0 == mark " -->" || $0 == mark ", as root -->" { marked = 1; next }
        marked && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }
    ' "$1")
    [[ -n $text ]] || fail "$1 has no block marked <!-- $2 -->"
    printf '%s\n' "$text"
}
