// What a real window shows, for suites that drive the game under Xvfb: the window found by its
// title and captured through Xlib, frames the headless runner wrote as PNG, and how much of a
// rectangle two pictures share. Xlib stays inside window_picture.cpp (its macros clash with
// gtest and with names of the game).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shell_test {

// Pixels as 0xRRGGBB, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct Rect {
  int x, y, width, height;
};

// Reads an 8-bit RGB or RGBA PNG; false (with `error` set) when it cannot.
bool ReadPng(const std::string& path, Picture* picture, std::string* error);

// Writes `picture` as an RGB PNG (for a failure to show what a window showed); false when it cannot.
bool WritePng(const std::string& path, const Picture& picture);

// The share (0 to 1) of the pixels of `r` whose channels differ by at most `tolerance` between
// `a` and `b`; 0 when either picture does not cover `r`.
double Match(const Picture& a, const Picture& b, const Rect& r, int tolerance = 8);

// A connection to an X display and the top-level window of a title on it.
class WindowCapture {
 public:
  explicit WindowCapture(const std::string& display);
  ~WindowCapture();
  WindowCapture(const WindowCapture&) = delete;
  WindowCapture& operator=(const WindowCapture&) = delete;

  bool Connected() const;
  // Looks for the one top-level window named `title` that is viewable; true once found.
  bool Find(const std::string& title);
  // The found window's client area as it is drawn now; false when it cannot be read.
  bool Capture(Picture* picture);
  // What was seen, for a failure message: the window count, its size and map state.
  std::string Describe(const std::string& title);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell_test
