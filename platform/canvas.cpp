/*
 * Implements the canvas on a 32-bit RGB QImage by writing pixels directly wherever the Windows
 * rules must hold to the pixel. Every pixel write of lines and shapes goes through Plot, which
 * tests the clip rectangle and mixes with the destination by the pen mode. Lines walk Bresenham
 * pixels through WalkLine, and shapes are first rasterised into a mask by PaintShape so each pixel
 * is mixed once. Only text goes through QPainter, and bitmap copies go through DrawSource with a
 * ternary raster operation. A process-wide set of live handles, guarded by one mutex, lets any
 * thread ask whether a canvas still exists.
 */
#include "platform/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "platform/bitmap_qimage.h"

namespace platform {

namespace {

// The system colours our desktop shows, 0x00BBGGRR, by Windows index (0 scroll bar ... 30 menu bar):
// the default scheme of Windows 7.
constexpr TColor kSystemColors[] = {
    RGBColor(200, 200, 200), RGBColor(0, 0, 0),       RGBColor(153, 180, 209), RGBColor(191, 205, 219),
    RGBColor(240, 240, 240), RGBColor(255, 255, 255), RGBColor(100, 100, 100), RGBColor(0, 0, 0),
    RGBColor(0, 0, 0),       RGBColor(0, 0, 0),       RGBColor(180, 180, 180), RGBColor(244, 247, 252),
    RGBColor(171, 171, 171), RGBColor(51, 153, 255),  RGBColor(255, 255, 255), RGBColor(240, 240, 240),
    RGBColor(160, 160, 160), RGBColor(109, 109, 109), RGBColor(0, 0, 0),       RGBColor(67, 78, 84),
    RGBColor(255, 255, 255), RGBColor(105, 105, 105), RGBColor(227, 227, 227), RGBColor(0, 0, 0),
    RGBColor(255, 255, 225), RGBColor(0, 0, 0),       RGBColor(0, 102, 204),   RGBColor(185, 209, 234),
    RGBColor(215, 228, 242), RGBColor(51, 153, 255),  RGBColor(240, 240, 240)};

// TColor (0x00BBGGRR) to the image's 0x00RRGGBB and back.
uint32_t ToRgb(TColor color) {
  // ColorToRGB resolves system colours first, so the shifts see a plain 0x00BBGGRR value;
  // RGBColor(1, 2, 3), which is 0x030201, becomes 0x010203.
  TColor c = ColorToRGB(color);
  return (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | BlueOf(c);
}
// The inverse of ToRgb; the uint8_t casts drop the alpha byte of an image pixel.
TColor FromRgb(uint32_t rgb) { return RGBColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

// Dash patterns of 1-pixel styled pens, in pixels on and off.
const std::vector<int>& DashPattern(PenStyle style) {
  // Each pattern alternates on and off runs, starting with an on run; the empty one means solid
  // and is returned for Solid, InsideFrame and any other style.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, none{};
  switch (style) {
    case PenStyle::Dash: return dash;
    case PenStyle::Dot: return dot;
    case PenStyle::DashDot: return dashDot;
    case PenStyle::DashDotDot: return dashDotDot;
    default: return none;
  }
}

// The step is reduced modulo the cycle length and the run it falls in is found; even-numbered runs
// are on. With dashDot {9, 6, 3, 6} the cycle is 24, so step 40 gives 16, which after 9 and 6
// leaves 1 < 3 in run 2: on. An empty pattern would give a zero cycle, so callers test empty()
// first.
bool PatternOn(const std::vector<int>& pattern, int64_t step) {
  int cycle = 0;
  for (int n : pattern) cycle += n;
  int within = int(step % cycle);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (within < pattern[i]) return i % 2 == 0;
    within -= pattern[i];
  }
  return false;
}

// Hatch lines repeat every 8 pixels in canvas coordinates, so neighbouring fills line up; the & 7
// also holds for negative x - y in two's complement. FDiagonal at (10, 2) is on, since 8 & 7 is 0.
// Clear and unknown styles paint nothing.
bool HatchOn(BrushStyle style, int x, int y) {
  switch (style) {
    case BrushStyle::Solid: return true;
    case BrushStyle::Horizontal: return (y & 7) == 0;
    case BrushStyle::Vertical: return (x & 7) == 0;
    case BrushStyle::FDiagonal: return ((x - y) & 7) == 0;
    case BrushStyle::BDiagonal: return ((x + y) & 7) == 0;
    case BrushStyle::Cross: return (x & 7) == 0 || (y & 7) == 0;
    case BrushStyle::DiagCross: return ((x - y) & 7) == 0 || ((x + y) & 7) == 0;
    default: return false;
  }
}

// A ternary raster operation: bit i of `code` is the result for pattern bit (i & 4), source bit
// (i & 2) and destination bit (i & 1).
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  // All 24 colour bits are worked at once: each set bit i of `code` ORs in the minterm where p, s
  // and d take the values encoded by i. For 0xCC (SRCCOPY) bits 2, 3, 6 and 7 are set, every one a
  // minterm with the source bit set, so the result is s.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  // The complemented inputs set the top byte; the mask keeps a 24-bit RGB value.
  return r & 0xFFFFFF;
}

QFont MakeQFont(const Font& font) {
  QFont f(QString::fromStdString(font.Name));
  // Both signs of Height give the same pixel size, and 0 becomes 1 so Qt always gets a valid size.
  f.setPixelSize(std::max(1, std::abs(font.Height)));
  // A weight of 0 stands for normal (400); any other value is held in Qt's 1..1000 range.
  f.setWeight(QFont::Weight(std::clamp(font.Weight == 0 ? 400 : font.Weight, 1, 1000)));
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  // Crisp pixels: text colours stay exact, as on the screens the drawings were made for.
  f.setStyleStrategy(QFont::NoAntialias);
  if (font.Width > 0) {
    // A given character width stretches the face from its own average width.
    const int natural = QFontMetrics(f).averageCharWidth();
    // The stretch is a percentage of the natural width: Width 12 on a face averaging 6 pixels
    // gives 200. The 64-bit product keeps large widths from overflowing, and the result is held in
    // 1..4000.
    if (natural > 0) f.setStretch(std::clamp(int(int64_t(font.Width) * 100 / natural), 1, 4000));
  }
  return f;
}

// DT_LEFT and DT_TOP are 0, so left and top are taken when no other bit is set; centre wins over
// right, vertical centre over bottom, and single line over word break.
int QtTextFlags(int flags) {
  int q = 0;
  if (flags & DT_CENTER) q |= Qt::AlignHCenter;
  else if (flags & DT_RIGHT) q |= Qt::AlignRight;
  else q |= Qt::AlignLeft;
  if (flags & DT_VCENTER) q |= Qt::AlignVCenter;
  else if (flags & DT_BOTTOM) q |= Qt::AlignBottom;
  else q |= Qt::AlignTop;
  if (flags & DT_SINGLELINE) q |= Qt::TextSingleLine;
  else if (flags & DT_WORDBREAK) q |= Qt::TextWordWrap;
  return q;
}

// The number of pixels of a line from (x0, y0) to (x1, y1): its length along the major axis.
int64_t LineSteps(int x0, int y0, int x1, int y1) {
  // The 64-bit differences keep lines between extreme int coordinates from overflowing; (0, 0) to
  // (5, -3) gives 5.
  return std::max(std::abs(int64_t(x1) - x0), std::abs(int64_t(y1) - y0));
}

// The pixels of a Bresenham line from (x0, y0) towards (x1, y1), the end pixel left out; only the
// pixels numbered first .. last - 1 from the start are visited. The first of them is found directly,
// so a line far longer than the image costs only the pixels visited.
template <typename Visit>
void WalkLine(int x0, int y0, int x1, int y1, Visit visit, int64_t first = 0,
              int64_t last = std::numeric_limits<int64_t>::max()) {
  const int64_t dx = std::abs(int64_t(x1) - x0), dy = std::abs(int64_t(y1) - y0);
  const bool alongX = dx >= dy;
  const int64_t major = alongX ? dx : dy, minor = alongX ? dy : dx;
  // Each step moves one pixel along the major axis; majorStep and minorStep carry the signs.
  const int majorStep = (alongX ? x1 >= x0 : y1 >= y0) ? 1 : -1;
  const int minorStep = (alongX ? y1 >= y0 : x1 >= x0) ? 1 : -1;
  // At a tie the minor coordinate steps only when it grows.
  const int64_t tie = minorStep > 0 ? 0 : 1;
  // Pixel `major` is the end pixel, so the range stops before it; a zero-length line visits
  // nothing.
  first = std::max<int64_t>(first, 0);
  last = std::min(last, major);
  if (first >= last) return;
  // Minor steps taken before pixel `first`, and the decision value there (the products need more
  // than 64 bits on lines between far-off points).
  const auto steps = int64_t((__int128(2) * minor * first + major - tie) / (2 * major));
  // Worked through with major 4, minor 2, tie 0 and first 2: steps is (8 + 4) / 8 = 1 and err is
  // 12 - 4 - 8 = 0, the same values the loop reaches when started at pixel 0.
  auto err = int64_t(__int128(2) * minor * (first + 1) - major - __int128(2) * major * steps);
  // The 64-bit positions hold start plus a large `first`; every visited pixel lies between the end
  // points, so the int casts keep their values.
  int64_t along = (alongX ? x0 : y0) + majorStep * first;
  int64_t across = (alongX ? y0 : x0) + minorStep * steps;
  for (int64_t i = first; i < last; ++i) {
    if (alongX)
      visit(int(along), int(across));
    else
      visit(int(across), int(along));
    // A tie is an err of exactly 0; with tie 1 it does not step, so a line that steps down or left
    // rounds the other way from one that steps up or right.
    if (err >= tie) {
      across += minorStep;
      err -= 2 * major;
    }
    err += 2 * minor;
    along += majorStep;
  }
}

// The pixels first .. last - 1 of the line whose major coordinate lies inside `box`: the only ones
// that can be seen there.
void VisibleSteps(int x0, int y0, int x1, int y1, const Rect& box, int64_t& first, int64_t& last) {
  // Only the major axis is bounded: step i has major coordinate start ± i, so the range is exact
  // along it and may reach too far across it, where Plot and the mask's Contains test drop the
  // rest.
  const bool alongX = std::abs(int64_t(x1) - x0) >= std::abs(int64_t(y1) - y0);
  const int64_t start = alongX ? x0 : y0;
  const int64_t low = alongX ? box.Left : box.Top, high = alongX ? box.Right : box.Bottom;
  // A line running backwards counts its steps from the high edge: from x 100 leftwards into Left
  // 0, Right 50, first is 51 (x 49) and last 101 (x 0 included). Negative or too large results are
  // clamped by WalkLine.
  if ((alongX ? x1 >= x0 : y1 >= y0)) {
    first = low - start;
    last = high - start;
  } else {
    first = start - high + 1;
    last = start - low + 1;
  }
}

// Mask values of PaintShape.
constexpr uint32_t kMaskFill = 1;
constexpr uint32_t kMaskPen = 2;

}  // namespace

void LineDDA(int x0, int y0, int x1, int y1, const std::function<void(int x, int y)>& visit) {
  // No range is given, so every pixel up to the end point is visited.
  WalkLine(x0, y0, x1, y1, [&](int x, int y) { visit(x, y); });
}

TColor SysColor(int index) {
  // The table has 31 entries, so indexes 0..30 are known; negative and larger ones give black.
  if (index < 0 || index >= int(std::size(kSystemColors))) return clBlack;
  return kSystemColors[index];
}

TColor ColorToRGB(TColor color) {
  // Only the top bit is tested and the low byte is the index, so clBtnFace (0xFF00000F) resolves
  // to SysColor(15); any other colour drops its high byte.
  if (color & 0x80000000u) return SysColor(int(color & 0xFF));
  return color & 0xFFFFFF;
}

// The sixteen binary raster operations on all 24 bits at once. Nop gives the destination back, so
// the pixel is rewritten unchanged.
uint32_t MixPen(PenMode mode, uint32_t p, uint32_t d) {
  uint32_t r = 0;
  switch (mode) {
    case PenMode::Black: r = 0; break;
    case PenMode::White: r = 0xFFFFFF; break;
    case PenMode::Nop: r = d; break;
    case PenMode::Not: r = ~d; break;
    case PenMode::Copy: r = p; break;
    case PenMode::NotCopy: r = ~p; break;
    case PenMode::MergePenNot: r = p | ~d; break;
    case PenMode::MaskPenNot: r = p & ~d; break;
    case PenMode::MergeNotPen: r = ~p | d; break;
    case PenMode::MaskNotPen: r = ~p & d; break;
    case PenMode::Merge: r = p | d; break;
    case PenMode::NotMerge: r = ~(p | d); break;
    case PenMode::Mask: r = p & d; break;
    case PenMode::NotMask: r = ~(p & d); break;
    case PenMode::Xor: r = p ^ d; break;
    case PenMode::NotXor: r = ~(p ^ d); break;
  }
  // The forms with ~ set the top byte; the mask takes it away again.
  return r & 0xFFFFFF;
}

Rect IntersectRect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  // An empty overlap becomes the default Rect{}, so its Width and Height are 0, never negative.
  if (r.IsEmpty()) return Rect{};
  return r;
}

