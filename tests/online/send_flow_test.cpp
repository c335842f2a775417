// The send-score flow: the "Please wait..." frame is on screen before the first request.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "online/loopback_server.h"
#include "platform/headless/headless.h"
#include "platform/input_devices.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"

namespace {

using online_test::LoopbackServer;
using online_test::Reply;
using online_test::Request;

// A hook on the first GET records the present count, the screen state and the pixels of the words
// at that moment. Once the flow is over, the wait screen is drawn again and compared with that
// record.
TEST(SendFlow, ThePleaseWaitFrameIsPresentedBeforeTheFirstRequest) {
  // Both targets contain "version.pl", so the "&" is needed to tell the version query from the
  // submission.
  LoopbackServer server([](const Request& r) {
    return r.target.find("version&") != std::string::npos ? Reply::Ok("a|b|c|d|tok|") : Reply::Ok("stored");
  });
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  state.WorkingFolder = std::filesystem::current_path() / "SendFlow";
  std::filesystem::remove_all(state.WorkingFolder);
  shell_test::WriteSmallPack(state.WorkingFolder);
  state.WebBase = server.base();
  brinwick::MainWindow form(backend.platform(), state);
  backend.app().AttachWindow(form);
  state.CurrentGame = std::make_unique<brinwick::GameSession>(form);
  state.CurrentGame->Score = 1234;
  ASSERT_NE(state.Widgets.NameField, nullptr);
  state.Widgets.NameField->Text = "Zoe";
  state.ScreenState = brinwick::ScreenSendScore;
  backend.RunFor(50);

  // The words "Please wait..." stand at (290, 282), 24 pixels high.
  auto waitingWords = [&] {
    std::vector<uint32_t> px;
    const plat::Surface* screen = backend.Screen();
    for (int y = 282; y < 306; ++y)
      for (int x = 290; x < 480; ++x) px.push_back(screen->Pixel(x, y));
    return px;
  };
  std::vector<uint32_t> shownAtRequest;
  uint64_t presentsBefore = 0, presentsAtRequest = 0;
  int32_t screenAtRequest = -1;
  int requests = 0;
  // Read after the dialog has been running, so only frames presented after this point can raise
  // the count.
  presentsBefore = backend.Presents();
  backend.OnHttpGet([&](const std::string&) {
    // Only the first request is sampled. The counter goes on to 2, for the version query and the
    // submission.
    if (requests++ == 0) {
      presentsAtRequest = backend.Presents();
      screenAtRequest = state.ScreenState;
      shownAtRequest = waitingWords();
    }
  });
  backend.KeyDown(plat::kScanEnter);  // "Yes" is the dialog's first choice
  backend.RunFor(20);
  backend.KeyUp(plat::kScanEnter);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(screenAtRequest, brinwick::ScreenPleaseWait);
  EXPECT_GT(presentsAtRequest, presentsBefore);
  EXPECT_EQ(state.ScreenState, brinwick::ScreenHighScores);
  // Taken before the redraw below replaces what the finished flow left in this area.
  const std::vector<uint32_t> dialogWords = waitingWords();
  // The same screen drawn again now shows what stood there during the request.
  state.ScreenState = brinwick::ScreenPleaseWait;
  form.LastFrameTick = backend.Now() - 10;
  form.DrawFrame();
  EXPECT_EQ(shownAtRequest, waitingWords());
  // Guards the comparison above: if the area looked the same on both screens, a match would prove
  // nothing.
  EXPECT_NE(shownAtRequest, dialogWords);
}

}  // namespace
