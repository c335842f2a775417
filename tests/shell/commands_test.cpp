// The command handler by screen and item or choice, and the mouse presses that lead to it:
// which item a press takes, edge pixels, the options screen's silent misses and double presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/web_address.h"
#include "settings/options.h"
#include "shell/shell_program.h"

namespace {

using namespace brinwick;
using shell_test::ShellProgram;
using Step = std::function<void(ShellProgram&)>;

// Gives the raw bytes for comparison with EncodeConfig. A file that cannot be opened gives an
// empty vector.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The groups of the current screen: which item or choice, and whether it was pressed.
Step Menu(MainMenuItem item, bool hot = true) {
  // The step runs later, on a program that does not exist yet when the table is built, so item and
  // hot are captured by copy.
  return [=](ShellProgram& p) {
    p.W().MainMenu->SetSelected(static_cast<int>(item));
    p.W().MainMenu->Hot = hot;
  };
}
Step Scores(ScoresMenuItem item, bool hot = true) {
  return [=](ShellProgram& p) {
    p.W().ScoresMenu->SetSelected(static_cast<int>(item));
    p.W().ScoresMenu->Hot = hot;
  };
}
Step Help(HelpMenuItem item) {
  // No flag for Hot here: the help cases cover which page follows which, and all of them are real
  // presses.
  return [=](ShellProgram& p) {
    p.W().HelpMenu->SetSelected(static_cast<int>(item));
    p.W().HelpMenu->Hot = true;
  };
}
Step Option(int position, bool hot = true) {
  return [=](ShellProgram& p) {
    // Positions run through the rows in pairs: 0 and 1 window or full screen, 2 and 3 music on or
    // off, 4 and 5 sound on or off; then 6 is the name field and 7 the way back.
    p.W().OptionsGroup->Position = static_cast<int8_t>(position);
    p.W().OptionsGroup->Hot = hot;
  };
}
Step YesNo(bool yes, bool hot = true) {
  return [=](ShellProgram& p) {
    // True stands for Yes, the same in the exit, quit and send questions, which share this group.
    p.W().YesNoButtons->Choice = yes;
    p.W().YesNoButtons->Hot = hot;
  };
}
Step OkCancel(bool ok, bool hot = true) {
  return [=](ShellProgram& p) {
    p.W().OkCancelButtons->Choice = ok;
    p.W().OkCancelButtons->Hot = hot;
  };
}
// Runs a before b on the same program, so b can build on what a set up; nest it for three steps.
// Neither may be empty, as calling an empty std::function throws.
Step Both(Step a, Step b) {
  return [=](ShellProgram& p) {
    a(p);
    b(p);
  };
}
void Playing(ShellProgram& p) { p.Game(PhasePlaying); }
// 5000 beats the default top score of 1000, so the entry belongs in first place.
void FinishedWith5000(ShellProgram& p) { p.Game(PhaseOver).Score = 5000; }

struct CommandCase {
  const char* name;
  int32_t screen;
  // Runs before the call log is cleared and the clicks are read, so its own effects are not
  // counted. Null where the screen alone is enough.
  Step setup;
  // The screen right after the command; equal to screen where the command must not lead away.
  int32_t next;
  // The exact number of clicks the command asks for, 0 where it must stay silent.
  int clicks;
  // Further checks on the program after the command, or null.
  Step check;
};

// Each row describes one call of RunCommand on a fresh program. The steps are stored and not run
// here, so a row may refer to widgets that come into being with its program.
const CommandCase kCommandCases[] = {
    {"intro: to the menu without a click", ScreenIntro, nullptr, ScreenMenu, 0, nullptr},
    {"intro slide: nothing", ScreenIntroSlide, nullptr, ScreenIntroSlide, 0, nullptr},
    {"start game", ScreenMenu, Menu(MainMenuItem::StartGame), ScreenGame, 1,
     [](ShellProgram& p) {
       ASSERT_NE(p.state.CurrentGame, nullptr);
       EXPECT_EQ(p.state.CurrentGame->Phase, PhaseClearing);
       // Starting a session hides the pointer once, which takes the count from 0 to -1.
       EXPECT_EQ(p.backend.CursorCount(), -1);
       EXPECT_GE(p.backend.sound().PlayingCopies(p.form->SoundBank.DeviceItem(effect::Win)), 1);
       EXPECT_NE(p.form->SongPlayer.Handle(), 0u);  // the game track
     }},
    {"menu 0 with music off starts no track", ScreenMenu,
     [](ShellProgram& p) {
       // The running track is stopped first, so that a handle after the command could come only
       // from a track started by the new game.
       p.form->StopMusic();
       p.state.Config.MusicOn = false;
       Menu(MainMenuItem::StartGame)(p);
     },
     ScreenGame, 1, [](ShellProgram& p) { EXPECT_EQ(p.form->SongPlayer.Handle(), 0u); }},
    {"options", ScreenMenu, Menu(MainMenuItem::Options), ScreenOptions, 1, nullptr},
    {"high scores", ScreenMenu, Menu(MainMenuItem::HighScores), ScreenHighScores, 1, nullptr},
    {"help", ScreenMenu, Menu(MainMenuItem::Help), ScreenHelp1, 1, nullptr},
    {"web site opens the home page", ScreenMenu, Menu(MainMenuItem::WebSite), ScreenMenu, 1,
     [](ShellProgram& p) { EXPECT_EQ(p.Count("system.OpenUrl " + HomePageUrl(p.state.WebBase)), 1); }},
    {"exit question over a snapshot", ScreenMenu, Menu(MainMenuItem::Exit), ScreenExitConfirm, 1, nullptr},
    {"menu without Hot: nothing, silent", ScreenMenu, Menu(MainMenuItem::Options, false), ScreenMenu, 0, nullptr},
    {"options 0 rebuilds the window display even when windowed", ScreenOptions, Option(0), ScreenOptions, 1,
     [](ShellProgram& p) {
       // The log is cleared after the setup, so these 85 surfaces were created by the command
       // itself, although the window mode did not change.
       EXPECT_EQ(p.Count("surface.Create"), 3 + 82);
       EXPECT_TRUE(p.state.Config.Windowed);
     }},
    {"options 1 full screen", ScreenOptions, Option(1), ScreenOptions, 1,
     [](ShellProgram& p) {
       EXPECT_TRUE(p.backend.FullScreen());
       // FirstOn marks the left choice of a row, here the window, so it goes off when full screen
       // is chosen.
       EXPECT_FALSE(p.W().OptionsGroup->Rows[0].FirstOn);
     }},
    {"options 2 music on restarts the menu track", ScreenOptions, Option(2), ScreenOptions, 1,
     [](ShellProgram& p) {
       EXPECT_TRUE(p.state.Config.MusicOn);
       EXPECT_NE(p.form->SongPlayer.Handle(), 0u);
       EXPECT_TRUE(p.W().OptionsGroup->Rows[1].FirstOn);
     }},
    {"options 3 music off", ScreenOptions, Option(3), ScreenOptions, 1,
     [](ShellProgram& p) {
       EXPECT_FALSE(p.state.Config.MusicOn);
       EXPECT_EQ(p.form->SongPlayer.Handle(), 0u);
       EXPECT_FALSE(p.W().OptionsGroup->Rows[1].FirstOn);
     }},
    {"options 5 sound off silences the clicks", ScreenOptions, Option(5), ScreenOptions, 1,
     [](ShellProgram& p) {
       // The click is muted at the device but still counted, which is why this row expects 1.
       EXPECT_FALSE(p.state.Config.SoundOn);
       EXPECT_EQ(p.backend.sound().GetVolume(p.form->SoundBank.DeviceItem(effect::MenuClick)), -10000);
     }},
    {"options 4 sound on", ScreenOptions, Both([](ShellProgram& p) { p.form->SetSoundEnabled(false); }, Option(4)),
     ScreenOptions, 1,
     [](ShellProgram& p) {
       // The setup turned the sound off, so that the command has something to change.
       EXPECT_TRUE(p.state.Config.SoundOn);
       EXPECT_TRUE(p.W().OptionsGroup->Rows[2].FirstOn);
     }},
    {"options 6 flips editing", ScreenOptions, Option(6), ScreenOptions, 1,
     [](ShellProgram& p) { EXPECT_TRUE(p.W().OptionsGroup->NameField.Editing); }},
    {"options 7 back", ScreenOptions, Option(7), ScreenMenu, 1, nullptr},
    {"options without Hot only clicks", ScreenOptions, Option(3, false), ScreenOptions, 1,
     [](ShellProgram& p) { EXPECT_TRUE(p.state.Config.MusicOn); }},
    {"scores: clear question", ScreenHighScores, Scores(ScoresMenuItem::ClearTable), ScreenClearScores, 1, nullptr},
    {"scores: world page opened", ScreenHighScores, Scores(ScoresMenuItem::WorldPage), ScreenHighScores, 1,
     [](ShellProgram& p) { EXPECT_EQ(p.Count("system.OpenUrl " + WorldPageUrl(p.state.WebBase)), 1); }},
    {"scores: back", ScreenHighScores, Scores(ScoresMenuItem::Back), ScreenMenu, 1, nullptr},
    {"scores without Hot", ScreenHighScores, Scores(ScoresMenuItem::ClearTable, false), ScreenHighScores, 0, nullptr},
    {"help 1 previous: nothing, no click", ScreenHelp1, Help(HelpMenuItem::Previous), ScreenHelp1, 0, nullptr},
    {"help 1 next", ScreenHelp1, Help(HelpMenuItem::Next), ScreenHelp2, 1, nullptr},
    {"help 2 previous", ScreenHelp2, Help(HelpMenuItem::Previous), ScreenHelp1, 1, nullptr},
    {"help 2 next", ScreenHelp2, Help(HelpMenuItem::Next), ScreenHelp3, 1, nullptr},
    {"help 3 previous", ScreenHelp3, Help(HelpMenuItem::Previous), ScreenHelp2, 1, nullptr},
    {"help 4 next", ScreenHelp4, Help(HelpMenuItem::Next), ScreenHelp5, 1, nullptr},
    {"help 5 next", ScreenHelp5, Help(HelpMenuItem::Next), ScreenHelp6, 1, nullptr},
    {"help 5 previous", ScreenHelp5, Help(HelpMenuItem::Previous), ScreenHelp4, 1, nullptr},
    {"help 6 previous", ScreenHelp6, Help(HelpMenuItem::Previous), ScreenHelp5, 1, nullptr},
    {"help 6 next: nothing, no click", ScreenHelp6, Help(HelpMenuItem::Next), ScreenHelp6, 0, nullptr},
    {"help 4 back", ScreenHelp4, Help(HelpMenuItem::Back), ScreenMenu, 1, nullptr},
    {"exit yes closes and writes the file", ScreenExitConfirm,
     Both(YesNo(true), [](ShellProgram& p) { p.W().OptionsGroup->NameField.SetText("ZED"); }), ScreenExitConfirm, 1,
     [](ShellProgram& p) {
       // The program ends but the screen value stays on the question, so next equals screen in
       // this row.
       EXPECT_TRUE(p.backend.app().Terminated());
       EXPECT_EQ(p.backend.ExitStatus(), 0);
       // The name typed in the options is taken over on the way out, with its capitals evened: ZED
       // becomes Zed.
       EXPECT_EQ(p.state.Config.PlayerName, "Zed");
       // Compared with the state after the command, so the file must have been written after the
       // name was taken over.
       EXPECT_EQ(ReadBytes(p.folder / "Config.cfg"), EncodeConfig(p.state.Config, p.state.HighScores));
     }},
    {"exit no", ScreenExitConfirm, YesNo(false), ScreenMenu, 1,
     [](ShellProgram& p) { EXPECT_FALSE(p.state.ExitConfirmed); }},
    {"exit without Hot", ScreenExitConfirm, YesNo(true, false), ScreenExitConfirm, 0,
     [](ShellProgram& p) { EXPECT_FALSE(p.backend.app().Terminated()); }},
    {"clear ok", ScreenClearScores,
     Both(OkCancel(true),
          [](ShellProgram& p) {
            // An entry that differs from the default, so that clearing the table can be seen.
            p.state.HighScores[3] = {"Ace", 700};
          }),
     ScreenHighScores, 1, [](ShellProgram& p) { EXPECT_EQ(p.state.HighScores[3].Name, "Anonymous"); }},
    {"clear cancel", ScreenClearScores,
     Both(OkCancel(false),
          [](ShellProgram& p) {
            // The same entry as in the row above, which must survive Cancel.
            p.state.HighScores[3] = {"Ace", 700};
          }),
     ScreenHighScores, 1, [](ShellProgram& p) { EXPECT_EQ(p.state.HighScores[3].Name, "Ace"); }},
    {"name ok enters the score and writes the file", ScreenNameEntry,
     Both(Both(FinishedWith5000, OkCancel(true)), [](ShellProgram& p) { p.W().NameField->SetText("ANN"); }),
     ScreenSendScore, 1,
     [](ShellProgram& p) {
       // The typed ANN is stored as Ann. The parentheses keep the comma in the braces from
       // splitting the macro's arguments.
       EXPECT_EQ(p.state.HighScores[0], (HighScoreEntry{"Ann", 5000}));
       // The new entry pushes the others down by one, so the last of the ten places now holds 200,
       // the score that was ninth.
       EXPECT_EQ(p.state.HighScores[9].Score, 200);
       EXPECT_EQ(ReadBytes(p.folder / "Config.cfg"), EncodeConfig(p.state.Config, p.state.HighScores));
     }},
    {"name cancel keeps table and file", ScreenNameEntry, Both(FinishedWith5000, OkCancel(false)), ScreenMenu, 1,
     [](ShellProgram& p) {
       EXPECT_EQ(p.state.HighScores[0].Score, 1000);
       // The file must still encode untouched settings and a fresh table, so neither the score nor
       // the name got into it.
       HighScoreTable defaults;
       ResetHighScores(defaults);
       EXPECT_EQ(ReadBytes(p.folder / "Config.cfg"), EncodeConfig(Settings{}, defaults));
     }},
    {"send no: the waiting frame, then the table", ScreenSendScore, YesNo(false), ScreenHighScores, 1,
     [](ShellProgram& p) { EXPECT_EQ(p.state.ScreenState, ScreenHighScores); }},
    {"failed yes tries again", ScreenConnectFailed, YesNo(true), ScreenConnectFailed, 1, nullptr},
    {"send without Hot", ScreenSendScore, YesNo(true, false), ScreenSendScore, 0, nullptr},
    {"quit yes ends the session", ScreenQuitGame, Both(Playing, YesNo(true)), ScreenGame, 1,
     [](ShellProgram& p) {
       // Yes ends the session through its phase; the game object stays and the game screen comes
       // back to show it.
       EXPECT_EQ(p.state.CurrentGame->Phase, PhaseOver);
       EXPECT_EQ(p.backend.CursorCount(), -2);  // hidden by the session and again on the way back
     }},
    {"quit no", ScreenQuitGame, Both(Playing, YesNo(false)), ScreenGame, 1,
     [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Phase, PhasePlaying); }},
    {"pause: nothing", ScreenPause, Playing, ScreenPause, 0, nullptr},
    {"waiting: nothing", ScreenPleaseWait, nullptr, ScreenPleaseWait, 0, nullptr},
    {"a value without a screen: nothing", 6, nullptr, 6, 0, nullptr},
};

