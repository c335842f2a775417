// MainWindow on the headless backend: pacing, closing, activation, display placement, restore and
// the release order at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"

namespace {

using brinwick::MainWindow;
using brinwick::ProgramState;
using plat::headless::Backend;

// A folder of its own for each program (CTest runs the cases of a suite at once) holding a pack
// of 70 small pictures; Config.cfg is written there on the first start.
std::filesystem::path ProgramFolder() {
  // GoogleTest knows the current test only while one is running, so a Program must be built inside
  // a test body. The folder is named after suite and test, for example
  // "MainWindow.SnapshotCopiesTheFrame".
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const auto dir = std::filesystem::current_path() / (std::string(info->test_suite_name()) + "." + info->name());
  // Clears what an earlier run or an earlier Program of the same test left, such as its
  // Config.cfg, before the pack is written. A folder that does not exist yet is no error here.
  std::filesystem::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  return dir;
}

// A window on its own backend and state. The folder and display mode are set before the window is
// built, because start-up depends on them, and when the constructor returns the start-up calls are
// already recorded.
struct Program {
  explicit Program(plat::headless::Options options = {}, bool windowed = true) : backend(options) {
    state.WorkingFolder = ProgramFolder();
    state.Config.Windowed = windowed;
    form = std::make_unique<MainWindow>(backend.platform(), state);
    backend.app().AttachWindow(*form);
  }
  // Index of the first recorded call starting with `prefix` at or after `from`, or -1.
  int Find(const std::string& prefix, int from = 0) const {
    // A `from` of -1, the result of a failed search, is raised to 0, so a chained search then
    // starts again at the first call. Tests that chain searches therefore have to check that no
    // index is negative.
    const auto& calls = backend.Calls();
    for (int i = std::max(from, 0); i < static_cast<int>(calls.size()); ++i)
      if (calls[i].rfind(prefix, 0) == 0) return i;
    return -1;
  }
  bool Called(const std::string& prefix) const { return Find(prefix) >= 0; }
  // The id in a "surface.Create #N ..." line.
  static std::string IdOf(const std::string& call) {
    // The result keeps the '#', so "surface.Create #12 800x600" gives "#12", ready to be joined to
    // "surface.Release ". The call must contain a '#', otherwise substr throws.
    const size_t hash = call.find('#');
    return call.substr(hash, call.find(' ', hash) - hash);
  }

  // Members are destroyed in reverse order, so the window goes first, while the backend and the
  // state it works on still exist. Keep `form` last.
  Backend backend;
  ProgramState state;
  std::unique_ptr<MainWindow> form;
};

// Gives each pixel of an 800x600 surface its own value, since x stays below 1000: (799, 599) gets
// base + 599799. Two pixels swapped or shifted in a copy therefore show up as different values.
void Fill(plat::Surface& s, uint32_t base) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, base + static_cast<uint32_t>(y * 1000 + x));
}

TEST(MainWindow, StartsInOrderDisplayThenInput) {
  Program p;
  const int dd = p.Find("video.Create");
  const int level = p.Find("video.SetAccessLevel 0x8");
  const int mode = p.Find("video.SetDisplayMode 1024x768x32");
  // Searched from the mode change onwards, and each later search starts from the step before it,
  // so a call that came too early is not mistaken for the expected one.
  const int primary = p.Find("surface.Create", mode);
  const int clipper = p.Find("clipper.Create", primary);
  const int attach = p.Find("video.SetClipper #", clipper);
  const int frame = p.Find("surface.Create", attach);
  // Starts one call further on, or the search would find the frame surface a second time.
  const int snapshot = p.Find("surface.Create", frame + 1);
  const int input = p.Find("input.Create");
  const int keyboard = p.Find("keyboard.Acquire", input);
  const int mouse = p.Find("mouse.Acquire", keyboard);
  std::vector<int> order{dd, level, mode, primary, clipper, attach, frame, snapshot, input, keyboard, mouse};
  // Has to come before the order check: a missing first step would be -1, which still sorts in
  // front of the others.
  for (int i : order) ASSERT_GE(i, 0);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_NE(p.backend.Calls()[primary].find("primary"), std::string::npos);
  EXPECT_NE(p.backend.Calls()[frame].find("800x600"), std::string::npos);
  EXPECT_NE(p.backend.Calls()[snapshot].find("800x600"), std::string::npos);
  EXPECT_TRUE(p.form->WindowActive);
  // Cleared by the first creation. The second OnCreate below must then leave the backend
  // untouched.
  EXPECT_FALSE(p.state.FirstCreate);
  EXPECT_TRUE(p.backend.input().KeyboardAcquired());
  EXPECT_TRUE(p.backend.input().MouseAcquired());

  // A second creation call builds nothing.
  p.backend.ClearCalls();
  p.form->OnCreate();
  EXPECT_TRUE(p.backend.Calls().empty());
}

