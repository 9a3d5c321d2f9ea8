/*
 * Free functions for 2D geometry on homogeneous points (X, Y, W) and 3 x 3 transforms applied to
 * row vectors, with the translation in row 2. They cover building and converting points, rects and
 * vectors (including rounding to the platform's integer points), comparisons within a tolerance,
 * distances and angles, arc sweeps, building, multiplying and inverting transforms, the
 * window-to-screen mapping, clip codes and Liang-Barsky clipping, and hit tests for polylines and
 * polygons. Most functions first divide out W through CartesianPoint2D. The only shared state is
 * the process-wide tolerance, which every IsSame/IsDifferent float test reads, so setting it
 * changes all later comparisons.
 */
#include "cad/geometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/numbers.h"

namespace cad {

namespace {

// Held in an atomic so any thread may read or replace it; relaxed order is enough because it
// guards no other data.
std::atomic<double> g_tolerance{5e-05};

}  // namespace

double GeometryTolerance() { return g_tolerance.load(std::memory_order_relaxed); }
void SetGeometryTolerance(double tolerance) { g_tolerance.store(tolerance, std::memory_order_relaxed); }

// ---- Construction and conversion ----

TPoint2D Point2D(double x, double y) { return {x, y, 1}; }

TRect2D Rect2D(double x1, double y1, double x2, double y2) { return {{x1, y1, 1}, {x2, y2, 1}}; }

TVector2D Vector2D(double x, double y) { return {x, y}; }

TPoint2D CartesianPoint2D(const TPoint2D& p) {
  // W 0 (a direction, not a place) is passed through instead of dividing by zero; W 1 is already
  // Cartesian. Example: (4, 6, 2) gives (2, 3, 1).
  if (p.W == 0 || p.W == 1) return p;
  return {p.X / p.W, p.Y / p.W, 1};
}

TRect2D CartesianRect2D(const TRect2D& r) { return {CartesianPoint2D(r.First), CartesianPoint2D(r.Second)}; }

// Example: corners (5, 1) and (2, 4) become (2, 1) and (5, 4), so First is always the lower corner
// afterwards.
TRect2D ReorderRect2D(const TRect2D& r) {
  TRect2D c = CartesianRect2D(r);
  if (c.First.X > c.Second.X) std::swap(c.First.X, c.Second.X);
  if (c.First.Y > c.Second.Y) std::swap(c.First.Y, c.Second.Y);
  return c;
}

int ScreenRound(double value) {
  // Far-off coordinates (a deep zoom) are held where the platform's integers still work.
  constexpr double kLimit = 1e9;
  // std::clamp lets NaN through unchanged, so NaN is mapped to 0 here rather than rounded.
  if (std::isnan(value)) return 0;
  return int(platform::Round(std::clamp(value, -kLimit, kLimit)));
}

platform::Point Point2DToPoint(const TPoint2D& p) {
  TPoint2D c = CartesianPoint2D(p);
  return {ScreenRound(c.X), ScreenRound(c.Y)};
}

TPoint2D PointToPoint2D(const platform::Point& p) { return {double(p.X), double(p.Y), 1}; }

TVector2D Point2DToVector2D(const TPoint2D& p) { return {p.X, p.Y}; }

TPoint2D Vector2DToPoint2D(const TVector2D& v) { return {v.X, v.Y, 1}; }

TRect2D RectToRect2D(const platform::Rect& r) { return Rect2D(r.Left, r.Top, r.Right, r.Bottom); }

platform::Rect Rect2DToRect(const TRect2D& r) {
  TRect2D o = ReorderRect2D(r);
  return {ScreenRound(o.First.X), ScreenRound(o.First.Y), ScreenRound(o.Second.X), ScreenRound(o.Second.Y)};
}

// The rect is made Cartesian but not reordered, so it grows by d on every side only when First is
// already the lower corner.
TRect2D EnlargeRect2D(const TRect2D& r, double d) {
  TRect2D c = CartesianRect2D(r);
  return Rect2D(c.First.X - d, c.First.Y - d, c.Second.X + d, c.Second.Y + d);
}

double RadToDeg(double radians) { return radians * 180.0 / std::numbers::pi; }

double NormalAngle2D(double radians) {
  // fmod keeps the sign of its argument, so a negative remainder is moved up by 2π. Example: -π/2
  // gives 3π/2.
  const double a = std::fmod(radians, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// ---- Comparisons and measures ----

bool IsSameValueTol(double tolerance, double a, double b) {
  // The band is inclusive at both ends; a NaN on either side makes every comparison false, so the
  // values never count as the same.
  const double d = b - a;
  return -tolerance <= d && d <= tolerance;
}
bool IsFinitePoint2D(const TPoint2D& p) { return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.W); }

bool IsFiniteRect2D(const TRect2D& r) { return IsFinitePoint2D(r.First) && IsFinitePoint2D(r.Second); }

bool IsSameFloat(double a, double b) { return IsSameValueTol(GeometryTolerance(), a, b); }
bool IsDifferentTol(double tolerance, double a, double b) { return !IsSameValueTol(tolerance, a, b); }
bool IsDifferentFloat(double a, double b) { return !IsSameFloat(a, b); }
bool IsGreaterOrSame(double a, double b) { return a > b || IsSameFloat(a, b); }

bool IsSameVector2D(const TVector2D& a, const TVector2D& b) { return IsSameFloat(a.X, b.X) && IsSameFloat(a.Y, b.Y); }

bool IsSamePoint2D(const TPoint2D& a, const TPoint2D& b) {
  TPoint2D p = a, q = b;
  // W is divided out only when the two W differ; with equal W other than 1 the raw X and Y are
  // compared, so the tolerance applies to the scaled coordinates.
  if (p.W != q.W) {
    p = CartesianPoint2D(p);
    q = CartesianPoint2D(q);
  }
  return IsSameFloat(p.X, q.X) && IsSameFloat(p.Y, q.Y);
}

// Exact equality of all nine entries; no tolerance is used.
bool IsSameTransform2D(const TTransform2D& a, const TTransform2D& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a.M[i][j] != b.M[i][j]) return false;
  return true;
}

double SquaredDistance2D(double x1, double y1, double x2, double y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}
double Distance2D(double x1, double y1, double x2, double y2) { return std::sqrt(SquaredDistance2D(x1, y1, x2, y2)); }
double PointDistance2D(const TPoint2D& a, const TPoint2D& b) { return Distance2D(a.X, a.Y, b.X, b.Y); }
double VectorDistance2D(const TVector2D& a, const TVector2D& b) { return Distance2D(a.X, a.Y, b.X, b.Y); }

TVector2D PointDelta2D(const TPoint2D& a, const TPoint2D& b) {
  TPoint2D p = a, q = b;
  if (p.W != q.W) {
    p = CartesianPoint2D(p);
    q = CartesianPoint2D(q);
  }
  return {q.X - p.X, q.Y - p.Y};
}

double CartesianDistance2D(const TPoint2D& a, const TPoint2D& b) { return VectorLength2D(PointDelta2D(a, b)); }

double VectorLength2D(const TVector2D& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }

// Each quadrant includes the axis where it starts counter-clockwise: (1, 0) gives 1, (0, 1) gives
// 2, (-1, 0) gives 3, (0, -1) gives 4, and the zero vector gives 0.
int Quadrant2D(const TVector2D& v) {
  if (v.X == 0 && v.Y == 0) return 0;
  if (v.X > 0 && v.Y >= 0) return 1;
  if (v.X <= 0 && v.Y > 0) return 2;
  if (v.X < 0 && v.Y <= 0) return 3;
  return 4;
}

bool IsRightOfLine2D(const TPoint2D& p, const TPoint2D& a, const TPoint2D& b) {
  // Sign of a cross product, so points on the line give false. Example: a (0, 0), b (0, 1), p (1,
  // 0) gives 1 > 0, true.
  return (p.X - a.X) * (b.Y - a.Y) > (b.X - a.X) * (p.Y - a.Y);
}

double VectorAngle2D(const TVector2D& a, const TVector2D& b) {
  const double la = VectorLength2D(a), lb = VectorLength2D(b);
  if (la == 0 || lb == 0) return 0;
  // Parallel vectors can round the cosine just past 1; arccos would answer NaN.
  return std::acos(std::clamp((a.X * b.X + a.Y * b.Y) / (la * lb), -1.0, 1.0));
}

int MinIndex(std::span<const double> values) {
  // Values at or above the starting bound never replace it, so such a list, like an empty one,
  // answers 0. Ties keep the first index.
  double least = 9999999.1234;
  int index = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] < least) {
      least = values[i];
      index = int(i);
    }
  }
  return index;
}

