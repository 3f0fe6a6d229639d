// class-banner: write a fixed eight-line banner to standard output.
//
// The program takes no input: it ignores its arguments and never reads
// standard input, files or the environment.  Its only way to fail is a
// lost write, which it reports the way the standard Unix tools do.

#include <cstdio>
#include <cstdlib>

namespace {
constexpr char separator[] = "-------------------------";
}

int main()
{
    std::puts(separator);
    std::puts("Program BY:Zembrovalk");
    std::puts("Class:1/12 No.16");
    std::puts(separator);
    std::puts("1.");
    std::puts("2.");
    std::puts("3.");
    std::puts(separator);

    // Output to a file or a pipe waits in the stream's buffer until the
    // close, so a full disk or a closed descriptor shows only there; a line
    // that failed earlier, as on a terminal, has set the error flag.  Either
    // way the banner did not arrive, and a script must be able to tell.
    const bool earlier_write_failed = std::ferror(stdout) != 0;
    if (std::fclose(stdout) == EOF || earlier_write_failed) {
        std::perror("class-banner: write error");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
