// The picture tables: the 82 reads and their order, mirroring, reloads, refusals, where a
// short pack stops the load, and the named slots against the pack's list.
#include "graphics/pictures.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "graphics/graphics_support.h"
#include "graphics/pack_pictures.h"
#include "graphics/rotate.h"

using gfx_test::MakeBmp;
using gfx_test::Pixels;
using gfx_test::TestDisplayDevice;
using gfx_test::WritePack;

using namespace brinwick;

namespace {

using PictureTablesTest = gfx_test::OwnFolder;

// Record n is (n + 2) x 3: a colour naming the record at (0, 0), magenta and the near-magenta
// (254, 0, 255) in the middle row, and an asymmetric last row so that mirroring shows.
std::vector<uint32_t> RecordPixels(int n) {
  // The width tells the record: 2 for record 0 up to 71 for record 69. Tests get the number back
  // as width - 2. Two columns are the least that can hold both the magenta and the near-magenta
  // pixel.
  const int w = n + 2;
  std::vector<uint32_t> p(static_cast<size_t>(w) * 3, 0x00404040);
  // Rows lie one after the other, pixel (x, y) at y * w + x, so this is (0, 0). Record 5 gets
  // 0x00100005 here.
  p[0] = 0x00100000u + static_cast<uint32_t>(n);
  p[static_cast<size_t>(w)] = 0x00FF00FF;
  p[static_cast<size_t>(w) + 1] = 0x00FE00FF;
  // The values rise from left to right, for record 3 from 0x3000 to 0x3004, so with two or more
  // columns the row never equals its own mirror image.
  for (int x = 0; x < w; ++x) p[static_cast<size_t>(2 * w + x)] = static_cast<uint32_t>(0x1000 * n + x);
  return p;
}

void WriteTestPack(int records) {
  std::filesystem::create_directories("Data");
  std::vector<std::vector<uint8_t>> r;
  // Odd and even records are built with different bitmap settings, so a full load passes through
  // both; the pixels expected back are RecordPixels either way.
  for (int n = 0; n < records; ++n) r.push_back(MakeBmp(n + 2, 3, RecordPixels(n), {n % 2 ? 32 : 24, 40}));
  // A second call with another count replaces the pack, which is how tests shorten it between two
  // loads.
  WritePack(kPackPath, r);
}

TEST_F(PictureTablesTest, LoadAllPictures_FillsTheThreeTablesIn82ReadsInOrder) {
  WriteTestPack(70);
  TestDisplayDevice dd;
  PictureTables pics;
  int widgetCalls = 0;
  LoadAllPictures(dd, pics, [&] { ++widgetCalls; });
  EXPECT_EQ(pics.FilledCount(), 82);
  EXPECT_EQ(dd.alive, 82);
  EXPECT_EQ(widgetCalls, 1);
  std::vector<int> order;
  // The device notes each surface asked for in turn, and its width minus 2 is the record it was
  // made for, so this list is the order of the load.
  for (const auto& d : dd.asked) order.push_back(d.width - 2);
  std::vector<int> want;
  // The screen table comes first, from records 40 to 69, then the sprites from 0 to 39, then the
  // mirrored ones from 0 to 11 again: 30 + 40 + 12 = 82.
  for (int i = 40; i < 70; ++i) want.push_back(i);
  for (int i = 0; i < 40; ++i) want.push_back(i);
  for (int i = 0; i < 12; ++i) want.push_back(i);
  EXPECT_EQ(order, want);

  for (int i = 0; i < 30; ++i) EXPECT_EQ(Pixels(*pics.ScreenPics[i]), RecordPixels(40 + i)) << "screen " << i;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Pixels(*pics.SpritePics[i]), RecordPixels(i)) << "sprite " << i;
  for (int i = 0; i < 12; ++i) {
    // Slot i of the mirrored table pairs with sprite i: both come from record i, and column x of
    // one is column width - 1 - x of the other.
    const plat::Surface& m = *pics.MirroredPics[i];
    const plat::Surface& s = *pics.SpritePics[i];
    ASSERT_EQ(m.Width(), s.Width());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < s.Width(); ++x) ASSERT_EQ(m.Pixel(x, y), s.Pixel(s.Width() - 1 - x, y)) << i;
  }
}

