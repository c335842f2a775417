// The code of a score record, shared by the game and the score server: the 32 characters an
// encoded record is written in, and the key every submission carries.
#pragma once

#include <string_view>

namespace brinwick {

// Value v (0 to 31) of a five-bit group is written as CodeTable[v]. All 32 are distinct, need no
// escaping in a URL query, and no two differ only by case.
inline constexpr std::string_view CodeTable = "0123456789abcdefghjkmnpqrstvwxyz";
static_assert(CodeTable.size() == 32);

// The key field of every record.
inline constexpr char ScoreKey = '7';

// The program identifier the server knows the game by.
inline constexpr std::string_view ProgramId = "Brinwick";

}  // namespace brinwick