TEST(RunCommand, ScreensAndItems) {
  int i = 0;
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    // Every row gets its own program with a different suffix, so that no row starts from the state
    // of another.
    ShellProgram p(c.screen, /*tracks=*/true, "." + std::to_string(i++));
    if (c.setup) c.setup(p);
    // Cleared after the setup, so that Count in the checks sees just the calls of the command.
    p.backend.ClearCalls();
    // Taken as a difference, because start-up and setup may have asked for clicks already.
    const int64_t clicks = p.Clicks();
    p.form->RunCommand();
    EXPECT_EQ(p.state.ScreenState, c.next);
    EXPECT_EQ(p.Clicks() - clicks, c.clicks);
    // Rows without a check hold an empty function, which would throw if called.
    if (c.check) c.check(p);
  }
}

// The two web buttons always answer: the page opens in the browser, or, when no browser can be
// asked, a message box gives the address; without a server the box says so. The screen stays.
TEST(RunCommand, TheWebButtonsOpenThePageOrGiveItsAddress) {
  struct Case {
    const char* name;
    int32_t screen;
    Step press;
    // Whether a score server is set, and whether the system can open an address.
    bool server, opener;
  };
  const Case cases[] = {
      {"home page, opened", ScreenMenu, Menu(MainMenuItem::WebSite), true, true},
      {"home page, no browser", ScreenMenu, Menu(MainMenuItem::WebSite), true, false},
      {"home page, no server", ScreenMenu, Menu(MainMenuItem::WebSite), false, true},
      {"world table, opened", ScreenHighScores, Scores(ScoresMenuItem::WorldPage), true, true},
      {"world table, no browser", ScreenHighScores, Scores(ScoresMenuItem::WorldPage), true, false},
      {"world table, no server", ScreenHighScores, Scores(ScoresMenuItem::WorldPage), false, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellProgram p(c.screen, /*tracks=*/false, ".web" + std::to_string(i++));
    // An empty base address is what having no server means to the shell.
    if (!c.server) p.state.WebBase.clear();
    p.backend.SetUrlOpener(c.opener);
    // Built after WebBase may have been cleared; the cases without a server do not use it.
    const std::string url = c.screen == ScreenMenu ? HomePageUrl(p.state.WebBase) : WorldPageUrl(p.state.WebBase);
    c.press(p);
    p.backend.ClearCalls();
    const int64_t clicks = p.Clicks();
    p.form->RunCommand();
    EXPECT_EQ(p.state.ScreenState, c.screen);
    // The button clicks in every case, also when no page can be opened.
    EXPECT_EQ(p.Clicks() - clicks, 1);
    const std::vector<std::string>& boxes = p.backend.MessageBoxes();
    // The missing server is tested first: the last case has no browser either, yet it gives just
    // this message and makes no attempt to open a page.
    if (!c.server) {
      EXPECT_EQ(p.Count("system.OpenUrl"), 0);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], kNoScoreServerMessage);
    } else if (c.opener) {
      EXPECT_EQ(p.Count("system.OpenUrl " + url), 1);
      EXPECT_TRUE(boxes.empty()) << boxes[0];
    } else {
      // The browser is asked first; the box follows when that fails.
      EXPECT_EQ(p.Count("system.OpenUrl " + url), 1);
      ASSERT_EQ(boxes.size(), 1u);
      // The whole address, on a line of its own, so that it can be copied as it stands.
      EXPECT_NE(boxes[0].find("\n" + url + "\n"), std::string::npos) << boxes[0];
      EXPECT_EQ(boxes[0], UnopenedAddressMessage(url));
    }
  }
}

