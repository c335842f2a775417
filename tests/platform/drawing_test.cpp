// Drawing routines: borrowing the device context, shapes with exclusive right/bottom, pixels,
// stretch copies, and fonts matched by name with the asked cell height and average width.
#include "platform/drawing.h"
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include "graphics/graphics_support.h"

using gfx_test::ChangedBox;
using gfx_test::Fill;
using gfx_test::Pixels;

namespace {

constexpr uint32_t kBack = 0x00203040;

TEST(Canvas, BorrowsTheSurfaceContextAndGivesItBack) {
  plat::Surface s(8, 8);
  {
    plat::Canvas dc(&s);
    EXPECT_TRUE(dc.Valid());
    EXPECT_TRUE(s.CanvasBorrowed());
    // Blits fail while the context is out.
    EXPECT_EQ(s.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 1), plat::kSurfaceBusy);
  }
  EXPECT_FALSE(s.CanvasBorrowed());
  plat::Canvas dc(&s);
  dc.Release();
  EXPECT_FALSE(s.CanvasBorrowed());
}

TEST(Canvas, WithoutASurfaceContextNothingIsDrawn) {
  plat::Surface held(16, 16);
  Fill(held, kBack);
  ASSERT_EQ(held.BorrowCanvas(), plat::kOk);
  struct Case {
    plat::Surface* surface;
    plat::StatusCode expected;
  } cases[] = {{&held, plat::kCanvasAlreadyBorrowed}, {nullptr, plat::kFailed}};
  for (const Case& c : cases) {
    plat::Canvas dc(c.surface);
    EXPECT_FALSE(dc.Valid());
    EXPECT_EQ(dc.Result(), c.expected);
    dc.SelectBrush(plat::Brush::Solid(0xFF));
    EXPECT_FALSE(dc.Rectangle(0, 0, 10, 10));
    EXPECT_EQ(dc.SetPixel(1, 1, 0xFF), plat::kNoColour);
    EXPECT_EQ(dc.GetPixel(1, 1), plat::kNoColour);
    dc.SelectFont(plat::Font({"Cranberry Cyr", 12, 0, plat::kWeightExtraBold}));
    EXPECT_FALSE(dc.DrawString(0, 0, "Lost"));
  }
  EXPECT_TRUE(held.CanvasBorrowed());  // the failed context did not give back someone else's
  held.ReturnCanvas();
  EXPECT_EQ(ChangedBox(held, kBack), plat::Rect{});
}

TEST(Canvas, RectangleCoversLeftToRightMinusOne) {
  struct Case {
    plat::Rect r;
    plat::Rect touched;
  } cases[] = {
      {{2, 3, 9, 7}, {2, 3, 9, 7}},
      {{9, 7, 2, 3}, {2, 3, 9, 7}},    // corners given the other way round
      {{-4, -2, 5, 4}, {0, 0, 5, 4}},  // cut by the surface
      {{10, 10, 30, 30}, {10, 10, 20, 20}},
      {{5, 5, 6, 6}, {5, 5, 6, 6}},  // one pixel
      {{5, 5, 5, 9}, {}},            // no width
  };
  for (const Case& c : cases) {
    plat::Surface s(20, 20);
    Fill(s, kBack);
    plat::Canvas dc(&s);
    dc.SelectPen(plat::Pen::Solid(plat::MakeRgb(255, 0, 0)));
    dc.SelectBrush(plat::Brush::Solid(plat::MakeRgb(0, 0, 255)));
    dc.Rectangle(c.r.left, c.r.top, c.r.right, c.r.bottom);
    dc.Release();
    EXPECT_EQ(ChangedBox(s, kBack), c.touched) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
  }
}

TEST(Canvas, PenOutlinesAndBrushFillsTheInside) {
  plat::Surface s(12, 12);
  Fill(s, kBack);
  plat::Canvas dc(&s);
  dc.SelectPen(plat::Pen::Solid(plat::MakeRgb(255, 0, 0)));
  dc.SelectBrush(plat::Brush::Solid(plat::MakeRgb(0, 0, 255)));
  dc.Rectangle(1, 1, 6, 5);
  dc.SelectBrush(plat::Brush::Hollow());
  dc.Rectangle(6, 6, 11, 11);
  dc.Release();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      uint32_t want = kBack;
      if (x >= 1 && x <= 5 && y >= 1 && y <= 4) want = (x == 1 || x == 5 || y == 1 || y == 4) ? 0xFF0000u : 0x0000FFu;
      if (x >= 6 && x <= 10 && y >= 6 && y <= 10 && (x == 6 || x == 10 || y == 6 || y == 10)) want = 0xFF0000u;
      EXPECT_EQ(s.Pixel(x, y), want) << x << "," << y;
    }
}

