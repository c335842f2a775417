// pack_pictures: reading records of the pack, the three error texts, and turning bitmaps into keyed
// surfaces.
#include "graphics/pack_pictures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "graphics/graphics_support.h"

using gfx_test::MakeBmp;
using gfx_test::Pixels;
using gfx_test::TestDisplayDevice;
using gfx_test::WritePack;

using namespace brinwick;

namespace {

using PackPictures = gfx_test::OwnFolder;

// Runs f and gives back the text of the PackError it throws, or "(no error)" when f returns, so
// that a missing throw shows as a readable mismatch in EXPECT_EQ. Other exceptions pass through
// and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PackError& e) {
    return e.what();
  }
  return "(no error)";
}

// Records of different sizes, each filled with its own number.
std::vector<std::vector<uint8_t>> Records(int n) {
  std::vector<std::vector<uint8_t>> r;
  // The sizes run from 1 to 50 and do not repeat within 50 records: record 0 has 1 byte, record 1
  // has 38, record 2 has 25. A reader that skips by a wrong length therefore lands off the next
  // record.
  for (int i = 0; i < n; ++i) r.push_back(std::vector<uint8_t>(1 + (i * 37) % 50, static_cast<uint8_t>(i)));
  return r;
}

TEST_F(PackPictures, ReadPackRecord_FindsEveryRecordBySkippingTheOnesBefore) {
  const auto records = Records(45);
  WritePack("skip.pp", records);
  // Record 0 needs no skipping, and 44, the last, needs all 44 lengths before it to be right.
  for (int n : {0, 1, 2, 17, 40, 44}) EXPECT_EQ(ReadPackRecord("skip.pp", n), records[n]) << n;
}

