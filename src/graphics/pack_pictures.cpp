// pack_pictures: the pack reader and the helpers that turn a decoded bitmap into a keyed surface.
#include "graphics/pack_pictures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/drawing.h"

namespace brinwick {

namespace {

constexpr const char* kStreamReadError = "Stream read error";
constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

// Reads exactly n bytes or throws the stream error.
void ReadExact(int fd, void* buf, size_t n) {
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw PackError(kStreamReadError);
    p += got;
    n -= static_cast<size_t>(got);
  }
}

uint32_t ReadLength(int fd) {
  uint8_t b[4];
  ReadExact(fd, b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

// Closes the descriptor on every way out.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::vector<uint8_t> ReadPackRecordFromFd(int fd, int record) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw PackError(kStreamReadError);
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start < 0) throw PackError(kStreamReadError);
  uint64_t pos = static_cast<uint64_t>(start);
  for (int i = 0; i < record; ++i) {
    const uint32_t len = ReadLength(fd);
    pos += 4 + uint64_t{len};
    // A length that points past the end of the file can only end in a failed read.
    if (pos > fileSize) throw PackError(kStreamReadError);
    if (::lseek(fd, static_cast<off_t>(pos), SEEK_SET) < 0) throw PackError(kStreamReadError);
  }
  const uint32_t len = ReadLength(fd);
  pos += 4;
  // The length is checked against the file before anything is allocated.
  if (uint64_t{len} > fileSize - std::min(pos, fileSize)) throw PackError(kStreamReadError);
  std::vector<uint8_t> data(len);
  if (len) ReadExact(fd, data.data(), len);
  return data;
}

std::vector<uint8_t> ReadPackRecord(const std::string& path, int record) {
  FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  // Exclusive sharing: a pack that someone else holds locked cannot be opened.
  if (file.fd < 0 || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0) throw PackError("Cannot open file " + path);
  return ReadPackRecordFromFd(file.fd, record);
}

plat::Bitmap DecodePackRecord(const std::vector<uint8_t>& bytes) {
  plat::Bitmap bitmap;
  if (!plat::DecodeBmp(bytes.data(), bytes.size(), bitmap)) throw PackError(kBitmapNotValid);
  return bitmap;
}

plat::StatusCode CopyBitmapToSurface(plat::Surface* surface, const plat::Bitmap* bitmap, int32_t x, int32_t y,
                                     int32_t width, int32_t height) {
  if (!bitmap || !surface) return plat::kFailed;
  plat::BitmapSource memory;
  memory.SelectBitmap(bitmap);
  if (width == 0) width = bitmap->width;
  if (height == 0) height = bitmap->height;
  plat::Canvas dc(surface);
  if (dc.Valid()) dc.StretchBlit(0, 0, surface->Width(), surface->Height(), memory, x, y, width, height);
  return dc.Result();
}

uint32_t MatchSurfaceColor(plat::Surface* surface, plat::Rgb colour) {
  if (!surface) return 0xFFFFFFFFu;
  plat::Rgb saved = plat::kNoColour;
  if (colour != plat::kNoColour) {
    plat::Canvas dc(surface);
    if (dc.Valid()) {
      saved = dc.GetPixel(0, 0);
      dc.SetPixel(0, 0, colour);
    }
  }
  uint32_t value = 0xFFFFFFFFu;
  plat::LockedRect lr;
  plat::StatusCode r;
  while ((r = surface->Lock(nullptr, &lr, 0)) == plat::kStillDrawing) {
  }
  if (plat::Succeeded(r)) {
    // Every surface is 32 bits per pixel, so no masking to a smaller depth is needed.
    value = lr.bits[0];
    surface->Unlock(nullptr);
  }
  if (colour != plat::kNoColour && saved != plat::kNoColour) {
    plat::Canvas dc(surface);
    if (dc.Valid()) dc.SetPixel(0, 0, saved);
  }
  return value;
}

plat::StatusCode SetSurfaceColorKey(plat::Surface* surface, plat::Rgb colour) {
  if (!surface) return plat::kFailed;
  return surface->SetColorKey(MatchSurfaceColor(surface, colour));
}

void LoadPackPicture(plat::DisplayDevice& video, const std::string& path, uint8_t record,
                     std::unique_ptr<plat::Surface>& out) {
  const plat::Bitmap bitmap = DecodePackRecord(ReadPackRecord(path, record));
  plat::SurfaceDesc desc;
  desc.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
  desc.caps = plat::kSurfaceKindOffscreen;
  desc.width = bitmap.width;
  desc.height = bitmap.height;
  std::unique_ptr<plat::Surface> surface;
  if (plat::Failed(video.CreateSurface(desc, &surface)) || !surface) {
    out.reset();
    return;
  }
  CopyBitmapToSurface(surface.get(), &bitmap, 0, 0, 0, 0);
  SetSurfaceColorKey(surface.get(), TransparentColour);
  out = std::move(surface);
}

}  // namespace brinwick