TEST(Canvas, WidePensAreCentredOnTheOutline) {
  struct Case {
    int32_t pen;
    plat::Rect touched;
  } cases[] = {{1, {5, 5, 15, 12}}, {2, {5, 5, 16, 13}}, {3, {4, 4, 16, 13}}, {5, {3, 3, 17, 14}}};
  for (const Case& c : cases) {
    plat::Surface s(24, 20);
    Fill(s, kBack);
    plat::Canvas dc(&s);
    dc.SelectPen(plat::Pen::Solid(plat::MakeRgb(0, 51, 153), c.pen));
    dc.SelectBrush(plat::Brush::Hollow());
    dc.Rectangle(5, 5, 15, 12);
    dc.Release();
    EXPECT_EQ(ChangedBox(s, kBack), c.touched) << "pen " << c.pen;
    EXPECT_EQ(s.Pixel(10, 8), kBack) << "the middle stays free";
    // The band along the top edge is as thick as the pen.
    int rows = 0;
    for (int y = 0; y < 20; ++y) rows += s.Pixel(10, y) != kBack && y < 8;
    EXPECT_EQ(rows, c.pen);
  }
}

TEST(Canvas, LinesLeaveOutTheirLastPoint) {
  struct Case {
    int32_t pen, x0, y0, x1, y1;
    plat::Rect touched;
    int count;
  } cases[] = {
      {3, 10, 5, 10, 14, {9, 5, 12, 14}, 27},  // a caret: three columns, rows 5 to 13
      {1, 2, 3, 8, 3, {2, 3, 8, 4}, 6},
      {1, 0, 0, 4, 4, {0, 0, 4, 4}, 4},  // the diagonal without (4, 4)
      {1, 7, 7, 7, 7, {}, 0},
      {2, -5, 1, 3, 1, {0, 1, 3, 3}, 6},  // cut by the surface
      {3, 3, 2, 9, 2, {3, 1, 9, 4}, 18},  // level: the width goes up and down
  };
  for (const Case& c : cases) {
    plat::Surface s(20, 20);
    Fill(s, kBack);
    plat::Canvas dc(&s);
    dc.SelectPen(plat::Pen::Solid(plat::MakeRgb(255, 153, 0), c.pen));
    dc.MoveTo(c.x0, c.y0);
    dc.LineTo(c.x1, c.y1);
    dc.Release();
    EXPECT_EQ(ChangedBox(s, kBack), c.touched) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    const auto px = Pixels(s);
    EXPECT_EQ(static_cast<int>(std::count(px.begin(), px.end(), 0x00FF9900u)), c.count);
  }
}

TEST(Canvas, RoundRectCutsTheCornersOnly) {
  plat::Surface s(30, 20);
  Fill(s, kBack);
  plat::Canvas dc(&s);
  dc.SelectPen(plat::Pen::Solid(plat::MakeRgb(255, 255, 255)));
  dc.SelectBrush(plat::Brush::Hollow());
  dc.RoundRect(2, 3, 22, 15, 9, 9);
  dc.Release();
  EXPECT_EQ(ChangedBox(s, kBack), (plat::Rect{2, 3, 22, 15}));
  for (auto [x, y] : {std::pair{2, 3}, {21, 3}, {2, 14}, {21, 14}}) EXPECT_EQ(s.Pixel(x, y), kBack) << x << "," << y;
  // Straight edges are drawn in their middles, the inside is left alone.
  EXPECT_EQ(s.Pixel(12, 3), 0xFFFFFFu);
  EXPECT_EQ(s.Pixel(12, 14), 0xFFFFFFu);
  EXPECT_EQ(s.Pixel(2, 9), 0xFFFFFFu);
  EXPECT_EQ(s.Pixel(21, 9), 0xFFFFFFu);
  EXPECT_EQ(s.Pixel(12, 9), kBack);
  // The outline is closed: every row of the shape has its two ends drawn.
  for (int y = 3; y < 15; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < 30; ++x)
      if (s.Pixel(x, y) != kBack) {
        if (first < 0) first = x;
        last = x;
      }
    EXPECT_GE(first, 2);
    EXPECT_LE(last, 21);
    EXPECT_EQ(first - 2, 21 - last) << "row " << y << " is not symmetric";
  }
}

