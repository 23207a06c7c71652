// A session's two exchanges: terminal output into libvterm and out to the page
// as changed cells; the page's keys into the terminal, a lone ESC followed by
// a pause so that the program does not take it with the next key as Alt+key.

#include "web/session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/stream_base.hpp>
#include <cerrno>
#include <stdexcept>

#include "console/keyboard.h"
#include "journal/writer.h"

namespace web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

namespace {

// Longer than the programs wait for the rest of an escape sequence.
constexpr auto AFTER_LONE_ESCAPE = std::chrono::milliseconds(console::ESC_TIMEOUT_MS * 2);
// The hung-up programs have this long to go before they are killed: within
// the two seconds a closed page's processes may take.
constexpr auto HANG_UP_GRACE = std::chrono::milliseconds(1500);
// Keys not yet taken by the program beyond this are dropped: the program has
// stopped reading, and typing on would only pile up memory.
constexpr std::size_t MAX_PENDING_KEY_BYTES = 4096;
// The limit for one message from the page. A longer one makes the read fail, and read_page then
// ends the session.
constexpr std::size_t MAX_PAGE_MESSAGE = 4096;

// The largest unit the limit is a whole number of, as the option gives them.
struct Unit {
    long long seconds;
    std::string_view name;
};
constexpr std::array<Unit, 3> UNITS = {{{3600, "ч"}, {60, "мин"}, {1, "сек"}}};

std::vector<std::string> program_environment(const std::string& journal) {
    std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                            "PATH=/usr/local/bin:/usr/bin:/bin"};
    if (!journal.empty()) {
        environment.push_back(std::string(journal::JOURNAL_VARIABLE) + "=" + journal);
    }
    return environment;
}

}  // namespace

// Builds the JSON by hand and escapes only quotes and backslashes, so the message must hold no
// control characters and the state must be a plain word. UTF-8 bytes pass through as they are.
std::string status_message(std::string_view state, std::string_view message) {
    std::string json = "{\"state\":\"" + std::string(state) + "\",\"message\":\"";
    for (const char c : message) {
        if (c == '"' || c == '\\') {
            json += '\\';
        }
        json += c;
    }
    return json + "\"}";
}

std::string idle_message(std::chrono::seconds limit) {
    const long long seconds = limit.count();
    for (const Unit& unit : UNITS) {
        if (seconds > 0 && seconds % unit.seconds == 0) {
            return "Сеанс завершён: " + std::to_string(seconds / unit.seconds) + " " +
                   std::string(unit.name) + " без нажатия клавиш.";
        }
    }
    return "Сеанс завершён: долго не нажимались клавиши.";
}

Session::Session(WebSocket socket, const SessionSettings& settings,
                 std::function<void(std::string_view)> ended)
    : socket_(std::move(socket)),
      settings_(settings),
      ended_(std::move(ended)),
      screen_(ROWS, COLUMNS,
              [this](std::string_view answer) {
                  // Replies to the program's queries: in line with the keys.
                  keys_.emplace_back(answer);
                  write_keys();
              }),
      terminal_(socket_.get_executor()),
      idle_timer_(socket_.get_executor()),
      escape_timer_(socket_.get_executor()),
      kill_timer_(socket_.get_executor()) {}

Session::~Session() = default;

// Gives -1 when no program was started; end passes that on to ended_ as well.
pid_t Session::pid() const {
    return process_ ? process_->pid() : -1;
}

// Signal 0 to the negative pid asks whether the process group still has a member, without
// disturbing it. A process that has ended but is not yet reaped still counts, which is why
// Server::finish_stop reaps before it asks.
bool Session::processes_gone() const {
    return !process_ || (kill(-process_->pid(), 0) != 0 && errno == ESRCH);
}

