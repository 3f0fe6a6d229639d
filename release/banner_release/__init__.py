"""The release layer of class-banner: what builds, checks, records and
publishes a release, for the commands in release/ and for packaging/.

Run it with Debian's own Python, /usr/bin/python3: it takes the standard
library, python3-debian and python3-jsonschema, and nothing else.
"""


class Failure(Exception):
    """What a command could not do, said in one line: the command prints
    it after its own name and exits with status 1."""


# The project's name, as CMakeLists.txt's project() gives it: the first
# word of every release file's name.
NAME = "class-banner"
