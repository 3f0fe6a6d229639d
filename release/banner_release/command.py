"""What every command of release/ does around its own work."""

import argparse
import os
import signal
import sys

from . import Failure


def run(name, main):
    """Calls main() and exits: 0 when it returns, 1 with one line naming
    what failed when it raises Failure or a system call fails, and as the
    signal says when it is stopped.  SIGTERM and SIGHUP unwind like
    SIGINT, so that every `finally` and `with` cleans up what it made."""
    def stop(signum, _frame):
        raise KeyboardInterrupt(signal.Signals(signum).name)

    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop)
    # The same verdict and the same bytes in any locale: the tools' output
    # is parsed, and their messages are shown, untranslated.
    os.environ["LC_ALL"] = "C.UTF-8"
    os.environ.pop("LANGUAGE", None)
    try:
        main()
    except (Failure, OSError) as failure:
        print(f"{name}: {failure}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt as stopped:
        print(f"{name}: stopped by {str(stopped) or 'SIGINT'}", file=sys.stderr)
        sys.exit(130)
    sys.exit(0)


class ArgumentParser(argparse.ArgumentParser):
    """argparse's parser, whose refusal is the command's one line, with
    its usage, and its exit status 1, through run: a caller tells a wrong
    call from a failure by the message, not by the status."""

    def error(self, message):
        raise Failure(f"{message}; {' '.join(self.format_usage().split())}")


def write_if_changed(path, data):
    """Writes data (bytes) to path unless path holds them already, so that
    the build does not make again for nothing what is made from it."""
    if not (path.is_file() and path.read_bytes() == data):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
