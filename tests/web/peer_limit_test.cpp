// Which connections count as one peer's, and the places a peer may hold.

#include "web/peer_limit.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include <vector>

namespace {

using boost::asio::ip::make_address;

// Checks which addresses peer_of treats as one peer, and that PeerLimit gives each peer no more
// places than its limit. A place is held through a shared_ptr and becomes free when that is let
// go, so the test keeps its places in a vector and pops one.
TEST(PeerOf, OneAddressForIPv4AndOneNetworkForIPv6) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // IPv6 addresses are one peer when their first four groups agree, as 2001:db8:1:2 does in both
    // addresses of the fifth case.
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7", true},
        {"192.0.2.7", "192.0.2.8", false},
        // What a dual-stack socket on [::] reports for an IPv4 peer.
        {"::ffff:192.0.2.7", "192.0.2.7", true},
        {"::ffff:192.0.2.7", "::ffff:192.0.2.8", false},
        {"2001:db8:1:2::5", "2001:db8:1:2:ffff::9", true},
        {"2001:db8:1:2::5", "2001:db8:1:3::5", false},
        {"::", "0.0.0.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(web::peer_of(make_address(c.a)) == web::peer_of(make_address(c.b)), c.same)
            << c.a << " and " << c.b;
    }
}

TEST(PeerLimit, APeersPlacesComeBackAsTheyAreLetGo) {
    web::PeerLimit limit(2);
    std::vector<std::shared_ptr<web::PeerPlace>> held;
    held.push_back(limit.take(make_address("192.0.2.7")));
    held.push_back(limit.take(make_address("::ffff:192.0.2.7")));
    // The plain and the mapped form above count as one peer, so both places are taken.
    EXPECT_EQ(limit.take(make_address("192.0.2.7")), nullptr);
    EXPECT_NE(limit.take(make_address("192.0.2.8")), nullptr) << "another peer is not counted";
    held.pop_back();
    EXPECT_NE(limit.take(make_address("192.0.2.7")), nullptr);
}

}  // namespace
