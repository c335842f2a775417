// The headless runner's script interpreter and its state line.
#include "runner.h"

#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "common/web_address.h"
#include "platform/headless/headless.h"
#include "platform/input_devices.h"
#include "png_writer.h"
#include "screen_names.h"
#include "settings/settings_file.h"
#include "shell/end_request.h"
#include "shell/main_window.h"
#include "shell/program_state.h"

namespace brinwick::runner {

namespace {
// A number of the current game session; "-" before the first game.
StateReader GameNumber(std::string (*read)(const GameSession&)) {
  // The session is looked up at each call, not when the table is built, so the same reader serves
  // every game that starts later.
  return [read](const Context& c) { return c.state.CurrentGame ? read(*c.state.CurrentGame) : std::string("-"); };
}
}  // namespace

// One table serves both the state line and `expect`. Its order is the order of the printed pairs,
// and it is built once, on the first call. A new key added here becomes available to both.
const std::vector<std::pair<std::string, StateReader>>& StateKeys() {
  static const std::vector<std::pair<std::string, StateReader>> keys = {
      {"screen", [](const Context& c) { return std::to_string(c.state.ScreenState); }},
      {"phase", GameNumber([](const GameSession& g) { return std::to_string(g.Phase); })},
      {"level", GameNumber([](const GameSession& g) { return std::to_string(g.Level); })},
      {"kills", GameNumber([](const GameSession& g) { return std::to_string(g.Kills); })},
      {"score", GameNumber([](const GameSession& g) { return std::to_string(g.Score); })},
      {"lives", GameNumber([](const GameSession& g) { return std::to_string(g.Lives); })},
      {"energy", GameNumber([](const GameSession& g) { return std::to_string(g.Energy); })},
      {"weapon", GameNumber([](const GameSession& g) { return std::to_string(g.Weapon); })},
      {"ammo", GameNumber([](const GameSession& g) {
         // The counts are joined by commas without spaces, so 50, 10 and 0 print as 50,10,0 and
         // stay one word for `expect`.
         std::string a;
         for (uint16_t n : g.Ammo) {
           if (!a.empty()) a += ',';
           a += std::to_string(n);
         }
         return a;
       })},
      {"frames", [](const Context& c) { return std::to_string(c.form.FramesDrawn()); }},
      {"windowed", [](const Context& c) { return std::string(c.state.Config.Windowed ? "1" : "0"); }},
      {"music", [](const Context& c) { return std::string(c.state.Config.MusicOn ? "1" : "0"); }},
      {"sound", [](const Context& c) { return std::string(c.state.Config.SoundOn ? "1" : "0"); }},
      // What could not be saved (table, replay, settings joined by commas), "-" when all is.
      {"unsaved",
       [](const Context& c) {
         // With the table and the settings unsaved this gives table,settings; the comma is added
         // only once something is already there.
         std::string u;
         for (const auto& [name, line] :
              {std::pair{"table", &c.state.TableUnsaved}, std::pair{"replay", &c.state.ReplayUnsaved},
               std::pair{"settings", &c.state.SettingsUnsaved}})
           if (!line->empty()) u += (u.empty() ? "" : ",") + std::string(name);
         return u.empty() ? std::string("-") : u;
       }},
      // The replay screen: the rows of its list as last read and the chosen one ("-" before
      // it was opened), and the speed of a replay playing ("-" when none is).
      {"replays",
       [](const Context& c) {
         // Only a negative count prints as a dash. A list that was read and found empty prints 0.
         return c.form.ReplayRows() < 0 ? std::string("-") : std::to_string(c.form.ReplayRows());
       }},
      {"row",
       [](const Context& c) {
         return c.form.ReplayRows() < 0 ? std::string("-") : std::to_string(c.form.ReplayRow());
       }},
      {"tape",
       [](const Context& c) {
         return c.form.PlayingReplay() ? std::to_string(c.form.ReplayFramesPlayed()) : std::string("-");
       }},
      {"speed",
       [](const Context& c) {
         return c.form.ReplaySpeed() == 0 ? std::string("-") : "x" + std::to_string(c.form.ReplaySpeed());
       }},
  };
  return keys;
}

// Pairs are separated by one space and the values hold none, so a script can split the line on
// spaces: screen=3 phase=- level=- and so on. The dash keeps a key present when it has no value
// yet.
std::string StateLine(const Context& context) {
  std::string line;
  for (const auto& [key, reader] : StateKeys()) {
    if (!line.empty()) line += ' ';
    line += key + "=" + (reader ? reader(context) : std::string("-"));
  }
  return line;
}

// Tries the fixed names first, matched exactly with their capitals, and passes everything else to
// the letter, digit and scan code parser.
bool KeyCodeFromName(const std::string& name, uint8_t* code) {
  static const std::map<std::string, uint8_t> named = {
      {"Escape", plat::kScanEscape},   {"Enter", plat::kScanEnter},         {"Space", plat::kScanSpace},
      {"Up", plat::kScanUp},           {"Down", plat::kScanDown},           {"Left", plat::kScanLeft},
      {"Right", plat::kScanRight},     {"Backspace", plat::kScanBackspace}, {"LCtrl", plat::kScanLeftCtrl},
      {"RCtrl", plat::kScanRightCtrl},
  };
  if (auto it = named.find(name); it != named.end()) {
    *code = it->second;
    return true;
  }
  return KeyFromLetterDigitOrCode(name, code);
}

// Names must match exactly. There is no numeric fallback as there is for keys, and an unknown name
// leaves *button unchanged.
bool PadButtonFromName(const std::string& name, plat::PadButton* button) {
  static const std::map<std::string, plat::PadButton> named = {
      {"A", plat::PadButton::A},
      {"B", plat::PadButton::B},
      {"X", plat::PadButton::X},
      {"Y", plat::PadButton::Y},
      {"Back", plat::PadButton::Back},
      {"Start", plat::PadButton::Start},
      {"LB", plat::PadButton::LeftShoulder},
      {"RB", plat::PadButton::RightShoulder},
      {"Up", plat::PadButton::DpadUp},
      {"Down", plat::PadButton::DpadDown},
      {"Left", plat::PadButton::DpadLeft},
      {"Right", plat::PadButton::DpadRight},
  };
  const auto it = named.find(name);
  if (it == named.end()) return false;
  *button = it->second;
  return true;
}

namespace {

// The runner's one pad.
constexpr int32_t kScriptPad = 1;

// A whole-token integer, or false.
bool ParseInt(const std::string& s, long long min, long long max, long long* out) {
  // strtoll would turn an empty string into 0 with `end` at the terminator, which the test below
  // would accept.
  if (s.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // "12ms" fails because `end` stops at the m. A number too big for long long comes back as the
  // type's limit, which lies outside the ranges the callers pass, so it is refused as well.
  if (*end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

// Everything one script run needs: the headless backend, the program state and the main window
// attached to it. RunScript makes one and keeps it to the end, so all lines of a script act on the
// same running program.
class Session {
 public:
  // The window is created in the initializer list, before the options are stored in the state. It
  // is attached only at the end, when the options and the end signals are in place.
  explicit Session(const Options& options)
      : state_(), form_(std::make_unique<MainWindow>(backend_.platform(), state_)) {
    // Without a host the state keeps its own web address, and WebBaseGiven is not set here.
    if (!options.webHost.empty()) {
      state_.WebBase = WebBaseFromHost(options.webHost);
      state_.WebBaseGiven = true;
    }
    state_.RecordReplays = options.recordReplays;
    // The runner ends on SIGTERM, SIGINT and SIGHUP as the game does.
    state_.EndRequested = WatchEndSignals();
    plat::App& app = backend_.app();
    app.Initialize();
    app.SetTitle("Brinwick");
    app.AttachWindow(*form_);
  }

  bool Ended() { return backend_.app().Terminated(); }
  int Status() const { return backend_.ExitStatus(); }
  plat::headless::Backend& backend() { return backend_; }
  Context context() { return Context{backend_, *form_, state_}; }
  ProgramState& state() { return state_; }

 private:
  // Declared in this order so that the form goes first, as at exit.
  plat::headless::Backend backend_;
  ProgramState state_;
  std::unique_ptr<MainWindow> form_;
};

// What a command's handler sees of its line.
struct Line {
  // The references point at objects that RunScript owns, and `w` and `text` change with the next
  // line, so a handler must not keep them.
  Session& session;
  plat::headless::Backend& b;
  const std::vector<std::string>& w;  // the words, w[0] the command
  const std::string& text;
  int number;
  std::ostream& out;
  std::ostream& err;

  // A script error: the message with the line number, and exit status 2.
  int Fail(const std::string& what) const {
    err << "line " << number << ": " << what << ": " << text << "\n";
    return 2;
  }
};

// A handler's result when the script goes on; any other value is the runner's exit status.
constexpr int kGoOn = -1;

// Virtual time moves only through calls like this one. The upper limit is the largest 32-bit
// value, so the cast loses nothing.
int Wait(Line& l) {
  long long ms = 0;
  if (l.w.size() != 2 || !ParseInt(l.w[1], 0, 0xFFFFFFFFll, &ms)) return l.Fail("wait needs milliseconds");
  l.b.RunFor(static_cast<uint32_t>(ms));
  return kGoOn;
}

// key, hold, release and alt.
int Key(Line& l) {
  uint8_t scanCode = 0;
  if (l.w.size() != 2 || !KeyCodeFromName(l.w[1], &scanCode)) return l.Fail("unknown key");
  const std::string& cmd = l.w[0];
  if (cmd == "key") {
    l.b.KeyDown(scanCode);
    // The turn between down and up lets the program run once with the key held. Without it the key
    // would be up again before any turn could read the immediate state.
    l.b.Turn();
    l.b.KeyUp(scanCode);
  } else if (cmd == "hold") {
    // Hold and release run no turn themselves, so a script can set several keys before its next
    // wait.
    l.b.KeyDown(scanCode);
  } else if (cmd == "release") {
    l.b.KeyUp(scanCode);
  } else {
    // Alt is set on the input devices directly, before the key goes down, and cleared after the
    // key is up, so it is held for the whole press.
    l.b.input().KeyDown(plat::kScanLeftAlt);
    l.b.KeyDown(scanCode);
    l.b.Turn();
    l.b.KeyUp(scanCode);
    l.b.input().KeyUp(plat::kScanLeftAlt);
  }
  return kGoOn;
}

// The word count and the fixed words pick the form. A line that fits no form, such as a stick with
// one number, ends in the error at the bottom.
int Pad(Line& l) {
  const auto& w = l.w;
  plat::PadButton button{};
  long long x = 0, y = 0;
  if (w.size() == 2 && w[1] == "unplug") {
    l.b.UnplugPad(kScriptPad);
  } else if (w.size() == 4 && w[1] == "stick") {
    // Both numbers are checked before either axis is set, so a bad line leaves the stick where it
    // was.
    if (!ParseInt(w[2], -32768, 32767, &x) || !ParseInt(w[3], -32768, 32767, &y))
      return l.Fail("stick needs X Y from -32768 to 32767");
    l.b.PadStick(kScriptPad, plat::PadAxis::LeftX, static_cast<int32_t>(x));
    l.b.PadStick(kScriptPad, plat::PadAxis::LeftY, static_cast<int32_t>(y));
  } else if (w.size() == 2 && PadButtonFromName(w[1], &button)) {
    // Pressed for one turn and then released, the same pattern as `key`.
    l.b.Pad(kScriptPad, button, true);
    l.b.Turn();
    l.b.Pad(kScriptPad, button, false);
  } else if (w.size() == 3 && (w[1] == "hold" || w[1] == "release") && PadButtonFromName(w[2], &button)) {
    l.b.Pad(kScriptPad, button, w[1] == "hold");
  } else {
    return l.Fail("unknown pad line");
  }
  return kGoOn;
}

// move, click and mouse.
int Pointer(Line& l) {
  long long x = 0, y = 0;
  // Negative numbers are allowed because `mouse` passes a relative motion through the same check.
  if (l.w.size() != 3 || !ParseInt(l.w[1], -100000, 100000, &x) || !ParseInt(l.w[2], -100000, 100000, &y))
    return l.Fail("needs two numbers");
  if (l.w[0] == "mouse") {
    l.b.MouseMotion(static_cast<int32_t>(x), static_cast<int32_t>(y));
  } else if (l.w[0] == "place") {
    l.b.MousePlace(static_cast<int32_t>(x), static_cast<int32_t>(y));
  } else {
    // Shared by `move` and `click`; a click moves the pointer first, so the press comes with the
    // pointer already at that place.
    l.b.MouseMove(static_cast<int32_t>(x), static_cast<int32_t>(y));
    if (l.w[0] == "click") l.b.MouseDown(static_cast<int32_t>(x), static_cast<int32_t>(y));
  }
  return kGoOn;
}

int Wheel(Line& l) {
  if (l.w.size() != 2 || (l.w[1] != "up" && l.w[1] != "down")) return l.Fail("wheel up or wheel down");
  // Up is a positive notch, down a negative one.
  l.b.MouseWheel(l.w[1] == "up" ? 1 : -1);
  return kGoOn;
}

// Goes through MouseButton, while `click` uses MouseDown. The button stays as set until another
// `button` line changes it.
int Button(Line& l) {
  if (l.w.size() != 2 || (l.w[1] != "down" && l.w[1] != "up")) return l.Fail("button down or button up");
  l.b.MouseButton(l.w[1] == "down");
  return kGoOn;
}

int Event(Line& l) {
  const auto& w = l.w;
  if (w.size() < 2) return l.Fail("event needs a name");
  const std::string& e = w[1];
  long long x = 0, y = 0;
  // `moved` is tested first because it alone takes more words; the size check after it then covers
  // all the other events at once.
  if (e == "moved") {
    if (w.size() != 4 || !ParseInt(w[2], -100000, 100000, &x) || !ParseInt(w[3], -100000, 100000, &y))
      return l.Fail("moved needs X Y");
    l.b.MoveWindow(static_cast<int32_t>(x), static_cast<int32_t>(y));
  } else if (w.size() != 2) {
    return l.Fail("unexpected words");
  } else if (e == "close") {
    l.b.Close();
  } else if (e == "deactivate") {
    l.b.Deactivate();
  } else if (e == "activate") {
    l.b.Activate();
  } else if (e == "minimize") {
    l.b.Minimize();
  } else if (e == "restore") {
    l.b.Restore();
  } else if (e == "maximize") {
    l.b.Maximize();
  } else {
    return l.Fail("unknown event");
  }
  return kGoOn;
}

int Seed(Line& l) {
  long long n = 0;
  if (l.w.size() != 2 || !ParseInt(l.w[1], 0, 0xFFFFFFFFll, &n)) return l.Fail("seed needs a number");
  // Takes effect at once, so it has to stand before the lines whose random numbers should repeat.
  l.session.state().SeedRandom(static_cast<uint32_t>(n));
  return kGoOn;
}

int Shot(Line& l) {
  if (l.w.size() != 2) return l.Fail("shot needs a file name");
  const plat::Surface* screen = l.b.Screen();
  std::string error;
  // A correct line that cannot be carried out ends the run with status 1; status 2 is kept for
  // mistakes in the script itself.
  if (!screen) {
    l.err << "line " << l.number << ": nothing on screen yet\n";
    return 1;
  }
  if (!WritePng(*screen, l.w[1], &error)) {
    l.err << "line " << l.number << ": " << error << "\n";
    return 1;
  }
  return kGoOn;
}

int State(Line& l) {
  if (l.w.size() != 1) return l.Fail("unexpected words");
  // The flush lets a program reading through a pipe see the line while the script is still
  // running.
  l.out << StateLine(l.session.context()) << "\n" << std::flush;
  return kGoOn;
}

// Finds the key in the same table that `state` prints from. A differing value gives status 1; an
// unknown key or a wrong number of words gives status 2.
int Expect(Line& l) {
  const auto& w = l.w;
  if (w.size() != 3) return l.Fail("expect needs KEY VALUE");
  const Context ctx = l.session.context();
  for (const auto& [key, reader] : StateKeys()) {
    if (key != w[1]) continue;
    const std::string value = reader ? reader(ctx) : "-";
    if (key == "screen") {
      // A screen by its number or its name; the message gives both.
      int32_t wanted = 0;
      // The wanted screen becomes a number first, so a name and its number compare alike. One that
      // is neither is a script error, not a failed check.
      if (!ScreenFromName(w[2], &wanted)) return l.Fail("no screen of that number or name");
      if (value != std::to_string(wanted)) {
        const std::string name = ScreenName(static_cast<int32_t>(std::stol(value)));
        l.err << "line " << l.number << ": expected screen=" << wanted << " (" << ScreenName(wanted)
              << "), got screen=" << value << " (" << (name.empty() ? "no screen" : name) << ")\n";
        return 1;
      }
      return kGoOn;
    }
    // Values are compared as text: 03 does not match 3, and a dash can be expected, for instance
    // as the score before the first game.
    if (value != w[2]) {
      l.err << "line " << l.number << ": expected " << w[1] << "=" << w[2] << ", got " << w[1] << "=" << value << "\n";
      return 1;
    }
    return kGoOn;
  }
  return l.Fail("unknown state key");
}

// One row of the script language, read by RunScript to find the handler and by PrintScriptHelp for
// the text. A command without arguments needs an empty string there, not null, because the help
// reads its first character. Several rows may share a handler, which then tells them apart by the
// first word.
struct Command {
  const char* name;
  const char* arguments;  // as the help shows them
  int (*handler)(Line&);
  const char* help;
};

// The script language, in the order the help lists it.
constexpr Command kCommands[] = {
    {"wait", "MS", Wait, "run idle turns for MS ms of virtual time (1 ms a turn)"},
    {"key", "NAME", Key, "a key press: a buffered event, and the key down in the immediate state for one idle turn"},
    {"hold", "NAME", Key, "the key down, with its press event, until released"},
    {"release", "NAME", Key, "the key up in the immediate state"},
    {"alt", "NAME", Key, "the key pressed with Alt held, as a window key message (alt Enter switches the display)"},
    {"move", "X Y", Pointer, "the pointer moved to frame pixel (X, Y)"},
    {"click", "X Y", Pointer, "the pointer moved to (X, Y), then a left-button press"},
    {"place", "X Y", Pointer, "the pointer at (X, Y) without a move, as when the window opens under it"},
    {"mouse", "DX DY", Pointer, "relative motion, read by the next game frame"},
    {"wheel", "up|down", Wheel, "one wheel notch"},
    {"button", "down|up", Button, "the left button in the mouse's immediate state"},
    {"pad", "BUTTON | hold BUTTON | release BUTTON | stick X Y | unplug", Pad,
     "a game pad's button pressed, held or released (A B X Y Back Start LB RB Up Down Left Right), its left stick "
     "(-32768 to 32767), or the pad unplugged"},
    {"event", "close|deactivate|activate|minimize|restore|maximize|moved X Y", Event, "a window or application event"},
    {"seed", "N", Seed, "seeds the program's random generator"},
    {"shot", "FILE", Shot, "writes the last presented frame as PNG"},
    {"state", "", State,
     "prints one line of key=value pairs: screen phase level kills score lives energy weapon ammo frames windowed "
     "music sound (\"-\" where there is no value yet)"},
    {"expect", "KEY VALUE", Expect, "exits 1 with a message when the state's KEY differs (a screen by number or name)"},
};

}  // namespace

// Built from the command and screen tables, so a new row in either shows up here by itself. The
// key names at the end are plain text and must be kept in step by hand.
void PrintScriptHelp(std::ostream& out) {
  out << "Script lines (blank lines and lines starting with # are skipped):\n";
  for (const Command& c : kCommands) {
    // The space is added only when there are arguments, so `state` prints without a trailing one.
    std::string usage = std::string(c.name) + (*c.arguments ? " " : "") + c.arguments;
    out << "  " << usage << "\n      " << c.help << "\n";
  }
  out << "Screens (the state line's screen=, which expect screen takes by number or name):";
  for (const ScreenRow& row : kScreens) out << " " << row.screen << "=" << row.name;
  out << "\n";
  out << "Key names: Escape Enter Space Up Down Left Right Backspace LCtrl RCtrl, letters A-Z, digits 0-9, or a\n"
         "scan code as 0x.. . An unknown line is an error (exit status 2); a failed expect exits 1,\n"
         "and so does a script with lines left when the program ends by itself.\n";
}

// Reads the script line by line, splits each into words and hands it to the matching handler in a
// single Session. The first handler result other than kGoOn ends the run and becomes the exit
// status. When the script runs out first the result is 0; when the program ends first, its own
// status and the unread lines decide.
int RunScript(std::istream& script, const Options& options, std::ostream& out, std::ostream& err) {
  Session session(options);
  plat::headless::Backend& b = session.backend();
  std::string line;
  int number = 0;
  // The end is tested before reading. In the other order a line would be taken from the stream and
  // then missed by the count of unread lines below.
  while (!session.Ended() && std::getline(script, line)) {
    ++number;
    // The backend records every platform call for the suites that examine them; a script never
    // reads them, and a long game (a cursor warp every frame) would grow the record without end.
    b.ClearCalls();
    // Scripts with Windows line ends work too; without this the carriage return would show up in
    // error messages that quote the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    // Skipped lines have already been counted, so reported numbers match the file. The empty test
    // must come first, as w[0] does not exist on a blank line.
    if (w.empty() || w[0][0] == '#') continue;
    Line l{session, b, w, line, number, out, err};
    const Command* command = nullptr;
    for (const Command& c : kCommands)
      if (w[0] == c.name) command = &c;
    if (!command) return l.Fail("unknown line");
    if (const int status = command->handler(l); status != kGoOn) return status;
    // Called only after a command that succeeded, not after blank lines, comments or a line that
    // ends the run.
    if (options.afterLine) options.afterLine(b);
  }
  if (!session.Ended()) return 0;
  // The program ended by itself. Lines after that point never ran: a check among them would
  // pass unseen, so a script that goes on past the end fails.
  int left = 0, first = 0;
  for (int n = number + 1; std::getline(script, line); ++n) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    if (left++ == 0) first = n;
  }
  const int status = session.Status();
  if (left == 0) return status;
  err << "line " << first << ": the program ended (status " << status << ") after line " << number << ", with " << left
      << " script line" << (left == 1 ? "" : "s") << " left unread\n";
  // A program that ended normally still gives 1 here, so the unread lines count as a failure; a
  // nonzero status of its own is passed on.
  return status != 0 ? status : 1;
}

}  // namespace brinwick::runner
