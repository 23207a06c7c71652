// The class's secrets through libsodium: the teacher's password and the
// learners' codes kept only as Argon2id hashes, random codes and tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace classroom {

// Starts libsodium; false when it cannot (no secret is made or checked then).
bool secrets_ready();

// The teacher's password as an Argon2id hash string (libsodium's interactive
// strength: some 64 MiB and a tenth of a second). Nothing when out of memory.
std::optional<std::string> hash_password(std::string_view password);
// A learner's code: digits, a light Argon2id hash (1 MiB), since each sign-in
// checks one on the classroom's one worker thread. Four digits are few: the hash keeps
// the codes from a glance at the file, the hold on wrong codes does the rest.
std::optional<std::string> hash_code(std::string_view code);
// Whether `secret` is what `stored` holds: a hash, or (for codes a teacher
// wrote by hand) the digits themselves, compared in constant time.
bool secret_matches(std::string_view stored, std::string_view secret);

// `digits` random decimal digits.
std::string random_code(int digits = 4);
// 32 random bytes in hex: session cookies and form tokens.
std::string random_token();
// Compares two tokens in constant time.
bool same_token(std::string_view a, std::string_view b);

// Reads a line from the terminal with echo off (from standard input when it
// is no terminal); nothing at end of input.
std::optional<std::string> read_secret(const char* prompt);

}  // namespace classroom