TEST(Canvas, PixelsRoundTripAsCanvasColours) {
  plat::Surface s(4, 4);
  plat::Canvas dc(&s);
  EXPECT_EQ(dc.SetPixel(2, 1, plat::MakeRgb(10, 20, 30)), plat::MakeRgb(10, 20, 30));
  EXPECT_EQ(s.Pixel(2, 1), 0x000A141Eu);  // stored as 0x00RRGGBB
  EXPECT_EQ(dc.GetPixel(2, 1), plat::MakeRgb(10, 20, 30));
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}}) {
    EXPECT_EQ(dc.SetPixel(x, y, 0), plat::kNoColour);
    EXPECT_EQ(dc.GetPixel(x, y), plat::kNoColour);
  }
}

TEST(Canvas, StretchBlitScalesBySourceRectangle) {
  plat::Bitmap bm{3, 2, {1, 2, 3, 4, 5, 6}};
  plat::BitmapSource mem;
  EXPECT_EQ(mem.SelectBitmap(&bm), nullptr);
  {
    plat::Surface s(6, 4);
    plat::Canvas dc(&s);
    ASSERT_TRUE(dc.StretchBlit(0, 0, 6, 4, mem, 0, 0, 3, 2));
    dc.Release();
    EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,  //
                                                4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6}));
  }
  {
    // The right-hand 2 x 2 at 1:1, placed partly off the surface.
    plat::Surface s(3, 3);
    plat::Canvas dc(&s);
    ASSERT_TRUE(dc.StretchBlit(-1, 1, 2, 2, mem, 1, 0, 2, 2));
    dc.Release();
    EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{0, 0, 0, 3, 0, 0, 6, 0, 0}));
  }
  plat::Surface s(2, 2);
  plat::Canvas dc(&s);
  plat::BitmapSource empty;
  EXPECT_FALSE(dc.StretchBlit(0, 0, 2, 2, empty, 0, 0, 2, 2));
}

TEST(Font, TheGameFaceIsAnsweredByComfortaaBold) {
  const auto cache = plat::MakeFontCache();
  const plat::FontRequest request{"Cranberry Cyr", 24, 14, plat::kWeightExtraBold};
  EXPECT_EQ(plat::FontFamilyName(*cache, request), "Comfortaa");
  EXPECT_NE(plat::FontFilePath(*cache, request).find("Comfortaa-Bold"), std::string::npos)
      << plat::FontFilePath(*cache, request);
}

TEST(Font, AnUnknownFaceFallsBackAndStillDraws) {
  const plat::Font font({"No Such Face At All", 20, 0, plat::kWeightNormal});
  EXPECT_FALSE(plat::FontFilePath(*plat::MakeFontCache(), font.Request()).empty());
  plat::Surface s(100, 30);
  Fill(s, kBack);
  plat::Canvas dc(&s);
  dc.SelectFont(font);
  dc.SetBackMode(plat::kBackTransparent);
  dc.SetTextColor(0xFFFFFF);
  EXPECT_TRUE(dc.DrawString(2, 2, "Hello"));
  dc.Release();
  EXPECT_NE(ChangedBox(s, kBack), plat::Rect{});
}

