// Parsing of the server's options; each error names the option and the value,
// in the user's language (the texts are the catalogue's msgids). A value follows
// its option as the next argument or after "=".

#include "web/options.h"

#include "installation/messages.h"

#include <libintl.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace web {

namespace {

using tutor_install::N_;

// Turns the command line into an Options, a request for the usage text, or the first error met.
// parse_options walks the arguments once, splits each into name and value and hands the pair to
// take_value, which writes into the one Options being filled and passes on to take_serving_value.
// Rules that join several options wait for checked_together, after the loop, so the order of the
// options does not matter to them. Messages are looked up when they are made, so the user's
// language has to be set before parse_options is called, as main does.
constexpr const char* USAGE =
    N_("usage: typing-tutor web [--listen ADDRESS:PORT] [--max-sessions N]\n"
       "                        [--max-sessions-per-address N] [--idle-timeout TIME]\n"
       "                        [--page-timeout TIME] [--directory DIR] [--allow-root]\n"
       "                        [--public-url URL] [--tls-cert FILE --tls-key FILE]\n"
       "                        [--class DIR [COMMAND ...]]\n"
       "Serves the tutor to web browsers: each page opened is a session of its own.\n"
       "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8866; [::1]:PORT for IPv6;\n"
       "                         0.0.0.0:PORT or [::]:PORT for every address of the machine)\n"
       "  --max-sessions N       sessions at once (default 32)\n"
       "  --max-sessions-per-address N\n"
       "                         sessions at once from one address (default 8; behind a\n"
       "                         NAT every page comes from its address: give --max-sessions)\n"
       "  --idle-timeout TIME    end a session without a key for this long (default 30m);\n"
       "                         TIME is a number and its unit: s, m or h (90s, 30m, 2h)\n"
       "  --page-timeout TIME    end the session of a page that answers nothing for this\n"
       "                         long, its machine gone without a word (default 60s)\n"
       "  --directory DIR        where the programs and data files lie side by side\n"
       "                         (default: a run directory of the server's installation)\n"
       "  --allow-root           run even as root (the programs then run as root too)\n"
       "  --public-url URL       the address a reverse proxy serves the pages under, such as\n"
       "                         https://tutor.school.example/ or https://school.example/typing/;\n"
       "                         sessions then open only from pages of that address\n"
       "  --tls-cert FILE        speak HTTPS with this certificate (PEM, the chain after it)\n"
       "  --tls-key FILE         and this private key (PEM, without a passphrase)\n"
       "  --class DIR            a classroom: learners sign in from DIR/roster.csv, each types\n"
       "                         with a journal of their own in DIR; the teacher at /teacher\n");

// The type of `value` sets the range: from_chars reports a number that does not fit as an error
// instead of wrapping it. It also skips no spaces and takes no leading "+".
template <typename Number>
bool parse_number(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // `stop == end` demands that the whole text was used: "80x" stops at the "x" and is refused.
    return error == std::errc() && stop == end && !text.empty();
}

// "1.2.3.4:80", "[::1]:80", "localhost:80".
bool parse_listen(const std::string& text, Options& options) {
    // The last colon, since an IPv6 host has colons of its own: "[::1]:80" splits into "[::1]" and
    // "80". A colon at position 0 means an empty host, which is refused; so host.front() below has
    // a character to read.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        // Fewer than three characters leave nothing between the brackets. "[::1]" given without a
        // port ends here too: its last colon cuts the host to "[:".
        if (host.size() < 3 || host.back() != ']') {
            return false;
        }
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false;  // an IPv6 address needs its brackets before the port
    }
    // An unsigned short makes parse_number refuse ports above 65535. Port 0 passes.
    unsigned short port = 0;
    if (!parse_number(std::string_view(text).substr(colon + 1), port)) {
        return false;
    }
    // Only "localhost" is turned into an address here; other host text is stored as it was given.
    // Both fields are written after the last check, so a refused text leaves the options as they
    // were.
    options.address = host == "localhost" ? "127.0.0.1" : host;
    options.port = port;
    return true;
}

// What the options say together.
std::variant<Options, Usage, OptionError> checked_together(const Options& options) {
    // True when just one of the two is given. An empty string stands for "not given", which is why
    // take_serving_value refuses an empty file name.
    if (options.tls_certificate.empty() != options.tls_key.empty()) {
        return OptionError{gettext(options.tls_key.empty()
                                       ? N_("--tls-cert needs --tls-key with it")
                                       : N_("--tls-key needs --tls-cert with it"))};
    }
    if (!options.tls_certificate.empty() && options.public_url &&
        options.public_url->scheme != "https") {
        return OptionError{tutor_install::fill(
            gettext("--public-url {} names http://, but with --tls-cert the pages are https://"),
            {options.public_url->text()})};
    }
    return options;
}

}  // namespace

// Zero is the answer for every text that is refused, so a duration of zero cannot be asked for:
// "0s" fails like "30" or "h". "90s" gives 90 seconds, "2h" gives 2 * 3600 = 7200.
std::chrono::seconds parse_duration(const std::string& text) {
    if (text.empty()) {
        return std::chrono::seconds(0);
    }
    long long unit = 0;
    std::string_view number(text);
    switch (text.back()) {
        case 's':
            unit = 1;
            number.remove_suffix(1);
            break;
        case 'm':
            unit = 60;
            number.remove_suffix(1);
            break;
        case 'h':
            unit = 3600;
            number.remove_suffix(1);
            break;
        default:
            break;
    }
    long long value = 0;
    // The order matters: `unit == 0` is tested first and keeps the division from dividing by zero.
    // The limit is 1000 hours in each unit (1000h, 60000m or 3600000s), and checking it before the
    // multiplication keeps the product from overflowing.
    if (unit == 0 || !parse_number(number, value) || value <= 0 || value > 1000LL * 3600 / unit) {
        return std::chrono::seconds(0);
    }
    return std::chrono::seconds(value * unit);
}