void Session::start(const beast::http::request<beast::http::empty_body>& request) {
    beast::get_lowest_layer(socket_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(10);
    timeouts.idle_timeout = settings_.page_timeout;  // pinged at half of it
    timeouts.keep_alive_pings = true;
    socket_.set_option(timeouts);
    socket_.read_message_max(MAX_PAGE_MESSAGE);
    socket_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (error) {
            self->page_lost(error);
            return;
        }
        vtscreen::PtyLaunch launch;
        launch.directory = self->settings_.directory;
        launch.path = self->settings_.directory + "/" + self->settings_.program;
        launch.argv = {self->settings_.program};
        launch.environment = program_environment(self->settings_.journal);
        launch.rows = ROWS;
        launch.columns = COLUMNS;
        launch.keep_terminal_side = false;
        launch.descriptor_limit = self->settings_.descriptor_limit;
        try {
            self->process_ = std::make_unique<vtscreen::PtyProcess>(launch);
            const int terminal = fcntl(self->process_->master(), F_DUPFD_CLOEXEC, 3);
            if (terminal < 0) {
                throw std::runtime_error("no descriptor for the terminal");
            }
            self->terminal_.assign(terminal);
        } catch (const std::exception& failure) {
            // The page gets the plain words; the log, what went wrong.
            self->end("error", "Программу тренажера не удалось запустить.",
                      std::string("the program could not be started: ") + failure.what());
            return;
        }
        self->read_terminal();
        self->read_page();
        self->restart_idle_timer();
    });
}

void Session::read_page() {
    socket_.async_read(
        page_input_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                self->page_lost(error);
                return;
            }
            const std::string message = beast::buffers_to_string(self->page_input_.data());
            self->page_input_.consume(self->page_input_.size());
            if (!self->ended_state_) {
                self->queue_keys(message);
            }
            self->read_page();
        });
}

// Only a key that goes on to the program counts as the learner's: empty or
// dropped messages keep no session alive.
void Session::queue_keys(const std::string& message) {
    bool taken = false;
    for (std::string& key : terminal_keys(message)) {
        if (keys_bytes_ + key.size() <= MAX_PENDING_KEY_BYTES) {
            keys_bytes_ += key.size();
            keys_.push_back(std::move(key));
            taken = true;
        }
    }
    if (taken) {
        restart_idle_timer();
    }
    write_keys();
}

// One write is under way at a time. A call that comes during a write or the pause after an ESC
// simply returns, because the handler that ends either calls this again.
void Session::write_keys() {
    if (writing_keys_ || after_lone_escape_ || keys_.empty() || hung_up_ || !terminal_.is_open()) {
        return;
    }
    key_being_written_.clear();
    const bool lone_escape = keys_.front() == LONE_ESCAPE;
    if (lone_escape) {
        key_being_written_ = keys_.front();
        keys_.pop_front();
    } else {
        // Ordinary keys go out together up to the next lone ESC. A queue of a, b, ESC, c is
        // written as "ab", then ESC, then after the pause "c".
        while (!keys_.empty() && keys_.front() != LONE_ESCAPE) {
            key_being_written_ += keys_.front();
            keys_.pop_front();
        }
    }
    // Replies from screen_ enter keys_ without being counted in keys_bytes_, so more bytes may be
    // written than were counted; the min keeps the unsigned count from wrapping round.
    keys_bytes_ -= std::min(keys_bytes_, key_being_written_.size());
    writing_keys_ = true;
    net::async_write(
        terminal_, net::buffer(key_being_written_),
        [self = shared_from_this(), lone_escape](beast::error_code error, std::size_t) {
            self->writing_keys_ = false;
            if (error) {
                return;  // the terminal is gone: its reader ends the session
            }
            if (lone_escape) {
                self->after_lone_escape_ = true;
                self->escape_timer_.expires_after(AFTER_LONE_ESCAPE);
                // The error is ignored because a wait cancelled by end is harmless: hung_up_ is
                // set by then and write_keys returns at once.
                self->escape_timer_.async_wait([self](beast::error_code) {
                    self->after_lone_escape_ = false;
                    self->write_keys();
                });
                return;
            }
            self->write_keys();
        });
}

void Session::read_terminal() {
    terminal_.async_read_some(
        net::buffer(terminal_output_),
        [self = shared_from_this()](beast::error_code error, std::size_t got) {
            if (error) {
                // The program and all it started have closed the terminal: ended.
                if (!self->hung_up_) {
                    self->end("ended", "Сеанс завершён: программа тренажера закончила работу.",
                              "the program ended");
                }
                return;
            }
            self->screen_.feed(std::string_view(self->terminal_output_.data(), got));
            self->send_to_page();
            self->read_terminal();
        });
}