namespace {
// The handles of the canvases alive.
std::mutex canvasesLock;
// A function-local static; every access holds canvasesLock.
std::unordered_set<uint64_t>& LiveCanvases() {
  static std::unordered_set<uint64_t> live;
  return live;
}
// Handles start at 1 and only count up under the lock, so canvases made at once on several threads
// get distinct numbers and a destroyed canvas's number is not handed out again.
uint64_t NewCanvasHandle() {
  static uint64_t last = 0;
  std::lock_guard<std::mutex> guard(canvasesLock);
  LiveCanvases().insert(++last);
  return last;
}
}  // namespace

// The answer holds only for the moment of the check; another thread can destroy the canvas right
// after the lock is released.
bool Canvas::IsCanvas(uint64_t handle) {
  std::lock_guard<std::mutex> guard(canvasesLock);
  return LiveCanvases().count(handle) != 0;
}

// The handle leaves the set before the members, the owned image among them, are destroyed.
Canvas::~Canvas() {
  std::lock_guard<std::mutex> guard(canvasesLock);
  LiveCanvases().erase(handle_);
}

// Negative sizes become 0. Pixels are kept opaque with alpha 0xFF, and the fill goes through
// ToRgb, so system colours resolve.
Canvas::Canvas(int width, int height, TColor fill)
    : owned_(std::make_unique<QImage>(std::max(0, width), std::max(0, height), QImage::Format_RGB32)),
      image_(owned_.get()),
      handle_(NewCanvasHandle()) {
  image_->fill(QColor::fromRgb(0xFF000000u | ToRgb(fill)));
  ResetClipRect();
}

