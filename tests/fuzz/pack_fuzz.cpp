// Fuzz target for the pack reader and the BMP decoder: the first byte picks the record, the rest
// is the pack file. Every input must end in a picture or a PackError, never in a crash, an
// over-read or a huge allocation.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "graphics/pack_pictures.h"

using namespace brinwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brinwick;
  if (size < 1) return 0;
  const int record = data[0] % 4;
  const int fd = memfd_create("pack", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 1 && ::write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
    ::close(fd);
    return 0;
  }
  ::lseek(fd, 0, SEEK_SET);
  try {
    const plat::Bitmap bitmap = DecodePackRecord(ReadPackRecordFromFd(fd, record));
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height))
      __builtin_trap();
    // The copy into a surface, as the loader makes it, half size so that scaling runs too.
    plat::Surface surface((bitmap.width + 1) / 2, (bitmap.height + 1) / 2);
    CopyBitmapToSurface(&surface, &bitmap, 0, 0, 0, 0);
    SetSurfaceColorKey(&surface, TransparentColour);
  } catch (const PackError&) {
  }
  ::close(fd);
  return 0;
}
