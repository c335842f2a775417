// Tracker modules from their notation in assets/music/: parsing, instruments, XM output.
//
// The notation, line by line (';' starts a comment, '|' in a row list is only a bar line):
//   title NAME                    module name
//   speed N / bpm N               ticks per row and tempo
//   channels NAME...              the channels, in order
//   restart N                     order index the song loops back to (0 = the start)
//   master DB                     the whole module's level: every instrument's recording scaled
//                                 by DB decibels (-24..0), so the mix keeps its balance
//   instrument NAME KIND [vol=0..64] [pan=-128..127]
//   alias NAME = TOKEN            a short name for a cell, e.g. "alias k = C-4@kick"
//   track NAME [INSTRUMENT]       followed by lines of cells, one per row
//   pattern NAME                  followed by lines "CHANNEL REF..." (REF = track[+N|-N][*N], or _N for
//                                 N empty rows); every listed channel must give the same row count
//   order NAME...                 patterns in play order (several lines append)
// A cell is "." (nothing), "^" (key off), a note like C-4 or F#3, or an alias, followed by any of
// "@instrument", "'volume" (decimal 0..64) and "!EPP" (effect digit or letter, hex parameter);
// "CELL*N" repeats it N times.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio.h"
#include "synth.h"
#include "xm.h"

namespace forge {

namespace {

// Reads the notation a line at a time and builds an XM module in memory, which WriteModule encodes
// and writes. Line handles directives itself and passes other lines to the open track or pattern
// block; a directive first closes that block through EndBlock, where a pattern is checked and
// stored. Names must be defined before use, except those in order lines, which Finish resolves
// after the last line. Fail throws errors with the file and line, and WriteModule turns them into
// a message and the return value 1.
struct Parser {
  std::string file;
  int line = 0;
  xm::Module module;
  std::vector<std::string> channels;
  std::map<std::string, int> instruments;  // name -> 1-based index
  std::map<std::string, std::string> aliases;
  std::map<std::string, std::vector<xm::Cell>> tracks;
  std::map<std::string, int> patternIndex;
  std::vector<std::string> orderNames;
  bool restartSet = false;
  double masterDb = 0;

  enum class Block { None, Track, Pattern } block = Block::None;
  std::string current;        // track being read
  int currentInstrument = 0;  // its default instrument
  // Rows gathered for the open pattern, keyed by channel index; emptied once EndBlock has stored
  // the pattern.
  std::map<int, std::vector<xm::Cell>> patternChannels;
  std::string patternName;

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
  }

