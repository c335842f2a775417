// The name field: key translation results in, the name in display case out.
#include "widgets/edit.h"

#include "graphics/text_draw.h"
#include "platform/drawing.h"

namespace brinwick {

namespace {

// The field font: cell height 32, average character width 20, bold.
plat::Font FieldFont() { return plat::Font(plat::FontRequest{kTextFace, 32, 20, plat::kWeightBold, false}); }

constexpr plat::Rgb kFrameColour = plat::MakeRgb(0, 51, 153);
constexpr plat::Rgb kTextColour = plat::MakeRgb(255, 153, 0);
// The caret's blink period in milliseconds.
constexpr uint32_t kBlinkMs = 300;

}  // namespace

std::string NameDisplayCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

int32_t NameFieldTextWidth(plat::Surface* surface, const std::string& text) {
  plat::Canvas dc(surface);
  if (!dc.Valid()) return 0;
  dc.SelectFont(FieldFont());
  return dc.MeasureString(text).cx;
}

void TextField::AddChar(char ch, plat::Surface* measure) {
  if (ch == '~') {
    if (CharCount > 0) {
      Text.erase(CharCount - 1u);
      --CharCount;
    }
  } else if (ch >= 'A' && ch <= 'Z' && CharCount < kNameFieldLimit) {
    const int32_t width = NameFieldTextWidth(measure, Text + ch);
    if (Left + width + 5 < Right) {
      Text.resize(CharCount);
      Text += ch;
      ++CharCount;
    }
  }
  // Cased here as well as when drawn, so that what is stored does not depend on whether a frame
  // came between the letters and the Enter.
  Text = NameDisplayCase(Text);
}

void TextField::SetText(const std::string& text) {
  Text = NameDisplayCase(text.substr(0, 255));
  CharCount = static_cast<uint8_t>(Text.size());
}

void TextField::Draw(plat::Surface& surface, uint32_t now) {
  Now = now;
  if (static_cast<uint32_t>(Now - LastBlink) > kBlinkMs) {
    CaretOn = !CaretOn;
    LastBlink = now;
  }
  Text = NameDisplayCase(Text);
  plat::Canvas dc(&surface);
  if (!dc.Valid()) return;
  dc.SelectBrush(plat::Brush::Hollow());
  if (Focused) {
    dc.SelectPen(plat::Pen::Solid(kFrameColour, 3));
    dc.Rectangle(Left, Top, Right, Bottom);
  }
  dc.SetBackMode(plat::kBackTransparent);
  dc.SelectFont(FieldFont());
  const std::string shown = Text.substr(0, CharCount);
  const int32_t width = dc.MeasureString(Text).cx;
  if (CaretOn && Focused && Editing) {
    dc.SelectPen(plat::Pen::Solid(kTextColour, 3));
    dc.MoveTo(Left + width + 5, Top + 5);
    dc.LineTo(Left + width + 5, Bottom - 6);
  }
  dc.SetTextColor(plat::MakeRgb(0, 0, 0));
  dc.DrawString(Left + 4, Top + 1, shown);
  dc.SetTextColor(kTextColour);
  dc.DrawString(Left + 2, Top, shown);
}

}  // namespace brinwick