TEST(Font, CellHeightAndAverageWidthComeOutAsAsked) {
  struct Case {
    int32_t height, width;
  } cases[] = {{24, 14}, {16, 8}, {40, 20}, {30, 0}, {13, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
    plat::Surface s(10, 10);
    plat::Canvas dc(&s);
    dc.SelectFont(plat::Font({"Cranberry Cyr", c.height, c.width, plat::kWeightExtraBold}));
    plat::TextMetrics tm;
    ASSERT_TRUE(dc.GetFontMetrics(&tm));
    EXPECT_EQ(tm.height, c.height);
    EXPECT_EQ(tm.ascent + tm.descent, c.height);
    EXPECT_GT(tm.ascent, tm.descent);
    if (c.width) {
      EXPECT_NEAR(tm.averageCharWidth, c.width, 1);
    }
    EXPECT_EQ(dc.MeasureString("Score").cy, c.height);
  }
}

// Draws text white on the background and gives the surface.
std::unique_ptr<plat::Surface> Draw(const plat::FontRequest& request, std::string_view text, int x, int y, int w = 400,
                                    int h = 80) {
  auto s = std::make_unique<plat::Surface>(w, h);
  Fill(*s, kBack);
  plat::Canvas dc(s.get());
  dc.SelectFont(plat::Font(request));
  dc.SetBackMode(plat::kBackTransparent);
  dc.SetTextColor(plat::MakeRgb(255, 255, 255));
  dc.DrawString(x, y, text);
  return s;
}

TEST(Font, WidthScalesGlyphsHorizontallyOnly) {
  const std::string text = "Level 12 Score 4500";
  plat::Surface probe(1, 1);
  plat::Canvas dc(&probe);
  dc.SelectFont(plat::Font({"Cranberry Cyr", 24, 14, plat::kWeightExtraBold}));
  const int32_t narrow = dc.MeasureString(text).cx;
  dc.SelectFont(plat::Font({"Cranberry Cyr", 24, 28, plat::kWeightExtraBold}));
  const int32_t wide = dc.MeasureString(text).cx;
  dc.Release();
  EXPECT_NEAR(static_cast<double>(wide) / narrow, 2.0, 0.1);
  // The average width is the width of an average character: a typical line comes close.
  EXPECT_NEAR(static_cast<double>(narrow) / static_cast<double>(text.size()), 14.0, 14.0 * 0.35);

  const auto a = Draw({"Cranberry Cyr", 24, 14, plat::kWeightExtraBold}, text, 5, 10, 800);
  const auto b = Draw({"Cranberry Cyr", 24, 28, plat::kWeightExtraBold}, text, 5, 10, 800);
  const plat::Rect ia = ChangedBox(*a, kBack), ib = ChangedBox(*b, kBack);
  EXPECT_NEAR(ib.Height(), ia.Height(), 1);
  EXPECT_NEAR(static_cast<double>(ib.Width()) / ia.Width(), 2.0, 0.15);
}

TEST(Font, InkStaysInsideTheCell) {
  // Capitals with accents, descenders and a bar reach the extremes of the face.
  const std::string text = "\xC1\xC9gjpqy|Q";
  for (int32_t height : {12, 24, 41}) {
    const auto s = Draw({"Cranberry Cyr", height, 0, plat::kWeightExtraBold}, text, 10, 20, 600, 120);
    const plat::Rect ink = ChangedBox(*s, kBack);
    ASSERT_NE(ink, plat::Rect{});
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 20 + height);
    EXPECT_GE(ink.Height(), height * 2 / 3) << "height " << height;
  }
}

TEST(Font, TextTakesItsColourWhereCoveredAndBlendsAtEdges) {
  const auto s = Draw({"Cranberry Cyr", 48, 0, plat::kWeightExtraBold}, "Hl", 4, 4, 200, 70);
  int full = 0, edge = 0;
  for (uint32_t p : Pixels(*s)) {
    if (p == 0xFFFFFFu) {
      ++full;
    } else if (p != kBack) {
      ++edge;
      // A blend of white over the background lies between them in every channel.
      EXPECT_GE(p & 0xFF, kBack & 0xFF);
      EXPECT_GE((p >> 8) & 0xFF, (kBack >> 8) & 0xFF);
      EXPECT_GE((p >> 16) & 0xFF, (kBack >> 16) & 0xFF);
    }
  }
  EXPECT_GT(full, 50);
  EXPECT_GT(edge, 10);
}

TEST(Font, OpaqueModeFillsTheCellBehindTheText) {
  plat::Surface s(200, 40);
  Fill(s, kBack);
  plat::Canvas dc(&s);
  dc.SelectFont(plat::Font({"Cranberry Cyr", 20, 0, plat::kWeightExtraBold}));
  dc.SetBackColour(plat::MakeRgb(0, 128, 0));
  dc.SetTextColor(plat::MakeRgb(255, 255, 255));
  const plat::Size ext = dc.MeasureString("Opaque");
  dc.DrawString(3, 5, "Opaque");
  dc.Release();
  EXPECT_EQ(ChangedBox(s, kBack), (plat::Rect{3, 5, 3 + ext.cx, 25}));
  EXPECT_EQ(s.Pixel(3, 5), 0x008000u);
}

