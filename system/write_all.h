// Writing every byte of a buffer to a descriptor: the one write loop of the
// programs, the command and the server.
#pragma once

#include <cstddef>
#include <string_view>

namespace sys {

// Writes all `length` bytes at `bytes` to `fd`, again after an interrupted or
// partial write, and waits in poll while a descriptor without blocking takes
// nothing. Gives up once `timeout_ms` have passed in all (a negative one never
// does). Returns 0 when everything went, else the error: errno of the write
// that failed, EPIPE for a write that took nothing, ETIMEDOUT when the time ran
// out. Async-signal-safe (write, poll, clock_gettime only; errno kept), so that
// a signal handler may put the terminal back with it.
int write_all(int fd, const void* bytes, std::size_t length, int timeout_ms = -1) noexcept;

inline int write_all(int fd, std::string_view bytes, int timeout_ms = -1) noexcept {
    return write_all(fd, bytes.data(), bytes.size(), timeout_ms);
}

}  // namespace sys
