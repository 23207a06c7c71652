/*
 * Loops over write until the buffer is used up, turning to poll when the descriptor would block.
 * One deadline, fixed at entry, bounds all the waits together, and errors come back as the result,
 * not through errno.
 */
#include "system/write_all.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace sys {

namespace {

long long now_ms() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Waits until `fd` takes bytes again or the deadline (negative: none) passes;
// false when it passed.
bool wait_writable(int fd, long long deadline) noexcept {
    int wait_ms = -1;
    if (deadline >= 0) {
        const long long left = deadline - now_ms();
        if (left <= 0) {
            return false;
        }
        // Fits an int, since the deadline lies at most timeout_ms, itself an int, ahead of the
        // monotonic clock.
        wait_ms = static_cast<int>(left);
    }
    pollfd watched{fd, POLLOUT, 0};
    // The result is not needed: after a timeout or a signal the caller writes again, and that
    // write or the next deadline check decides.
    poll(&watched, 1, wait_ms);
    return true;
}

}  // namespace

int write_all(int fd, const void* bytes, std::size_t length, int timeout_ms) noexcept {
    const int saved_errno = errno;
    const auto* next = static_cast<const char*>(bytes);
    const long long deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : -1;
    int result = 0;
    while (length > 0) {
        const ssize_t written = write(fd, next, length);
        if (written > 0) {
            next += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_writable(fd, deadline)) {
                continue;
            }
            result = ETIMEDOUT;
            break;
        }
        // A write that returns 0 sets no errno to report.
        result = written < 0 ? errno : EPIPE;
        break;
    }
    errno = saved_errno;
    return result;
}

}  // namespace sys