TEST(MainWindow, DesktopSizeIsTakenBeforeFullScreenChangesIt) {
  Program p({}, /*windowed=*/false);
  EXPECT_TRUE(p.Called("video.SetDisplayMode 800x600x32"));
  // The start above has already switched to 800x600. The values still being 1024 and 768 shows
  // that they were read before the switch.
  EXPECT_EQ(p.state.DesktopWidth, 1024);
  EXPECT_EQ(p.state.DesktopHeight, 768);
  p.backend.ClearCalls();
  p.form->SetWindowed(true);
  EXPECT_TRUE(p.Called("video.SetDisplayMode 1024x768x32"));
  // The window returns to the middle of the desktop: (1024 - 800) / 2 = 112 and (768 - 600) / 2 =
  // 84.
  EXPECT_TRUE(p.Called("app.SetWindowPos 112,84"));
}

// Pacing: frames need more than 5 ms between the end of one and the next idle turn, measured
// on unsigned 32-bit differences.
TEST(MainWindow, PacingOnUnsignedTickDifferences) {
  struct Case {
    uint32_t lastFrame, now;
    bool draws;
  } cases[] = {
      {1000, 1005, false},    {1000, 1006, true},     {1000, 1000, false}, {0xFFFFFFFEu, 3, false},
      {0xFFFFFFFEu, 4, true}, {0xFFFFFFFFu, 5, true}, {10, 9, true},  // the clock went back: the difference is huge
  };
  for (const Case& c : cases) {
    Program p;
    // Written directly, so that the gap to `now` is exactly the one in the row, whatever start-up
    // did. From 0xFFFFFFFE to 3 is 5 ticks and draws nothing; to 4 it is 6 and draws.
    p.form->LastFrameTick = c.lastFrame;
    // The unsigned difference wraps, so the clock also arrives at a `now` that lies below its
    // present value.
    p.backend.Advance(c.now - p.backend.Now());
    const uint64_t frames = p.form->FramesDrawn();
    const uint64_t presents = p.backend.Presents();
    p.form->DrawFrame();
    EXPECT_EQ(p.form->FramesDrawn() - frames, c.draws ? 1u : 0u) << c.lastFrame << " -> " << c.now;
    EXPECT_EQ(p.backend.Presents() - presents, c.draws ? 1u : 0u) << c.lastFrame << " -> " << c.now;
    EXPECT_EQ(p.form->FrameStartTick, c.now);
    // FrameStartTick moves on every turn, but LastFrameTick only with a drawn frame. If idle turns
    // moved it too, the gap would start over each time and might never exceed 5 ms.
    EXPECT_EQ(p.form->LastFrameTick, c.draws ? c.now : c.lastFrame);
  }
}

TEST(MainWindow, FrameRateIsTheSameAcrossTheTickWrap) {
  // Builds a program whose clock starts at the given tick and counts the frames of 600 ms, so both
  // runs differ in nothing but the start.
  auto framesIn = [](uint32_t startTick) {
    plat::headless::Options o;
    o.startTick = startTick;
    Program p(o);
    p.backend.RunFor(30);  // settle onto the 6 ms rhythm
    const uint64_t before = p.form->FramesDrawn();
    p.backend.RunFor(600);
    return p.form->FramesDrawn() - before;
  };
  const uint64_t plain = framesIn(100000);
  // One frame every 6 ms: 600 / 6 = 100.
  EXPECT_EQ(plain, 100u);
  // This start lies 256 ticks before the wrap. The 30 ms of settling do not reach it, so it falls
  // inside the 600 ms that are counted.
  EXPECT_EQ(framesIn(0xFFFFFF00u), plain);  // wraps in the middle of the measured span
}

