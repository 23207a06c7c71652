// Whole writes: every byte through a pipe that takes them in pieces, again
// after interruptions, and the reason when it stops.
#include "system/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

// The letters repeat every 23 bytes, which does not divide the usual block sizes. A lost block of
// 4096 bytes, for instance, would shift the rest by two letters (4096 = 178 * 23 + 2) and show in
// the comparison.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 23);
    }
    return bytes;
}

// Everything from `fd` up to the end, a small read at a time; `after_read`
// runs after each.
template <typename AfterRead>
std::string read_to_end(int fd, AfterRead after_read) {
    std::string got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // An interrupted read has taken nothing, so it is simply tried again. Other errors end the
        // loop like the end of the pipe, and the caller sees the text cut short.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return got;
        }
        got.append(buffer, static_cast<std::size_t>(n));
        after_read();
    }
}

TEST(WriteAll, CarriesABufferLargerThanThePipeThroughANonBlockingEnd) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const std::string bytes = pattern(std::size_t{1} << 20);
    int result = -1;
    // The writing needs a thread of its own: a mebibyte does not fit in the pipe, so the write can
    // finish only while this thread reads.
    std::thread writer([&] {
        result = sys::write_all(ends[1], bytes);
        // Without this close the reader would never see the end of the pipe and would block for
        // good.
        close(ends[1]);
    });
    const std::string got = read_to_end(ends[0], [] {});
    // `result` is set by the other thread, so it may be read only after the join.
    writer.join();
    close(ends[0]);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes";
}

void nothing(int /*signal_number*/) {}

TEST(WriteAll, GoesOnAfterWritesCutShortOrInterruptedBySignals) {
    struct sigaction interrupt {};
    interrupt.sa_handler = nothing;  // no SA_RESTART: a blocked write ends early
    sigemptyset(&interrupt.sa_mask);
    struct sigaction old {};
    // The handler must be in place before the first signal, since SIGUSR1 by default ends the
    // whole process.
    ASSERT_EQ(sigaction(SIGUSR1, &interrupt, &old), 0);
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    const std::string bytes = pattern(std::size_t{1} << 20);
    int result = -1;
    std::thread writer([&] {
        result = sys::write_all(ends[1], bytes);
        close(ends[1]);
    });
    // (A thread that has ended but is not joined yet may still be signalled.)
    const pthread_t writing = writer.native_handle();
    const std::string got = read_to_end(ends[0], [&] { pthread_kill(writing, SIGUSR1); });
    writer.join();
    close(ends[0]);
    // Put back only after the join, when no thread is left that a late SIGUSR1 could hit under the
    // old action.
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes";
}

TEST(WriteAll, SaysWhyItStoppedAndKeepsErrno) {
    const struct sigaction ignore_pipe = [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        return action;
    }();
    struct sigaction old_pipe {};
    // With SIGPIPE ignored, writing to a pipe without a reader fails with EPIPE instead of ending
    // the process.
    ASSERT_EQ(sigaction(SIGPIPE, &ignore_pipe, &old_pipe), 0);
    const std::string bytes = pattern(std::size_t{1} << 20);
    struct Case {
        const char* what;
        bool close_reader;
        bool close_writer;
        int expected;
    };
    const Case cases[] = {
        {"a full pipe no one reads", false, false, ETIMEDOUT},
        {"a pipe whose reader has gone", true, false, EPIPE},
        {"a closed descriptor", false, true, EBADF},
    };
    for (const Case& c : cases) {
        int ends[2] = {-1, -1};
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
        if (c.close_reader) {
            close(ends[0]);
        }
        if (c.close_writer) {
            close(ends[1]);
        }
        // A value that none of the cases expects, so an errno left over from a failed write would
        // be noticed.
        errno = EILSEQ;
        EXPECT_EQ(sys::write_all(ends[1], bytes, 50), c.expected) << c.what;
        EXPECT_EQ(errno, EILSEQ) << c.what;
        if (!c.close_reader) {
            close(ends[0]);
        }
        if (!c.close_writer) {
            close(ends[1]);
        }
    }
    sigaction(SIGPIPE, &old_pipe, nullptr);
}

}  // namespace
