// The headless backend itself: virtual time, event delivery, errors reaching the loop and the
// display lost while minimised in full screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/headless/headless.h"

namespace {

using namespace plat;

// A form that counts and can be told what to do in its handlers.
struct FakeWindow : WindowEvents {
  void OnCreate() override {
    if (onCreate) onCreate();
  }
  void OnIdle(bool& done) override {
    // Counts before running the hook, so a turn whose hook throws is still counted.
    ++idles;
    if (onIdle) onIdle();
    // Leaving done false asks for another idle turn, so the loop keeps turning for the whole span
    // a test runs.
    done = false;
  }
  void OnActivate() override { log += "activate;"; }
  void OnDeactivate() override { log += "deactivate;"; }
  void OnRestore() override { log += "restore;"; }
  void OnCloseQuery(bool& canClose) override {
    log += "closequery;";
    // The answer comes from the test: with the default false the window refuses to close and the
    // loop goes on.
    canClose = allowClose;
  }
  void OnCanResize(int32_t&, int32_t&, bool&) override {}
  void OnKeyDown(uint8_t key, ShiftState shift) override {
    // The Alt suffix is the only modifier logged; other held keys leave the entry as it is.
    log += "key " + std::to_string(key) + ((shift & kHeldAlt) ? " alt;" : ";");
  }
  void OnMouseDown(MouseButton, ShiftState, int32_t x, int32_t y) override {
    log += "down " + std::to_string(x) + "," + std::to_string(y) + ";";
  }
  void OnMouseMove(ShiftState, int32_t x, int32_t y) override {
    log += "move " + std::to_string(x) + "," + std::to_string(y) + ";";
  }
  void OnWheelDown(ShiftState, Point p, bool&) override { log += "wheeldown " + std::to_string(p.x) + ";"; }
  void OnWheelUp(ShiftState, Point p, bool&) override { log += "wheelup " + std::to_string(p.x) + ";"; }
  bool OnSystemCommand(uint32_t command) override {
    log += "syscommand " + std::to_string(command) + ";";
    // The result says whether the form dealt with the command itself; false leaves it to the
    // backend.
    return handleSysCommand;
  }
  void OnWindowMoved() override { log += "moved;"; }

  // Either hook may stay empty. The handlers test them first because calling an empty
  // std::function throws, and that would reach the loop as an error.
  std::function<void()> onCreate, onIdle;
  bool allowClose = false;
  bool handleSysCommand = true;
  int idles = 0;
  std::string log;
};

TEST(HeadlessBackend, IdleTurnsCostOneMillisecondAndSleepsTheirLength) {
  headless::Backend b;
  FakeWindow form;
  bool slept = false;
  // Only the first turn sleeps. It takes 150 ms plus its own 1 ms, and 49 further turns of 1 ms
  // fill the 200 ms, which makes 50 turns.
  form.onIdle = [&] {
    if (!slept) b.system().Sleep(150);
    slept = true;
  };
  b.app().AttachWindow(form);
  // Read after attaching, so the difference measures the run alone.
  const uint32_t start = b.Now();
  b.RunFor(200);
  EXPECT_EQ(b.Now() - start, 200u);
  EXPECT_EQ(form.idles, 50);  // 150 ms went to the sleep of the first turn
}

TEST(HeadlessBackend, AnErrorReachingTheLoopIsShownAndEndsIt) {
  struct Case {
    bool inCreate;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    headless::Backend b;
    FakeWindow form;
    auto thrower = [] { throw std::runtime_error("Cannot open file Data/Data.pp"); };
    if (c.inCreate) form.onCreate = thrower;
    else form.onIdle = thrower;
    b.app().AttachWindow(form);
    b.RunFor(10);
    ASSERT_EQ(b.MessageBoxes().size(), 1u) << c.inCreate;
    EXPECT_EQ(b.MessageBoxes()[0], "Cannot open file Data/Data.pp");
    EXPECT_TRUE(b.app().Terminated());
    EXPECT_EQ(b.ExitStatus(), 1);
    // A failed creation leaves no idle turn at all. A throwing idle handler gets exactly one,
    // although the run had time for ten.
    EXPECT_EQ(form.idles, c.inCreate ? 0 : 1);
  }
}

TEST(HeadlessBackend, CloseEndsTheLoopOnlyWhenTheFormAllows) {
  for (bool allow : {false, true}) {
    headless::Backend b;
    FakeWindow form;
    form.allowClose = allow;
    b.app().AttachWindow(form);
    b.Close();
    EXPECT_EQ(form.log, "closequery;");
    EXPECT_EQ(b.app().Terminated(), allow);
    // Once closing was allowed the run makes no turns; after a refusal its 5 ms give five. The
    // exit status is 0 both ways, unlike the 1 that an error leaves.
    b.RunFor(5);
    EXPECT_EQ(form.idles, allow ? 0 : 5);
    EXPECT_EQ(b.ExitStatus(), 0);
  }
}

// A key reaches the program as one code: the keyboard device's event and the window's key event
// carry the same one, for keys of every kind (those a window message of another system would
// have had no code for among them).
TEST(HeadlessBackend, TheWindowsKeyEventCarriesTheDevicesKeyCode) {
  headless::Backend b;
  FakeWindow form;
  b.app().AttachWindow(form);
  std::unique_ptr<InputDevice> keyboard;
  ASSERT_EQ(b.input().Create(), kOk);
  ASSERT_EQ(b.input().CreateDevice(DeviceKind::Keyboard, &keyboard), kOk);
  keyboard->SetDataFormat(DataFormat::Keyboard);
  // Eight codes give sixteen events in total, more than the buffer holds, so each pass reads its
  // own two before the next begins.
  keyboard->SetBufferSize(8);
  ASSERT_EQ(keyboard->Acquire(), kOk);
  for (uint8_t code :
       {kScanEnter, kScanNumpadEnter, kScanA, kScanMinus, kScanNumpadMultiply, kScanRightCtrl, kScanF12, kScanLeft}) {
    form.log.clear();
    // Feeds the input device and the window together, which is what lets the two codes be
    // compared.
    b.KeyDown(code);
    b.KeyUp(code);
    InputEvent events[8];
    // Goes in as the room in the array and comes out as the number of events read, so it is set
    // afresh for each key.
    uint32_t n = 8;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(InputEvent), events, &n, 0), kOk);
    ASSERT_EQ(n, 2u) << int(code);
    EXPECT_EQ(events[0].code, code);
    // One entry for two events: the press is logged and the release adds nothing.
    EXPECT_EQ(form.log, "key " + std::to_string(code) + ";") << int(code);
  }
}