// A close is refused outright on the first group of screens, even when the exit is already
// confirmed. On the others it leads to the exit question, and the program ends only if the answer
// was given before.
TEST(MainWindow, CloseQueryOverEveryScreen) {
  const int32_t blocked[] = {brinwick::ScreenIntro, brinwick::ScreenGame, brinwick::ScreenPause,
                             brinwick::ScreenNameEntry, brinwick::ScreenSendScore};
  const int32_t others[] = {brinwick::ScreenMenu,          brinwick::ScreenOptions,     brinwick::ScreenHighScores,
                            brinwick::ScreenHelp1,         brinwick::ScreenHelp2,       brinwick::ScreenHelp3,
                            brinwick::ScreenHelp4,         brinwick::ScreenHelp5,       brinwick::ScreenHelp6,
                            brinwick::ScreenExitConfirm,   brinwick::ScreenClearScores, brinwick::ScreenQuitGame,
                            brinwick::ScreenConnectFailed, brinwick::ScreenPleaseWait,  brinwick::ScreenIntroSlide};
  for (bool confirmed : {false, true}) {
    for (int32_t screen : blocked) {
      // Built anew for each screen, because a close may end the program or change its screen.
      Program p;
      p.state.ScreenState = screen;
      p.state.ExitConfirmed = confirmed;
      p.backend.Close();
      EXPECT_FALSE(p.backend.app().Terminated()) << screen;
      EXPECT_EQ(p.state.ScreenState, screen);
      // A refused close must leave no trace, so the confirmation is neither set nor used up.
      EXPECT_EQ(p.state.ExitConfirmed, confirmed);
    }
    for (int32_t screen : others) {
      Program p;
      p.state.ScreenState = screen;
      p.state.ExitConfirmed = confirmed;
      p.backend.Close();
      // Without a confirmation the close only asks; with one it ends the program. Either way the
      // screen becomes ScreenExitConfirm.
      EXPECT_EQ(p.backend.app().Terminated(), confirmed) << screen;
      EXPECT_EQ(p.state.ScreenState, brinwick::ScreenExitConfirm) << screen;
    }
  }
}

TEST(MainWindow, FullScreenDeactivationSequence) {
  Program p({}, /*windowed=*/false);
  p.backend.RunFor(50);
  p.backend.Deactivate();  // the first one after start-up stays
  EXPECT_FALSE(p.Called("app.Minimize"));
  EXPECT_FALSE(p.form->WindowActive);
  EXPECT_FALSE(p.backend.input().KeyboardAcquired());
  p.backend.Activate();
  EXPECT_TRUE(p.form->WindowActive);
  EXPECT_TRUE(p.backend.input().KeyboardAcquired());
  p.backend.Deactivate();  // the second minimises
  EXPECT_TRUE(p.Called("app.Minimize"));
  EXPECT_TRUE(p.backend.Minimized());

  // Frames go on while minimised.
  const uint64_t frames = p.form->FramesDrawn();
  p.backend.RunFor(60);
  EXPECT_GT(p.form->FramesDrawn(), frames);

  p.backend.ClearCalls();
  p.backend.Restore();  // rebuilds the display and shows the window
  // The searches chain from the access level to the new primary surface to the showing of the
  // window, which gives the order of the rebuild.
  const int mode = p.Find("video.SetAccessLevel 0x13");
  const int primary = p.Find("surface.Create", mode);
  const int shown = p.Find("app.ShowMainWindow", primary);
  // These are assertions that stop the test, since the indexes become iterators below and a -1
  // would make an invalid range.
  ASSERT_GE(mode, 0);
  ASSERT_GE(primary, 0);
  ASSERT_GE(shown, 0);
  // Frame, snapshot and every picture are made again before the window is shown.
  const auto& calls = p.backend.Calls();
  // The range starts at the primary surface itself, so the 3 stands for primary, frame and
  // snapshot, and the 82 for the pictures.
  EXPECT_EQ(std::count_if(calls.begin() + primary, calls.begin() + shown,
                          [](const std::string& call) { return call.rfind("surface.Create", 0) == 0; }),
            3 + 82);
  EXPECT_FALSE(p.backend.Minimized());
  EXPECT_TRUE(p.form->WindowActive);

  // Every later deactivation minimises again; a spell in windowed mode resets that.
  p.backend.ClearCalls();
  p.backend.Deactivate();
  EXPECT_TRUE(p.Called("app.Minimize"));
  p.backend.Restore();
  p.form->SetWindowed(true);
  // This loss of focus happens in windowed mode. After the return to full screen, the next one is
  // treated like the first after start-up and does not minimise.
  p.backend.Deactivate();
  p.backend.Activate();
  p.form->SetWindowed(false);
  p.backend.ClearCalls();
  p.backend.Deactivate();
  EXPECT_FALSE(p.Called("app.Minimize"));
}

