// The addresses a server's pages are opened at: the one it listens on, or,
// listening on every address (0.0.0.0, [::]), those of the machine's
// interfaces, which the pupils' browsers can reach.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <string>
#include <vector>

namespace web {

// `interfaces` are the machine's addresses; loopback ones are named only
// when there is no other, and IPv6 link-local ones never (a browser cannot
// open them without the interface).
std::vector<std::string> page_urls(const boost::asio::ip::address& listening, unsigned short port,
                                   const std::vector<boost::asio::ip::address>& interfaces);

// The addresses of the machine's interfaces that are up.
std::vector<boost::asio::ip::address> interface_addresses();

}  // namespace web
