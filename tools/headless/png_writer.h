// Writes a surface's pixels as an RGB PNG file.
#pragma once

#include <string>

namespace plat {
class Surface;
}

namespace brinwick::runner {

// False (and a message in *error) when the file cannot be written.
bool WritePng(const plat::Surface& surface, const std::string& path, std::string* error);

}  // namespace brinwick::runner