TEST(Font, TextIsClippedAtEverySurfaceEdge) {
  // The same text drawn on a surface with a wide margin all round, then cut down to the small
  // surface's place, is what the small surface must show: every glyph pixel that lies on it and
  // nothing else.
  const plat::FontRequest font{"Cranberry Cyr", 24, 12, plat::kWeightExtraBold};
  constexpr int kW = 100, kH = 40, kM = 60;
  for (auto [x, y] : {std::pair{-15, 5}, {5, -12}, {90, 5}, {5, 30}, {-30, -15}, {85, 28}}) {
    SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
    const auto small = Draw(font, "WWWW", x, y, kW, kH);
    const auto big = Draw(font, "WWWW", x + kM, y + kM, kW + 2 * kM, kH + 2 * kM);
    int inked = 0;
    for (int j = 0; j < kH; ++j)
      for (int i = 0; i < kW; ++i) {
        ASSERT_EQ(small->Pixel(i, j), big->Pixel(i + kM, j + kM)) << i << "," << j;
        inked += small->Pixel(i, j) != kBack;
      }
    EXPECT_GT(inked, 0) << "part of the text lies on the surface";
  }
  // Wholly beside the surface: nothing at all.
  for (auto [x, y] : {std::pair{-1000000, -1000000}, {2000000000, 3}, {3, 2000000000}, {-200, 5}, {100, 5}, {5, 40}}) {
    const auto s = Draw(font, "WWWW", x, y, kW, kH);
    EXPECT_EQ(ChangedBox(*s, kBack), plat::Rect{}) << x << "," << y;
  }
}

// Each program's fonts belong to its display object: the surfaces it makes share one cache, a
// surface made on its own has its own, and one program's cache going away leaves another's text
// as it was.
TEST(FontCache, BelongsToTheDisplayObjectAndProgramsKeepApart) {
  const plat::FontRequest request{"Cranberry Cyr", 24, 14, plat::kWeightExtraBold};
  const auto draw = [&](plat::Surface& s) {
    Fill(s, kBack);
    plat::Canvas dc(&s);
    dc.SelectFont(plat::Font(request));
    dc.SetBackMode(plat::kBackTransparent);
    dc.SetTextColor(0xFFFFFF);
    EXPECT_TRUE(dc.DrawString(2, 2, "Brinwick"));
  };
  const auto pixels = [](const plat::Surface& s) {
    std::vector<uint32_t> v;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) v.push_back(s.Pixel(x, y));
    return v;
  };
  plat::SurfaceDesc desc{};
  desc.flags = plat::kDescWidth | plat::kDescHeight;
  desc.width = 160;
  desc.height = 40;

  auto first = std::make_unique<gfx_test::TestDisplayDevice>();
  gfx_test::TestDisplayDevice second;
  std::unique_ptr<plat::Surface> a1, a2, b;
  ASSERT_EQ(first->CreateSurface(desc, &a1), plat::kOk);
  ASSERT_EQ(first->CreateSurface(desc, &a2), plat::kOk);
  ASSERT_EQ(second.CreateSurface(desc, &b), plat::kOk);
  plat::Surface alone(160, 40);
  EXPECT_EQ(&a1->Fonts(), &a2->Fonts());
  EXPECT_EQ(&a1->Fonts(), first->Fonts().get());
  EXPECT_NE(&a1->Fonts(), &b->Fonts());
  EXPECT_NE(&alone.Fonts(), &a1->Fonts());
  EXPECT_NE(&alone.Fonts(), &b->Fonts());
  // One cache answers the same request with the same face; another cache with a face of its own.
  EXPECT_EQ(plat::AcquireFontFace(a1->Fonts(), request), plat::AcquireFontFace(a2->Fonts(), request));
  EXPECT_NE(plat::AcquireFontFace(a1->Fonts(), request), plat::AcquireFontFace(b->Fonts(), request));

  draw(*a1);
  const std::vector<uint32_t> text = pixels(*a1);
  EXPECT_NE(text, std::vector<uint32_t>(text.size(), kBack));
  draw(*b);
  EXPECT_EQ(pixels(*b), text);
  // The first program goes, surfaces and display object, and its fonts with them.
  a1.reset();
  a2.reset();
  first.reset();
  draw(*b);
  EXPECT_EQ(pixels(*b), text);
  draw(alone);
  EXPECT_EQ(pixels(alone), text);
}

}  // namespace