// Counts the opens and closes of one file, by anyone, as the kernel reports them.
class FileOpens {
 public:
  // IN_NONBLOCK makes a read of an empty queue fail at once, which is what ends the loop in Take.
  // The watch is on an existing file, so the pack has to be written before this object is made.
  explicit FileOpens(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE), 0);
  }
  // Closing the descriptor drops its watch as well.
  ~FileOpens() { ::close(fd_); }
  // The events queued so far (the kernel queues them within the calls themselves).
  void Take(int* opens, int* closes) {
    // The bytes are read as inotify_event structs, so the buffer needs their alignment. The kernel
    // gives back whole events only, and 4096 bytes hold many of them.
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + n;) {
        // Counts are added to the caller's numbers, not set, so a caller that wants a fresh count
        // zeroes them first.
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        *opens += (e->mask & IN_OPEN) != 0;
        *closes += (e->mask & IN_CLOSE) != 0;
        // Events vary in length: the name that may follow the header has len bytes, and the next
        // event starts after it.
        p += sizeof(inotify_event) + e->len;
      }
  }

 private:
  int fd_;
};

TEST_F(PictureTablesTest, LoadAllPictures_OpensThePackOnceForAllItsPictures) {
  WriteTestPack(70);
  TestDisplayDevice dd;
  PictureTables pics;
  // Set up after the pack is written, so the writing itself is not counted.
  FileOpens watch(kPackPath);
  int opens = 0, closes = 0;
  LoadAllPictures(dd, pics);
  watch.Take(&opens, &closes);
  EXPECT_EQ(pics.FilledCount(), 82);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(closes, 1) << "the pack stays open after the load";
  // A reload opens it once more; so does a load that fails on a short pack.
  LoadAllPictures(dd, pics);
  WriteTestPack(69);
  watch.Take(&opens, &closes);
  // Drops the events of the reload and of the test's own rewriting of the pack, so that the
  // numbers below belong to the failing load alone.
  opens = closes = 0;
  EXPECT_THROW(LoadAllPictures(dd, pics), PackError);
  watch.Take(&opens, &closes);
  EXPECT_EQ(opens, 1);
  // The pack must be closed on the way out through the exception too.
  EXPECT_EQ(closes, 1);
}

