// The kernel's share of a keystroke: a program that does nothing but wait for
// a key in poll, read it and write it back, in raw mode. What it costs per key
// is the wakeup and the pseudo-terminal's work that no painter can take away.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

int main() {
    termios modes{};
    if (tcgetattr(0, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(0, TCSANOW, &modes);
    }
    char buffer[256];
    for (;;) {
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, -1) < 0) {
            return 1;
        }
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got <= 0) {
            return 0;
        }
        if (write(1, buffer, static_cast<size_t>(got)) != got) {
            return 1;
        }
    }
}