TEST_F(PackPictures, ReadPackRecord_GivesTheThreeErrorTexts) {
  WritePack("three.pp", Records(3));
  EXPECT_EQ(ErrorOf([] { ReadPackRecord("missing.pp", 0); }), "Cannot open file missing.pp");
  // Three records are numbered 0 to 2, so 3 is the first number past the end.
  EXPECT_EQ(ErrorOf([] { ReadPackRecord("three.pp", 3); }), "Stream read error");
  EXPECT_EQ(ErrorOf([] { ReadPackRecord("three.pp", 255); }), "Stream read error");

  // Lengths that run past the end, partly written lengths, and lengths that would overflow.
  struct Case {
    const char* name;
    // The whole file: each record is a four-byte length, lowest byte first, then its data. "data
    // cut short" announces 10 bytes and holds 3; "length cut short" has a complete record 0 and
    // only two bytes of the next length.
    std::vector<uint8_t> bytes;
    // "huge length" and "huge skip" share their bytes: asking for record 0 has to read by that
    // length, asking for record 1 has to step over it.
    int record;
  } cases[] = {
      {"data cut short", {10, 0, 0, 0, 'B', 'M', 1}, 0},
      {"length cut short", {1, 0, 0, 0, 'x', 5, 0}, 1},
      {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, 0},
      {"huge skip", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, 1},
      {"empty file", {}, 0},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the read below opens it.
    std::ofstream("bad.pp", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    EXPECT_EQ(ErrorOf([&] { ReadPackRecord("bad.pp", c.record); }), "Stream read error") << c.name;
  }
  // Decoding has its own error text: a record that starts like a bitmap but is too short fails
  // just as an empty one does.
  EXPECT_EQ(ErrorOf([] { DecodePackRecord({'B', 'M', 0, 0}); }), "Bitmap image is not valid");
  EXPECT_EQ(ErrorOf([] { DecodePackRecord({}); }), "Bitmap image is not valid");
}

TEST_F(PackPictures, ReadPackRecord_APackHeldExclusivelyElsewhereCannotBeOpened) {
  WritePack("held.pp", Records(2));
  // A flock lock belongs to one open of the file, so this one stands against the reader's own open
  // even within the same process. LOCK_NB makes a refused lock return at once instead of hanging
  // the test.
  const int fd = ::open("held.pp", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(ErrorOf([] { ReadPackRecord("held.pp", 0); }), "Cannot open file held.pp");
  ::close(fd);
  EXPECT_EQ(ReadPackRecord("held.pp", 1), Records(2)[1]);
  // Our own read leaves nothing locked behind.
  const int again = ::open("held.pp", O_RDONLY);
  EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
  ::close(again);
}

TEST_F(PackPictures, PackFile_ReadersShareThePackAndAWriterIsKeptOut) {
  WritePack("shared.pp", Records(3));
  // Two readers at once (two copies of the program, a replay check beside a game): each has
  // its own open of the file, as two processes would.
  PackFile first("shared.pp");
  // Both stay open to the end of the test, so their shared locks still stand when the exclusive
  // one is tried below.
  PackFile second("shared.pp");
  EXPECT_EQ(second.Read(2), Records(3)[2]);
  EXPECT_EQ(first.Read(1), Records(3)[1]);
  const int other = ::open("shared.pp", O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0) << "a reader elsewhere";
  EXPECT_EQ(ReadPackRecord("shared.pp", 0), Records(3)[0]);
  ::flock(other, LOCK_UN);
  // While the pack is read, one who wants it exclusively (to rewrite it) does not get it.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  // Records are found in any order from one open, and a record past the end fails there.
  EXPECT_EQ(first.Read(0), Records(3)[0]);
  EXPECT_EQ(first.Read(2), Records(3)[2]);
  // The failed read must not spoil the open pack: record 1 is read from the same object right
  // after it.
  EXPECT_EQ(ErrorOf([&] { first.Read(3); }), "Stream read error");
  EXPECT_EQ(first.Read(1), Records(3)[1]);
}

TEST_F(PackPictures, LoadPackPicture_GivesAKeyedSurfaceOfThePicturesSize) {
  // Exact magenta twice, a near-magenta one step off in red, and black and white: only the first
  // may match the key.
  const std::vector<uint32_t> px = {0x00FF00FF, 0x00FE00FF, 0x00123456, 0x00FF00FF, 0x00000000, 0x00FFFFFF};
  // Record 0 has another size, so picking the wrong record shows in the width and height.
  WritePack("pic.pp", {MakeBmp(2, 1, {1, 2}), MakeBmp(3, 2, px, {8, 40})});
  TestDisplayDevice dd;
  std::unique_ptr<plat::Surface> s;
  LoadPackPicture(dd, "pic.pp", 1, s);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Width(), 3);
  EXPECT_EQ(s->Height(), 2);
  EXPECT_EQ(Pixels(*s), px);  // pixel (0, 0) is back after the colour match
  uint32_t key = 0;
  ASSERT_EQ(s->GetColorKey(&key), plat::kOk);
  EXPECT_EQ(key, 0x00FF00FFu);
  EXPECT_FALSE(s->CanvasBorrowed());
  ASSERT_EQ(dd.asked.size(), 1u);
  EXPECT_EQ(dd.asked[0].flags, plat::kDescCaps | plat::kDescWidth | plat::kDescHeight);
  EXPECT_EQ(dd.asked[0].caps, plat::kSurfaceKindOffscreen);
}

TEST_F(PackPictures, LoadPackPicture_ARefusedSurfaceLeavesTheOutValueEmpty) {
  WritePack("pic.pp", {MakeBmp(2, 1, {1, 2})});
  TestDisplayDevice dd;
  // Creations are counted from 0, so this refuses the first surface asked for.
  dd.refuse = {0};
  std::unique_ptr<plat::Surface> s;
  LoadPackPicture(dd, "pic.pp", 0, s);
  EXPECT_FALSE(s);
  WritePack("notbmp.pp", {{'B', 'M', 'x', 'y'}});
  // Bad picture data is thrown as an error, while a refused surface above only leaves the pointer
  // empty.
  EXPECT_EQ(ErrorOf([&] { LoadPackPicture(dd, "notbmp.pp", 0, s); }), "Bitmap image is not valid");
}

TEST_F(PackPictures, CopyBitmapToSurface_ScalesTheChosenRectangleOntoTheWholeSurface) {
  const plat::Bitmap bm{4, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Case {
    int32_t x, y, w, h, sw, sh;
    // A width and height of 0 take the whole bitmap. Halving 4 x 2 to 2 x 1 keeps columns 0 and 2
    // of row 0, giving 1 and 3; the 2 x 2 part at (2, 0) holds 3, 4, 7, 8 and each column is
    // doubled; the single pixel at (1, 1) is 6 and fills everything.
    std::vector<uint32_t> want;
  } cases[] = {
      {0, 0, 0, 0, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0, 0, 0, 0, 2, 1, {1, 3}},
      {2, 0, 2, 2, 4, 2, {3, 3, 4, 4, 7, 7, 8, 8}},
      {1, 1, 1, 1, 2, 2, {6, 6, 6, 6}},
  };
  for (const Case& c : cases) {
    plat::Surface s(c.sw, c.sh);
    EXPECT_EQ(CopyBitmapToSurface(&s, &bm, c.x, c.y, c.w, c.h), plat::kOk);
    EXPECT_EQ(Pixels(s), c.want);
  }
  plat::Surface s(2, 2);
  EXPECT_EQ(CopyBitmapToSurface(&s, nullptr, 0, 0, 0, 0), plat::kFailed);
  EXPECT_EQ(CopyBitmapToSurface(nullptr, &bm, 0, 0, 0, 0), plat::kFailed);
  ASSERT_EQ(s.BorrowCanvas(), plat::kOk);
  // With the canvas already out, the copy hands back that error and leaves the pixels alone, as
  // the check after ReturnCanvas shows.
  EXPECT_EQ(CopyBitmapToSurface(&s, &bm, 0, 0, 0, 0), plat::kCanvasAlreadyBorrowed);
  s.ReturnCanvas();
  EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(PackPictures, MatchSurfaceColor_GivesTheRawValueAndPutsPixelZeroBack) {
  plat::Surface s(2, 2);
  // A value unlike the colours asked for, so a match that left its own colour in pixel (0, 0)
  // would be seen.
  s.SetPixel(0, 0, 0x00ABCDEF);
  EXPECT_EQ(MatchSurfaceColor(&s, plat::MakeRgb(255, 0, 255)), 0x00FF00FFu);
  EXPECT_EQ(MatchSurfaceColor(&s, plat::MakeRgb(1, 2, 3)), 0x00010203u);
  EXPECT_EQ(s.Pixel(0, 0), 0x00ABCDEFu);
  // With kNoColour nothing is matched: the answer is pixel (0, 0) as it stands.
  EXPECT_EQ(MatchSurfaceColor(&s, plat::kNoColour), 0x00ABCDEFu);
  ASSERT_EQ(SetSurfaceColorKey(&s, plat::MakeRgb(0, 255, 0)), plat::kOk);
  EXPECT_EQ(s.ColorKey(), 0x0000FF00u);
  EXPECT_FALSE(s.CanvasBorrowed());
  EXPECT_FALSE(s.IsLocked());
  // A surface that cannot be locked gives no colour.
  plat::LockedRect held;
  ASSERT_EQ(s.Lock(nullptr, &held, plat::kLockWait), plat::kOk);
  // The raw colours above have a zero top byte, so this answer cannot be taken for one of them.
  EXPECT_EQ(MatchSurfaceColor(&s, plat::MakeRgb(255, 0, 255)), 0xFFFFFFFFu);
  s.Unlock(nullptr);
}

}  // namespace
