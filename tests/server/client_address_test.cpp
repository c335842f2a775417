// Who a request is from behind trusted proxies, the networks they are given as, and the text
// that goes into the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_address.h"

namespace {

using scores::ClientAddress;
using scores::LogText;
using scores::Network;
using scores::ParseNetwork;

// Turns address texts into networks for the trusted list. EXPECT is used because gtest's ASSERT
// macros return without a value and so cannot stand in a function that returns one. A text that
// does not parse fails the test by name and is left out, so the empty optional is not dereferenced
// and the cases still run with a shorter list.
std::vector<Network> Networks(std::vector<const char*> texts) {
  std::vector<Network> out;
  for (const char* t : texts) {
    const auto n = ParseNetwork(t);
    EXPECT_TRUE(n.has_value()) << t;
    if (n) out.push_back(*n);
  }
  return out;
}

TEST(ClientAddress, OnlyTrustedPeersNameTheClientAndOnlyTheLastUntrustedHopCounts) {
  const std::vector<Network> trusted = Networks({"127.0.0.1", "10.1.0.0/16", "fd00::/8"});
  struct Case {
    const char* what;
    const char* peer;
    std::vector<std::string> forwarded;
    const char* client;
  } cases[] = {
      {"no proxy", "203.0.113.9", {}, "203.0.113.9"},
      {"an untrusted peer's header is ignored", "203.0.113.9", {"198.51.100.1"}, "203.0.113.9"},
      {"a trusted peer without a header", "127.0.0.1", {}, "127.0.0.1"},
      {"one proxy", "127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},
      {"what the client wrote itself in front is passed over", "127.0.0.1", {"6.6.6.6, 198.51.100.1"}, "198.51.100.1"},
      {"trusted hops are walked back", "127.0.0.1", {"198.51.100.1, 10.1.2.3"}, "198.51.100.1"},
      {"a second header line comes after the first", "127.0.0.1", {"6.6.6.6", "198.51.100.1,10.1.9.9"}, "198.51.100.1"},
      {"an untrusted hop ends the walk", "127.0.0.1", {"198.51.100.1, 192.0.2.7, 10.1.2.3"}, "192.0.2.7"},
      {"every hop trusted: the first one", "127.0.0.1", {"10.1.0.5, 10.1.0.6"}, "10.1.0.5"},
      {"not an address: the last trusted hop before it", "127.0.0.1", {"198.51.100.1, unknown, 10.1.2.3"}, "10.1.2.3"},
      {"a port is not an address", "127.0.0.1", {"198.51.100.1:4000"}, "127.0.0.1"},
      {"a network is not an address", "127.0.0.1", {"198.51.100.0/24"}, "127.0.0.1"},
      {"an empty hop", "127.0.0.1", {"198.51.100.1, "}, "127.0.0.1"},
      {"spaces and tabs around", "127.0.0.1", {" \t198.51.100.1\t "}, "198.51.100.1"},
      {"IPv6 in its plain form", "fd00::1", {"2001:DB8:0:0::5"}, "2001:db8::5"},
      {"an IPv4 peer mapped into IPv6 is that peer", "::ffff:127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},
      {"a mapped hop is plain IPv4", "127.0.0.1", {"::ffff:198.51.100.1"}, "198.51.100.1"},
      {"outside the trusted network", "10.2.0.1", {"198.51.100.1"}, "10.2.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClientAddress(c.peer, c.forwarded, trusted), c.client) << c.what;
  // Without trusted proxies nobody's header counts.
  EXPECT_EQ(ClientAddress("127.0.0.1", {"198.51.100.1"}, {}), "127.0.0.1");
}

TEST(ClientAddress, NetworksAreAddressesWithAPrefix) {
  struct Case {
    const char* network;
    const char* address;
    bool contains;
  } cases[] = {
      {"192.0.2.0/24", "192.0.2.255", true},
      {"192.0.2.0/24", "192.0.3.0", false},
      {"192.0.2.128/25", "192.0.2.127", false},
      {"192.0.2.1", "192.0.2.1", true},
      {"192.0.2.1", "192.0.2.2", false},
      {"0.0.0.0/0", "198.51.100.1", true},
      {"0.0.0.0/0", "::1", false},
      {"2001:db8::/32", "2001:db8:ffff::1", true},
      {"2001:db8::/33", "2001:db8:8000::1", false},
      {"::1", "::1", true},
      {"10.0.0.0/13", "10.7.255.255", true},
      {"10.0.0.0/13", "10.8.0.0", false},
  };
  for (const Case& c : cases) {
    const auto n = ParseNetwork(c.network);
    // An address without a prefix parses as a network of that single address, which is the form
    // handed to Contains.
    const auto a = ParseNetwork(c.address);
    // Must end the test on failure, since both optionals are dereferenced next.
    ASSERT_TRUE(n && a) << c.network << " " << c.address;
    EXPECT_EQ(n->Contains(*a), c.contains) << c.network << " " << c.address;
  }
  // Nothing is trimmed here, so a trailing space is refused, while spaces around a forwarded hop
  // are accepted by ClientAddress.
  for (const char* bad :
       {"", "1.2.3", "1.2.3.4/33", "::1/129", "1.2.3.4/", "1.2.3.4/-1", "1.2.3.4/1x", "host.example", "1.2.3.4 "})
    EXPECT_FALSE(ParseNetwork(bad).has_value()) << bad;
}

TEST(CountKey, AnIpv6NetworkCountsAsOneClientAndIpv4AddressesEachAsOne) {
  struct Case {
    const char* address;
    // Leading bits kept of an IPv6 address; IPv4 ignores it. With 60, the group 02ff keeps its top
    // twelve bits and becomes 02f0; with 128 the key is the bare address without a suffix.
    int v6Bits;
    const char* key;
  } cases[] = {
      {"203.0.113.9", 64, "203.0.113.9"},
      {"::ffff:203.0.113.9", 64, "203.0.113.9"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", 64, "2001:db8:1:3::/64"},
      {"2001:db8:1:2:aaaa::1", 56, "2001:db8:1::/56"},
      {"2001:db8:1:2ff:aaaa::1", 60, "2001:db8:1:2f0::/60"},
      {"2001:db8:1:2:aaaa::1", 128, "2001:db8:1:2:aaaa::1"},
      {"::1", 64, "::/64"},
      {"not an address", 64, "not an address"},
  };
  for (const Case& c : cases) EXPECT_EQ(scores::CountKey(c.address, c.v6Bits), c.key) << c.address << " /" << c.v6Bits;
}

TEST(LogText, ControlBytesAndTheBackslashAreEscaped) {
  struct Case {
    // Strings rather than char pointers, because the NUL case needs its explicit length of 7 to
    // keep what follows the zero byte. A backslash is doubled so that a typed \x1b stays distinct
    // from an escaped byte.
    std::string in, out;
  } cases[] = {
      {"/cgi/version.pl?show&type=0", "/cgi/version.pl?show&type=0"},
      {"/\x1b[31mred\r\n2026 forged line", "/\\x1b[31mred\\x0d\\x0a2026 forged line"},
      {"a\\x1b", "a\\\\x1b"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x7f\x9b\xff", "\\x7f\\x9b\\xff"},
      {"tab\there", "tab\\x09here"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogText(c.in), c.out) << c.out;
}

}  // namespace
