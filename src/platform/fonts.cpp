// Fonts for the drawing routines: fontconfig matching, FreeType faces and a glyph cache per size.
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/font_table.h"
#include "platform/fonts.h"

namespace plat {
namespace {

#ifndef __EMSCRIPTEN__
// The program asks for its text face by the name "Cranberry Cyr"; this rule lets fontconfig
// answer with Comfortaa, the rounded face the game ships with (Bold for the heavy weights).
// A machine without Comfortaa falls through to fontconfig's default face.
constexpr const char* kFontRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test qual="any" name="family"><string>Cranberry Cyr</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>Comfortaa</string></edit>
  </match>
</fontconfig>
)";
#endif

#ifndef __EMSCRIPTEN__
// fontconfig keeps state of its own for the whole process (its caches of font folders): every
// call into it, the loads on the caches' threads and the matches, goes through this lock.
std::mutex& FontconfigLock() {
  static std::mutex lock;
  return lock;
}
#endif

struct MatchResult {
  std::string path;
  int index = 0;
  std::string family;
  bool embolden = false;
  bool oblique = false;
};

}  // namespace

class FontCache {
 public:
  FontCache() {
#ifndef __EMSCRIPTEN__
    // A configuration of our own (not fontconfig's process-wide current one), with our rules.
    // Loading it reads the caches of every installed font (tens of milliseconds, more where a
    // font folder has no cache), so it runs on a thread of its own from the cache's making
    // until the first match needs it; the program's start goes on meanwhile.
    loader_ = std::thread([this] {
      std::lock_guard fc(FontconfigLock());
      loaded_ = FcInitLoadConfigAndFonts();
      if (loaded_) FcConfigParseAndLoadFromMemory(loaded_, reinterpret_cast<const FcChar8*>(kFontRules), FcFalse);
    });
#endif
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FontCache() {
    // The sized faces first (they hold sizes of the faces), then the faces and the library.
    sized.clear();
    for (auto& [key, face] : faces)
      if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
#ifndef __EMSCRIPTEN__
    if (FcConfig* c = Config()) {
      std::lock_guard fc(FontconfigLock());
      FcConfigDestroy(c);
    }
#endif
  }
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  std::mutex mu;
#ifndef __EMSCRIPTEN__
  // The configuration, once its loading has ended (null when fontconfig failed). Under mu, or
  // when no other thread uses the cache.
  FcConfig* Config() {
    if (loader_.joinable()) loader_.join();
    return loaded_;
  }
#endif
  FT_Library library = nullptr;
  std::map<std::tuple<std::string, int32_t, bool>, MatchResult> matches;
  std::map<std::pair<std::string, int>, FT_Face> faces;
  std::map<std::tuple<std::string, int32_t, int32_t, int32_t, bool>, std::shared_ptr<const FontFace>> sized;

#ifndef __EMSCRIPTEN__
 private:
  std::thread loader_;
  FcConfig* loaded_ = nullptr;  // written by the loader, read after it was joined
#endif
};

namespace {

MatchResult MatchLocked(FontCache& c, const FontRequest& request) {
  const auto key = std::make_tuple(request.face, request.weight, request.italic);
  if (auto it = c.matches.find(key); it != c.matches.end()) return it->second;
  MatchResult m;
#ifdef __EMSCRIPTEN__
  // No fontconfig in the browser: the page's few font files stand in, chosen by a table.
  const TableFont f = MatchFontTable(request.face, request.weight <= 0 ? kWeightNormal : request.weight);
  m.path = f.path;
  m.family = f.family;
  m.oblique = request.italic;
#else
  FcConfig* config = c.Config();
  std::lock_guard fc(FontconfigLock());
  if (FcPattern* pat = FcPatternCreate()) {
    if (!request.face.empty())
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face.c_str()));
    const int weight = request.weight <= 0 ? kWeightNormal : std::min(request.weight, 1000);
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    if (FcPattern* found = config ? FcFontMatch(config, pat, &res) : nullptr) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) m.path = reinterpret_cast<char*>(file);
      FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
      FcChar8* family = nullptr;
      if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch && family)
        m.family = reinterpret_cast<char*>(family);
      FcBool b = FcFalse;
      if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &b) == FcResultMatch) m.embolden = b;
      int slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(found, FC_SLANT, 0, &slant);
      m.oblique = request.italic && slant == FC_SLANT_ROMAN;
      FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
  }
#endif
  c.matches.emplace(key, m);
  return m;
}

FT_Face FaceLocked(FontCache& c, const MatchResult& m) {
  if (!c.library || m.path.empty()) return nullptr;
  const auto key = std::make_pair(m.path, m.index);
  if (auto it = c.faces.find(key); it != c.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(c.library, m.path.c_str(), m.index, &face) != 0 || !FT_IS_SCALABLE(face)) {
    if (face) FT_Done_Face(face);
    face = nullptr;
  }
  c.faces.emplace(key, face);
  return face;
}