// The caller's image must outlive the canvas and stays the caller's; it is converted in place
// because Plot and DrawSource read every pixel as 4 bytes of 0xAARRGGBB.
Canvas::Canvas(QImage* target) : image_(target), handle_(NewCanvasHandle()) {
  if (image_->format() != QImage::Format_RGB32) *image_ = image_->convertToFormat(QImage::Format_RGB32);
  ResetClipRect();
}

void Canvas::SetSize(int width, int height) {
  *image_ = QImage(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
  image_->fill(QColor::fromRgb(0xFF000000u | ToRgb(brush_.Color)));
  ResetClipRect();
}

// The clip is held within the image, which is the only bounds check Plot relies on.
void Canvas::SetClipRect(const Rect& clip) { clip_ = IntersectRect(clip, Rect{0, 0, Width(), Height()}); }

void Canvas::ResetClipRect() { clip_ = Rect{0, 0, Width(), Height()}; }

void Canvas::Plot(int x, int y, uint32_t rgb, PenMode mode) {
  // The clip lies within the image, so the row and the column used below are always valid.
  if (!clip_.Contains(x, y)) return;
  auto* p = reinterpret_cast<uint32_t*>(image_->scanLine(y)) + x;
  *p = 0xFF000000u | MixPen(mode, rgb, *p & 0xFFFFFF);
}

void Canvas::SetPixel(int x, int y, TColor color) { Plot(x, y, ToRgb(color), PenMode::Copy); }

TColor Canvas::GetPixel(int x, int y) const {
  // The test is against the image, not the clip: pixels outside the clip can still be read.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return clBlack;
  return FromRgb(reinterpret_cast<const uint32_t*>(image_->constScanLine(y))[x] & 0xFFFFFF);
}

void Canvas::MoveTo(int x, int y) {
  // A new path starts at the beginning of the dash pattern; LineTo leaves styleStep_ alone, so
  // joined LineTo calls carry the pattern on.
  penPos_ = {x, y};
  styleStep_ = 0;
}

// One pixel-exact Bresenham walk from (x0, y0) towards (x1, y1), the end pixel left out, for pens of
// width 1; wider pens are stroked with round ends as whole lines.
void Canvas::StyledLine(int x0, int y0, int x1, int y1) {
  // Returns before styleStep_ is touched, as do wide pens below: only 1-pixel styled lines advance
  // the pattern.
  if (pen_.Style == PenStyle::Clear) return;
  const uint32_t rgb = ToRgb(pen_.Color);
  if (pen_.Width > 1) {
    std::vector<Point> pts{{x0, y0}, {x1, y1}};
    int w = pen_.Width;
    // The box grows by the pen width on every side, with one more on the right and bottom because
    // Rect leaves those edges out, so round caps fit inside it.
    Rect box{std::min(x0, x1) - w, std::min(y0, y1) - w, std::max(x0, x1) + w + 1, std::max(y0, y1) + w + 1};
    PaintShape(3, pts, box);
    return;
  }
  const auto& pattern = DashPattern(pen_.Style);
  // In opaque mode the pattern's gaps are painted with the brush colour through the same pen mode.
  const uint32_t background = ToRgb(brush_.Color);
  int64_t first = 0, last = 0;
  // Only the steps whose major coordinate lies in the clip are walked, however long the line is.
  VisibleSteps(x0, y0, x1, y1, clip_, first, last);
  // The pattern phase skips the hidden steps, so visible pixels look as if the whole line had been
  // walked: with first 51 and dash {18, 6}, 51 % 24 is 3, an on pixel.
  int64_t step = styleStep_ + std::max<int64_t>(first, 0);
  WalkLine(
      x0, y0, x1, y1,
      [&](int x, int y) {
        if (pattern.empty() || PatternOn(pattern, step)) Plot(x, y, rgb, pen_.Mode);
        else if (backgroundMode_ == BackgroundMode::Opaque) Plot(x, y, background, pen_.Mode);
        ++step;
      },
      first, last);
  // The whole length is added, not just the visited pixels, so the next segment continues in
  // phase.
  styleStep_ += LineSteps(x0, y0, x1, y1);
}

void Canvas::LineTo(int x, int y) {
  StyledLine(penPos_.X, penPos_.Y, x, y);
  penPos_ = {x, y};
}

void Canvas::Polyline(const Point* points, int count) {
  // Fewer than two points draw nothing.
  if (count < 2 || pen_.Style == PenStyle::Clear) return;
  if (pen_.Width > 1) {
    // One stroke for the whole path, so that an exclusive-or pen does not cancel at the joints.
    std::vector<Point> pts(points, points + count);
    int w = pen_.Width;
    // The bounding box starts at the first point and grows to take in every point.
    Rect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const auto& p : pts) {
      box = Rect{std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X), std::max(box.Bottom, p.Y)};
    }
    PaintShape(3, pts, Rect{box.Left - w, box.Top - w, box.Right + w + 1, box.Bottom + w + 1});
    return;
  }
  int64_t step = 0;
  // Each segment leaves out its end pixel, which is the next segment's first, so every joint is
  // drawn once; styleStep_ is set before each segment so the dash pattern runs on from 0 whatever
  // came before, and afterwards holds the whole path's length.
  for (int i = 0; i + 1 < count; ++i) {
    styleStep_ = step;
    StyledLine(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y);
    step = styleStep_;
  }
}