  static std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;)
      if (x != "|") w.push_back(x);
    return w;
  }

  // The whole word must be the number: stoi alone would read "12x" as 12, so the count of
  // characters used is compared with the length. A value too large for int is caught as well and
  // reported as not a number.
  int Number(const std::string& s, int lo, int hi) const {
    size_t used = 0;
    int v = 0;
    try {
      v = std::stoi(s, &used);
    } catch (const std::exception&) {
      Fail("not a number: " + s);
    }
    if (used != s.size() || v < lo || v > hi)
      Fail("expected a number " + std::to_string(lo) + ".." + std::to_string(hi) + ", got " + s);
    return v;
  }

  // Semitones are counted from C-0 = 1, so C-4 gives 0 + 48 + 1 = 49 and F#3 gives 5 + 1 + 36 + 1
  // = 43. The highest note is B-7 = 96. A result of -1 means "not a note", which lets ParseCell go
  // on to try the aliases.
  static int NoteNumber(const std::string& s) {
    // Indexed from A, but octaves start at C, hence 9 for A and 0 for C.
    static const int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};
    if (s.size() != 3 || s[0] < 'A' || s[0] > 'G' || (s[1] != '-' && s[1] != '#') ||
        !std::isdigit(static_cast<unsigned char>(s[2])))
      return -1;
    int n = kOffsets[s[0] - 'A'] + (s[1] == '#') + 12 * (s[2] - '0') + 1;
    return n >= 1 && n <= 96 ? n : -1;
  }

  // The part before the first suffix mark sets the note, then suffixes apply from left to right,
  // so a later one overrides an earlier one or a value brought in by an alias. With k = C-4@kick,
  // the token k'32 keeps note 49 and the kick instrument and sets the volume byte to 0x30.
  xm::Cell ParseCell(const std::string& token, int depth = 0) const {
    // Each alias step adds one to depth, so a cycle ends here instead of recursing without limit.
    // A chain may pass through up to four aliases.
    if (depth > 4) Fail("alias refers to itself: " + token);
    size_t cut = token.find_first_of("@'!");
    std::string base = token.substr(0, cut);
    xm::Cell c;
    if (base == ".") {
    } else if (base == "^") {
      c.note = xm::kKeyOff;
    } else if (int n = NoteNumber(base); n > 0) {
      c.note = static_cast<uint8_t>(n);
      c.instrument = static_cast<uint8_t>(currentInstrument);
    } else if (auto a = aliases.find(base); a != aliases.end()) {
      c = ParseCell(a->second, depth + 1);
    } else {
      Fail("unknown cell " + token);
    }
    size_t at = cut;
    while (at != std::string::npos && at < token.size()) {
      size_t next = token.find_first_of("@'!", at + 1);
      std::string part = token.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      char kind = token[at];
      if (kind == '@') {
        auto i = instruments.find(part);
        if (i == instruments.end()) Fail("unknown instrument " + part);
        c.instrument = static_cast<uint8_t>(i->second);
      } else if (kind == '\'') {
        // The XM volume column sets a volume with 0x10..0x50, which keeps volume 0 distinct from
        // an empty column.
        c.volume = static_cast<uint8_t>(0x10 + Number(part, 0, 64));
      } else {
        if (part.size() != 3 || !std::isalnum(static_cast<unsigned char>(part[0])) ||
            !std::isxdigit(static_cast<unsigned char>(part[1])) || !std::isxdigit(static_cast<unsigned char>(part[2])))
          Fail("bad effect !" + part);
        char e = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
        // Letters carry on after 9, so A is 10 and G is 16; !A0F gives effect 10 with parameter
        // 15.
        c.effect = static_cast<uint8_t>(std::isdigit(static_cast<unsigned char>(e)) ? e - '0' : e - 'A' + 10);
        c.param = static_cast<uint8_t>(std::stoi(part.substr(1), nullptr, 16));
      }
      at = next;
    }
    return c;
  }

  // "NAME*N" -> (NAME, N); no star -> (NAME, 1).
  std::pair<std::string, int> Repeat(const std::string& w) const {
    size_t star = w.rfind('*');
    if (star == std::string::npos) return {w, 1};
    return {w.substr(0, star), Number(w.substr(star + 1), 1, 256)};
  }

  void TrackLine(const std::vector<std::string>& words) {
    auto& cells = tracks[current];
    for (const auto& w : words) {
      auto [token, times] = Repeat(w);
      xm::Cell c = ParseCell(token);
      cells.insert(cells.end(), static_cast<size_t>(times), c);
    }
  }

  void PatternLine(const std::vector<std::string>& words) {
    auto ch = std::find(channels.begin(), channels.end(), words[0]);
    if (ch == channels.end()) Fail("unknown channel " + words[0]);
    int index = static_cast<int>(ch - channels.begin());
    // Must come before the next line, because indexing the map creates the channel's entry.
    if (patternChannels.count(index)) Fail("channel " + words[0] + " given twice");
    auto& cells = patternChannels[index];
    for (size_t i = 1; i < words.size(); ++i) {
      auto [ref, times] = Repeat(words[i]);
      std::vector<xm::Cell> piece;
      // A leading underscore can only mean empty rows, since Line refuses track names that start
      // with one.
      if (ref.size() > 1 && ref[0] == '_') {
        piece.resize(static_cast<size_t>(Number(ref.substr(1), 1, 256)));
      } else {
        size_t sign = ref.find_first_of("+-");
        // The sign stays with the number, so lead-2 gives a shift of -2. Line bars + and - from
        // track names, so the first sign found always starts the shift; Repeat has already cut off
        // the repeat count.
        int shift = sign == std::string::npos ? 0 : Number(ref.substr(sign), -48, 48);
        auto t = tracks.find(ref.substr(0, sign));
        if (t == tracks.end()) Fail("unknown track " + ref.substr(0, sign));
        // A copy, so transposing here leaves the stored track as it was for other patterns.
        piece = t->second;
        for (auto& c : piece) {
          // Values outside 1..96 are not notes to transpose and pass through unchanged.
          if (c.note >= 1 && c.note <= 96) {
            int n = c.note + shift;
            if (n < 1 || n > 96) Fail("transposition of " + ref + " leaves the note range");
            c.note = static_cast<uint8_t>(n);
          }
        }
      }
      for (int k = 0; k < times; ++k) cells.insert(cells.end(), piece.begin(), piece.end());
    }
  }

  // Runs before each directive and once more from Finish, so blocks need no end mark and the last
  // one in the source is still stored.
  void EndBlock() {
    if (block == Block::Track && tracks[current].empty()) Fail("track " + current + " has no rows");
    if (block == Block::Pattern) {
      if (patternChannels.empty()) Fail("pattern " + patternName + " has no channels");
      size_t rows = patternChannels.begin()->second.size();
      for (const auto& [ch, cells] : patternChannels)
        if (cells.size() != rows)
          Fail("pattern " + patternName + ": channel " + channels[static_cast<size_t>(ch)] + " has " +
               std::to_string(cells.size()) + " rows, " +
               channels[static_cast<size_t>(patternChannels.begin()->first)] + " has " + std::to_string(rows));
      if (rows < 1 || rows > 256) Fail("pattern " + patternName + " must have 1..256 rows");
      xm::Pattern p;
      p.rows = static_cast<int>(rows);
      p.cells.resize(rows * channels.size());
      // Cells are stored row by row: with 4 channels, row 2 of channel 1 goes to 2 * 4 + 1 = 9.
      // Channels the pattern does not list keep their default cells.
      for (const auto& [ch, cells] : patternChannels)
        for (size_t r = 0; r < rows; ++r) p.cells[r * channels.size() + static_cast<size_t>(ch)] = cells[r];
      patternIndex[patternName] = static_cast<int>(module.patterns.size());
      module.patterns.push_back(std::move(p));
      patternChannels.clear();
    }
    block = Block::None;
  }

  void Line(const std::string& raw) {
    std::string text = raw.substr(0, raw.find(';'));
    auto words = Words(text);
    if (words.empty()) return;
    const std::string& key = words[0];
    auto need = [&](size_t n) {
      if (words.size() < n) Fail(key + " needs " + std::to_string(n - 1) + " argument(s)");
    };
    static const char* kKeys[] = {"title",      "speed", "bpm",   "channels", "restart", "master",
                                  "instrument", "alias", "track", "pattern",  "order"};
    // Directive names win even inside a block, so a row cannot begin with a channel or alias
    // called, say, "speed".
    bool directive =
        std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }) != std::end(kKeys);
    if (!directive) {
      if (block == Block::Track) return TrackLine(words);
      if (block == Block::Pattern) return PatternLine(words);
      Fail("unknown directive " + key);
    }
    EndBlock();
    if (key == "title") {
      module.name = text.substr(text.find("title") + 6);
      module.name.erase(0, module.name.find_first_not_of(" \t"));
      // Trimming the carriage return as well keeps it out of the title when the source has CRLF
      // line ends.
      module.name.erase(module.name.find_last_not_of(" \t\r") + 1);
    } else if (key == "speed") {
      need(2);
      module.speed = Number(words[1], 1, 31);
    } else if (key == "bpm") {
      need(2);
      module.bpm = Number(words[1], 32, 255);
    } else if (key == "channels") {
      need(2);
      if (!channels.empty()) Fail("channels given twice");
      channels.assign(words.begin() + 1, words.end());
      if (channels.size() > 32) Fail("at most 32 channels");
      module.channels = static_cast<int>(channels.size());
    } else if (key == "restart") {
      need(2);
      module.restart = Number(words[1], 0, 255);
      restartSet = true;
    } else if (key == "master") {
      need(2);
      masterDb = Number(words[1], -24, 0);
    } else if (key == "instrument") {
      need(3);
      if (instruments.count(words[1])) Fail("instrument " + words[1] + " given twice");
      xm::Instrument in;
      if (!synth::MakeInstrument(words[2], in)) Fail("unknown instrument kind " + words[2]);
      in.name = words[1];
      for (size_t i = 3; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        std::string k = words[i].substr(0, eq);
        std::string v = eq == std::string::npos ? "" : words[i].substr(eq + 1);
        if (k == "vol") in.sample.volume = static_cast<uint8_t>(Number(v, 0, 64));
        else if (k == "pan") in.sample.panning = static_cast<uint8_t>(128 + Number(v, -128, 127));
        else Fail("unknown instrument setting " + words[i]);
      }
      module.instruments.push_back(std::move(in));
      // The size after push_back is the 1-based number, which leaves 0 free to mean no instrument.
      instruments[words[1]] = static_cast<int>(module.instruments.size());
    } else if (key == "alias") {
      if (words.size() != 4 || words[2] != "=") Fail("alias NAME = CELL");
      // A name that reads as a note would lose to NoteNumber in ParseCell, and one containing a
      // suffix mark would be cut short there.
      if (NoteNumber(words[1]) > 0 || words[1].find_first_of("@'!*.^") != std::string::npos)
        Fail("bad alias name " + words[1]);
      aliases[words[1]] = words[3];
      // The alias is kept as text and parsed again at each use, so a note in it takes the default
      // instrument of the track that uses it. The 0 here serves only the trial parse below.
      currentInstrument = 0;
      ParseCell(words[3]);  // report a bad alias where it is written
    } else if (key == "track") {
      need(2);
      if (tracks.count(words[1])) Fail("track " + words[1] + " given twice");
      if (words[1][0] == '_' || words[1].find_first_of("+-*") != std::string::npos) Fail("bad track name " + words[1]);
      current = words[1];
      currentInstrument = 0;
      if (words.size() >= 3) {
        auto i = instruments.find(words[2]);
        if (i == instruments.end()) Fail("unknown instrument " + words[2]);
        currentInstrument = i->second;
      }
      tracks[current];
      block = Block::Track;
    } else if (key == "pattern") {
      need(2);
      if (channels.empty()) Fail("channels must come before the first pattern");
      if (patternIndex.count(words[1])) Fail("pattern " + words[1] + " given twice");
      patternName = words[1];
      block = Block::Pattern;
    } else if (key == "order") {
      orderNames.insert(orderNames.end(), words.begin() + 1, words.end());
    }
  }

  xm::Module Finish() {
    EndBlock();
    if (orderNames.empty()) Fail("no order list");
    for (const auto& name : orderNames) {
      auto p = patternIndex.find(name);
      if (p == patternIndex.end()) Fail("order names unknown pattern " + name);
      module.orders.push_back(static_cast<uint8_t>(p->second));
    }
    // Checked only now because order lines may follow the restart line.
    if (module.restart >= static_cast<int>(module.orders.size())) Fail("restart lies past the order list");
    const double gain = std::pow(10.0, masterDb / 20.0);
    // masterDb is at most 0, so the gain is at most 1 and the rounded values still fit int16_t. At
    // -6 dB the gain is about 0.501, which turns 10000 into 5012.
    for (auto& in : module.instruments)
      for (int16_t& v : in.sample.data) v = static_cast<int16_t>(std::lround(v * gain));
    return module;
  }
};

}  // namespace

// The line number is raised before the line is handled, so messages count from 1. Errors found in
// Finish carry the number of the last line, and name serves only as their prefix.
xm::Module ParseModule(const std::string& text, const std::string& name) {
  Parser p;
  p.file = name;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    ++p.line;
    p.Line(l);
  }
  return p.Finish();
}

int WriteModule(const std::filesystem::path& source, const std::filesystem::path& out) {
  std::ifstream in(source);
  if (!in) {
    std::fprintf(stderr, "forge: cannot read %s\n", source.string().c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> bytes;
  try {
    bytes = xm::Encode(ParseModule(text.str(), source.filename().string()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "forge: %s\n", e.what());
    return 1;
  }
  std::filesystem::path tmp = out;
  tmp += ".tmp";
  {
    // The enclosing scope closes the stream before the file is renamed.
    std::ofstream f(tmp, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "forge: cannot write %s\n", tmp.string().c_str());
      return 1;
    }
  }
  std::filesystem::rename(tmp, out);
  return 0;
}

}  // namespace forge
