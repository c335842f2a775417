// The client's address behind trusted proxies, and logged text made safe.
#include "client_address.h"

#include <arpa/inet.h>

#include <algorithm>

#include <cstdio>

namespace scores {

// Turns address text into Network values and compares, shortens and prints those. ClientAddress
// and CountKey both start from ParseNetwork and end in AddressText, so different spellings of one
// address give the same text. Contains decides which hops are trusted by comparing prefix bits
// only, and never matches IPv4 with IPv6. LogText stands apart and works on raw bytes. Nothing
// here keeps state between calls.
bool Network::Contains(const Network& a) const {
  if (a.v6 != v6) return false;
  int left = bits;
  for (size_t i = 0; i < bytes.size() && left > 0; ++i, left -= 8) {
    // For a /20, `left` runs 20, 12, 4, giving masks ff, ff, f0; a /0 compares nothing and holds
    // its whole family.
    const auto mask = static_cast<uint8_t>(left >= 8 ? 0xff : 0xff << (8 - left));
    if ((bytes[i] & mask) != (a.bytes[i] & mask)) return false;
  }
  return true;
}

std::optional<Network> ParseNetwork(std::string_view text) {
  const size_t slash = text.find('/');
  const std::string address(text.substr(0, slash));
  Network n;
  uint8_t raw[16];
  if (inet_pton(AF_INET, address.c_str(), raw) == 1) {
    std::copy(raw, raw + 4, n.bytes.begin());
    n.bits = 32;
  } else if (inet_pton(AF_INET6, address.c_str(), raw) == 1) {
    static const uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(mapped, mapped + 12, raw)) {
      std::copy(raw + 12, raw + 16, n.bytes.begin());
      n.bits = 32;
    } else {
      std::copy(raw, raw + 16, n.bytes.begin());
      n.v6 = true;
      n.bits = 128;
    }
  } else {
    return std::nullopt;
  }
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    int bits = 0;
    // Three digits at most keep `bits` under 1000, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      bits = bits * 10 + (c - '0');
    }
    if (bits > n.bits) return std::nullopt;
    n.bits = bits;
  }
  return n;
}

std::string CountKey(const std::string& address, int v6Bits) {
  auto n = ParseNetwork(address);
  if (!n) return address;
  if (!n->v6 || v6Bits >= 128) return AddressText(*n);
  const int bits = v6Bits < 0 ? 0 : v6Bits;
  for (int i = 0; i < 16; ++i) {
    // The prefix bits left for byte i: with 60 bits, byte 7 keeps 4 (mask f0) and bytes 8 to 15
    // become zero.
    const int keep = bits - 8 * i;
    if (keep <= 0) {
      n->bytes[static_cast<size_t>(i)] = 0;
    } else if (keep < 8) {
      n->bytes[static_cast<size_t>(i)] &= static_cast<uint8_t>(0xff << (8 - keep));
    }
  }
  return AddressText(*n) + "/" + std::to_string(bits);
}

std::string AddressText(const Network& a) {
  char buf[INET6_ADDRSTRLEN];
  inet_ntop(a.v6 ? AF_INET6 : AF_INET, a.bytes.data(), buf, sizeof buf);
  return buf;
}

namespace {

bool Trusted(const Network& a, const std::vector<Network>& trusted) {
  for (const Network& n : trusted)
    if (n.Contains(a)) return true;
  return false;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ClientAddress(const std::string& peer, const std::vector<std::string>& forwardedFor,
                          const std::vector<Network>& trusted) {
  const std::optional<Network> from = ParseNetwork(peer);
  if (!from || from->bits != (from->v6 ? 128 : 32)) return peer;
  if (!Trusted(*from, trusted)) return AddressText(*from);
  // Every hop in order, the nearest last.
  std::vector<std::string_view> hops;
  for (const std::string& value : forwardedFor) {
    std::string_view rest = value;
    for (;;) {
      const size_t comma = rest.find(',');
      hops.push_back(Trim(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  Network client = *from;
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    // ParseNetwork would accept a network here, but a hop must be a single address.
    if (it->empty() || it->find('/') != std::string_view::npos) break;
    const std::optional<Network> hop = ParseNetwork(*it);
    if (!hop) break;
    client = *hop;
    if (!Trusted(client, trusted)) break;
  }
  return AddressText(client);
}

std::string LogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and pass the `< 0x20` test of a
    // signed comparison, then print as more than two hex digits.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace scores