// kind 0 rectangle, 1 ellipse, 2 polygon, 3 open wide polyline. The shape is rasterised into a mask
// first so that every pixel is mixed exactly once, with the brush inside and the pen on the outline.
void Canvas::PaintShape(int kind, const std::vector<Point>& points, const Rect& box) {
  // Only the part of the box inside the clip gets a mask.
  Rect area = IntersectRect(box, clip_);
  if (area.IsEmpty()) return;
  const bool withPen = pen_.Style != PenStyle::Clear;
  // An open wide polyline has no interior, so the brush is ignored for it.
  const bool withBrush = kind != 3 && brush_.Style != BrushStyle::Clear;
  if (!withPen && !withBrush) return;

  // One mask pixel for each canvas pixel of the area; NewImage throws std::bad_alloc instead of
  // handing back a null mask, and 0 means the pixel is left alone.
  QImage mask = NewImage(area.Width(), area.Height(), QImage::Format_RGB32);
  mask.fill(0u);
  QPainterPath path;
  // Even-odd filling, so self-overlapping polygons leave holes.
  path.setFillRule(Qt::OddEvenFill);
  const Point a = points.empty() ? Point{} : points[0];
  const Point b = points.size() > 1 ? points[1] : a;
  switch (kind) {
    // Filled without antialiasing, the rectangle covers the pixels a.X..b.X - 1 and a.Y..b.Y - 1.
    case 0: path.addRect(QRectF(a.X, a.Y, b.X - a.X, b.Y - a.Y)); break;
    case 1: break;  // evaluated per pixel below
    default: {
      // Pixel centres sit on the integer coordinates, so right and bottom edges stay outside.
      path.moveTo(points[0].X + 0.5, points[0].Y + 0.5);
      for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].X + 0.5, points[i].Y + 0.5);
      if (kind == 2) path.closeSubpath();
    }
  }
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Mask pixel (0, 0) stands for canvas pixel (area.Left, area.Top).
    painter.translate(-area.Left, -area.Top);
    // The brush goes first, so the pen stroke painted after it replaces the fill value wherever
    // the two overlap.
    if (withBrush) painter.fillPath(path, QColor::fromRgb(0xFF000000u | kMaskFill));
    // Ellipses are worked out per pixel below, and 1-pixel pens are marked by Bresenham below.
    if (withPen && pen_.Width > 1 && kind != 1) {
      QPainterPath outline = path;
      if (kind == 0) {
        outline = QPainterPath();
        // The outline runs through the centres of the outer pixels: a rectangle from 0 to 10 gives
        // a line from 0.5 to 9.5, so a wide pen is centred on the edge pixels.
        outline.addRect(QRectF(a.X + 0.5, a.Y + 0.5, b.X - a.X - 1, b.Y - a.Y - 1));
      }
      // Mitre joins keep rectangle corners square; polygons and polylines get round joins.
      QPen qpen(QColor::fromRgb(0xFF000000u | kMaskPen), pen_.Width, Qt::SolidLine, Qt::RoundCap,
                kind == 0 ? Qt::MiterJoin : Qt::RoundJoin);
      painter.strokePath(outline, qpen);
    }
  }
  auto mark = [&](int x, int y) {
    // Needed because WalkLine's range bounds the major axis only.
    if (area.Contains(x, y)) reinterpret_cast<uint32_t*>(mask.scanLine(y - area.Top))[x - area.Left] = kMaskPen;
  };
  if (withPen && pen_.Width <= 1) {
    if (kind == 0) {
      // The 1-pixel border takes the outermost pixels of left..right - 1 and top..bottom - 1;
      // corners are marked twice, but a mark only sets a value, so they are still mixed once.
      int r = b.X - 1, bt = b.Y - 1;
      for (int x = a.X; x <= r; ++x) mark(x, a.Y), mark(x, bt);
      for (int y = a.Y; y <= bt; ++y) mark(a.X, y), mark(r, y);
    } else {
      // The polygon's edges, each without its end pixel: every vertex is marked once.
      for (size_t i = 0; i < points.size(); ++i) {
        // The modulo joins the last point to the first, closing the polygon; this branch serves
        // only polygons, as wide polylines are stroked above.
        Point p0 = points[i], p1 = points[(i + 1) % points.size()];
        int64_t first = 0, last = 0;
        VisibleSteps(p0.X, p0.Y, p1.X, p1.Y, area, first, last);
        WalkLine(p0.X, p0.Y, p1.X, p1.Y, mark, first, last);
        // A zero-length edge visits nothing in WalkLine, so its point is marked here.
        if (p0 == p1) mark(p0.X, p0.Y);
      }
    }
  }
  if (kind == 1) {
    // The ellipse fits in left..right - 1 and top..bottom - 1; a wide pen is centred on its edge.
    const double cx = (a.X + b.X - 1) / 2.0, cy = (a.Y + b.Y - 1) / 2.0;
    // For Ellipse(0, 0, 10, 6): cx 4.5, cy 2.5, rx 5, ry 3, so the curve reaches x -0.5 and 9.5,
    // the outer edges of pixels 0 and 9.
    const double rx = (b.X - a.X - 1) / 2.0 + 0.5, ry = (b.Y - a.Y - 1) / 2.0 + 0.5;
    const int w = withPen ? std::max(1, pen_.Width) : 0;
    auto inside = [&](int x, int y, double grow) {
      double u = (x - cx) / (rx + grow), v = (y - cy) / (ry + grow);
      // A radius shrunk to 0 or less counts as outside, so a thick pen on a small ellipse fills
      // its whole middle.
      return rx + grow > 0 && ry + grow > 0 && u * u + v * v <= 1.0;
    };
    for (int y = area.Top; y < area.Bottom; ++y) {
      auto* line = reinterpret_cast<uint32_t*>(mask.scanLine(y - area.Top));
      for (int x = area.Left; x < area.Right; ++x) {
        uint32_t m = 0;
        // With a 1-pixel pen an inside pixel is outline when any of its four neighbours is
        // outside.
        if (w == 1) {
          if (inside(x, y, 0))
            m = !inside(x - 1, y, 0) || !inside(x + 1, y, 0) || !inside(x, y - 1, 0) || !inside(x, y + 1, 0)
                    ? kMaskPen
                    : kMaskFill;
        } else if (w > 1 && inside(x, y, w / 2) && !inside(x, y, w / 2 - w)) {
          // Reached for the ring between the radii grown by w / 2 and shrunk by w - w / 2, w
          // pixels thick: a pen of 5 takes pixels inside grow 2 but not inside grow -3.
          m = kMaskPen;
        } else if (inside(x, y, 0)) {
          m = kMaskFill;
        }
        // Every mask pixel of an ellipse is written here, so the fill marks are dropped without a
        // brush.
        if (m == kMaskFill && !withBrush) m = 0;
        line[x - area.Left] = m;
      }
    }
  }
  const uint32_t penRgb = ToRgb(pen_.Color), brushRgb = ToRgb(brush_.Color);
  for (int y = 0; y < mask.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
    for (int x = 0; x < mask.width(); ++x) {
      // The value sits in the low byte; for pixels painted by QPainter the high byte holds alpha.
      uint32_t m = line[x] & 0xFF;
      int px = area.Left + x, py = area.Top + y;
      // The brush also mixes through the pen mode; hatch gaps are left as they are, with no
      // background fill.
      if (m == kMaskPen) Plot(px, py, penRgb, pen_.Mode);
      else if (m == kMaskFill && HatchOn(brush_.Style, px, py)) Plot(px, py, brushRgb, pen_.Mode);
    }
  }
}

