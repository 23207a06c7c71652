// Argon2id hashes, random codes and tokens, and reading a password without echo.

#include "web/classroom/secrets.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace classroom {

namespace {

// Makes and checks the class's secrets and reads one from the terminal. Both hash functions go
// through hash(), differing only in cost, and secret_matches takes its strings back, falling to
// same_token for plain digits. What uses libsodium's hashing or random bytes calls secrets_ready
// first. read_secret shares saved_modes with the signal handler, so one call at a time may be at
// the prompt.
constexpr unsigned long long CODE_OPSLIMIT = 2;
constexpr std::size_t CODE_MEMLIMIT = std::size_t{1024} * 1024;

std::optional<std::string> hash(std::string_view secret, unsigned long long opslimit,
                                std::size_t memlimit) {
    if (!secrets_ready()) {
        return std::nullopt;
    }
    // The string written here carries the salt and the cost with the hash, so checking needs
    // nothing else and older strings still match after the limits change.
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(out.data(), secret.data(), secret.size(), opslimit, memlimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out.data());
}

// The terminal's modes while echo is off, put back by a signal that ends the
// command (Ctrl+C at the prompt), which then ends it as it would have.
termios saved_modes{};
constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signal is blocked while its handler runs, so the raised one arrives on return, meets the
// default action and ends the process.
void restore_and_end(int signal_number) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

bool secrets_ready() {
    // A static local is set once, on the first call, even with several threads; sodium_init gives
    // 1 when already started, hence >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::string> hash_password(std::string_view password) {
    return hash(password, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
}

std::optional<std::string> hash_code(std::string_view code) {
    return hash(code, CODE_OPSLIMIT, CODE_MEMLIMIT);
}

bool secret_matches(std::string_view stored, std::string_view secret) {
    // An empty `stored` matches nothing, not even an empty secret: that no code is asked must be
    // decided before calling.
    if (!secrets_ready() || stored.empty()) {
        return false;
    }
    if (stored.rfind("$argon2id$", 0) == 0) {
        const std::string text(stored);  // the library wants it ended by NUL
        return crypto_pwhash_str_verify(text.c_str(), secret.data(), secret.size()) == 0;
    }
    return same_token(stored, secret);
}

std::string random_code(int digits) {
    secrets_ready();
    std::string code;
    for (int i = 0; i < digits; ++i) {
        // randombytes_uniform gives 0..9 without bias. The code stays text, so leading zeros as in
        // 0042 are kept.
        code += static_cast<char>('0' + randombytes_uniform(10));
    }
    return code;
}

std::string random_token() {
    secrets_ready();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return std::string(hex.data());
}

bool same_token(std::string_view a, std::string_view b) {
    // sodium_memcmp takes one length for both sides, so the sizes must agree first; two empty
    // views are equal without touching their pointers, which may be null.
    return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

std::optional<std::string> read_secret(const char* prompt) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    std::array<struct sigaction, ENDING_SIGNALS.size()> before{};
    // The modes are saved before the handlers go in, since a handler writes them back.
    const bool quiet = terminal && tcgetattr(STDIN_FILENO, &saved_modes) == 0;
    if (quiet) {
        struct sigaction restore {};
        restore.sa_handler = restore_and_end;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            sigaction(ENDING_SIGNALS[i], &restore, &before[i]);
        }
        termios no_echo = saved_modes;
        no_echo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // The Enter that ends the line is still echoed, so later output starts on a new line.
        no_echo.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &no_echo);
    }
    // The prompt goes to stderr and so stays out of redirected standard output.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (quiet) {
        // Echo comes back before the old handlers do: a signal between the two steps still finds
        // the terminal restored.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            sigaction(ENDING_SIGNALS[i], &before[i], nullptr);
        }
    }
    if (!got) {
        return std::nullopt;
    }
    // Piped input with CRLF line ends would otherwise leave a carriage return in the secret.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace classroom