TEST(HeadlessBackend, WindowMessagesReachTheForm) {
  headless::Backend b;
  FakeWindow form;
  // The form declines the system command, so the maximise goes on to the backend and shows up in
  // its recorded calls.
  form.handleSysCommand = false;
  b.app().AttachWindow(form);
  b.MouseMove(10, 20);
  b.MouseDown(10, 20);
  // A wheel step carries no position of its own: two steps up become two messages, each at the x
  // of 10 where the mouse was last put.
  b.MouseWheel(2);
  b.MouseWheel(-1);
  // Goes to the input hub directly, so Alt gets no entry of its own in the log, yet the Enter that
  // follows is marked with it. Once Alt is up again, the A key is logged plain.
  b.input().KeyDown(kScanLeftAlt);
  b.KeyDown(kScanEnter);
  b.KeyUp(kScanEnter);
  b.input().KeyUp(kScanLeftAlt);
  b.KeyDown(kScanA);
  b.Maximize();
  b.MoveWindow(5, 6);
  EXPECT_EQ(form.log,
            "move 10,20;down 10,20;wheelup 10;wheelup 10;wheeldown 10;key 28 alt;key 30;syscommand 61488;moved;");
  EXPECT_EQ(b.app().WindowRect().left, 5);
  EXPECT_EQ(b.app().WindowRect().top, 6);
  EXPECT_NE(b.Calls().back().find("app.Maximized"), std::string::npos);  // not handled: maximised
}

TEST(HeadlessBackend, AWindowTheProgramMovesGetsItsMovedMessage) {
  headless::Backend b;
  FakeWindow form;
  b.app().AttachWindow(form);
  b.app().SetWindowPos(40, 30);
  EXPECT_EQ(form.log, "moved;");
  // The log is not cleared in between, so a single entry after both calls shows that the second
  // one sent nothing.
  b.app().SetWindowPos(40, 30);  // already there
  EXPECT_EQ(form.log, "moved;");
  EXPECT_EQ(b.app().WindowRect().left, 40);
  EXPECT_EQ(b.app().WindowRect().top, 30);
}

TEST(HeadlessBackend, MinimiseAndRestoreNotifications) {
  headless::Backend b;
  FakeWindow form;
  b.app().AttachWindow(form);
  // Each call is made twice to show that only a change of state notifies. Restoring reports the
  // restore before the activation.
  b.Minimize();
  b.Minimize();
  b.Restore();
  b.Restore();
  EXPECT_EQ(form.log, "deactivate;restore;activate;");
}

// Minimised in full screen, the screen keeps its picture and takes writes; shown again, it
// presents them.
TEST(HeadlessBackend, MinimisedFullScreenKeepsItsScreen) {
  headless::Backend b;
  b.video().SetAccessLevel(kDisplayFullScreen | kDisplayExclusive);
  SurfaceDesc desc;
  desc.flags = kDescCaps;
  desc.caps = kSurfaceKindScreen;
  std::unique_ptr<Surface> primary;
  ASSERT_EQ(b.video().CreateSurface(desc, &primary), kOk);
  ASSERT_EQ(primary->BlitRect(nullptr, nullptr, nullptr, kBlitFill, 0x123456), kOk);
  // Minimises through the application object, as the program itself would, with no form attached.
  b.app().Minimize();
  EXPECT_EQ(b.Screen()->Pixel(10, 10), 0x123456u);
  // The write is accepted while minimised instead of reporting a lost surface, and the new colour
  // is looked for on the screen only after the window is shown.
  EXPECT_EQ(primary->BlitRect(nullptr, nullptr, nullptr, kBlitFill, 0x654321), kOk);
  b.app().ShowMainWindow();
  EXPECT_EQ(b.Screen()->Pixel(10, 10), 0x654321u);
}

}  // namespace
