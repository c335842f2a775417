// Encoding of modules as XM 1.04 files: header, packed patterns, instruments with one sample.
#include "xm.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace forge::xm {

namespace {

// Turns an in-memory module into the bytes of an XM file. Encode checks the module-wide limits,
// then appends the header, the patterns and the instruments in that order to one Writer, which
// stores numbers low byte first. Each pattern is packed into a Writer of its own, because its
// packed size has to be written ahead of its cells. A broken limit throws from Check, so the
// caller never gets a partial file. Tune is separate and belongs before Encode: it sets the two
// tuning fields that Encode copies into the sample header.
class Writer {
 public:
  void U8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // Cuts a longer string and pads a shorter one with zeros, so the fields after it keep their
  // offsets. A string that fills the width gets no terminator.
  void Text(const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void Zeros(size_t n) { out.insert(out.end(), n, 0); }
  std::vector<uint8_t> out;
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("module: ") + what);
}

// A cell in the packed form: a flag byte (bit 7 set) telling which fields follow.
void PackCell(Writer& w, const Cell& c) {
  uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
  uint8_t flags = 0x80;
  // Bit i stands for fields[i]. Note 49 with volume 0x40 gives 0x80 | 1 | 4 = 0x85 and three bytes
  // in all; an empty cell is the single byte 0x80.
  for (int i = 0; i < 5; ++i)
    if (fields[i]) flags |= static_cast<uint8_t>(1 << i);
  if (flags == 0x9F) {  // everything present: the plain five bytes are shorter
    // The note comes first and is at most 97 after Encode's check, so its bit 7 is clear and a
    // reader cannot take it for a flag byte.
    for (uint8_t f : fields) w.U8(f);
    return;
  }
  w.U8(flags);
  for (int i = 0; i < 5; ++i)
    if (fields[i]) w.U8(fields[i]);
}

}  // namespace

void Tune(Sample& s, double rateHz, double pitchHz) {
  const double c4 = 261.6255653005986;
  // Note C-4 plays a sample at 8363 Hz when relativeNote and finetune are zero.
  double semis = 12.0 * std::log2(rateHz * c4 / pitchHz / 8363.0);
  // Rounds to the nearest semitone and leaves the rest to finetune. A 44100 Hz recording of C-4
  // gives semis = 28.78, so rel = 29 and fine = round(-0.216 * 128) = -28.
  double rel = std::floor(semis + 0.5);
  double fine = std::round((semis - rel) * 128.0);
  if (fine > 127) {
    fine -= 128;
    rel += 1;
  }
  // A zero or negative rate or pitch can make the logarithm infinite or NaN; neither passes both
  // comparisons, so it throws before the sample is changed.
  Check(rel >= -96 && rel <= 95, "sample tuning out of range");
  s.relativeNote = static_cast<int8_t>(rel);
  s.finetune = static_cast<int8_t>(fine);
}