// The pack read ahead on a thread gives the load exactly what reading it then would: the same
// pictures in the same slots, the same error at the same record, and the pack opened once.
TEST_F(PictureTablesTest, LoadAllPictures_FromAPrefetchIsTheSameLoad) {
  struct Case {
    int records;  // in the pack; -1: no pack
    // What both ways of loading must report; empty when the load succeeds. With 69 records, 0 to
    // 68, the load fails at record 69, and without a pack at the open.
    std::string error;
  } cases[] = {{70, ""}, {69, "Stream read error"}, {-1, "Cannot open file Data/Data.pp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    // Clears the pack of the case before, without which the case with no pack would still find
    // one.
    std::filesystem::remove_all("Data");
    if (c.records > 0) WriteTestPack(c.records);
    // Runs one load and turns its outcome into text. A null prefetch makes LoadAllPictures read
    // the pack itself; otherwise the pictures come from the prefetch.
    const auto load = [&](PicturePrefetch* prefetch, TestDisplayDevice& dd, PictureTables& pics, int* widgets) {
      try {
        LoadAllPictures(
            dd, pics, [&] { ++*widgets; }, kPackPath, prefetch);
      } catch (const PackError& e) {
        return std::string(e.what());
      }
      return std::string();
    };
    TestDisplayDevice plainDd, aheadDd;
    PictureTables plain, ahead;
    int plainWidgets = 0, aheadWidgets = 0;
    // The plain load runs before the watch exists, so its open is not counted against the
    // prefetch.
    const std::string plainError = load(nullptr, plainDd, plain, &plainWidgets);
    int opens = 0, closes = 0;
    std::unique_ptr<FileOpens> watch;
    if (c.records > 0) watch = std::make_unique<FileOpens>(kPackPath);
    {
      // Built outside the try in load, so for a missing pack the constructor must not throw: the
      // error has to wait until the load takes its pictures. The block ends the prefetch before
      // the events are counted.
      PicturePrefetch prefetch(kPackPath);
      EXPECT_EQ(load(&prefetch, aheadDd, ahead, &aheadWidgets), c.error);
    }
    if (watch) watch->Take(&opens, &closes);
    EXPECT_EQ(plainError, c.error);
    EXPECT_EQ(aheadWidgets, plainWidgets);
    EXPECT_EQ(ahead.FilledCount(), plain.FilledCount());
    // An assert, because the loop below uses one index for both lists.
    ASSERT_EQ(aheadDd.asked.size(), plainDd.asked.size());
    for (size_t i = 0; i < plainDd.asked.size(); ++i) EXPECT_EQ(aheadDd.asked[i].width, plainDd.asked[i].width) << i;
    const auto same = [](const auto& a, const auto& b, const char* table) {
      for (size_t i = 0; i < a.size(); ++i) {
        // A slot has to be filled in both tables or in neither. A failed ASSERT leaves only this
        // lambda, so the other tables are still compared.
        ASSERT_EQ(a[i] != nullptr, b[i] != nullptr) << table << " " << i;
        if (a[i]) {
          EXPECT_EQ(Pixels(*a[i]), Pixels(*b[i])) << table << " " << i;
          EXPECT_EQ(a[i]->HasColorKey(), b[i]->HasColorKey()) << table << " " << i;
          EXPECT_EQ(a[i]->ColorKey(), b[i]->ColorKey()) << table << " " << i;
        }
      }
    };
    same(ahead.ScreenPics, plain.ScreenPics, "screen");
    same(ahead.SpritePics, plain.SpritePics, "sprite");
    same(ahead.MirroredPics, plain.MirroredPics, "mirrored");
    if (c.records > 0) {
      EXPECT_EQ(opens, 1) << "the prefetch's open and no other";
    }
  }
}

// A prefetch given up before anyone takes its pictures stops and goes.
TEST_F(PictureTablesTest, PicturePrefetch_DestroyedUntakenEndsCleanly) {
  WriteTestPack(70);
  // Each prefetch is destroyed as soon as it is built, while its thread may be at any point of its
  // work; ten rounds give several chances to meet a different one.
  for (int i = 0; i < 10; ++i) PicturePrefetch prefetch(kPackPath);
  PicturePrefetch prefetch(kPackPath);
  // The last record is asked for first and right after the start, so Take has to work in any order
  // and while the thread may still be reading. The rest go untaken when the test ends.
  EXPECT_EQ(prefetch.Take(69)->Width(), 71);
  EXPECT_EQ(prefetch.Take(0)->Width(), 2);
}

// Each record has a picture for every take of the load (two of the mirrored ones), each its
// own: drawing on one leaves the other as it was, and no more are handed out than made.
TEST_F(PictureTablesTest, PicturePrefetch_GivesEachTakeAPictureOfItsOwn) {
  WriteTestPack(70);
  PicturePrefetch prefetch(kPackPath);
  // The edges of the ranges: 0 and 11 are the first and last mirrored records, 12 the first taken
  // once, 39 the last sprite, 40 the first screen picture and 69 the last.
  for (int record : {0, 11, 12, 39, 40, 69}) {
    SCOPED_TRACE(record);
    std::vector<std::unique_ptr<plat::Surface>> pictures;
    for (int n = 0; n < PicturePrefetch::TakesOf(record); ++n) pictures.push_back(prefetch.Take(record));
    EXPECT_EQ(pictures.size(), record < 12 ? 2u : 1u);
    // The takes promised by TakesOf are used up, so one more is a mistake of the caller and throws
    // logic_error, not PackError.
    EXPECT_THROW(prefetch.Take(record), std::logic_error);
    for (const auto& p : pictures) {
      ASSERT_NE(p, nullptr);
      // Pictures leave the prefetch without a key; the load sets it afterwards, which is why the
      // keys agree in the comparison of the two loads.
      EXPECT_FALSE(p->HasColorKey());
    }
    if (pictures.size() == 2) {
      const auto before = Pixels(*pictures[1]);
      EXPECT_EQ(Pixels(*pictures[0]), before);
      // Flipping all 24 colour bits changes the pixel whatever it held.
      pictures[0]->Row(0)[0] ^= 0x00FFFFFFu;
      EXPECT_EQ(Pixels(*pictures[1]), before);
      EXPECT_NE(Pixels(*pictures[0]), before);
    }
  }
}

TEST_F(PictureTablesTest, LoadAllPictures_OnlyExactMagentaIsTransparentInEveryTable) {
  WriteTestPack(70);
  TestDisplayDevice dd;
  PictureTables pics;
  LoadAllPictures(dd, pics);
  // Draws a picture over a plain ground and looks at its middle row. The two columns say where the
  // magenta and the near-magenta pixel lie, since mirroring moves them.
  const auto check = [](plat::Surface& pic, int row1Magenta, int row1Near) {
    EXPECT_EQ(pic.ColorKey(), kTransparentPixel);
    plat::Surface frame(800, 600);
    gfx_test::Fill(frame, 0x00000077);
    // Drawn at (10, 10), so the picture's row 1 lands on row 11 of the frame. Magenta must leave
    // the ground 0x77 there, and 0x00FE00FF must be drawn.
    ClippedDraw(&pic, &frame, {0, 0, pic.Width(), pic.Height()}, 10, 10);
    EXPECT_EQ(frame.Pixel(10 + row1Magenta, 11), 0x00000077u);
    EXPECT_EQ(frame.Pixel(10 + row1Near, 11), 0x00FE00FFu);
  };
  check(*pics.ScreenPics[5], 0, 1);
  check(*pics.SpritePics[20], 0, 1);
  // Mirrored: the two pixels sit at the other end of the row, and the key still holds.
  const int w = pics.MirroredPics[7]->Width();
  // Record 7 is 9 wide: magenta moves from column 0 to 8, near-magenta from 1 to 7.
  check(*pics.MirroredPics[7], w - 1, w - 2);
}

TEST_F(PictureTablesTest, LoadAllPictures_AReloadReplacesEverySurfaceAndKeepsTheCount) {
  WriteTestPack(70);
  TestDisplayDevice dd;
  PictureTables pics;
  int widgetCalls = 0;
  const auto widgets = [&] { ++widgetCalls; };
  LoadAllPictures(dd, pics, widgets);
  // Kept only to compare addresses; the reload frees this surface, so it must not be read through
  // afterwards.
  const plat::Surface* before = pics.SpritePics[3].get();
  LoadAllPictures(dd, pics, widgets);
  // Both loads create 82 surfaces, 164 in all, and with 82 alive the first set has been freed.
  EXPECT_EQ(dd.created, 164);
  EXPECT_EQ(dd.alive, 82);
  EXPECT_EQ(pics.FilledCount(), 82);
  EXPECT_EQ(widgetCalls, 2);  // the hook decides itself what already exists
  EXPECT_NE(pics.SpritePics[3].get(), before);
  EXPECT_EQ(Pixels(*pics.SpritePics[3]), RecordPixels(3));
}

TEST_F(PictureTablesTest, LoadAllPictures_AShortPackStopsAtRecord69WhileFillingTheScreenTable) {
  WriteTestPack(69);
  TestDisplayDevice dd;
  PictureTables pics;
  int widgetCalls = 0;
  std::string error;
  try {
    LoadAllPictures(dd, pics, [&] { ++widgetCalls; });
  } catch (const PackError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Stream read error");
  // Screen slot i takes record 40 + i, so slots 0 to 28 use records 40 to 68, and slot 29 is the
  // one that needs the absent record 69.
  for (int i = 0; i < 29; ++i) EXPECT_TRUE(pics.ScreenPics[i]) << i;
  EXPECT_FALSE(pics.ScreenPics[29]);
  // The screen table is filled first, so a failure there stops the load before any sprite,
  // mirrored picture or the widget hook.
  for (const auto& s : pics.SpritePics) EXPECT_FALSE(s);
  for (const auto& s : pics.MirroredPics) EXPECT_FALSE(s);
  EXPECT_EQ(widgetCalls, 0);
}

TEST_F(PictureTablesTest, LoadAllPictures_AFailedReloadLeavesTheLaterSlotsAsTheyWere) {
  WriteTestPack(70);
  TestDisplayDevice dd;
  PictureTables pics;
  LoadAllPictures(dd, pics);
  const plat::Surface* screen29 = pics.ScreenPics[29].get();
  const plat::Surface* screen0 = pics.ScreenPics[0].get();
  std::vector<const plat::Surface*> sprites;
  // Addresses only: an unchanged address means the failed reload did not touch that slot.
  for (const auto& s : pics.SpritePics) sprites.push_back(s.get());
  WriteTestPack(69);
  EXPECT_THROW(LoadAllPictures(dd, pics), PackError);
  EXPECT_NE(pics.ScreenPics[0].get(), screen0);
  EXPECT_EQ(pics.ScreenPics[29].get(), screen29);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(pics.SpritePics[i].get(), sprites[i]);
  // The 29 screen pictures replaced before the failure have freed their old surfaces, so the total
  // stays the same.
  EXPECT_EQ(dd.alive, 82);
}

TEST_F(PictureTablesTest, LoadAllPictures_RefusedSurfacesLeaveTheirSlotsEmptyAndTheLoadGoesOn) {
  WriteTestPack(70);
  TestDisplayDevice dd;
  // Creations 0 (screen 0), 31 (sprite 1) and 71 (the mirror of sprite 1).
  dd.refuse = {0, 31, 71};
  // Within one load the creations are 0 to 29 for screens, 30 to 69 for sprites and 70 to 81 for
  // mirrored pictures, hence 30 + 1 and 70 + 1 for sprite 1 and its mirror.
  PictureTables pics;
  int widgetCalls = 0;
  LoadAllPictures(dd, pics, [&] { ++widgetCalls; });
  EXPECT_FALSE(pics.ScreenPics[0]);
  EXPECT_FALSE(pics.SpritePics[1]);
  EXPECT_FALSE(pics.MirroredPics[1]);
  // 82 less the three refused. A refusal is no error, so the widget hook still runs.
  EXPECT_EQ(pics.FilledCount(), 79);
  EXPECT_EQ(widgetCalls, 1);
  // A mirror whose sprite is missing keeps the picture as read.
  dd.refuse = {82 + 30 + 2};
  // Creation numbers run on from the first load, refused ones included: 82 + 30 + 2 = 114 is
  // sprite 2 of this second load.
  LoadAllPictures(dd, pics);
  EXPECT_FALSE(pics.SpritePics[2]);
  EXPECT_EQ(Pixels(*pics.MirroredPics[2]), RecordPixels(2));
}

TEST_F(PictureTablesTest, LoadAllPictures_AMissingPackNamesItsPath) {
  TestDisplayDevice dd;
  PictureTables pics;
  std::string error;
  try {
    LoadAllPictures(dd, pics);
  } catch (const PackError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Cannot open file Data/Data.pp");
  EXPECT_EQ(pics.FilledCount(), 0);
}

TEST_F(PictureTablesTest, ReleaseAllPictures_EmptiesEveryTableThenFreesTheWidgets) {
  WriteTestPack(70);
  TestDisplayDevice dd;
  PictureTables pics;
  LoadAllPictures(dd, pics);
  // Starts at -1 so that a hook that never ran cannot pass for one that found no surface alive.
  int freed = 0, aliveWhenFreed = -1;
  ReleaseAllPictures(pics, [&] {
    ++freed;
    aliveWhenFreed = dd.alive;
  });
  EXPECT_EQ(pics.FilledCount(), 0);
  EXPECT_EQ(dd.alive, 0);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(aliveWhenFreed, 0);
}

}  // namespace

namespace {

// The pack record each named slot stands for, as assets/pack.txt lists it: the slot names of
// pictures.h must stay on the pictures the forge draws for them.
TEST(SlotNames, EachNamedSlotIsTheRecordThePackListsForIt) {
  // The list is read from the source tree, so the test needs this variable set. The assert has to
  // come before the path is built, which must not be given a null pointer.
  const char* root = std::getenv("BRINWICK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream list(std::filesystem::path(root) / "assets" / "pack.txt");
  ASSERT_TRUE(list) << "no assets/pack.txt";
  std::map<int, std::string> sources;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int record = -1;
    std::string source;
    // Only the first two words of a line count, the record's number and its source; anything after
    // them is ignored.
    words >> record >> source;
    sources[record] = source;
  }
  // One entry for each of the records 0 to 69. A number listed twice takes one place in the map,
  // so a repeat that displaces another record is noticed here.
  ASSERT_EQ(sources.size(), 70u);
  struct Case {
    const char* name;
    // The record in the pack, not the slot: sprite slots are record numbers as they stand, while
    // screen slots start at record 40 and need 40 added.
    int record;
    const char* source;
  } cases[] = {
      {"PlayerShip", brinwick::sprite_slot::PlayerShip, "code:player-ship"},
      {"LandBase + 2 * 0 + 1", brinwick::sprite_slot::LandBase + 1, "code:land-0-1"},
      {"LandBase + 2 * 3 + 1", brinwick::sprite_slot::LandBase + 7, "code:land-3-1"},
      {"FirstBarrel", brinwick::sprite_slot::FirstBarrel, "code:barrel-0"},
      {"FirstBarrel + 5", brinwick::sprite_slot::FirstBarrel + 5, "code:barrel-5"},
      {"FirstHit + 1", brinwick::sprite_slot::FirstHit + 1, "code:hit-bullet"},
      {"FirstHit + 5", brinwick::sprite_slot::FirstHit + 5, "code:hit-heavy"},
      {"MuzzleFlash", brinwick::sprite_slot::MuzzleFlash, "code:muzzle-flash"},
      {"BonusCrates", brinwick::sprite_slot::BonusCrates, "code:bonus-crates"},
      {"EnergyBar", brinwick::sprite_slot::EnergyBar, "code:energy-bar"},
      {"WeaponIcons", brinwick::sprite_slot::WeaponIcons, "code:weapon-icons"},
      {"LifeIcon", brinwick::sprite_slot::LifeIcon, "code:life-icon"},
      {"FirstProjectile", brinwick::sprite_slot::FirstProjectile, "code:bullet"},
      {"FirstProjectile + 3", brinwick::sprite_slot::FirstProjectile + 3, "code:bomb"},
      {"Background", 40 + brinwick::screen_slot::Background, "code:menu-background"},
      {"OptionsPanel", 40 + brinwick::screen_slot::OptionsPanel, "code:options-panel"},
      {"ScoresPanel", 40 + brinwick::screen_slot::ScoresPanel, "code:scores-panel"},
      {"HelpPanel", 40 + brinwick::screen_slot::HelpPanel, "code:help-panel"},
      {"DialogBox", 40 + brinwick::screen_slot::DialogBox, "code:dialog-box"},
      {"Water", 40 + brinwick::screen_slot::Water, "code:water"},
      {"TopPanel", 40 + brinwick::screen_slot::TopPanel, "code:top-panel"},
  };
  for (const Case& c : cases) EXPECT_EQ(sources[c.record], c.source) << c.name;
  // HelpPages gives the screen slot of each page. It counts from 0 while the sources count from 1,
  // so HelpPages[0] must be help-page-1 and HelpPages[5] help-page-6.
  for (int page = 0; page < 6; ++page)
    EXPECT_EQ(sources[40 + brinwick::screen_slot::HelpPages[page]], "code:help-page-" + std::to_string(page + 1))
        << "help page " << page + 1;
}

}  // namespace
