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
  PaintPattern(*p.form->FrameSurface);
  p.form->TakeSnapshot();
  for (bool windowed : {false, true, true, false, true}) {
    const plat::Surface* before = p.form->SnapshotSurface.get();
    p.form->SetWindowed(windowed);
    ASSERT_NE(p.form->SnapshotSurface, nullptr) << windowed;
    // A new surface of the new display, holding the old picture.
    EXPECT_NE(p.form->SnapshotSurface.get(), before) << windowed;
    EXPECT_EQ(Differences(*p.form->SnapshotSurface), 0) << windowed;
    EXPECT_FALSE(p.form->SnapshotSurface->IsLocked());
  }
}

TEST(DisplayRebuild, FullScreenRestoreKeepsTheSnapshot) {
  shell_test::ShellProgram p(shell_test::ShellProgram::AtStartUp{}, /*windowed=*/false);
  PaintPattern(*p.form->FrameSurface);
  p.form->TakeSnapshot();
  p.backend.Deactivate();  // the first focus loss in full screen does not minimise
  p.backend.Activate();
  p.backend.Minimize();
  p.backend.Restore();
  ASSERT_TRUE(p.form->SnapshotSurface);
  EXPECT_EQ(Differences(*p.form->SnapshotSurface), 0);
}

// A snapshot that cannot be read back leaves a black one, never a failure of the rebuild.
TEST(DisplayRebuild, UnreadableSnapshotGivesABlackOne) {
  shell_test::ShellProgram p(shell_test::ShellProgram::AtStartUp{}, /*windowed=*/true);
  PaintPattern(*p.form->SnapshotSurface);
  plat::LockedRect held;  // a snapshot held locked cannot be copied
  ASSERT_EQ(p.form->SnapshotSurface->Lock(nullptr, &held, plat::kLockWait), plat::kOk);
  p.form->SetWindowed(false);
  ASSERT_TRUE(p.form->SnapshotSurface);
  EXPECT_FALSE(p.form->SnapshotSurface->IsLocked());
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}}) EXPECT_EQ(p.form->SnapshotSurface->Pixel(x, y), 0u);
  EXPECT_TRUE(p.form->WindowActive);
}

}  // namespace
