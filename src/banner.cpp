// class-banner: write a fixed eight-line banner to standard output.
//
// The program takes no input: it ignores its arguments and never reads
// standard input, files or the environment.  Its only way to fail is a
// lost write, which it reports the way the standard Unix tools do.

// The C headers, not <cstdio>: the program needs nothing of C++'s library,
// and the static Linux releases compile against musl's headers alone.
#include <stdio.h>
#include <stdlib.h>

namespace {
constexpr char separator[] = "-------------------------";
}

int main()
{
    // The whole banner waits in one buffer and leaves in one write, on a
    // terminal as in a pipe: another writer to the same pipe or log cannot
    // land in the middle of it, and the C library has no reason to ask
    // whether the output is a terminal.  C guarantees BUFSIZ is at least
    // 256, twice the banner.
    static char buffer[BUFSIZ];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    puts(separator);
    puts("Program BY:Zembrovalk");
    puts("Class:1/12 No.16");
    puts(separator);
    puts("1.");
    puts("2.");
    puts("3.");
    puts(separator);

    // A full disk, a closed descriptor or a reader that has gone shows only
    // when the buffer is written out, and the banner then did not arrive: a
    // script must be able to tell.  The flush is checked by itself, since
    // Microsoft's C runtime lets fclose succeed after a failed flush of a
    // buffer the program supplied; the close can still fail on its own.
    if (fflush(stdout) == EOF || ferror(stdout) || fclose(stdout) == EOF) {
        perror("class-banner: write error");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
