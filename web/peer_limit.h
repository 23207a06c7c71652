// How many connections one peer holds before they are sessions (reading a
// request, or being told there is no room): a peer that opens connections and
// leaves them idle cannot take every descriptor of the server.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <array>
#include <map>
#include <memory>

namespace web {

// An IPv4 address, or the /64 network of an IPv6 one (a host has a whole one).
using Peer = std::array<unsigned char, 16>;
Peer peer_of(const boost::asio::ip::address& address);

// One of a peer's places, given back when the last holder lets it go.
class PeerPlace {
  public:
    PeerPlace(std::shared_ptr<std::map<Peer, int>> held, Peer peer);
    ~PeerPlace();
    PeerPlace(const PeerPlace&) = delete;
    PeerPlace& operator=(const PeerPlace&) = delete;

  private:
    std::shared_ptr<std::map<Peer, int>> held_;  // shared: a place may outlive the limit
    Peer peer_;
};

class PeerLimit {
  public:
    explicit PeerLimit(int places_per_peer) : places_per_peer_(places_per_peer) {}
    // A place for one more connection of `address`; nothing when its peer has all of them.
    std::shared_ptr<PeerPlace> take(const boost::asio::ip::address& address);

  private:
    std::shared_ptr<std::map<Peer, int>> held_ = std::make_shared<std::map<Peer, int>>();
    int places_per_peer_;
};

}  // namespace web
