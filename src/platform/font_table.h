// The stand-in for fontconfig where there is none (the browser): a table from a requested face
// and weight to one of the few font files the page carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The folder the page's font files are unpacked into.
inline constexpr const char* kFontTableFolder = "/fonts";

struct TableFont {
  std::string path;    // the font file
  std::string family;  // the family it holds
};

// The program's text face (asked for as "Cranberry Cyr", or as Comfortaa itself) is Comfortaa,
// bold from weight 600 (semibold) on, as fontconfig picks it; every other face is DejaVu Sans,
// fontconfig's usual default. Weights are the 1..1000 scale of a font request.
inline TableFont MatchFontTable(std::string_view face, int32_t weight) {
  const bool bold = weight >= 600;
  const std::string folder = kFontTableFolder;
  if (face == "Cranberry Cyr" || face == "Comfortaa")
    return {folder + (bold ? "/Comfortaa-Bold.ttf" : "/Comfortaa-Regular.ttf"), "Comfortaa"};
  return {folder + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf"), "DejaVu Sans"};
}

}  // namespace plat
