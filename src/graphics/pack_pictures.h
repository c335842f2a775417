// pack_pictures: bitmap-to-surface helpers and the reading of one picture from the picture pack.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/types.h"

namespace brinwick {

// The colour painted on the transparent parts of every picture: exact magenta.
constexpr plat::Rgb TransparentColour = plat::MakeRgb(255, 0, 255);

// The pack, relative to the working folder.
inline constexpr const char* kPackPath = "Data/Data.pp";

// An unreadable pack: what() is the text shown to the user, one of
//   "Cannot open file <path>", "Stream read error", "Bitmap image is not valid".
// Raised by ReadPackRecord and LoadPackPicture; LoadAllPictures lets it through to its caller
// (window creation or the restore after lost surfaces), whose message loop shows it.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pack held open for a run of reads: one open, then every record read from that descriptor.
// The file carries a shared lock while it is open, so that any number of readers (two copies of
// the program, a replay check beside a game) read it at once, while one who holds it locked
// exclusively (someone rewriting it) shuts readers out. The start of every record reached so far
// is kept, so each length field is read once however many records are read after it.
class PackFile {
 public:
  // Opens and locks the pack at `path`; throws PackError("Cannot open file <path>") when it
  // cannot be opened or someone holds it exclusively.
  explicit PackFile(const std::string& path);
  // The pack in an open descriptor, from its current position on; the descriptor stays the
  // caller's (open, its position unchanged).
  explicit PackFile(int fd);
  ~PackFile();
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;

  // The bytes of record `record`: found by skipping the records before it by their length
  // fields. Throws PackError("Stream read error") when a length or the data runs past the end
  // of the file (nothing is allocated for a length the file cannot hold).
  std::vector<uint8_t> Read(int record);

 private:
  void ReadAt(uint64_t offset, void* buf, size_t n) const;

  int fd_ = -1;
  bool owned_ = false;
  uint64_t end_ = 0;  // the file's size
  // starts_[n]: the offset of record n's length field, for every record reached so far.
  std::vector<uint64_t> starts_;
};

// Reads the bytes of record `record` of the pack at `path` with a PackFile of its own, closed
// before returning. Throws as PackFile does.
std::vector<uint8_t> ReadPackRecord(const std::string& path, int record);

// The same reader over an already open file descriptor (the fuzz target and tools use it); the
// descriptor is read from its current position and left open.
std::vector<uint8_t> ReadPackRecordFromFd(int fd, int record);

// Decodes one record's bytes; throws PackError("Bitmap image is not valid") on bad data.
plat::Bitmap DecodePackRecord(const std::vector<uint8_t>& bytes);

// Copies the rectangle (x, y, width, height) of `bitmap` onto the whole surface, scaling when
// the sizes differ; a width or height of 0 means the bitmap's own. Returns kOk, the surface's
// error from borrowing its device context, or kFailed when bitmap or surface is missing.
plat::StatusCode CopyBitmapToSurface(plat::Surface* surface, const plat::Bitmap* bitmap, int32_t x, int32_t y,
                                     int32_t width, int32_t height);

// The raw pixel value `colour` has on the surface (kNoColour: the pixel at (0, 0) as it is);
// 0xFFFFFFFF when the surface cannot be locked. Pixel (0, 0) is left as it was.
uint32_t MatchSurfaceColor(plat::Surface* surface, plat::Rgb colour);

// Sets the surface's source colour key to MatchSurfaceColor(surface, colour).
plat::StatusCode SetSurfaceColorKey(plat::Surface* surface, plat::Rgb colour);

// Reads record `record` (0-255) of the pack into a new surface with the picture's size, keyed on
// TransparentColour. When the display refuses the surface, `out` is left empty and nothing else
// happens. Throws PackError when the record cannot be read or decoded.
void LoadPackPicture(plat::DisplayDevice& video, const std::string& path, uint8_t record,
                     std::unique_ptr<plat::Surface>& out);
// The same from a pack already open (the picture tables' load reads all its records from one).
void LoadPackPicture(plat::DisplayDevice& video, PackFile& pack, uint8_t record, std::unique_ptr<plat::Surface>& out);
// The same from a record already decoded.
void LoadPackPicture(plat::DisplayDevice& video, const plat::Bitmap& bitmap, std::unique_ptr<plat::Surface>& out);
// The same from a record already drawn into a surface of its size (PicturePrefetch's), whose
// pixels the new surface takes over without a copy.
void LoadPackPicture(plat::DisplayDevice& video, std::unique_ptr<plat::Surface> picture,
                     std::unique_ptr<plat::Surface>& out);

}  // namespace brinwick