TEST(MainWindow, WindowedRestorePutsTheWindowBack) {
  Program p;
  p.backend.MoveWindow(50, 60);
  p.backend.Deactivate();
  EXPECT_FALSE(p.Called("app.Minimize"));
  // The position is stored on deactivation, before the window is minimised and parked far off the
  // desktop. Stored any later, (-32000, -32000) would be what the restore brings back.
  EXPECT_EQ(p.state.SavedWindowRect.left, 50);
  EXPECT_EQ(p.state.SavedWindowRect.top, 60);
  p.backend.Minimize();
  p.backend.MoveWindow(-32000, -32000);  // where a minimised window is parked
  p.backend.Restore();
  const plat::Rect r = p.backend.app().WindowRect();
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 60);
  EXPECT_TRUE(p.form->WindowActive);
  // The move back reaches the presentation rectangles: the next frame shows in the window.
  const plat::Point origin = p.backend.app().ClientToScreen({0, 0});
  // The target is the client area in screen coordinates, not the window's outer edge, and it must
  // be worked out again after every move.
  EXPECT_EQ(p.state.TargetRect, (plat::Rect{origin.x, origin.y, origin.x + 800, origin.y + 600}));
  Fill(*p.form->FrameSurface, 0x300000);
  p.form->PresentFrame();
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}})
    EXPECT_EQ(p.backend.Screen()->Pixel(x, y), p.form->FrameSurface->Pixel(x, y)) << x << "," << y;
}

// The window is centred with (desktop - size) / 2 on each axis: 1366 gives 566 / 2 = 283, and 801
// gives 1 / 2, cut to 0. A desktop smaller than the window is not clamped, so 640 gives -80.
TEST(MainWindow, WindowPlacementForDesktopSizes) {
  struct Case {
    int32_t w, h, left, top;
  } cases[] = {
      {1024, 768, 112, 84}, {1920, 1080, 560, 240}, {1366, 768, 283, 84}, {801, 601, 0, 0}, {640, 480, -80, -60}};
  for (const Case& c : cases) {
    plat::headless::Options o;
    o.desktopWidth = c.w;
    o.desktopHeight = c.h;
    Program p(o);
    const plat::Rect window = p.backend.app().WindowRect();
    EXPECT_EQ(window.left, c.left) << c.w << "x" << c.h;
    EXPECT_EQ(window.top, c.top) << c.w << "x" << c.h;
    // The client area stays at 800x600 for each desktop, even one that cannot hold it.
    EXPECT_EQ(p.backend.app().ClientRect(), (plat::Rect{0, 0, 800, 600}));
    const plat::Point origin = p.backend.app().ClientToScreen({0, 0});
    EXPECT_EQ(p.state.SourceRect, (plat::Rect{0, 0, 800, 600}));
    EXPECT_EQ(p.state.TargetRect, (plat::Rect{origin.x, origin.y, origin.x + 800, origin.y + 600}));
    EXPECT_TRUE(p.Called("video.SetDisplayMode " + std::to_string(c.w) + "x" + std::to_string(c.h) + "x32"));
  }
}

TEST(MainWindow, PresentedFrameFollowsTheWindow) {
  for (bool windowed : {true, false}) {
    Program p({}, windowed);
    if (windowed) p.backend.MoveWindow(300, 170);  // a full-screen window stays at (0, 0)
    Fill(*p.form->FrameSurface, 0x100000);
    p.form->PresentFrame();
    const plat::Surface* screen = p.backend.Screen();
    ASSERT_NE(screen, nullptr);
    // The corners would show a target that is shifted or scaled, even by one pixel, because Fill
    // gives each pixel its own value.
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}})
      EXPECT_EQ(screen->Pixel(x, y), p.form->FrameSurface->Pixel(x, y)) << windowed << " " << x << "," << y;
  }
}