// Direction -1 measures clockwise, any other value counter-clockwise, and equal angles give a full
// turn of 2π. Example: counter-clockwise from 0.5 to 0.2 moves `to` up to 0.2 + 2π, giving 2π -
// 0.3.
double ArcSweep2D(double from, double to, int direction) {
  double sweep;
  if (direction == -1) {
    if (to >= from) from += kTwoPi;
    sweep = from - to;
  } else {
    if (to <= from) to += kTwoPi;
    sweep = to - from;
  }
  // Only reached when the angles lie more than 2π apart. Example: counter-clockwise from 10 to 1
  // gives 1 + 2π - 10 ≈ -2.72, which becomes ≈ 3.57.
  if (sweep < 0) sweep += kTwoPi;
  return sweep;
}

double ArcSweepFlag2D(double from, double to, bool clockwise) { return ArcSweep2D(from, to, clockwise ? -1 : 1); }

TVector2D AddVector2D(const TVector2D& a, const TVector2D& b) { return {a.X + b.X, a.Y + b.Y}; }
TVector2D SubVector2D(const TVector2D& a, const TVector2D& b) { return {a.X - b.X, a.Y - b.Y}; }
TVector2D ScaleVector2D(double s, const TVector2D& v) { return {s * v.X, s * v.Y}; }
TVector2D RotateVector2D(const TVector2D& v, double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {v.X * c - v.Y * s, v.X * s + v.Y * c};
}
TVector2D NormalizeVector2D(const TVector2D& v) {
  const double l = VectorLength2D(v);
  if (l == 0) return v;
  return {v.X / l, v.Y / l};
}

