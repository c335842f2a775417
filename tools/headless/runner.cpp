// The headless runner's script interpreter and its state line.
#include "runner.h"

#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "platform/dinput.h"
#include "common/web_address.h"
#include "platform/headless/headless.h"
#include "png_writer.h"
#include "shell/main_form.h"
#include "shell/program_state.h"

namespace brinwick::runner {

namespace {
// A number of the current game session; "-" before the first game.
StateReader GameNumber(std::string (*read)(const TGame&)) {
  return [read](const Context& c) { return c.state.CurrentGame ? read(*c.state.CurrentGame) : std::string("-"); };
}
}  // namespace

const std::vector<std::pair<std::string, StateReader>>& StateKeys() {
  static const std::vector<std::pair<std::string, StateReader>> keys = {
      {"screen", [](const Context& c) { return std::to_string(c.state.ScreenState); }},
      {"phase", GameNumber([](const TGame& g) { return std::to_string(g.Phase); })},
      {"level", GameNumber([](const TGame& g) { return std::to_string(g.Level); })},
      {"kills", GameNumber([](const TGame& g) { return std::to_string(g.Kills); })},
      {"score", GameNumber([](const TGame& g) { return std::to_string(g.Score); })},
      {"lives", GameNumber([](const TGame& g) { return std::to_string(g.Lives); })},
      {"energy", GameNumber([](const TGame& g) { return std::to_string(g.Energy); })},
      {"weapon", GameNumber([](const TGame& g) { return std::to_string(g.Weapon); })},
      {"ammo", GameNumber([](const TGame& g) {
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
  };
  return keys;
}

std::string StateLine(const Context& context) {
  std::string line;
  for (const auto& [key, reader] : StateKeys()) {
    if (!line.empty()) line += ' ';
    line += key + "=" + (reader ? reader(context) : std::string("-"));
  }
  return line;
}

bool KeyCodeFromName(const std::string& name, uint8_t* code) {
  static const std::map<std::string, uint8_t> named = {
      {"Escape", plat::DIK_ESCAPE}, {"Enter", plat::DIK_RETURN}, {"Space", plat::DIK_SPACE},
      {"Up", plat::DIK_UP},         {"Down", plat::DIK_DOWN},    {"Left", plat::DIK_LEFT},
      {"Right", plat::DIK_RIGHT},   {"Backspace", plat::DIK_BACK}, {"LCtrl", plat::DIK_LCONTROL},
      {"RCtrl", plat::DIK_RCONTROL},
  };
  if (auto it = named.find(name); it != named.end()) {
    *code = it->second;
    return true;
  }
  if (name.size() == 1) {
    static constexpr char kLetters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    const char ch = name[0];
    if (ch >= 'A' && ch <= 'Z') {
      for (size_t i = 0; i < sizeof kLetters - 1; ++i)
        if (kLetters[i] == ch) {
          *code = static_cast<uint8_t>(plat::DIK_Q + i);
          return true;
        }
    }
    if (ch == '0') {
      *code = plat::DIK_0;
      return true;
    }
    if (ch >= '1' && ch <= '9') {
      *code = static_cast<uint8_t>(plat::DIK_1 + (ch - '1'));
      return true;
    }
    return false;
  }
  if (name.size() > 2 && name.size() <= 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(name.c_str() + 2, &end, 16);
    if (*end != '\0' || v == 0 || v > 0xFF) return false;
    *code = static_cast<uint8_t>(v);
    return true;
  }
  return false;
}

bool PadButtonFromName(const std::string& name, plat::PadButton* button) {
  static const std::map<std::string, plat::PadButton> named = {
      {"A", plat::PadButton::A},         {"B", plat::PadButton::B},
      {"X", plat::PadButton::X},         {"Y", plat::PadButton::Y},
      {"Back", plat::PadButton::Back},   {"Start", plat::PadButton::Start},
      {"LB", plat::PadButton::LeftShoulder}, {"RB", plat::PadButton::RightShoulder},
      {"Up", plat::PadButton::DpadUp},   {"Down", plat::PadButton::DpadDown},
      {"Left", plat::PadButton::DpadLeft}, {"Right", plat::PadButton::DpadRight},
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
  if (s.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

class Session {
 public:
  explicit Session(const Options& options) : state_(), form_(std::make_unique<TForm1>(backend_.platform(), state_)) {
    if (!options.webHost.empty()) {
      state_.WebBase = WebBaseFromHost(options.webHost);
      state_.WebBaseGiven = true;
    }
    state_.RecordReplays = options.recordReplays;
    plat::App& app = backend_.app();
    app.Initialize();
    app.SetTitle("Brinwick");
    app.CreateForm(*form_);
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
  std::unique_ptr<TForm1> form_;
};

}  // namespace

int RunScript(std::istream& script, const Options& options, std::ostream& out, std::ostream& err) {
  Session session(options);
  plat::headless::Backend& b = session.backend();
  std::string line;
  int number = 0;
  while (!session.Ended() && std::getline(script, line)) {
    ++number;
    // The backend records every platform call for the suites that examine them; a script never
    // reads them, and a long game (a cursor warp every frame) would grow the record without end.
    b.ClearCalls();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const std::string& what) {
      err << "line " << number << ": " << what << ": " << line << "\n";
      return 2;
    };
    const std::string& cmd = w[0];
    long long a = 0, c = 0;
    uint8_t dik = 0;
    if (cmd == "wait") {
      if (w.size() != 2 || !ParseInt(w[1], 0, 0xFFFFFFFFll, &a)) return fail("wait needs milliseconds");
      b.RunFor(static_cast<uint32_t>(a));
    } else if (cmd == "key" || cmd == "hold" || cmd == "release" || cmd == "alt") {
      if (w.size() != 2 || !KeyCodeFromName(w[1], &dik)) return fail("unknown key");
      if (cmd == "key") {
        b.KeyDown(dik);
        b.Turn();
        b.KeyUp(dik);
      } else if (cmd == "hold") {
        b.KeyDown(dik);
      } else if (cmd == "release") {
        b.KeyUp(dik);
      } else {
        b.input().KeyDown(plat::DIK_LMENU);
        b.KeyDown(dik);
        b.Turn();
        b.KeyUp(dik);
        b.input().KeyUp(plat::DIK_LMENU);
      }
    } else if (cmd == "pad") {
      plat::PadButton button{};
      if (w.size() == 2 && w[1] == "unplug") {
        b.UnplugPad(kScriptPad);
      } else if (w.size() == 4 && w[1] == "stick") {
        if (!ParseInt(w[2], -32768, 32767, &a) || !ParseInt(w[3], -32768, 32767, &c))
          return fail("stick needs X Y from -32768 to 32767");
        b.PadStick(kScriptPad, plat::PadAxis::LeftX, static_cast<int32_t>(a));
        b.PadStick(kScriptPad, plat::PadAxis::LeftY, static_cast<int32_t>(c));
      } else if (w.size() == 2 && PadButtonFromName(w[1], &button)) {
        b.Pad(kScriptPad, button, true);
        b.Turn();
        b.Pad(kScriptPad, button, false);
      } else if (w.size() == 3 && (w[1] == "hold" || w[1] == "release") && PadButtonFromName(w[2], &button)) {
        b.Pad(kScriptPad, button, w[1] == "hold");
      } else {
        return fail("unknown pad line");
      }
    } else if (cmd == "move" || cmd == "click" || cmd == "mouse") {
      if (w.size() != 3 || !ParseInt(w[1], -100000, 100000, &a) || !ParseInt(w[2], -100000, 100000, &c))
        return fail("needs two numbers");
      if (cmd == "mouse") {
        b.MouseMotion(static_cast<int32_t>(a), static_cast<int32_t>(c));
      } else {
        b.MouseMove(static_cast<int32_t>(a), static_cast<int32_t>(c));
        if (cmd == "click") b.MouseDown(static_cast<int32_t>(a), static_cast<int32_t>(c));
      }
    } else if (cmd == "wheel") {
      if (w.size() != 2 || (w[1] != "up" && w[1] != "down")) return fail("wheel up or wheel down");
      b.MouseWheel(w[1] == "up" ? 1 : -1);
    } else if (cmd == "button") {
      if (w.size() != 2 || (w[1] != "down" && w[1] != "up")) return fail("button down or button up");
      b.MouseButton(w[1] == "down");
    } else if (cmd == "event") {
      if (w.size() < 2) return fail("event needs a name");
      const std::string& e = w[1];
      if (e == "moved") {
        if (w.size() != 4 || !ParseInt(w[2], -100000, 100000, &a) || !ParseInt(w[3], -100000, 100000, &c))
          return fail("moved needs X Y");
        b.MoveWindow(static_cast<int32_t>(a), static_cast<int32_t>(c));
      } else if (w.size() != 2) {
        return fail("unexpected words");
      } else if (e == "close") {
        b.Close();
      } else if (e == "deactivate") {
        b.Deactivate();
      } else if (e == "activate") {
        b.Activate();
      } else if (e == "minimize") {
        b.Minimize();
      } else if (e == "restore") {
        b.Restore();
      } else if (e == "maximize") {
        b.Maximize();
      } else {
        return fail("unknown event");
      }
    } else if (cmd == "seed") {
      if (w.size() != 2 || !ParseInt(w[1], 0, 0xFFFFFFFFll, &a)) return fail("seed needs a number");
      session.state().SeedRandom(static_cast<uint32_t>(a));
    } else if (cmd == "shot") {
      if (w.size() != 2) return fail("shot needs a file name");
      const plat::Surface* screen = b.Screen();
      std::string error;
      if (!screen) {
        err << "line " << number << ": nothing on screen yet\n";
        return 1;
      }
      if (!WritePng(*screen, w[1], &error)) {
        err << "line " << number << ": " << error << "\n";
        return 1;
      }
    } else if (cmd == "state") {
      if (w.size() != 1) return fail("unexpected words");
      out << StateLine(session.context()) << "\n" << std::flush;
    } else if (cmd == "expect") {
      if (w.size() != 3) return fail("expect needs KEY VALUE");
      const Context ctx = session.context();
      bool known = false;
      for (const auto& [key, reader] : StateKeys()) {
        if (key != w[1]) continue;
        known = true;
        const std::string value = reader ? reader(ctx) : "-";
        if (value != w[2]) {
          err << "line " << number << ": expected " << w[1] << "=" << w[2] << ", got " << w[1] << "=" << value
              << "\n";
          return 1;
        }
      }
      if (!known) return fail("unknown state key");
    } else {
      return fail("unknown line");
    }
    if (options.afterLine) options.afterLine(b);
  }
  if (session.Ended()) return session.Status();
  return 0;
}

}  // namespace brinwick::runner