bool is_loopback(const std::string& address) {
    const bool dotted_numbers = address.find_first_not_of("0123456789.") == std::string::npos;
    return address == "localhost" || address == "::1" ||
           (dotted_numbers && address.rfind("127.", 0) == 0);
}

// Returns a std::string so that callers can append ": " and the value with +, which two plain C
// strings do not allow.
std::string translated(const char* text) {
    return gettext(text);
}

namespace {

// Takes the value of an option that has one; none where it is good.
// The values of where the pages are served: the public URL and TLS.
std::optional<OptionError> take_serving_value(const std::string& option, const std::string& value,
                                              Options& options) {
    // The assignment is part of the test: it runs only for --public-url, and an empty result of
    // parse_public_url is the failure.
    if (option == "--public-url" && !(options.public_url = parse_public_url(value))) {
        return OptionError{translated("--public-url takes http:// or https://, a host, an "
                                      "optional port and path (such as "
                                      "https://school.example/typing/)") +
                           ": " + value};
    }
    if (option == "--tls-cert" || option == "--tls-key") {
        if (value.empty()) {
            return OptionError{tutor_install::fill(gettext("{} needs a file"), {option})};
        }
        (option == "--tls-cert" ? options.tls_certificate : options.tls_key) = value;
    }
    return std::nullopt;
}

// Each test names its option first, so the parsing behind && runs for that option alone; a good
// value falls through to the end. A number may already be stored when its range is refused, which
// does no harm because parse_options then returns the error and drops the options.
std::optional<OptionError> take_value(const std::string& option, const std::string& value,
                                      Options& options) {
    if (option == "--listen" && !parse_listen(value, options)) {
        return OptionError{translated("--listen takes ADDRESS:PORT") + ": " + value};
    }
    if (option == "--max-sessions" && (!parse_number(value, options.max_sessions) ||
                                       options.max_sessions < 1 || options.max_sessions > 10000)) {
        return OptionError{translated("--max-sessions takes a number from 1 to 10000") + ": " +
                           value};
    }
    if (option == "--max-sessions-per-address" &&
        (!parse_number(value, options.max_sessions_per_address) ||
         options.max_sessions_per_address < 1 || options.max_sessions_per_address > 10000)) {
        return OptionError{translated("--max-sessions-per-address takes a number from 1 to 10000") +
                           ": " + value};
    }
    if (option == "--idle-timeout" || option == "--page-timeout") {
        const std::chrono::seconds duration = parse_duration(value);
        // Zero is parse_duration's sign of failure.
        if (duration.count() == 0) {
            return OptionError{tutor_install::fill(
                gettext("{} takes a number with its unit, s, m or h (such as 90s, 30m or "
                        "2h): {}"),
                {option, value})};
        }
        (option == "--idle-timeout" ? options.idle_timeout : options.page_timeout) = duration;
    }
    if (option == "--directory") {
        // An empty directory means "none given" to find_program, which would then quietly use the
        // installation's own.
        if (value.empty()) {
            return OptionError{translated("--directory needs a directory")};
        }
        options.directory = value;
    }
    if (option == "--class") {
        if (value.empty()) {
            return OptionError{"--class needs a directory"};
        }
        // From here on a non-empty class_directory also changes how parse_options reads the next
        // words.
        options.class_directory = value;
    }
    return take_serving_value(option, value, options);
}

}  // namespace

// Stops at the first error or --help, so what follows is not looked at. An option given twice
// keeps its last value.
std::variant<Options, Usage, OptionError> parse_options(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::optional<std::string> attached;  // the value of "--listen=ADDRESS:PORT"
        if (const std::size_t equals = option.find('=');
            option.starts_with("--") && equals != std::string::npos) {
            // Split at the first "=", so a value may hold more of them. "--listen=" attaches an
            // empty value, which differs from none: the next argument is not taken in its place.
            // The value is copied before resize cuts it off.
            attached = option.substr(equals + 1);
            option.resize(equals);
        }
        if ((option == "--help" || option == "-h" || option == "--allow-root") && attached) {
            return OptionError{translated("the option takes no value") + ": " + argv[i]};
        }
        if (option == "--help" || option == "-h") {
            return Usage{translated(USAGE)};
        }
        if (option == "--allow-root") {
            options.allow_root = true;
            continue;
        }
        const bool takes_value =
            option == "--listen" || option == "--max-sessions" ||
            option == "--max-sessions-per-address" || option == "--idle-timeout" ||
            option == "--page-timeout" || option == "--directory" || option == "--public-url" ||
            option == "--tls-cert" || option == "--tls-key" || option == "--class";
        // After --class DIR, the first word that is no option begins a class command.
        if (!options.class_directory.empty() && option.rfind("--", 0) != 0) {
            // Takes this word and all that follow, options included, so the server's own options
            // have to come before the command. Without --class before it, such a word ends as an
            // unknown option below.
            options.class_command.assign(argv + i, argv + argc);
            break;
        }
        if (!takes_value) {
            return OptionError{translated("unknown option") + ": " + argv[i]};
        }
        if (!attached && i + 1 >= argc) {
            return OptionError{translated("the option needs a value") + ": " + option};
        }
        // Only a value that is not attached moves `i` on, past the argument it uses. That argument
        // is taken whatever it looks like, even when it begins with "--".
        const std::string value = attached ? *attached : argv[++i];
        if (std::optional<OptionError> error = take_value(option, value, options)) {
            return *error;
        }
    }
    return checked_together(options);
}

}  // namespace web
