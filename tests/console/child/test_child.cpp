// Started by the child-process tests under the name they choose. It records its
// argument zero in "argv0.txt" in the current directory, then ends as argument
// zero says: "interrupted" interrupts its parent and itself as Ctrl+C would,
// "exit<N>" exits with status N, anything else exits with 0.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int /*argc*/, char** argv) {
    const char* const name = argv[0] != nullptr ? argv[0] : "";
    if (std::FILE* const record = std::fopen("argv0.txt", "w")) {
        std::fputs(name, record);
        std::fclose(record);
    }
    if (std::strcmp(name, "interrupted") == 0) {
        kill(getppid(), SIGINT);
        raise(SIGINT);
    }
    if (std::strncmp(name, "exit", 4) == 0) {
        return std::atoi(name + 4);
    }
    return 0;
}