void Canvas::Polygon(const Point* points, int count) {
  // Fewer than two points draw nothing.
  if (count < 2) return;
  std::vector<Point> pts(points, points + count);
  Rect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const auto& p : pts) {
    box = Rect{std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X), std::max(box.Bottom, p.Y)};
  }
  int w = std::max(1, pen_.Width);
  // The box takes in the pen width beyond every vertex, with one more on the right and bottom.
  PaintShape(2, pts, Rect{box.Left - w, box.Top - w, box.Right + w + 1, box.Bottom + w + 1});
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // The box is the rectangle itself, so nothing is painted outside left..right - 1 and top..bottom
  // - 1, wide pens included.
  PaintShape(0, {{left, top}, {right, bottom}}, Rect{left, top, right, bottom});
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  int w = std::max(1, pen_.Width);
  // The box grows by the pen width, enough for a ring that reaches w / 2 beyond the curve.
  PaintShape(1, {{left, top}, {right, bottom}}, Rect{left - w, top - w, right + w, bottom + w});
}

void Canvas::FillRect(const Rect& r) {
  if (brush_.Style == BrushStyle::Clear) return;
  // An empty overlap makes both loops run zero times.
  Rect area = IntersectRect(r, clip_);
  const uint32_t rgb = ToRgb(brush_.Color);
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) {
      // Copy mode whatever the pen mode; hatch gaps are left as they are.
      if (HatchOn(brush_.Style, x, y)) Plot(x, y, rgb, PenMode::Copy);
    }
  }
}

