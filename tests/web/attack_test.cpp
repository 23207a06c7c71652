// The server as someone attacking it meets it, over raw sockets where a
// browser would not go: pipelined and odd requests.

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include "tests/web/web_client.h"

namespace webtest {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct Answer {
    int status = 0;  // 0: no answer could be read
    std::string content_length;
    std::string body;
};

// Sends `requests` at once on one connection and reads one answer for each
// method of `methods` in turn (a HEAD answer has no body to read).
std::vector<Answer> pipelined(unsigned short port, const std::string& requests,
                              const std::vector<std::string>& methods) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    net::write(stream, net::buffer(requests));
    beast::flat_buffer buffer;
    std::vector<Answer> answers;
    for (const std::string& method : methods) {
        http::response_parser<http::string_body> parser;
        parser.skip(method == "HEAD");
        beast::error_code error;
        stream.expires_after(WAIT);
        http::read(stream, buffer, parser, error);
        if (error) {
            answers.push_back({});
            continue;
        }
        answers.push_back({static_cast<int>(parser.get().result_int()),
                           std::string(parser.get()[http::field::content_length]),
                           parser.get().body()});
    }
    return answers;
}

TEST(WebServerUnderAttack, AnswersHeadWithoutABodyWhateverTheAnswer) {
    ServerProcess server;
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    const struct {
        std::string target;
        int status;
    } heads[] = {{"/nowhere", 404}, {"/", 200}, {"/session", 404}, {"/%2e%2e/etc/passwd", 404}};
    std::string requests;
    std::vector<std::string> methods;
    for (const auto& head : heads) {
        requests += "HEAD " + head.target + " HTTP/1.1\r\n" + host + "\r\n";
        methods.emplace_back("HEAD");
    }
    // A body sent after any of them would be taken for the start of this answer.
    requests += "GET /tutor.css HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
    methods.emplace_back("GET");

    const std::vector<Answer> answers = pipelined(server.port(), requests, methods);
    ASSERT_EQ(answers.size(), std::size(heads) + 1);
    for (std::size_t i = 0; i < std::size(heads); ++i) {
        EXPECT_EQ(answers[i].status, heads[i].status) << "HEAD " << heads[i].target;
        // The length GET would send.
        const std::string get_body = http_get(server.port(), "GET", heads[i].target).second;
        EXPECT_EQ(answers[i].content_length, std::to_string(get_body.size()))
            << "HEAD " << heads[i].target;
    }
    EXPECT_EQ(answers.back().status, 200);
    EXPECT_NE(answers.back().body.find("#screen"), std::string::npos) << answers.back().body;
}

}  // namespace
}  // namespace webtest
