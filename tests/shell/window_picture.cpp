// Xlib capture of a window and libpng reading of runner frames, behind window_picture.h.
#include "shell/window_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

namespace shell_test {

// Decodes in libpng's two steps: the first reads the header for the size, the second fills the
// buffer. The picture is written only after both succeed, so on failure it keeps its old contents
// and error gets the path and libpng's message.
bool ReadPng(const std::string& path, Picture* picture, std::string* error) {
  png_image image;
  // libpng's simplified API wants the struct zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = path + ": " + image.message;
    return false;
  }
  // Set before the buffer is sized, because PNG_IMAGE_SIZE works from the format: three bytes a
  // pixel, so 800x600 takes 1440000 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, which the i * 3 indexing below relies on. With
  // no background given, transparent pixels are blended onto the zero-filled buffer, that is, onto
  // black.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.resize(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
  // Bytes 12, 34, 56 (hex) become 0x123456.
  for (size_t i = 0; i < picture->pixels.size(); ++i)
    picture->pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
  return true;
}

// The buffer is sized from the pixels but libpng reads it by width and height, so the picture must
// hold width * height pixels.
bool WritePng(const std::string& path, const Picture& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(picture.pixels.size() * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgb[i * 3] = static_cast<unsigned char>(picture.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(picture.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(picture.pixels[i]);
  }
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Gives the share of pixels in r, from 0 to 1, that agree at the same coordinates. Each picture is
// indexed by its own width, so their sizes may differ.
double Match(const Picture& a, const Picture& b, const Rect& r, int tolerance) {
  auto covers = [&](const Picture& p) {
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= p.width &&
           r.y + r.height <= p.height;
  };
  // An empty rectangle, or one reaching outside either picture, counts as no match; this also
  // keeps the division below from being by zero.
  if (!covers(a) || !covers(b)) return 0;
  long same = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      const uint32_t p = a.pixels[static_cast<size_t>(y * a.width + x)],
                     q = b.pixels[static_cast<size_t>(y * b.width + x)];
      bool close = true;
      // Every channel must be within the tolerance by itself: at 8, 0x102030 matches 0x182030 but
      // not 0x192030.
      for (int shift = 0; shift < 24; shift += 8)
        close = close &&
                std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) <= tolerance;
      same += close;
    }
  return static_cast<double>(same) / (static_cast<double>(r.width) * r.height);
}

namespace {

// The top-level windows named `title`.
std::vector<Window> Named(Display* dpy, const std::string& title) {
  std::vector<Window> found;
  Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
  unsigned int count = 0;
  // Only direct children of the root are listed, so a window that a window manager has put inside
  // a frame is not found.
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, children[i], &name) && name) {
      if (title == name) found.push_back(children[i]);
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// A channel of a pixel value under `mask`, scaled to 0-255.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // Without this the search for the lowest set bit would never end. For mask 0xF800 the shift is
  // 11 and max 31, so a field of 16 gives 16 * 255 / 31 = 131.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

struct WindowCapture::Impl {
  Display* dpy = nullptr;
  Window window = 0;
};

WindowCapture::WindowCapture(const std::string& display) : impl_(std::make_unique<Impl>()) {
  // A window can go between listing and asking for its name or picture: such errors are the
  // caller's to see as a failed Find or Capture, not a reason to end the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  impl_->dpy = XOpenDisplay(display.c_str());
}

WindowCapture::~WindowCapture() {
  if (impl_->dpy) XCloseDisplay(impl_->dpy);
}

bool WindowCapture::Connected() const { return impl_->dpy != nullptr; }

bool WindowCapture::Find(const std::string& title) {
  if (!impl_->dpy) return false;
  const std::vector<Window> found = Named(impl_->dpy, title);
  // No window or several with the title is a failure, and the window found earlier stays selected.
  if (found.size() != 1) return false;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(impl_->dpy, found[0], &a) || a.map_state != IsViewable) return false;
  impl_->window = found[0];
  return true;
}

// Needs an earlier successful Find. The size is asked for anew each time, so a resized window is
// captured at its current size.
bool WindowCapture::Capture(Picture* picture) {
  if (!impl_->dpy || !impl_->window) return false;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(impl_->dpy, impl_->window, &a) || a.map_state != IsViewable) return false;
  // The server also refuses this when part of the window lies off the screen.
  XImage* image = XGetImage(impl_->dpy, impl_->window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return false;
  picture->width = a.width;
  picture->height = a.height;
  picture->pixels.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // Going through the image's own masks gives 0xRRGGBB at any colour depth, the layout ReadPng
      // produces, so Match can compare the two.
      picture->pixels[static_cast<size_t>(y * a.width + x)] =
          (Channel(p, image->red_mask) << 16) | (Channel(p, image->green_mask) << 8) | Channel(p, image->blue_mask);
    }
  XDestroyImage(image);
  return true;
}

std::string WindowCapture::Describe(const std::string& title) {
  if (!impl_->dpy) return "no connection to the display";
  const std::vector<Window> found = Named(impl_->dpy, title);
  std::string s = std::to_string(found.size()) + " window(s) named \"" + title + "\"";
  for (Window w : found) {
    XWindowAttributes a{};
    // A window gone since the listing stays in the count but gets no size.
    if (!XGetWindowAttributes(impl_->dpy, w, &a)) continue;
    s += "; " + std::to_string(a.width) + "x" + std::to_string(a.height) +
         (a.map_state == IsViewable   ? " viewable"
          : a.map_state == IsUnmapped ? " unmapped"
                                      : " unviewable");
  }
  return s;
}

}  // namespace shell_test