TEST(MainWindow, SnapshotCopiesTheFrame) {
  Program p;
  Fill(*p.form->FrameSurface, 0x200000);
  // Copies the frame as it stands at this moment, so the frame has to be filled before the call.
  p.form->TakeSnapshot();
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {123, 456}})
    EXPECT_EQ(p.form->SnapshotSurface->Pixel(x, y), p.form->FrameSurface->Pixel(x, y));
}

TEST(MainWindow, MaximiseGoesFullScreenAndBack) {
  Program p;
  p.backend.ClearCalls();
  EXPECT_FALSE(p.form->OnSystemCommand(0xF020));  // minimise: default handling
  EXPECT_TRUE(p.backend.Calls().empty());
  p.backend.Maximize();
  EXPECT_FALSE(p.state.Config.Windowed);
  EXPECT_TRUE(p.backend.FullScreen());
  // The command is handled as a switch to full screen, and the ordinary maximising must not run on
  // top of it.
  EXPECT_FALSE(p.Called("app.Maximized"));
  EXPECT_TRUE(p.Called("app.SetBorderStyle none"));
  EXPECT_TRUE(p.Called("video.SetDisplayMode 800x600x32"));
  EXPECT_TRUE(p.Called("app.SetWindowPos 0,0"));
  EXPECT_FALSE(p.Called("clipper.Create"));
  EXPECT_TRUE(p.Called("clipper.Release"));
  // Full screen works without a clipper: the one from windowed mode is released, none is created,
  // and the pointer is cleared so that nothing uses the old object.
  EXPECT_EQ(p.form->WindowClipper, nullptr);

  p.backend.ClearCalls();
  p.form->SetWindowed(true);
  EXPECT_TRUE(p.Called("app.SetBorderStyle sizeable"));
  EXPECT_TRUE(p.Called("clipper.Create"));
  // Going back sets the desktop size noted at start-up and not the 800x600 that is in force at
  // this point.
  EXPECT_TRUE(p.Called("video.SetDisplayMode 1024x768x32"));
  EXPECT_NE(p.form->WindowClipper, nullptr);
  // Switching to the mode already in force still rebuilds.
  p.backend.ClearCalls();
  p.form->SetWindowed(true);
  EXPECT_TRUE(p.Called("surface.Create"));
}

TEST(MainWindow, ResizeRefusedOnlyWhileActiveAndWindowed) {
  struct Case {
    bool active, windowed, allowed;
  } cases[] = {{true, true, false}, {false, true, true}, {true, false, true}, {false, false, true}};
  for (const Case& c : cases) {
    Program p({}, c.windowed);
    // Set by hand after start-up, so that the combinations of activity and mode can be tried
    // without sending activation messages.
    p.form->WindowActive = c.active;
    int32_t w = 1000, h = 700;
    // Starts as true, so a false afterwards can only come from the handler.
    bool resize = true;
    p.form->OnCanResize(w, h, resize);
    EXPECT_EQ(resize, c.allowed) << c.active << c.windowed;
  }
}

