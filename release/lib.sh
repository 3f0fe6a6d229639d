# shellcheck shell=bash
# release/lib.sh: what the shell scripts of .ci/ take from the release
# layer, whose facts live in banner_release/ (release/facts hands them
# over).  Sourced, never run, by scripts under `set -euo pipefail` that
# define fail MESSAGE (print it and exit 1); nothing here reads .ci/.
#
# The steps of a release, told here alone:
#  1. release/build-pinned, on the host, makes a Debian root with
#     mmdebstrap from the pinned suites (the release, its point updates
#     and its security updates: banner_release/debian.py), with the package cache
#     synced in and out, and a clone of the last commit copied in;
#  2. release/in-root install, in the root, as root: the packages of the
#     jobs build, test, release and of each release target
#     (release/install-packages), or exactly those of a package list;
#  3. release/in-root release: every workflow of release/workflows, each
#     of which configures, builds, tests, packs and publishes into dist/
#     what its tests passed (packaging/CMakeLists.txt tells how); then the
#     tests of the modules it uses and of the .buildinfo's writer and
#     reader (release/tests), the OCI image of the Linux archives
#     (release/write-oci) and its test (release/check-oci), the software
#     bill of materials of every other file (release/write-sbom) and its
#     test (release/check-sbom), the .buildinfo (release/write-buildinfo),
#     and the check that dist/ holds exactly the files of every workflow,
#     each with its checksum file, the image, the bill of materials and the
#     .buildinfo (banner_release/inroot.py's check_dist);
#  4. release/build-pinned checks the root's dist/ against its .buildinfo
#     (banner_release/buildinfo.py) and its suites, and only then swaps it in
#     whole for the old dist/.
# release/rebuild-pinned runs the same from a .buildinfo's suites and
# packages, and compares.  On a Debian host, as BUILDING shows a
# developer, steps 2 and 3 run alone (.ci/fresh-debian).

# The facts that the scripts take in shell: the project's name, the
# mirror, the pinned release, the root's cache and the environment of
# every command run as root in a root (release/facts).
lib_release_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_facts=$(/usr/bin/python3 -B "$lib_release_dir/facts" \
    name pinned-release debian-mirror root-cache root-environment) || fail "release/facts failed, as said above"
# shellcheck disable=SC2034 # for the scripts that source this file
{
    read -r project
    read -r pinned_release
    read -r debian_mirror
    read -r root_cache
    mapfile -t root_environment
} <<<"$_facts"
unset _facts

# test_jobs: how many tests ctest runs side by side in a release build
# (banner_release/debian.py's test_jobs says why).
test_jobs() {
    /usr/bin/python3 -B "$lib_release_dir/facts" test-jobs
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
