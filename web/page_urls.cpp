// The URLs the server prints at start.

#include "web/page_urls.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace web {

namespace net = boost::asio;

namespace {

std::string url(const net::ip::address& address, unsigned short port) {
    const std::string host = address.to_string();
    return "http://" + (address.is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(port) +
           "/";
}

bool reachable_from_elsewhere(const net::ip::address& address) {
    return !address.is_loopback() && !address.is_unspecified() &&
           !(address.is_v6() && address.to_v6().is_link_local());
}

}  // namespace

std::vector<std::string> page_urls(const net::ip::address& listening, unsigned short port,
                                   const std::vector<net::ip::address>& interfaces) {
    if (!listening.is_unspecified()) {
        return {url(listening, port)};
    }
    // The server listens on one family only (IPv6 without the mapped IPv4 addresses).
    std::vector<net::ip::address> same_family;
    for (const net::ip::address& address : interfaces) {
        const bool fits = address.is_v6() == listening.is_v6() && reachable_from_elsewhere(address);
        if (fits &&
            std::find(same_family.begin(), same_family.end(), address) == same_family.end()) {
            same_family.push_back(address);
        }
    }
    if (same_family.empty()) {
        same_family.push_back(listening.is_v6()
                                  ? net::ip::address(net::ip::address_v6::loopback())
                                  : net::ip::address(net::ip::address_v4::loopback()));
    }
    std::vector<std::string> urls;
    urls.reserve(same_family.size());
    for (const net::ip::address& address : same_family) {
        urls.push_back(url(address, port));
    }
    return urls;
}

std::vector<net::ip::address> interface_addresses() {
    std::vector<net::ip::address> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        if (entry->ifa_addr->sa_family == AF_INET) {
            sockaddr_in ipv4{};
            std::memcpy(&ipv4, entry->ifa_addr, sizeof ipv4);
            addresses.emplace_back(net::ip::address_v4(ntohl(ipv4.sin_addr.s_addr)));
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            sockaddr_in6 ipv6{};
            std::memcpy(&ipv6, entry->ifa_addr, sizeof ipv6);
            net::ip::address_v6::bytes_type bytes{};
            std::memcpy(bytes.data(), &ipv6.sin6_addr, bytes.size());
            addresses.emplace_back(net::ip::address_v6(bytes));
        }
    }
    freeifaddrs(list);
    return addresses;
}

}  // namespace web