// The face's average character width in font units: the OS/2 figure when the font has one,
// otherwise the mean advance of the printable ASCII characters.
double AverageWidthUnits(FT_Face face) {
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->xAvgCharWidth > 0)
    return os2->xAvgCharWidth;
  double sum = 0;
  int n = 0;
  for (FT_ULong ch = 32; ch < 127; ++ch) {
    const FT_UInt gi = FT_Get_Char_Index(face, ch);
    if (gi && FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE) == 0) {
      sum += static_cast<double>(face->glyph->metrics.horiAdvance);
      ++n;
    }
  }
  return n ? sum / n : face->units_per_EM / 2.0;
}

}  // namespace

std::shared_ptr<FontCache> MakeFontCache() { return std::make_shared<FontCache>(); }

FontCache& Surface::Fonts() {
  if (!fonts_) fonts_ = MakeFontCache();
  return *fonts_;
}

const std::shared_ptr<FontCache>& DisplayDevice::Fonts() {
  if (!fonts_) fonts_ = MakeFontCache();
  return fonts_;
}

FontFace::~FontFace() {
  // Faces go with their cache (see ~FontCache), which holds no lock then.
  if (ftSize_) FT_Done_Size(static_cast<FT_Size>(ftSize_));
}

std::shared_ptr<const FontFace> AcquireFontFace(FontCache& c, const FontRequest& request) {
  std::lock_guard lock(c.mu);
  const auto key = std::make_tuple(request.face, request.height, request.width, request.weight, request.italic);
  if (auto it = c.sized.find(key); it != c.sized.end()) return it->second;

  auto ff = std::make_shared<FontFace>();
  ff->cache_ = &c;
  const MatchResult m = MatchLocked(c, request);
  ff->path = m.path;
  ff->family = m.family;
  FT_Face face = FaceLocked(c, m);
  FT_Size size = nullptr;
  if (face && FT_New_Size(face, &size) == 0) {
    FT_Activate_Size(size);
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
    double asc = face->ascender, desc = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    if (asc + desc <= 0) {
      asc = upem * 0.8;
      desc = upem * 0.2;
    }
    // Sizes beyond any screen are cut down rather than refused.
    const int32_t height = std::clamp(request.height == 0 ? 16 : request.height, -2048, 2048);
    const int32_t width = std::clamp(request.width, 0, 2048);
    const double yppem = height > 0 ? height * upem / (asc + desc) : -height;
    const double avgUnits = AverageWidthUnits(face);
    const double xppem = width > 0 ? width * upem / avgUnits : yppem;
    const auto to26 = [](double px) { return static_cast<FT_F26Dot6>(std::max(1.0, std::round(px * 64))); };
    if (yppem > 0 && FT_Set_Char_Size(face, to26(xppem), to26(yppem), 72, 72) == 0) {
      const int32_t cell = height > 0 ? height : static_cast<int32_t>(std::lround((asc + desc) * yppem / upem));
      ff->metrics.height = cell;
      ff->metrics.ascent = std::min(cell, static_cast<int32_t>(std::lround(asc * yppem / upem)));
      ff->metrics.descent = cell - ff->metrics.ascent;
      ff->metrics.averageCharWidth = static_cast<int32_t>(std::lround(avgUnits * xppem / upem));
      ff->ftFace_ = face;
      ff->ftSize_ = size;
      ff->embolden_ = m.embolden;
      ff->oblique_ = m.oblique;
      size = nullptr;
    }
  }
  if (size) FT_Done_Size(size);
  c.sized.emplace(key, ff);
  return ff;
}

const Glyph& FontFace::GlyphFor(uint8_t ch) const {
  if (!ready_[ch].load(std::memory_order_acquire)) Render(ch);
  return glyphs_[ch];
}

void FontFace::Render(uint8_t ch) const {
  std::lock_guard lock(cache_->mu);
  if (ready_[ch].load(std::memory_order_relaxed)) return;
  Glyph g;
  if (ftFace_ && ch >= 32 && ch != 127) {
    auto face = static_cast<FT_Face>(ftFace_);
    FT_Activate_Size(static_cast<FT_Size>(ftSize_));
    // Latin-1 bytes are their own code points.
    const FT_UInt gi = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0) {
      FT_GlyphSlot slot = face->glyph;
      if (embolden_) FT_GlyphSlot_Embolden(slot);
      if (oblique_) FT_GlyphSlot_Oblique(slot);
      g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& b = slot->bitmap;
        g.width = static_cast<int32_t>(b.width);
        g.rows = static_cast<int32_t>(b.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        g.inked.resize(static_cast<size_t>(g.rows));
        for (int32_t r = 0; r < g.rows; ++r) {
          const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
          std::copy(src, src + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(r) * g.width);
          int32_t first = 0, last = g.width;
          while (first < last && src[first] == 0) ++first;
          while (last > first && src[last - 1] == 0) --last;
          g.inked[static_cast<size_t>(r)] = {first, last};
        }
      }
    }
  }
  glyphs_[ch] = std::move(g);
  ready_[ch].store(true, std::memory_order_release);
}

std::string FontFilePath(FontCache& cache, const FontRequest& request) { return AcquireFontFace(cache, request)->path; }
std::string FontFamilyName(FontCache& cache, const FontRequest& request) {
  return AcquireFontFace(cache, request)->family;
}

}  // namespace plat
