// One page's session: the launcher in a fresh 80x25 pseudo-terminal, its screen
// kept as PC cells and sent to the page as it changes, the page's keys written
// to the terminal. It ends when the page goes, the program ends, or no key
// comes for the idle time; its process group then gets SIGHUP, and SIGKILL if
// anything of it is left shortly before two seconds have passed.
#pragma once

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vtscreen/pty_process.h"
#include "vtscreen/vt_screen.h"
#include "web/stream.h"
#include "web/wire.h"

namespace web {

struct SessionSettings {
    std::string directory;  // where the program starts (its data files are there)
    std::string program;
    std::chrono::seconds idle_timeout{1800};
    std::chrono::seconds page_timeout{60};   // a page silent this long, pings unanswered, is gone
    std::optional<rlim_t> descriptor_limit;  // the programs' own, when the server raised its
    std::string journal;  // the learner's journal the courses append to; empty: none
};

// What the page is told in a text message, as JSON {"state": ..., "message": ...}.
std::string status_message(std::string_view state, std::string_view message);

// What the page is told when no key came for `limit`: the limit as it was given.
std::string idle_message(std::chrono::seconds limit);

class Session : public std::enable_shared_from_this<Session> {
  public:
    using WebSocket = boost::beast::websocket::stream<Stream>;
    // `ended` is called once, when the session's programs have been told to
    // go, with why, in a few words for the server's log.
    Session(WebSocket socket, const SessionSettings& settings,
            std::function<void(std::string_view)> ended);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Accepts the upgrade request, starts the program, begins the exchange.
    void start(const boost::beast::http::request<boost::beast::http::empty_body>& request);
    // Ends the session from outside (the server stops, the learner was taken
    // off the class's roster): the page is told why; `reason` is for the log.
    void stop(std::string_view why, std::string_view state = "stopped",
              std::string_view reason = "the server stopped");
    pid_t pid() const;
    // The program's process group has no member left.
    bool processes_gone() const;

  private:
    void read_page();
    void read_terminal();
    void queue_keys(const std::string& message);
    void write_keys();
    void send_to_page();
    void restart_idle_timer();
    // Tells the page why (when it is still there), hangs up the terminal;
    // `reason` is for the log.
    void end(std::string_view state, std::string_view why, std::string_view reason);
    void page_lost(const boost::beast::error_code& error);
    void hang_up();

    WebSocket socket_;
    SessionSettings settings_;
    std::function<void(std::string_view)> ended_;
    std::unique_ptr<vtscreen::PtyProcess> process_;
    vtscreen::VtScreen screen_;
    boost::asio::posix::stream_descriptor terminal_;
    boost::asio::steady_timer idle_timer_;
    boost::asio::steady_timer escape_timer_;
    boost::asio::steady_timer kill_timer_;
    boost::beast::flat_buffer page_input_;
    std::array<char, 4096> terminal_output_{};

    std::deque<std::string> keys_;  // waiting to be written to the terminal
    std::size_t keys_bytes_ = 0;
    std::string key_being_written_;
    bool writing_keys_ = false;
    bool after_lone_escape_ = false;

    WireScreen shown_{};  // what the page has
    Cursor shown_cursor_{};
    int shown_bells_ = 0;
    bool page_has_screen_ = false;
    std::deque<std::string> statuses_;  // text messages waiting to go to the page
    std::string being_sent_;
    bool sending_ = false;
    bool ended_state_ = false;  // no more keys or screens
    bool closing_ = false;      // the close frame is on its way or sent
    bool page_gone_ = false;
    bool hung_up_ = false;
};

}  // namespace web