void Session::send_to_page() {
    if (sending_ || page_gone_ || closing_) {
        return;
    }
    // The screen first: the last screen of a session comes before why it ended.
    WireScreen now = shown_;
    const std::vector<bool> changed = screen_.take_changed_rows();
    for (int row = 0; row < ROWS; ++row) {
        if (changed[static_cast<std::size_t>(row)]) {
            for (int column = 0; column < COLUMNS; ++column) {
                const vtscreen::PcCell cell = screen_.cell(row, column);
                now[static_cast<std::size_t>(row) * COLUMNS + static_cast<std::size_t>(column)] = {
                    cell.glyph, cell.attribute()};
            }
        }
    }
    const Cursor cursor{screen_.cursor_row(), screen_.cursor_column(), screen_.cursor_visible()};
    const bool bell = screen_.bells() != shown_bells_;
    std::string update = screen_update(shown_, now, cursor, bell);
    const bool worth_sending =
        update.size() > 3 || cursor != shown_cursor_ || bell || !page_has_screen_;
    shown_cursor_ = cursor;
    shown_bells_ = screen_.bells();
    bool text = false;
    if (worth_sending && process_) {
        page_has_screen_ = true;
        being_sent_ = std::move(update);
    } else if (!statuses_.empty()) {
        being_sent_ = std::move(statuses_.front());
        statuses_.pop_front();
        text = true;
    } else {
        if (ended_state_) {
            closing_ = true;
            socket_.async_close(websocket::close_code::normal,
                                [self = shared_from_this()](beast::error_code) {});
        }
        return;
    }
    sending_ = true;
    socket_.text(text);
    socket_.async_write(net::buffer(being_sent_),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                            self->sending_ = false;
                            if (error) {
                                self->page_lost(error);
                                return;
                            }
                            self->send_to_page();
                        });
}

void Session::restart_idle_timer() {
    idle_timer_.expires_after(settings_.idle_timeout);
    idle_timer_.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error) {
            self->end("idle", idle_message(self->settings_.idle_timeout),
                      "no key for the idle time");
        }
    });
}

void Session::stop(std::string_view why, std::string_view state, std::string_view reason) {
    end(state, why, reason);
}

void Session::page_lost(const beast::error_code& error) {
    page_gone_ = true;
    const std::string_view reason = error == websocket::error::closed ? "the page closed"
                                    : error == beast::error::timeout  ? "the page fell silent"
                                                                      : "the connection was lost";
    end("gone", "", reason);
}

void Session::end(std::string_view state, std::string_view why, std::string_view reason) {
    if (ended_state_) {
        return;
    }
    ended_state_ = true;
    idle_timer_.cancel();
    escape_timer_.cancel();
    keys_.clear();
    hang_up();
    if (!page_gone_ && !why.empty()) {
        statuses_.push_back(status_message(state, why));
    }
    send_to_page();
    if (ended_) {
        ended_(reason);
    }
}

void Session::hang_up() {
    if (hung_up_) {
        return;
    }
    hung_up_ = true;
    beast::error_code ignored;
    terminal_.close(ignored);
    if (!process_) {
        return;
    }
    // Closing the terminal hangs it up: the kernel sends SIGHUP to its
    // foreground group. The signal to the group covers a program that has
    // moved elsewhere; SIGCONT wakes a stopped one so that it can take it.
    process_->close_terminal();
    // A group that has already gone is not signalled.
    if (!processes_gone()) {
        process_->signal_group(SIGHUP);
        process_->signal_group(SIGCONT);
    }
    kill_timer_.expires_after(HANG_UP_GRACE);
    // The handler holds the session, and with it process_, until the grace has passed, even when
    // the page and Server have let go. The group is checked again because it may have ended by
    // itself in the meantime.
    kill_timer_.async_wait([self = shared_from_this()](beast::error_code) {
        if (!self->processes_gone()) {
            self->process_->signal_group(SIGKILL);
        }
    });
}

}  // namespace web