// ---- Transforms ----

TTransform2D Translate2D(double tx, double ty) {
  TTransform2D m;
  m.M[2][0] = tx;
  m.M[2][1] = ty;
  return m;
}

// For row vectors this turns counter-clockwise: (1, 0) maps to (cos t, sin t).
TTransform2D Rotate2D(double t) {
  TTransform2D m;
  m.M[0][0] = std::cos(t);
  m.M[0][1] = std::sin(t);
  m.M[1][0] = -std::sin(t);
  m.M[1][1] = std::cos(t);
  return m;
}

TTransform2D Scale2D(double sx, double sy) {
  TTransform2D m;
  m.M[0][0] = sx;
  m.M[1][1] = sy;
  return m;
}

// Kind 0 negates Y, kind 1 negates X, kind 2 negates both; any other kind leaves the identity.
TTransform2D Mirror2D(int kind) {
  TTransform2D m;
  if (kind == 0 || kind == 2) m.M[1][1] = -1;
  if (kind == 1 || kind == 2) m.M[0][0] = -1;
  return m;
}

// With row vectors the product applies a first and then b.
TTransform2D MultiplyTransform2D(const TTransform2D& a, const TTransform2D& b) {
  TTransform2D r;
  if (a.IsAffine() && b.IsAffine()) {
    // The third column of two affine matrices' product is known; it stays exactly (0, 0, 1).
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) r.M[i][j] = a.M[i][0] * b.M[0][j] + a.M[i][1] * b.M[1][j] + (i == 2 ? b.M[2][j] : 0);
    r.M[0][2] = r.M[1][2] = 0;
    r.M[2][2] = 1;
    return r;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.M[i][j] = a.M[i][0] * b.M[0][j] + a.M[i][1] * b.M[1][j] + a.M[i][2] * b.M[2][j];
  return r;
}

double DetTransform2D(const TTransform2D& t) {
  const auto& m = t.M;
  return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
         m[0][2] * m[1][1] * m[2][0] - m[0][0] * m[1][2] * m[2][1] - m[0][1] * m[1][0] * m[2][2];
}

double LargestLinearEntry2D(const TTransform2D& m) {
  return std::max({std::abs(m.M[0][0]), std::abs(m.M[0][1]), std::abs(m.M[1][0]), std::abs(m.M[1][1])});
}

// The 2 x 2 determinant divided by the square of the largest entry. Example: diagonal 2e200 and
// 3e200 gives (2/3)·1 ≈ 0.667 where the plain product overflows. A scale that is zero, NaN or
// infinite answers 0.
double RelativeDeterminant2D(const TTransform2D& t) {
  const double scale = LargestLinearEntry2D(t);
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  const auto& m = t.M;
  return (m[0][0] / scale) * (m[1][1] / scale) - (m[1][0] / scale) * (m[0][1] / scale);
}

