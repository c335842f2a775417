// The inverse of the record encoding, for checking what a client sent.
#pragma once

#include <cstdint>
#include <string>

#include "online/score_code.h"

namespace online_test {

// Characters of the code table back to bytes; leading bits beyond whole bytes are dropped.
inline std::string DecodeRecord(const std::string& encoded) {
  std::string bits;
  for (char c : encoded) {
    const size_t v = brinwick::CodeTable.find(c);
    for (int b = 4; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
  }
  std::string out;
  for (size_t at = bits.size() % 8; at + 8 <= bits.size(); at += 8)
    out += static_cast<char>(std::stoi(bits.substr(at, 8), nullptr, 2));
  return out;
}

// The query value after "inf=" in a request target.
inline std::string InfOf(const std::string& target) {
  const size_t at = target.find("inf=");
  return at == std::string::npos ? std::string() : target.substr(at + 4);
}

}  // namespace online_test