TEST(RunCommand, TheWaitingScreenIsOnScreenBeforeTheRequest) {
  ShellProgram p(ScreenSendScore);
  YesNo(true)(p);
  const uint64_t presents = p.backend.Presents();
  p.form->RunCommand();
  EXPECT_EQ(p.backend.Presents(), presents + 1);  // drawn at once, not paced away
  // The state is already the failed screen while a single frame was presented, so that frame was
  // the waiting one. The failed screen is drawn by a later frame.
  EXPECT_EQ(p.state.ScreenState, ScreenConnectFailed);
}

TEST(MousePresses, EdgePixelsOfTheStartButton) {
  // Both edges belong to the button: it takes x from 185 to 546, which is 362 pixels, and the
  // pixel on either side misses.
  for (auto [x, starts] : {std::pair{184, false}, std::pair{185, true}, std::pair{546, true}, std::pair{547, false}}) {
    ShellProgram p(ScreenMenu, false, "." + std::to_string(x));
    // The press uses the position of the last move, so the move has to come first.
    p.backend.MouseMove(x, 190);
    p.backend.MouseDown(x, 190);
    EXPECT_EQ(p.state.ScreenState, starts ? ScreenGame : ScreenMenu) << x;
  }
}

TEST(MousePresses, APressRunsWhatLiesUnderThePointerNotWhatTheKeysChose) {
  ShellProgram p(ScreenMenu);
  p.backend.MouseMove(300, 190);  // on "Start game"
  // Lets the program take in the pointer before the keys move the selection away from it.
  p.backend.RunFor(20);
  // Four steps down from item 0, "Start game", reach item 4.
  p.Keys({plat::kScanDown, plat::kScanDown, plat::kScanDown, plat::kScanDown});  // the keys pick "web site"
  ASSERT_EQ(p.W().MainMenu->ItemIndex, 4);
  // The pointer has not moved since, so the press has to look up the item under it again instead
  // of running the selected one.
  p.backend.MouseDown(300, 190);
  EXPECT_EQ(p.state.ScreenState, ScreenGame);
  EXPECT_EQ(p.Count("system.OpenUrl"), 0);

  // On the options screen a press on "music off" switches the music, not the display.
  ShellProgram o(ScreenOptions, false, ".options");
  o.backend.MouseMove(260, 305);
  o.Keys({plat::kScanUp});                                // the keys move the focus away (to the name field)
  o.Keys({plat::kScanUp, plat::kScanUp, plat::kScanUp});  // ... and on to the display row
  // The focus must be on the display row, position 0 or 1, or the press below would prove nothing
  // about which of the two wins.
  ASSERT_LE(o.W().OptionsGroup->Position, OptFullScreen);
  o.backend.MouseDown(260, 305);
  EXPECT_FALSE(o.state.Config.MusicOn);
  // Still windowed: the focused display row was not run. The press also brings the focus to the
  // option it hit.
  EXPECT_TRUE(o.state.Config.Windowed);
  EXPECT_EQ(o.W().OptionsGroup->Position, OptMusicOff);
}

