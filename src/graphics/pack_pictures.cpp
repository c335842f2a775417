// pack_pictures: the pack reader and the helpers that turn a decoded bitmap into a keyed surface.
#include "graphics/pack_pictures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/drawing.h"

namespace brinwick {

namespace {

constexpr const char* kStreamReadError = "Stream read error";
constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

// Closes the descriptor on every way out.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

PackFile::PackFile(const std::string& path) {
  FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  // Readers share the file; one who holds it exclusively keeps them out.
  if (file.fd < 0 || ::flock(file.fd, LOCK_SH | LOCK_NB) != 0) throw PackError("Cannot open file " + path);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) throw PackError(kStreamReadError);
  end_ = static_cast<uint64_t>(st.st_size);
  starts_.push_back(0);
  fd_ = std::exchange(file.fd, -1);
  owned_ = true;
}

PackFile::PackFile(int fd) : fd_(fd) {
  struct stat st {};
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (fd < 0 || ::fstat(fd, &st) != 0 || at < 0) throw PackError(kStreamReadError);
  end_ = static_cast<uint64_t>(st.st_size);
  starts_.push_back(static_cast<uint64_t>(at));
}

PackFile::~PackFile() {
  if (owned_) ::close(fd_);  // the lock goes with the descriptor
}

void PackFile::ReadAt(uint64_t offset, void* buf, size_t n) const {
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw PackError(kStreamReadError);
    p += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
}

std::vector<uint8_t> PackFile::Read(int record) {
  const auto lengthAt = [this](uint64_t offset) {
    // A length field cut short by the end of the file is a failed read, as is one past it.
    if (offset > end_ || end_ - offset < 4) throw PackError(kStreamReadError);
    uint8_t b[4];
    ReadAt(offset, b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
  };
  if (record < 0) throw PackError(kStreamReadError);
  while (starts_.size() <= static_cast<size_t>(record)) {
    const uint64_t next = starts_.back() + 4 + uint64_t{lengthAt(starts_.back())};
    // A length that points past the end of the file can only end in a failed read.
    if (next > end_) throw PackError(kStreamReadError);
    starts_.push_back(next);
  }
  const uint64_t at = starts_[static_cast<size_t>(record)];
  const uint32_t len = lengthAt(at);
  // The length is checked against the file before anything is allocated.
  if (uint64_t{len} > end_ - (at + 4)) throw PackError(kStreamReadError);
  std::vector<uint8_t> data(len);
  if (len) ReadAt(at + 4, data.data(), len);
  return data;
}

std::vector<uint8_t> ReadPackRecordFromFd(int fd, int record) { return PackFile(fd).Read(record); }

std::vector<uint8_t> ReadPackRecord(const std::string& path, int record) { return PackFile(path).Read(record); }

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
  PackFile pack(path);
  LoadPackPicture(video, pack, record, out);
}

void LoadPackPicture(plat::DisplayDevice& video, PackFile& pack, uint8_t record, std::unique_ptr<plat::Surface>& out) {
  LoadPackPicture(video, DecodePackRecord(pack.Read(record)), out);
}

void LoadPackPicture(plat::DisplayDevice& video, const plat::Bitmap& bitmap, std::unique_ptr<plat::Surface>& out) {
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

void LoadPackPicture(plat::DisplayDevice& video, std::unique_ptr<plat::Surface> picture,
                     std::unique_ptr<plat::Surface>& out) {
  plat::SurfaceDesc desc;
  desc.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
  desc.caps = plat::kSurfaceKindOffscreen;
  desc.width = picture->Width();
  desc.height = picture->Height();
  std::unique_ptr<plat::Surface> surface;
  if (plat::Failed(video.CreateSurface(desc, &surface)) || !surface) {
    out.reset();
    return;
  }
  // A whole copy between surfaces of one size shares the pixels; once the picture is gone the
  // new surface holds them alone, so the colour key's probe of a pixel writes in place.
  surface->BlitRect(nullptr, picture.get(), nullptr, 0, 0);
  picture.reset();
  SetSurfaceColorKey(surface.get(), TransparentColour);
  out = std::move(surface);
}

}  // namespace brinwick