// True when both rows have the same length and are perpendicular, that is rotation, uniform scale
// and mirroring only. Scale2D(2, 2) passes; Scale2D(2, 3) gives |4/9 - 1| = 5/9 and fails.
bool KeepsCirclesRound2D(const TTransform2D& m) {
  if (!m.IsAffine()) return false;
  // Measured against the largest entry, so that neither a huge nor a tiny scale overflows the squares.
  const double largest = LargestLinearEntry2D(m);
  if (!std::isfinite(largest) || largest == 0) return false;
  const double a = m.M[0][0] / largest, b = m.M[0][1] / largest, c = m.M[1][0] / largest, d = m.M[1][1] / largest;
  constexpr double kTolerance = 1e-9;
  return std::abs(a * a + b * b - c * c - d * d) <= kTolerance && std::abs(a * c + b * d) <= kTolerance;
}

// Transpose of the cofactor matrix, so the inverse is this divided by the determinant.
TTransform2D AdjointTransform2D(const TTransform2D& t) {
  const auto& m = t.M;
  TTransform2D r;
  r.M[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r.M[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r.M[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r.M[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r.M[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r.M[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r.M[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r.M[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r.M[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  return r;
}

namespace {

// The determinant of an affine transform's 2 x 2 part with that part divided by `scale`: where the
// plain one under- or overflows (a view of 1e200 units on 800 pixels), the part is scaled to its
// largest entry first. So it is where the plain one is subnormal (a view some 1e160 units wide):
// there it has lost digits, and an inverse through it misses by up to a quarter of the view. 0 for
// a singular part, or one with an entry that is no number.
double ScaledAffineDeterminant(const TTransform2D& t, double& scale) {
  // Example: diagonal 1e-170 has the subnormal det 1e-340, so scale becomes 1e-170 and the answer
  // becomes 1.
  const auto& m = t.M;
  scale = 1;
  const double det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  if (std::isnormal(det)) return det;
  scale = LargestLinearEntry2D(t);
  return RelativeDeterminant2D(t);
}

}  // namespace

bool IsInvertibleTransform2D(const TTransform2D& t) {
  // A projective transform is tested on its full determinant without rescaling.
  if (!t.IsAffine()) return DetTransform2D(t) != 0;
  double scale;
  return ScaledAffineDeterminant(t, scale) != 0;
}

TTransform2D InvertTransform2D(const TTransform2D& t) {
  const auto& m = t.M;
  TTransform2D r;
  if (t.IsAffine()) {
    // The inverse of the scaled part, scaled back.
    double s;
    const double det = ScaledAffineDeterminant(t, s);
    // A singular transform answers the default TTransform2D left in r.
    if (det == 0) return r;
    // Dividing in this order keeps each step in range. With the 1e-170 diagonal example, 1e-170 /
    // 1e-170 / 1 / 1e-170 gives 1e170, where det itself would underflow.
    r.M[0][0] = m[1][1] / s / det / s;
    r.M[0][1] = -m[0][1] / s / det / s;
    r.M[1][0] = -m[1][0] / s / det / s;
    r.M[1][1] = m[0][0] / s / det / s;
    // Translation row of the inverse: minus the old translation mapped through the inverse 2 x 2
    // part.
    r.M[2][0] = (m[1][0] / s * m[2][1] - m[1][1] / s * m[2][0]) / det / s;
    r.M[2][1] = (m[0][1] / s * m[2][0] - m[0][0] / s * m[2][1]) / det / s;
    return r;
  }
  const double det = DetTransform2D(t);
  if (det == 0) return r;
  r = AdjointTransform2D(t);
  for (auto& row : r.M)
    for (double& v : row) v /= det;
  return r;
}

TPoint2D TransformPoint2D(const TPoint2D& p, const TTransform2D& t) {
  const auto& m = t.M;
  // The row vector (X, Y, W) times the matrix; W is carried along and not divided out.
  return {p.X * m[0][0] + p.Y * m[1][0] + p.W * m[2][0], p.X * m[0][1] + p.Y * m[1][1] + p.W * m[2][1],
          p.X * m[0][2] + p.Y * m[1][2] + p.W * m[2][2]};
}

TRect2D TransformRect2D(const TRect2D& r, const TTransform2D& m) {
  return {TransformPoint2D(r.First, m), TransformPoint2D(r.Second, m)};
}

TRect2D TransformBoundingBox2D(const TRect2D& r, const TTransform2D& m) {
  // Only two corners map through the transform directly; the other diagonal adds the remaining
  // two, so a rotated rect still gets a box holding all four corners.
  TRect2D diagonal1 = TransformRect2D(r, m);
  TRect2D diagonal2{TransformPoint2D({r.First.X, r.Second.Y, r.First.W}, m),
                    TransformPoint2D({r.Second.X, r.First.Y, r.Second.W}, m)};
  return UnionRect2D(diagonal1, diagonal2);
}

// Each angle is re-measured from where its point on the circle lands. Start and end are not
// swapped, so under a mirroring m the arc's turning sense reverses.
void TransformArcAngles(const TPoint2D& centre, const TTransform2D& m, double& start, double& end, double radius) {
  const TPoint2D c = CartesianPoint2D(TransformPoint2D(centre, m));
  const TPoint2D ps = CartesianPoint2D(TransformPoint2D(
      Point2D(centre.X + radius * std::cos(start), centre.Y + radius * std::sin(start)), m));
  const TPoint2D pe =
      CartesianPoint2D(TransformPoint2D(Point2D(centre.X + radius * std::cos(end), centre.Y + radius * std::sin(end)), m));
  start = std::atan2(ps.Y - c.Y, ps.X - c.X);
  end = std::atan2(pe.Y - c.Y, pe.X - c.X);
}

TTransform2D BuildViewTransform2D(TRect2D& window, const platform::Rect& screen, double aspect) {
  TRect2D w = ReorderRect2D(window);
  const double screenWidth = screen.Right - screen.Left, screenHeight = screen.Bottom - screen.Top;
  // A window flat in one direction (the extents of one horizontal or vertical line) gets its other
  // extent from the screen's shape here.
  if (aspect > 0 && screenHeight != 0 && screenWidth != 0) {
    // Example: screen 800 x 600 with aspect 1 gives b ≈ 1.333. A window 0..100 by 0..50 needs
    // height 75 ≥ 50, so Second.Y becomes 75 and the caller's window is updated to it.
    const double b = aspect * screenWidth / screenHeight;
    if ((w.Second.X - w.First.X) / b >= w.Second.Y - w.First.Y)
      w.Second.Y = w.First.Y + (w.Second.X - w.First.X) / b;
    else
      w.Second.X = w.First.X + b * (w.Second.Y - w.First.Y);
    window = w;
  }
  // A window or screen without extent has no mapping; answer the identity, not infinities.
  if (w.Second.X == w.First.X || w.Second.Y == w.First.Y || screenWidth == 0 || screenHeight == 0) return {};
  const double sx = screenWidth / (w.Second.X - w.First.X);
  // Negative for a screen whose Y grows downward, so the window's lower edge lands at
  // screen.Bottom. In the example sx = 8 and sy = -600/75 = -8.
  const double sy = (screen.Top - screen.Bottom) / (w.Second.Y - w.First.Y);
  TTransform2D m;
  m.M[0][0] = sx;
  m.M[1][1] = sy;
  m.M[2][0] = screen.Left - sx * w.First.X - 0.5;
  m.M[2][1] = screen.Bottom - sy * w.First.Y - 0.5;
  return m;
}

// ---- Rectangles and clipping ----

int ClipCode2D(const TRect2D& rect, const TPoint2D& p) {
  // The rect must be reordered. Bits: 1 left, 4 right, 2 below, 8 above; points exactly on an edge
  // count as inside.
  int code = 0;
  if (p.X < rect.First.X) code |= 1;
  if (p.X > rect.Second.X) code |= 4;
  if (p.Y < rect.First.Y) code |= 2;
  if (p.Y > rect.Second.Y) code |= 8;
  return code;
}

bool IsPointInRect2D(const TPoint2D& p, const TRect2D& rect) { return ClipCode2D(rect, p) == 0; }

bool IsBoxInBox2D(const TRect2D& inner, const TRect2D& outer) {
  // Only the inner rect is Cartesian-converted corner by corner; outer must already have First as
  // its lower corner.
  const TRect2D i = CartesianRect2D(inner), o = CartesianRect2D(outer);
  return ClipCode2D(o, i.First) == 0 && ClipCode2D(o, i.Second) == 0;
}

bool BoxOverlaps2D(const TRect2D& a, const TRect2D& b) {
  const TRect2D ra = ReorderRect2D(a), rb = ReorderRect2D(b);
  // A bit set for both corners puts all of a outside the same side of b. Example: a x 5..6 against
  // b x 0..4 shares bit 4, so there is no overlap.
  return (ClipCode2D(rb, ra.First) & ClipCode2D(rb, ra.Second)) == 0;
}

TRect2D UnionRect2D(const TRect2D& a, const TRect2D& b) {
  const TRect2D ra = ReorderRect2D(a), rb = ReorderRect2D(b);
  return Rect2D(std::min(ra.First.X, rb.First.X), std::min(ra.First.Y, rb.First.Y), std::max(ra.Second.X, rb.Second.X),
                std::max(ra.Second.Y, rb.Second.Y));
}

namespace {

// Liang-Barsky against the X bounds, the Y bounds or both.
int ClipSegment(const TRect2D& rect, TPoint2D& p1, TPoint2D& p2, bool testX, bool testY) {
  // The outputs are always Cartesian, even when nothing is clipped. Mask 5 selects the X bits and
  // mask 10 the Y bits.
  const TPoint2D a = CartesianPoint2D(p1), b = CartesianPoint2D(p2);
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  if (dx == 0 && dy == 0) {
    const int code = ClipCode2D(rect, a) & ((testX ? 5 : 0) | (testY ? 10 : 0));
    if (code == 0) {
      p1 = a;
      p2 = b;
      return CLIP_UNTOUCHED;
    }
  }
  // The kept part is the parameter range [tE, tL] along a→b; each boundary raises tE on entering
  // or lowers tL on leaving, and an empty range rejects.
  double tE = 0, tL = 1;
  auto test = [&](double n, double q) {
    if (q > 0) {
      const double t = n / q;
      if (t > tL) return false;
      if (t > tE) tE = t;
    } else if (q < 0) {
      const double t = n / q;
      if (t < tE) return false;
      if (t < tL) tL = t;
    } else if (n > 0) {
      return false;
    }
    return true;
  };
  // Example: rect 0..10, a (-5, 5), b (5, 5) gives tE = 0.5, so p1 becomes (0, 5) with
  // CLIP_FIRST_MOVED. A zero-length segment outside has q 0 and n > 0, so it is rejected.
  if (testX && (!test(rect.First.X - a.X, dx) || !test(a.X - rect.Second.X, -dx))) return CLIP_REJECTED;
  if (testY && (!test(rect.First.Y - a.Y, dy) || !test(a.Y - rect.Second.Y, -dy))) return CLIP_REJECTED;
  int result = 0;
  p1 = a;
  p2 = b;
  if (tL < 1) {
    p2 = Point2D(a.X + tL * dx, a.Y + tL * dy);
    result |= CLIP_SECOND_MOVED;
  }
  if (tE > 0) {
    p1 = Point2D(a.X + tE * dx, a.Y + tE * dy);
    result |= CLIP_FIRST_MOVED;
  }
  return result == 0 ? CLIP_UNTOUCHED : result;
}

}  // namespace

int ClipSegment2D(const TRect2D& rect, TPoint2D& p1, TPoint2D& p2) { return ClipSegment(rect, p1, p2, true, true); }
int ClipSegmentX2D(const TRect2D& rect, TPoint2D& p1, TPoint2D& p2) { return ClipSegment(rect, p1, p2, true, false); }
int ClipSegmentY2D(const TRect2D& rect, TPoint2D& p1, TPoint2D& p2) { return ClipSegment(rect, p1, p2, false, true); }

void OrthoPoint2D(const TPoint2D& p1, TPoint2D& p2) {
  const TPoint2D a = CartesianPoint2D(p1);
  p2 = CartesianPoint2D(p2);
  // p2 is snapped onto the horizontal or vertical through p1, whichever is the smaller move; a tie
  // keeps X and makes it vertical.
  if (std::abs(p2.X - a.X) > std::abs(p2.Y - a.Y))
    p2.Y = a.Y;
  else
    p2.X = a.X;
}

// ---- Hit tests ----

bool PointSegmentDistance2D(const TPoint2D& p, const TPoint2D& a, const TPoint2D& b, double& distance) {
  distance = kNoDistance;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double length2 = dx * dx + dy * dy;
  if (length2 == 0) return false;
  if (!std::isfinite(length2)) {
    // Past 1e154 the squares are no numbers (a curve scaled 1e200 times): along the unit direction.
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(length)) return false;
    const double ux = dx / length, uy = dy / length;
    const double along = (p.X - a.X) * ux + (p.Y - a.Y) * uy;
    if (!(along >= 0 && along <= length)) return false;
    distance = std::abs((p.X - a.X) * uy - (p.Y - a.Y) * ux);
    return true;
  }
  const double t = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2;
  // Only points whose projection falls on the segment count; those beyond either end answer false
  // with kNoDistance. Example: a (0, 0), b (10, 0), p (3, 4) gives t 0.3 and distance 4.
  if (t < 0 || t > 1) return false;
  distance = std::abs((p.X - a.X) * dy - (p.Y - a.Y) * dx) / std::sqrt(length2);
  return true;
}

bool IsPointNearPoint2D(const TPoint2D& p, const TPoint2D& q, double aperture, double& distance) {
  const TPoint2D a = CartesianPoint2D(p), b = CartesianPoint2D(q);
  // The test is a square of half-width aperture, so a point at the square's corner passes with
  // distance aperture·√2.
  if (std::abs(b.X - a.X) <= aperture && std::abs(b.Y - a.Y) <= aperture) {
    // Without squares: in a view some 1e157 units wide the aperture passes 1e154, whose square is
    // no number, and a point found near would lie at no distance the pick could compare.
    distance = std::hypot(b.X - a.X, b.Y - a.Y);
    return true;
  }
  distance = kNoDistance;
  return false;
}

int PolylinePick2D(const TPoint2D* points, int count, const TPoint2D& p, bool closed, const TTransform2D& m,
                   double aperture, double& distance) {
  distance = kNoDistance;
  if (count <= 0 || points == nullptr) return PICK_NOOBJECT;
  const TPoint2D q = CartesianPoint2D(p);
  // A closed shape adds the edge from the last point back to the first. An open single point has
  // no segment and never hits.
  const int segments = closed ? count : count - 1;
  double limit = aperture;
  int result = PICK_NOOBJECT;
  for (int i = 0; i < segments; ++i) {
    const TPoint2D a = CartesianPoint2D(TransformPoint2D(points[i], m));
    const TPoint2D b = CartesianPoint2D(TransformPoint2D(points[(i + 1) % count], m));
    double d;
    if (PointSegmentDistance2D(q, a, b, d) && d <= limit) {
      result = PICK_ONOBJECT;
      // The limit shrinks to each hit, so the nearest segment sets the distance.
      limit = d;
      distance = d;
    }
  }
  return result;
}

bool RayCrossesEdge2D(const TPoint2D& p, const TPoint2D& a, const TPoint2D& b) {
  // The half-open Y test counts a vertex shared by two edges once, and skips horizontal edges, so
  // the division never meets b.Y == a.Y. It counts crossings of the ray from p toward +X.
  if (!((p.Y >= a.Y && p.Y < b.Y) || (p.Y < a.Y && p.Y >= b.Y))) return false;
  return p.X <= a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
}

int PolygonPick2D(const TPoint2D* points, int count, const TPoint2D& p, const TTransform2D& m, double aperture,
                  double& distance) {
  distance = kNoDistance;
  if (count <= 0 || points == nullptr) return PICK_NOOBJECT;
  const TPoint2D q = CartesianPoint2D(p);
  double limit = aperture;
  int result = PICK_NOOBJECT;
  int crossings = 0;
  for (int i = 0; i < count; ++i) {
    const TPoint2D a = CartesianPoint2D(TransformPoint2D(points[i], m));
    const TPoint2D b = CartesianPoint2D(TransformPoint2D(points[(i + 1) % count], m));
    double d;
    if (PointSegmentDistance2D(q, a, b, d) && d <= limit) {
      limit = d;
      // Only a distance strictly below the aperture counts as on the edge, though the limit
      // already shrinks at equality.
      if (d < aperture) {
        result = PICK_ONOBJECT;
        distance = d;
      }
    } else if (RayCrossesEdge2D(q, a, b)) {
      ++crossings;
    }
  }
  // An odd count of crossings puts the point inside, and an inside pick reports the aperture
  // itself as its distance.
  if (result != PICK_ONOBJECT && crossings % 2 == 1) {
    result = PICK_INOBJECT;
    distance = aperture;
  }
  return result;
}

}  // namespace cad
