// The places each peer holds, counted by address.

#include "web/peer_limit.h"

#include <algorithm>

namespace web {

Peer peer_of(const boost::asio::ip::address& address) {
    Peer peer{};
    // A server listening on [::] sees IPv4 peers as ::ffff:a.b.c.d, all in one
    // /64: each is its own IPv4 address.
    const bool mapped = address.is_v6() && address.to_v6().is_v4_mapped();
    if (address.is_v4() || mapped) {
        const auto bytes =
            mapped ? boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6())
                         .to_bytes()
                   : address.to_v4().to_bytes();
        std::copy(bytes.begin(), bytes.end(), peer.begin());
    } else {
        const auto bytes = address.to_v6().to_bytes();
        std::copy(bytes.begin(), bytes.begin() + 8, peer.begin());
        peer[15] = 6;  // no IPv4 address ends up the same
    }
    return peer;
}

PeerPlace::PeerPlace(std::shared_ptr<std::map<Peer, int>> held, Peer peer)
    : held_(std::move(held)), peer_(peer) {
    ++(*held_)[peer_];
}

PeerPlace::~PeerPlace() {
    const auto it = held_->find(peer_);
    if (it != held_->end() && --it->second <= 0) {
        held_->erase(it);
    }
}

std::shared_ptr<PeerPlace> PeerLimit::take(const boost::asio::ip::address& address) {
    const Peer peer = peer_of(address);
    const auto it = held_->find(peer);
    if (it != held_->end() && it->second >= places_per_peer_) {
        return nullptr;
    }
    return std::make_shared<PeerPlace>(held_, peer);
}

}  // namespace web
