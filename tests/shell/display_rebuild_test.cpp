// The snapshot across display rebuilds: a switch of display mode, or the full-screen restore after
// a minimise, keeps the picture the dialogs show behind them.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/shell_program.h"

namespace {

// Pixel values distinct from black and from each other across the surface.
uint32_t Pattern(int x, int y) { return 0x010203u + static_cast<uint32_t>(y) * 1009u + static_cast<uint32_t>(x) * 7u; }

void PaintPattern(plat::Surface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, Pattern(x, y));
}

// The number of pixels of `s` that differ from the pattern.
int Differences(const plat::Surface& s) {
  int n = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) n += s.Pixel(x, y) != Pattern(x, y);
  return n;
}

TEST(DisplayRebuild, EverySwitchKeepsTheSnapshot) {
  shell_test::ShellProgram p(shell_test::ShellProgram::AtStartUp{}, /*windowed=*/true);
  PaintPattern(*p.form->FFrame);
  p.form->TakeSnapshot();
  for (bool windowed : {false, true, true, false, true}) {
    const plat::Surface* before = p.form->FSnapshot.get();
    p.form->SetWindowed(windowed);
    ASSERT_NE(p.form->FSnapshot, nullptr) << windowed;
    // A new surface of the new display, holding the old picture.
    EXPECT_NE(p.form->FSnapshot.get(), before) << windowed;
    EXPECT_EQ(Differences(*p.form->FSnapshot), 0) << windowed;
    EXPECT_EQ(p.form->FSnapshot->IsLost(), plat::DD_OK);
    EXPECT_FALSE(p.form->FSnapshot->IsLocked());
  }
}

TEST(DisplayRebuild, FullScreenRestoreKeepsTheSnapshot) {
  shell_test::ShellProgram p(shell_test::ShellProgram::AtStartUp{}, /*windowed=*/false);
  PaintPattern(*p.form->FFrame);
  p.form->TakeSnapshot();
  p.backend.Deactivate();  // the first focus loss in full screen does not minimise
  p.backend.Activate();
  p.backend.Minimize();
  // The display took the surfaces away while minimised; their memory is still there.
  p.form->FSnapshot->MarkLost();
  p.backend.Restore();
  ASSERT_TRUE(p.form->FSnapshot);
  EXPECT_EQ(Differences(*p.form->FSnapshot), 0);
  EXPECT_EQ(p.form->FSnapshot->IsLost(), plat::DD_OK);
}

// A snapshot that cannot be read back leaves a black one, never a failure of the rebuild.
TEST(DisplayRebuild, UnreadableSnapshotGivesABlackOne) {
  shell_test::ShellProgram p(shell_test::ShellProgram::AtStartUp{}, /*windowed=*/true);
  PaintPattern(*p.form->FSnapshot);
  p.form->FSnapshot->MarkLost();
  p.form->FSnapshot->SetRestoreRefused(true);
  p.form->SetWindowed(false);
  ASSERT_TRUE(p.form->FSnapshot);
  EXPECT_EQ(p.form->FSnapshot->IsLost(), plat::DD_OK);
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}}) EXPECT_EQ(p.form->FSnapshot->Pixel(x, y), 0u);
  EXPECT_TRUE(p.form->FActive);
}

}  // namespace
