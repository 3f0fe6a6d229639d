#!/usr/bin/env bash
# The emulator's check of where it kept its server, run where the user has
# a session directory, /run/user/<uid>, as in every desktop session: Debian's
# wine keeps its server there instead, so the check does not apply.  It must
# succeed and say so on a line that begins with "Skipped: ", not fail.
#
# The session directory is made in a mount namespace of its own (for an
# ordinary user, in a user namespace too), on an empty /run, so the host and
# every other wine on it are left alone.  Exits 77 (skipped) where no such
# namespace can be made: the kernel gives no user namespace to a process in
# a chroot.
#
# usage: check-emulator-in-session.sh CHECK_COMMAND...

set -euo pipefail

namespace=(unshare --mount)
if [[ $(id -u) != 0 ]]; then
  namespace=(unshare --user --map-root-user --mount)
fi
if ! "${namespace[@]}" mount -t tmpfs tmpfs /run 2>/dev/null; then
  echo "${namespace[*]} cannot make a namespace with a /run of its own here"
  exit 77
fi
status=0
said=$("${namespace[@]}" sh -c \
  'mount -t tmpfs tmpfs /run && mkdir -p -m 700 "/run/user/$(id -u)" && exec "$@"' \
  sh "$@" 2>&1) || status=$?
printf '%s\n' "$said"
if [[ $status -ne 0 || $'\n'$said != *$'\nSkipped: '* ]]; then
  echo "where /run/user/<uid> exists, the check exited $status" \
    "and did not say that it was skipped" >&2
  exit 1
fi