void Canvas::TextOut(int x, int y, const std::string& text) {
  if (text.empty() || clip_.IsEmpty()) return;
  QFont f = MakeQFont(font_);
  QFontMetrics fm(f, image_);
  QString s = QString::fromStdString(text);
  QPainter painter(image_);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setClipRect(QRect(clip_.Left, clip_.Top, clip_.Width(), clip_.Height()));
  painter.translate(x, y);
  // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise on a y-down
  // image, hence the negated angle.
  if (font_.Escapement != 0) painter.rotate(-font_.Escapement / 10.0);
  if (backgroundMode_ == BackgroundMode::Opaque && brush_.Style != BrushStyle::Clear) {
    // The box lies in the rotated frame, one line's advance by its height, so it turns with the
    // text.
    painter.fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()),
                     QColor::fromRgb(0xFF000000u | ToRgb(brush_.Color)));
  }
  painter.setFont(f);
  painter.setPen(QColor::fromRgb(0xFF000000u | ToRgb(font_.Color)));
  // The baseline sits at the ascent, so (x, y) is the top-left corner of the text.
  painter.drawText(QPoint(0, fm.ascent()), s);
}

int Canvas::TextWidth(const std::string& text) const {
  // The image is the metrics' paint device, so widths follow its resolution.
  return QFontMetrics(MakeQFont(font_), image_).horizontalAdvance(QString::fromStdString(text));
}