TEST(MousePresses, ThePressTakesThePositionOfTheLastMove) {
  ShellProgram p(ScreenMenu);
  p.backend.MouseMove(200, 360);  // "Help"
  // Called directly to pass a position of its own, (200, 190) on "Start game", that differs from
  // the last move on "Help". The recorded move decides.
  p.form->OnMouseDown(plat::MouseButton::Left, plat::kHeldLeft, 200, 190);
  EXPECT_EQ(p.state.ScreenState, ScreenHelp1);
  // Moves while the program is inactive are not recorded.
  ShellProgram q(ScreenMenu, false, ".inactive");
  q.backend.MouseMove(200, 360);
  q.backend.Deactivate();
  q.backend.MouseMove(200, 190);
  // The flag from the first move stays set; y stays at 360 instead of following the second move to
  // 190.
  EXPECT_TRUE(q.form->MouseUsed);
  EXPECT_EQ(q.state.MouseY, 360);
}

TEST(MousePresses, MissesAndScreensWithoutGroups) {
  // The same miss at (700, 100) is silent on the menu and the scores but clicks on the options. On
  // the intro any point leads to the menu, while the slide ignores even a point where the menu has
  // a button. In the exit question x = 400 lies between Yes and No and answers nothing; x = 485 is
  // No.
  struct Case {
    int32_t screen;
    int x, y;
    int32_t next;
    int clicks;
  } cases[] = {
      {ScreenMenu, 700, 100, ScreenMenu, 0},
      {ScreenOptions, 700, 100, ScreenOptions, 1},
      {ScreenHighScores, 700, 100, ScreenHighScores, 0},
      {ScreenIntro, 5, 5, ScreenMenu, 0},
      {ScreenIntroSlide, 200, 190, ScreenIntroSlide, 0},
      {ScreenExitConfirm, 400, 360, ScreenExitConfirm, 0},
      {ScreenExitConfirm, 485, 360, ScreenMenu, 1},
      {ScreenClearScores, 300, 360, ScreenHighScores, 1},
      {ScreenHelp1, 500, 520, ScreenHelp2, 1},
      {ScreenHighScores, 80, 570, ScreenMenu, 1},
  };
  int i = 0;
  for (const Case& c : cases) {
    ShellProgram p(c.screen, false, "." + std::to_string(i++));
    const int64_t clicks = p.Clicks();
    p.backend.MouseMove(c.x, c.y);
    p.form->OnMouseDown(plat::MouseButton::Left, plat::kHeldLeft, c.x, c.y);
    EXPECT_EQ(p.state.ScreenState, c.next) << c.screen << " " << c.x << "," << c.y;
    EXPECT_EQ(p.Clicks() - clicks, c.clicks) << c.screen << " " << c.x << "," << c.y;
  }
  // In the game the session reads the buttons itself.
  ShellProgram g(ScreenGame, false, ".game");
  // On the menu this point is "Start game". A session started by mistake would be in
  // PhaseClearing, so the unchanged phase shows that no new game began.
  g.Game(PhasePlaying);
  g.backend.MouseMove(300, 190);
  g.backend.MouseDown(300, 190);
  EXPECT_EQ(g.state.ScreenState, ScreenGame);
  EXPECT_EQ(g.state.CurrentGame->Phase, PhasePlaying);
}

