// Who a request comes from: the peer's address, or behind proxies the server trusts, the last
// address in X-Forwarded-For that is not one of theirs. Also the escaping of logged text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

// An address or a network of them: IPv4 or IPv6, with a prefix length.
struct Network {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};
  int bits = 0;
  bool Contains(const Network& address) const;
};

// "ADDRESS" or "ADDRESS/BITS", IPv4 or IPv6; an IPv4 address mapped into IPv6 counts as IPv4.
std::optional<Network> ParseNetwork(std::string_view text);
// The address in its plain text form ("::ffff:10.0.0.1" becomes "10.0.0.1").
std::string AddressText(const Network& address);

// What a client's connections are counted under: an IPv4 address itself, an IPv6 address by its
// first `v6Bits` bits ("2001:db8:1:2::/64"), so that the many addresses of one IPv6 network count
// as one client. Text that is not an address is its own key.
std::string CountKey(const std::string& address, int v6Bits);

// The client of a request from `peer` (an address as text) with the values of its
// X-Forwarded-For headers in the order they came. Only when the peer is one of `trusted` is
// the header read: from its end, the first address not in `trusted` is the client. An entry
// that is not an address ends the walk, and the last trusted address before it is taken.
std::string ClientAddress(const std::string& peer, const std::vector<std::string>& forwardedFor,
                          const std::vector<Network>& trusted);

// Text for one log line: bytes outside printable ASCII as \xHH and the backslash as "\\", so
// that no request can write control sequences or extra lines into the log.
std::string LogText(std::string_view text);

}  // namespace scores
