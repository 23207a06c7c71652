// Started by the child-process tests under the name they choose. It records its
// argument zero in "argv0.txt" in the current directory, then ends as argument
// zero says: "interrupted" interrupts its parent and itself as Ctrl+C would,
// "exit<N>" exits with status N, "interrupts" records in "interrupts.txt" whether
// it got SIGINT ignored, "waits_for_a_line" reads its input up to a line feed,
// "waits_for_a_signal" and "signals_parent<N>" (which first sends signal N to
// its parent) wait up to ten seconds for SIGTERM or SIGHUP and record its number
// in "signal.txt" ("ready.txt" says they wait), anything else exits with 0.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void record_signal(int signal_number) {
    if (std::FILE* const record = std::fopen("signal.txt", "w")) {
        std::fprintf(record, "%d", signal_number);
        std::fclose(record);
    }
    _exit(0);
}

// Never for ever: a test that goes wrong must not leave this behind.
[[noreturn]] void wait_for_a_signal() {
    struct sigaction recording {};
    recording.sa_handler = record_signal;
    sigemptyset(&recording.sa_mask);
    sigaction(SIGTERM, &recording, nullptr);
    sigaction(SIGHUP, &recording, nullptr);
    if (std::FILE* const ready = std::fopen("ready.txt", "w")) {
        std::fclose(ready);
    }
    sleep(10);
    _exit(9);
}

}  // namespace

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
    if (std::strcmp(name, "interrupts") == 0) {
        struct sigaction current {};
        sigaction(SIGINT, nullptr, &current);
        if (std::FILE* const record = std::fopen("interrupts.txt", "w")) {
            std::fputs(current.sa_handler == SIG_IGN ? "ignored" : "default", record);
            std::fclose(record);
        }
    }
    if (std::strcmp(name, "waits_for_a_signal") == 0) {
        wait_for_a_signal();
    }
    if (std::strncmp(name, "signals_parent", 14) == 0) {
        struct sigaction recording {};
        recording.sa_handler = record_signal;
        sigemptyset(&recording.sa_mask);
        sigaction(SIGTERM, &recording, nullptr);
        sigaction(SIGHUP, &recording, nullptr);
        kill(getppid(), std::atoi(name + 14));
        wait_for_a_signal();
    }
    if (std::strcmp(name, "waits_for_a_line") == 0) {
        char byte = 0;
        while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
        }
    }
    if (std::strncmp(name, "exit", 4) == 0) {
        return std::atoi(name + 4);
    }
    return 0;
}