// Clicks asked for together (the widgets' first highlights at start-up) sound as one copy of
// the click, not as a pile of copies that adds up into a pop; a click a frame later sounds.
TEST(Clicks, ClicksAskedForTogetherSoundAsOne) {
  ShellProgram p(ScreenMenu);
  const int item = p.form->SoundBank.DeviceItem(effect::MenuClick);
  // Gets past the clicks of start-up, so that the first one below is not merged with them.
  p.backend.RunFor(20);
  // Counts the copies of the click that are sounding now; copies that have stopped stay out.
  auto started = [&] {
    const auto copies = p.backend.sound().Copies(item);
    return std::count_if(copies.begin(), copies.end(), [](const plat::CopyState& c) { return c.playing; });
  };
  // Starts the count of sounding copies from zero.
  p.backend.sound().StopAll();
  const int64_t clicks = p.Clicks();
  for (int i = 0; i < 4; ++i) p.form->PlayClick();
  EXPECT_EQ(started(), 1);
  // The counter follows requests, not sounds, so tests that count clicks do not depend on this
  // merging.
  EXPECT_EQ(p.Clicks() - clicks, 4) << "every click asked for is counted";
  p.backend.RunFor(10);
  // Far enough from the first group to sound by itself. The earlier copy is still playing, which
  // makes two.
  p.form->PlayClick();
  EXPECT_EQ(started(), 2);
}

