// packview: draws every record of a picture pack at 1:1 with its number, size and table slot
// into one PNG contact sheet; transparent magenta shows as a checkerboard.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/pack_pictures.h"
#include "graphics/rotate.h"
#include "platform/drawing.h"

using namespace brinwick;

namespace {

// Reads the pack record by record, measures each record's labels, places the cells on shelves and
// only then creates the sheet, because its size follows from the layout. The entries vector links
// these passes: reading fills in the number and the bitmap or error text, layout sets the
// position, and drawing uses both. A record that does not decode still gets a cell and leaves the
// exit status at 0; status 1 means no record could be read or the PNG was not written.
constexpr int kMargin = 12;
constexpr int kLabel = 30;
constexpr int kSheetWidth = 1660;
constexpr uint32_t kSheetBack = 0x00283038;

// The 40 to 69 range is tested first, so the last branch is left with 70 and up. Record 45 gives
// "ScreenPics 5", 11 gives the shared sprite and mirrored slot, 12 the sprite slot alone.
std::string SlotName(int record) {
  char line[64];
  if (record >= 40 && record < 70) std::snprintf(line, sizeof line, "ScreenPics %d", record - 40);
  else if (record < 12) std::snprintf(line, sizeof line, "SpritePics/MirroredPics %d", record);
  else if (record < 40) std::snprintf(line, sizeof line, "SpritePics %d", record);
  else std::snprintf(line, sizeof line, "not loaded");
  return line;
}

bool WritePng(const std::string& path, const plat::Surface& s) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error in the calls below by jumping back here, so this branch cleans up
  // after failed creation and failed writing alike.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.Width()), static_cast<png_uint_32>(s.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(s.Width()) * 3);
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      const uint32_t p = s.Pixel(x, y);
      row[3 * x] = static_cast<uint8_t>(p >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so its result decides success too.
  return std::fclose(f) == 0;
}

struct Entry {
  int record = 0;
  plat::Bitmap bitmap;
  std::string problem;  // a record that is there but does not decode
  int x = 0, y = 0;     // top-left of the cell on the sheet
};

// Measuring and drawing both take this font; with different ones the labels could outgrow their
// cells.
plat::Font LabelFont() { return plat::Font({"DejaVu Sans", 14, 0, plat::kWeightBold}); }

std::string SizeLine(const Entry& e) {
  char line[96];
  if (e.problem.empty()) std::snprintf(line, sizeof line, "#%d  %d x %d", e.record, e.bitmap.width, e.bitmap.height);
  else std::snprintf(line, sizeof line, "#%d  %s", e.record, e.problem.c_str());
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: packview PACK OUT.png\n");
    return 2;
  }
  const std::string pack = argv[1];
  std::vector<Entry> entries;
  std::string stop;
  uint64_t consumed = 0;
  for (int n = 0; n < 256; ++n) {
    std::vector<uint8_t> bytes;
    try {
      bytes = ReadPackRecord(pack, n);
    } catch (const PackError& e) {
      stop = e.what();
      break;
    }
    // Counted before decoding, so a record that fails to decode still counts as whole: 100 bytes
    // of data add 104.
    consumed += 4 + bytes.size();
    Entry e;
    e.record = n;
    try {
      e.bitmap = DecodePackRecord(bytes);
    } catch (const PackError& err) {
      e.problem = err.what();
    }
    entries.push_back(std::move(e));
  }
  if (entries.empty()) {
    std::fprintf(stderr, "packview: %s\n", stop.c_str());
    return 1;
  }

  // Each cell has two label lines over the picture and is as wide as its widest line.
  plat::Surface probe(1, 1);
  std::vector<int> cellWidth;
  {
    plat::Canvas dc(&probe);
    dc.SelectFont(LabelFont());
    for (const Entry& e : entries)
      cellWidth.push_back(std::max({e.problem.empty() ? e.bitmap.width : 160, dc.MeasureString(SizeLine(e)).cx,
                                    dc.MeasureString(SlotName(e.record)).cx}));
  }
  // Shelves, left to right in record order.
  int x = kMargin, y = kMargin, shelf = 0, width = kSheetWidth;
  for (size_t k = 0; k < entries.size(); ++k) {
    Entry& e = entries[k];
    const int w = cellWidth[k];
    const int h = kLabel + (e.problem.empty() ? e.bitmap.height : 40);
    // A cell too wide for the sheet widens it for good: 1700 pixels make it 1724.
    width = std::max(width, w + 2 * kMargin);
    // With cells 800 wide, the first starts at 12 and the second at 824, ending with its margin at
    // 1636; the third starts a new shelf.
    if (x + w + kMargin > width && x > kMargin) {
      x = kMargin;
      y += shelf + kMargin;
      shelf = 0;
    }
    e.x = x;
    e.y = y;
    x += w + kMargin;
    shelf = std::max(shelf, h);
  }
  // y is still the top of the last shelf, so that shelf's height is added here.
  plat::Surface sheet(width, y + shelf + kMargin);
  sheet.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, kSheetBack);

  for (const Entry& e : entries) {
    const int top = e.y + kLabel;
    for (int j = 0; j < e.bitmap.height; ++j)
      for (int i = 0; i < e.bitmap.width; ++i) {
        uint32_t p = e.bitmap.Pixel(i, j);
        // Squares of 8 pixels: (0,0) is light, (8,0) darker, (8,8) light again.
        if (p == kTransparentPixel) p = ((i / 8 + j / 8) % 2) ? 0x00B0B0B0 : 0x00E8E8E8;
        sheet.SetPixel(e.x + i, top + j, p);
      }
    plat::Canvas dc(&sheet);
    dc.SelectFont(LabelFont());
    dc.SetBackMode(plat::kBackTransparent);
    dc.SetTextColor(plat::MakeRgb(255, 220, 120));
    dc.DrawString(e.x, e.y + 1, SizeLine(e));
    dc.SetTextColor(plat::MakeRgb(150, 200, 255));
    dc.DrawString(e.x, e.y + 1 + kLabel / 2, SlotName(e.record));
    if (!e.problem.empty()) {
      dc.SelectPen(plat::Pen::Solid(plat::MakeRgb(255, 60, 60)));
      dc.SelectBrush(plat::Brush::Hollow());
      // The same 160 by 40 that the layout reserved for a record without a picture; change them
      // together.
      dc.Rectangle(e.x, top, e.x + 160, top + 40);
    }
  }
  if (!WritePng(argv[2], sheet)) {
    std::fprintf(stderr, "packview: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu records", entries.size());
  if (entries.size() < 70) std::printf(" (the game needs 70)");
  std::error_code ec;
  const auto size = std::filesystem::file_size(pack, ec);
  // If the file size cannot be read, the note on trailing bytes is left out.
  if (!ec && size != consumed)
    std::printf("; %llu bytes after the last whole record: %s", static_cast<unsigned long long>(size - consumed),
                stop.c_str());
  std::printf("\n");
  return 0;
}