TEST(MainWindow, ReleaseOrderAtExit) {
  Program p;
  std::vector<std::string> created;
  // The ids are collected in the order of creation, which lets the releases below be matched to
  // particular surfaces.
  for (const std::string& call : p.backend.Calls())
    if (call.rfind("surface.Create", 0) == 0) created.push_back(Program::IdOf(call));
  // Stops the test if the count is off, because the first three entries are then taken by
  // position.
  ASSERT_EQ(created.size(), 3u + 82u);  // primary, frame, snapshot, then the 82 pictures
  const std::string primary = created[0], frame = created[1], snapshot = created[2];
  p.backend.ClearCalls();
  p.form->Shutdown();
  const std::vector<std::string>& calls = p.backend.Calls();
  // 3 surfaces, 82 pictures and 6 calls for the display and input objects make 91. The slices
  // below cut at 3 and 85 and need exactly this length.
  ASSERT_EQ(calls.size(), 3u + 82u + 6u);
  const std::vector<std::string> surfaces = {"surface.Release " + frame, "surface.Release " + snapshot,
                                             "surface.Release " + primary};
  // The primary surface is made first but released last of the three.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3), surfaces);
  // Then every picture, before the display object goes.
  std::vector<std::string> pictures(calls.begin() + 3, calls.begin() + 85), expectedPictures;
  for (size_t i = 3; i < created.size(); ++i) expectedPictures.push_back("surface.Release " + created[i]);
  // The order among the pictures is left open, so both lists are sorted and only their contents
  // are compared.
  std::sort(pictures.begin(), pictures.end());
  std::sort(expectedPictures.begin(), expectedPictures.end());
  EXPECT_EQ(pictures, expectedPictures);
  const std::vector<std::string> rest = {"video.Release",      "mouse.Unacquire",  "mouse.Release",
                                         "keyboard.Unacquire", "keyboard.Release", "input.Release"};
  // Each device is unacquired before it is released, and the input object that the devices belong
  // to goes after both.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 85, calls.end()), rest);
  // The clipper goes with the window object.
  p.backend.ClearCalls();
  p.form.reset();
  ASSERT_EQ(p.backend.Calls().size(), 1u);
  EXPECT_EQ(p.backend.Calls()[0].rfind("clipper.Release", 0), 0u);
}

TEST(MainWindow, ActivationSetsFlagsAndKeyboard) {
  Program p;
  p.backend.Deactivate();
  EXPECT_FALSE(p.form->WindowActive);
  EXPECT_FALSE(p.form->MouseUsed);
  EXPECT_FALSE(p.backend.input().KeyboardAcquired());
  // Only the keyboard is given up when the focus goes. A change that releases both devices
  // together would fail here.
  EXPECT_TRUE(p.backend.input().MouseAcquired());  // the mouse stays acquired
  p.backend.Activate();
  EXPECT_TRUE(p.form->WindowActive);
  EXPECT_FALSE(p.form->MouseUsed);  // the pointer leads again only once it moves
  EXPECT_TRUE(p.backend.input().KeyboardAcquired());
}

TEST(MainWindow, InputDevicesAsSetUp) {
  Program p;
  // The keyboard buffers eight events.
  const uint8_t keys[] = {plat::kScanQ, plat::kScanW, plat::kScanE, plat::kScanR, plat::kScanT,
                          plat::kScanY, plat::kScanU, plat::kScanI, plat::kScanO};
  for (uint8_t k : keys) p.backend.input().KeyDown(k);
  plat::InputEvent events[16];
  // Goes in as the room in `events` and comes back as the number of events read, 8 out of 16.
  uint32_t n = 16;
  // The ninth press did not fit. The call reports the loss through its result but still delivers
  // the eight events it holds.
  EXPECT_EQ(p.form->KeyboardDevice->GetDeviceData(sizeof(plat::InputEvent), events, &n, 0), plat::kInputEventsDropped);
  ASSERT_EQ(n, 8u);
  EXPECT_EQ(events[0].code, plat::kScanQ);
  // The eighth key pressed. The buffer keeps the oldest events, so the O that came last is the one
  // missing.
  EXPECT_EQ(events[7].code, plat::kScanI);
  // The mouse gives its relative state.
  p.backend.MouseMotion(7, -2);
  plat::MouseState m;
  ASSERT_EQ(p.form->MouseDevice->GetDeviceState(sizeof m, &m), plat::kInputOk);
  // The state holds the movement and not a position, so the values are those passed to
  // MouseMotion.
  EXPECT_EQ(m.dx, 7);
  EXPECT_EQ(m.dy, -2);
}

TEST(MainWindow, TwoProgramsInOneProcessAreIndependent) {
  Program a, b;
  a.state.ScreenState = brinwick::ScreenMenu;
  a.backend.RunFor(100);
  // Running one backend must not move the clock or the frames of the other.
  EXPECT_EQ(b.form->FramesDrawn(), 0u);
  EXPECT_EQ(b.state.ScreenState, brinwick::ScreenIntro);
  b.backend.Close();
  // The second program is still on the intro, which refuses to close, while the first can close
  // from its menu once confirmed. Shared state would mix up the two answers.
  EXPECT_FALSE(b.backend.app().Terminated());
  a.state.ExitConfirmed = true;
  a.backend.Close();
  EXPECT_TRUE(a.backend.app().Terminated());
}

}  // namespace