TEST(MousePresses, ADoublePressOnADialogAnswersOnce) {
  // The second press of a double click lands on the screen the first one opened.
  ShellProgram p(ScreenExitConfirm);
  p.backend.MouseMove(485, 360);  // "No"
  const int64_t clicks = p.Clicks();
  // The first press answers No and opens the menu. The second falls on the menu at y = 360, the
  // height of "Help", and must neither open it nor click.
  p.backend.MouseDown(485, 360);
  p.backend.MouseDown(485, 360);
  EXPECT_EQ(p.state.ScreenState, ScreenMenu);
  EXPECT_EQ(p.Clicks() - clicks, 1);

  ShellProgram q(ScreenQuitGame, false, ".quit");
  q.Game(PhasePlaying);
  q.backend.MouseMove(300, 360);  // "Yes"
  q.backend.MouseDown(300, 360);
  q.backend.MouseDown(300, 360);
  EXPECT_EQ(q.state.ScreenState, ScreenGame);
  EXPECT_EQ(q.state.CurrentGame->Phase, PhaseOver);
  // One step for the start of the session and one for the way back from the question; a second
  // press that was answered again would lower the count further.
  EXPECT_EQ(q.backend.CursorCount(), -2);
}

TEST(Screens, TheNameDialogOpensOnOk) {
  ShellProgram p(ScreenHighScores);
  // The clear and name dialogs share this group, so a choice left from one would show in the other
  // unless it is reset.
  p.W().OkCancelButtons->Choice = false;  // Cancel on the clear dialog last time
  // Keeps the pointer off both buttons, so that hovering cannot be what picks OK.
  p.backend.MouseMove(700, 100);
  FinishedWith5000(p);
  p.state.ScreenState = ScreenNameEntry;
  // The screen value was set directly, so a frame has to run before the program notices the new
  // screen and resets the choice.
  p.backend.RunFor(20);
  EXPECT_TRUE(p.W().OkCancelButtons->Choice);
}

}  // namespace