// One line's height, whatever the text.
int Canvas::TextHeight(const std::string&) const { return QFontMetrics(MakeQFont(font_), image_).height(); }

int Canvas::DrawText(Rect& rect, const std::string& text, int flags) {
  QFont f = MakeQFont(font_);
  QString s = QString::fromStdString(text);
  const int qflags = QtTextFlags(flags);
  QRect box(rect.Left, rect.Top, rect.Width(), rect.Height());
  if (flags & DT_CALCRECT) {
    QFontMetrics fm(f, image_);
    // Room 100000 pixels high and at least 1 wide, with the alignment replaced by left and top, so
    // the measured box starts at the rectangle's corner and only wrapping depends on the width.
    QRect measured = fm.boundingRect(QRect(rect.Left, rect.Top, std::max(1, rect.Width()), 100000),
                                     (qflags & ~(Qt::AlignVertical_Mask | Qt::AlignHorizontal_Mask)) | Qt::AlignLeft |
                                         Qt::AlignTop,
                                     s);
    rect.Right = rect.Left + measured.width();
    rect.Bottom = rect.Top + measured.height();
    return measured.height();
  }
  QPainter painter(image_);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  QRect clip(clip_.Left, clip_.Top, clip_.Width(), clip_.Height());
  // Without DT_NOCLIP the text is also held inside its rectangle.
  painter.setClipRect((flags & DT_NOCLIP) ? clip : clip.intersected(box));
  painter.setFont(f);
  // The bounds are taken before filling, so the opaque background covers only the laid-out text.
  QRect bounding = painter.boundingRect(box, qflags, s);
  if (backgroundMode_ == BackgroundMode::Opaque && brush_.Style != BrushStyle::Clear) {
    painter.fillRect(bounding, QColor::fromRgb(0xFF000000u | ToRgb(brush_.Color)));
  }
  painter.setPen(QColor::fromRgb(0xFF000000u | ToRgb(font_.Color)));
  painter.drawText(box, qflags, s);
  return bounding.height();
}