std::vector<uint8_t> Encode(const Module& m) {
  Check(m.channels >= 1 && m.channels <= 32, "channels must be 1..32");
  Check(!m.orders.empty() && m.orders.size() <= 256, "order list must hold 1..256 entries");
  Check(!m.patterns.empty() && m.patterns.size() <= 256, "1..256 patterns");
  Check(m.instruments.size() <= 128, "at most 128 instruments");
  Check(m.restart >= 0 && m.restart < static_cast<int>(m.orders.size()), "restart outside the order list");
  Check(m.speed >= 1 && m.speed <= 31 && m.bpm >= 32 && m.bpm <= 255, "speed 1..31, bpm 32..255");
  for (uint8_t o : m.orders) Check(o < m.patterns.size(), "order names a missing pattern");

  Writer w;
  w.Text("Extended Module: ", 17);
  w.Text(m.name, 20);
  w.U8(0x1A);
  w.Text("Brinwick forge", 20);
  w.U16(0x0104);
  // 4 bytes for this field, 8 two-byte fields and the 256-byte order table: 4 + 16 + 256 = 276.
  w.U32(276);  // header size from this field on
  w.U16(static_cast<uint32_t>(m.orders.size()));
  w.U16(static_cast<uint32_t>(m.restart));
  w.U16(static_cast<uint32_t>(m.channels));
  w.U16(static_cast<uint32_t>(m.patterns.size()));
  w.U16(static_cast<uint32_t>(m.instruments.size()));
  w.U16(1);  // linear frequency table
  w.U16(static_cast<uint32_t>(m.speed));
  w.U16(static_cast<uint32_t>(m.bpm));
  for (size_t i = 0; i < 256; ++i) w.U8(i < m.orders.size() ? m.orders[i] : 0);

  for (const Pattern& p : m.patterns) {
    Check(p.rows >= 1 && p.rows <= 256, "pattern rows must be 1..256");
    // Packed cells carry no row or channel number, so one cell too many or too few would shift
    // everything after it.
    Check(p.cells.size() == static_cast<size_t>(p.rows * m.channels), "pattern cell count");
    Writer data;
    for (const Cell& c : p.cells) {
      // Volume bytes 0x01..0x0F and 0x51..0x5F are refused. Instrument 0 means none, so the count
      // itself is still a valid 1-based number.
      Check(c.note <= kKeyOff && c.instrument <= m.instruments.size() &&
                (c.volume == 0 || (c.volume >= 0x10 && c.volume <= 0x50) || c.volume >= 0x60),
            "bad cell");
      PackCell(data, c);
    }
    // The size field has 16 bits. A full pattern of 256 rows, 32 channels and five bytes a cell
    // takes 40960.
    Check(data.out.size() <= 0xFFFF, "pattern too large");
    w.U32(9);  // pattern header length
    w.U8(0);   // packing type
    w.U16(static_cast<uint32_t>(p.rows));
    w.U16(static_cast<uint32_t>(data.out.size()));
    w.out.insert(w.out.end(), data.out.begin(), data.out.end());
  }

  for (const Instrument& in : m.instruments) {
    const Sample& s = in.sample;
    Check(in.volume.points.size() <= 12, "at most 12 envelope points");
    Check(!s.loop || (s.loopLength > 0 && s.loopStart + s.loopLength <= s.data.size()),
          "sample loop outside the sample");
    size_t start = w.out.size();
    w.U32(263);  // instrument header size
    w.Text(in.name, 22);
    w.U8(0);
    w.U16(1);     // one sample
    w.U32(40);    // sample header size
    w.Zeros(96);  // every note plays sample 0
    for (size_t i = 0; i < 12; ++i) {
      bool has = i < in.volume.points.size();
      w.U16(has ? in.volume.points[i].first : 0);
      w.U16(has ? in.volume.points[i].second : 0);
    }
    w.Zeros(48);  // no panning envelope
    w.U8(static_cast<uint32_t>(in.volume.points.size()));
    w.U8(0);
    // An unset index of -1 is stored as 0; the type bits below tell a reader whether the field
    // counts.
    w.U8(static_cast<uint32_t>(std::max(in.volume.sustain, 0)));
    w.U8(static_cast<uint32_t>(std::max(in.volume.loopStart, 0)));
    w.U8(static_cast<uint32_t>(std::max(in.volume.loopEnd, 0)));
    w.Zeros(3);
    uint8_t type = 0;
    if (!in.volume.points.empty()) type |= 1;
    if (in.volume.sustain >= 0) type |= 2;
    if (in.volume.loopStart >= 0 && in.volume.loopEnd >= 0) type |= 4;
    w.U8(type);
    w.U8(0);
    w.U8(in.vibratoType);
    w.U8(in.vibratoSweep);
    w.U8(in.vibratoDepth);
    w.U8(in.vibratoRate);
    w.U16(in.fadeout);
    // The fields above take 241 bytes, so 22 zeros follow. A new field must keep the total within
    // 263, or this unsigned difference wraps.
    w.Zeros(263 - (w.out.size() - start));

    // Sample header: lengths in bytes, 16-bit data.
    w.U32(static_cast<uint32_t>(s.data.size() * 2));
    w.U32(s.loop ? s.loopStart * 2 : 0);
    w.U32(s.loop ? s.loopLength * 2 : 0);
    w.U8(std::min<uint32_t>(s.volume, 64));
    w.U8(static_cast<uint8_t>(s.finetune));
    // Bit 0 marks a forward loop and 0x10 marks 16-bit data.
    w.U8((s.loop ? 1 : 0) | 0x10);
    w.U8(s.panning);
    w.U8(static_cast<uint8_t>(s.relativeNote));
    w.U8(0);
    w.Text(in.name, 22);
    // Delta-encoded sample data.
    int16_t prev = 0;
    for (int16_t v : s.data) {
      // The difference wraps modulo 65536: from 30000 to -30000 it is 35536 - 30000 = 5536, and
      // adding that back in 16 bits restores -30000.
      w.U16(static_cast<uint16_t>(static_cast<uint16_t>(v) - static_cast<uint16_t>(prev)));
      prev = v;
    }
  }
  return w.out;
}

}  // namespace forge::xm
