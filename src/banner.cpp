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
    puts(separator);
    puts("Program BY:Zembrovalk");
    puts("Class:1/12 No.16");
    puts(separator);
    puts("1.");
    puts("2.");
    puts("3.");
    puts(separator);

    // Output to a file or a pipe waits in the stream's buffer until the
    // close, so a full disk, a closed descriptor or a reader that has gone
    // shows only there; a line that failed earlier, as on a terminal, has
    // set the error flag.  Either way the banner did not arrive, and a
    // script must be able to tell.
    const bool earlier_write_failed = ferror(stdout) != 0;
    if (fclose(stdout) == EOF || earlier_write_failed) {
        perror("class-banner: write error");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