void Canvas::DrawSource(const Rect& dest, const QImage& source, const QRect& sourceRect, const TColor* transparent) {
  // Nearest-pixel sampling: dest pixel x reads source column left + (x - dest.Left) * width / dest
  // width, truncated; a 200-wide dest over a 100-wide source reads column 1 at offset 3.
  if (dest.IsEmpty() || sourceRect.isEmpty()) return;
  // 8-bit indexed pixels are looked up in their table as they are sampled: converting the whole of a
  // large picture would cost far more than the pixels drawn.
  const bool indexed = source.format() == QImage::Format_Indexed8;
  // Zeroed, so an index past the table's colours reads black.
  uint32_t table[256] = {};
  if (indexed)
    for (qsizetype i = 0; i < std::min<qsizetype>(256, source.colorCount()); ++i) table[i] = source.color(int(i));
  // A conversion the memory cannot hold is null: nothing of it is drawn.
  QImage src = indexed || source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                   ? source
                   : source.convertToFormat(QImage::Format_RGB32);
  // Dest pixels that map outside the source image are skipped below and keep their colour.
  QRect srcBox = sourceRect.intersected(src.rect());
  if (srcBox.isEmpty()) return;
  Rect area = IntersectRect(dest, clip_);
  // The operation code is the third byte of the raster operation: SRCCOPY 0x00CC0020 gives 0xCC.
  const uint8_t code = uint8_t(copyMode_ >> 16);
  const uint32_t pattern = ToRgb(brush_.Color);
  // The key is compared with the source's 24-bit colour, so the source's alpha plays no part.
  const uint32_t key = transparent ? ToRgb(*transparent) : 0;
  const int64_t dw = dest.Width(), dh = dest.Height();
  for (int y = area.Top; y < area.Bottom; ++y) {
    // The 64-bit product keeps tall sources from overflowing; y is never above dest.Top, since
    // area lies inside dest.
    int sy = sourceRect.top() + int((y - dest.Top) * int64_t(sourceRect.height()) / dh);
    if (sy < srcBox.top() || sy > srcBox.bottom()) continue;
    const uchar* srcLine = src.constScanLine(sy);
    auto* dstLine = reinterpret_cast<uint32_t*>(image_->scanLine(y));
    for (int x = area.Left; x < area.Right; ++x) {
      int sx = sourceRect.left() + int((x - dest.Left) * int64_t(sourceRect.width()) / dw);
      if (sx < srcBox.left() || sx > srcBox.right()) continue;
      uint32_t s = (indexed ? table[srcLine[sx]] : reinterpret_cast<const uint32_t*>(srcLine)[sx]) & 0xFFFFFF;
      if (transparent && s == key) continue;
      uint32_t d = dstLine[x] & 0xFFFFFF;
      // The SRCCOPY case skips the bit loop, which would give the same value.
      dstLine[x] = 0xFF000000u | (code == 0xCC ? s : Rop3(code, pattern, s, d));
    }
  }
}

void Canvas::StretchDraw(const Rect& dest, const QImage& source) {
  // The whole source image is used, without a transparent colour.
  DrawSource(dest, source, source.rect(), nullptr);
}

void Canvas::CopyRect(const Rect& dest, const Canvas& source, const Rect& sourceRect) {
  DrawSource(dest, source.Image(), QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height()),
             nullptr);
}

void Canvas::CopyRectTransparent(const Rect& dest, const Canvas& source, const Rect& sourceRect, TColor transparent) {
  DrawSource(dest, source.Image(), QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height()),
             &transparent);
}

double Canvas::MillimetresPerPixelX() const {
  int dpm = image_->dotsPerMeterX();
  // A resolution of 0 or less falls back to 96 dpi, about 0.2646 mm a pixel; 3780 dots a metre
  // gives the same.
  return dpm > 0 ? 1000.0 / dpm : 25.4 / 96.0;
}

double Canvas::MillimetresPerPixelY() const {
  int dpm = image_->dotsPerMeterY();
  return dpm > 0 ? 1000.0 / dpm : 25.4 / 96.0;
}

}  // namespace platform
