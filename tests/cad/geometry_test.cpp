/*
 * Tests the cad geometry library. Points are homogeneous (X, Y, W), and transforms are 3x3
 * matrices applied to row vectors, so in a product the left factor acts first. The tests cover
 * tolerant comparisons, screen rounding, view building, clipping and hit tests. Most checks go
 * through ExpectPoint, which compares Cartesian positions, or ExpectTransform, which compares
 * every matrix entry. The one shared state is the geometry tolerance, which one test changes and
 * then sets back for the tests after it.
 */
#include "cad/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace cad {
namespace {

constexpr double kPi = std::numbers::pi;

// Divides p to its Cartesian form before comparing, so a point stored with W = 2 matches its
// position: (4, 6, 2) passes as (2, 3).
void ExpectPoint(const TPoint2D& p, double x, double y, const char* what) {
  const TPoint2D c = CartesianPoint2D(p);
  EXPECT_NEAR(c.X, x, 1e-9) << what;
  EXPECT_NEAR(c.Y, y, 1e-9) << what;
}

// Takes nine values, row by row, so {a,b,c, d,e,f, g,h,i} is checked as M[0][0..2], M[1][0..2],
// M[2][0..2].
void ExpectTransform(const TTransform2D& t, std::initializer_list<double> values, const char* what) {
  auto it = values.begin();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t.M[i][j], *it++, 1e-12) << what << " M[" << i << "][" << j << "]";
}

// W = 0 marks a direction, and W = 1 is already Cartesian, so both come back unchanged. Only other
// W values are divided out.
TEST(Geometry, CartesianFormDividesOnlyWhenWIsNeitherZeroNorOne) {
  EXPECT_EQ(CartesianPoint2D({4, 6, 0}), (TPoint2D{4, 6, 0}));
  EXPECT_EQ(CartesianPoint2D({4, 6, 1}), (TPoint2D{4, 6, 1}));
  EXPECT_EQ(CartesianPoint2D({4, 6, 2}), (TPoint2D{2, 3, 1}));
  // Points compare by position, not by stored values, so (2, 2, 2) equals (1, 1, 1).
  EXPECT_TRUE(IsSamePoint2D({2, 2, 2}, {1, 1, 1}));
  EXPECT_TRUE(IsSamePoint2D({2, 2, 2}, {2, 2, 2}));
  EXPECT_FALSE(IsSamePoint2D({2, 2, 2}, {2, 2, 1}));
  EXPECT_EQ(ReorderRect2D(Rect2D(5, 1, 2, 7)), Rect2D(2, 1, 5, 7));
  // The corner (10, 2, 2) is divided to (5, 1) before the corners are ordered.
  EXPECT_EQ(ReorderRect2D({{10, 2, 2}, {0, 0, 1}}), Rect2D(0, 0, 5, 1));
  EXPECT_EQ(EnlargeRect2D(Rect2D(0, 0, 2, 2), 1), Rect2D(-1, -1, 3, 3));
  EXPECT_NEAR(RadToDeg(kPi / 2), 90, 1e-12);
}

// Ties go to the even integer: 2.5 to 2, 3.5 to 4, -0.5 to 0, -1.5 to -2.
TEST(Geometry, ScreenConversionsRoundHalfToEven) {
  EXPECT_EQ(Point2DToPoint(Point2D(2.5, 3.5)), (platform::Point{2, 4}));
  EXPECT_EQ(Point2DToPoint(Point2D(-0.5, -1.5)), (platform::Point{0, -2}));
  // (5, 7, 2) is first divided to (2.5, 3.5), then rounded to (2, 4).
  EXPECT_EQ(Point2DToPoint({5, 7, 2}), (platform::Point{2, 4}));
  // Far-off points (a deep zoom) stay within the integers instead of overflowing.
  EXPECT_EQ(Point2DToPoint(Point2D(1e30, -1e30)), (platform::Point{1000000000, -1000000000}));
  // A NaN coordinate becomes 0, and the other coordinate is unaffected.
  EXPECT_EQ(Point2DToPoint(Point2D(NAN, 1)), (platform::Point{0, 1}));
  // The corners are reordered while rounding: X 1.5 and 10.5 become 2 and 10, and Y runs from 2 to
  // 8.
  EXPECT_EQ(Rect2DToRect(Rect2D(10.5, 8, 1.5, 2)), (platform::Rect{2, 2, 10, 8}));
  EXPECT_EQ(RectToRect2D(platform::Rect{1, 2, 3, 4}), Rect2D(1, 2, 3, 4));
}

// The default tolerance is 5e-05, so 1.00004 (off by 4e-05) counts as 1.0 and 1.0001 does not.
TEST(Geometry, TolerantComparisonsReadTheOneSettableTolerance) {
  EXPECT_DOUBLE_EQ(GeometryTolerance(), 5e-05);
  EXPECT_TRUE(IsSameFloat(1.0, 1.00004));
  EXPECT_FALSE(IsSameFloat(1.0, 1.0001));
  // "Greater or same" also accepts a value slightly above, within the tolerance.
  EXPECT_TRUE(IsGreaterOrSame(1.0, 1.00004));
  EXPECT_TRUE(IsGreaterOrSame(2.0, 1.0));
  EXPECT_FALSE(IsGreaterOrSame(1.0, 2.0));
  // Changing the global tolerance affects every tolerant comparison until it is set again.
  SetGeometryTolerance(0.1);
  EXPECT_TRUE(IsSameFloat(1.0, 1.05));
  EXPECT_TRUE(IsSameVector2D({1, 1}, {1.05, 0.95}));
  // Restores the default so later tests see 5e-05; without this, 1.0 and 1.05 would still count as
  // equal.
  SetGeometryTolerance(5e-05);
  EXPECT_FALSE(IsSameFloat(1.0, 1.05));
  // Uses its own tolerance of 0.01, so a difference of 0.02 counts as different whatever the
  // global value is.
  EXPECT_TRUE(IsDifferentTol(0.01, 1, 1.02));
  EXPECT_FALSE(IsSameTransform2D(Translate2D(0, 1e-12), IdentityTransform2D)) << "no tolerance for transforms";
}

TEST(Geometry, MeasuresAnglesAndSweeps) {
  // Parallel vectors can round the cosine above 1: no NaN.
  const double a = VectorAngle2D({2, 3}, {4, 6});
  EXPECT_FALSE(std::isnan(a));
  EXPECT_NEAR(a, 0, 1e-7);
  EXPECT_FALSE(std::isnan(VectorAngle2D({2, 3}, {-4, -6})));
  EXPECT_NEAR(VectorAngle2D({1, 0}, {0, 5}), kPi / 2, 1e-12);
  // A zero-length vector gives an angle of 0 rather than NaN.
  EXPECT_EQ(VectorAngle2D({0, 0}, {1, 1}), 0);

  const std::vector<double> v{5, 3, 3};
  // On a tie the first smallest index wins: 3 appears at index 1 and 2, and the answer is 1.
  EXPECT_EQ(MinIndex(v), 1);
  const std::vector<double> big{1e8, 2e8};
  EXPECT_EQ(MinIndex(big), 0);
  const std::vector<double> last{9, 8, 7};
  EXPECT_EQ(MinIndex(last), 2);

  // A positive direction sweeps counter-clockwise from start to end: 0 to pi/2 gives pi/2, while
  // direction -1 gives the rest of the circle, 3pi/2.
  EXPECT_NEAR(ArcSweep2D(0, kPi / 2, 1), kPi / 2, 1e-12);
  EXPECT_NEAR(ArcSweep2D(0, kPi / 2, -1), 3 * kPi / 2, 1e-12);
  // Equal start and end angles mean a full circle, 2pi, not zero.
  EXPECT_NEAR(ArcSweep2D(1, 1, 1), 2 * kPi, 1e-12);
  EXPECT_NEAR(ArcSweepFlag2D(kPi / 2, 0, true), kPi / 2, 1e-12);

  // The origin is 0, and the axes number 1 to 4 counter-clockwise from +X.
  EXPECT_EQ(Quadrant2D({0, 0}), 0);
  EXPECT_EQ(Quadrant2D({1, 0}), 1);
  EXPECT_EQ(Quadrant2D({0, 1}), 2);
  EXPECT_EQ(Quadrant2D({-1, 0}), 3);
  EXPECT_EQ(Quadrant2D({0, -1}), 4);
  // "Right" is taken looking from the first point toward the second. A point on the line is not to
  // the right.
  EXPECT_TRUE(IsRightOfLine2D(Point2D(1, -1), Point2D(0, 0), Point2D(2, 0)));
  EXPECT_FALSE(IsRightOfLine2D(Point2D(1, 1), Point2D(0, 0), Point2D(2, 0)));
  EXPECT_FALSE(IsRightOfLine2D(Point2D(1, 0), Point2D(0, 0), Point2D(2, 0)));

  EXPECT_DOUBLE_EQ(PointDistance2D(Point2D(0, 0), Point2D(3, 4)), 5);
  // (6, 8, 2) is measured as stored, giving sqrt(36 + 64) = 10. The Cartesian version uses (3, 4)
  // and gives 5.
  EXPECT_DOUBLE_EQ(PointDistance2D({0, 0, 1}, {6, 8, 2}), 10) << "as stored, no division by W";
  EXPECT_DOUBLE_EQ(CartesianDistance2D({0, 0, 1}, {6, 8, 2}), 5);
  EXPECT_EQ(NormalizeVector2D({0, 0}), (TVector2D{0, 0}));
  const TVector2D r = RotateVector2D({1, 0}, kPi / 2);
  EXPECT_NEAR(r.X, 0, 1e-12);
  EXPECT_NEAR(r.Y, 1, 1e-12);
}

TEST(Geometry, TransformsProductsInversesAndMirrors) {
  // Row vectors: the left factor applies first.
  const TTransform2D ts = MultiplyTransform2D(Translate2D(1, 2), Scale2D(2, 3));
  ExpectPoint(TransformPoint2D(Point2D(1, 1), ts), 4, 9, "translate then scale");
  const TTransform2D st = MultiplyTransform2D(Scale2D(2, 3), Translate2D(1, 2));
  ExpectPoint(TransformPoint2D(Point2D(1, 1), st), 3, 5, "scale then translate");
  // The translation row is scaled too: (1, 2) times (2, 3) gives the bottom row (2, 6, 1).
  ExpectTransform(ts, {2, 0, 0, 0, 3, 0, 2, 6, 1}, "affine product");

  // A projective factor takes the full product; compare with the written-out one.
  TTransform2D p;
  // A nonzero entry in the last column makes the matrix projective.
  p.M[0][2] = 0.5;
  p.M[2][2] = 2;
  const TTransform2D pr = MultiplyTransform2D(Translate2D(1, 2), p);
  // The bottom row is (1, 2, 1) times p: the third entry is 1 * 0.5 + 1 * 2 = 2.5.
  ExpectTransform(pr, {1, 0, 0.5, 0, 1, 0, 1, 2, 2.5}, "projective product");
  const TPoint2D q = TransformPoint2D(Point2D(1, 1), pr);
  // (1, 1, 1) times column 2, which is (0.5, 0, 2.5), gives W = 3, and the result is not divided
  // back to W = 1.
  EXPECT_DOUBLE_EQ(q.W, 3) << "W is kept as computed";

  ExpectPoint(TransformPoint2D(Point2D(1, 0), Rotate2D(kPi / 2)), 0, 1, "rotation is counter-clockwise");
  // Mirror 0 negates Y, 1 negates X and 2 negates both. Any other mode, as 3 shows, gives the
  // identity.
  ExpectPoint(TransformPoint2D(Point2D(2, 3), Mirror2D(0)), 2, -3, "mirror 0");
  ExpectPoint(TransformPoint2D(Point2D(2, 3), Mirror2D(1)), -2, 3, "mirror 1");
  ExpectPoint(TransformPoint2D(Point2D(2, 3), Mirror2D(2)), -2, -3, "mirror 2");
  EXPECT_TRUE(IsSameTransform2D(Mirror2D(3), IdentityTransform2D));

  // A singular matrix has no inverse, and the identity is returned in its place.
  EXPECT_TRUE(IsSameTransform2D(InvertTransform2D(Scale2D(0, 0)), IdentityTransform2D));
  // Rows 0 and 1 are both (1, 1, 1), so the determinant is exactly 0.
  TTransform2D singular;
  singular.M[0][2] = 1;
  singular.M[1][2] = 1;
  singular.M[0][0] = singular.M[1][0] = 1;
  singular.M[0][1] = singular.M[1][1] = 1;
  EXPECT_EQ(DetTransform2D(singular), 0);
  EXPECT_TRUE(IsSameTransform2D(InvertTransform2D(singular), IdentityTransform2D));

  // Rotation, a mirroring scale and a move combined must cancel with their inverse to within
  // 1e-12.
  const TTransform2D m = MultiplyTransform2D(MultiplyTransform2D(Rotate2D(0.7), Scale2D(2, -3)), Translate2D(5, -4));
  const TTransform2D id = MultiplyTransform2D(m, InvertTransform2D(m));
  ExpectTransform(id, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "affine inverse");
  const TTransform2D pid = MultiplyTransform2D(pr, InvertTransform2D(pr));
  ExpectTransform(pid, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "projective inverse");
  EXPECT_DOUBLE_EQ(DetTransform2D(Scale2D(2, 3)), 6);

  // Rotating the square 0..2 by 45 degrees sends (2, 0) to (sqrt2, sqrt2), (0, 2) to (-sqrt2,
  // sqrt2) and (2, 2) to (0, 2sqrt2). The box is taken around these corners.
  const TRect2D box = TransformBoundingBox2D(Rect2D(0, 0, 2, 2), Rotate2D(kPi / 4));
  EXPECT_NEAR(box.First.X, -std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(box.First.Y, 0, 1e-12);
  EXPECT_NEAR(box.Second.X, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(box.Second.Y, 2 * std::sqrt(2.0), 1e-12);

  double start = 0, end = kPi / 2;
  // Mirroring in Y negates the angles, so the end angle pi/2 becomes -pi/2.
  TransformArcAngles(Point2D(1, 1), Mirror2D(0), start, end, 2);
  EXPECT_NEAR(start, 0, 1e-12);
  EXPECT_NEAR(end, -kPi / 2, 1e-12);
}

// Whether a transform keeps circles round, its inverse and the distance to a segment hold at any
// scale: a view 1e200 units wide, a curve scaled 1e200 or 1e-200 times.
TEST(Geometry, TransformsAndDistancesHoldAtAnyScale) {
  // M[1][0] = 0.5 adds half of Y to X, so a circle would become an ellipse.
  TTransform2D sheared = IdentityTransform2D;
  sheared.M[1][0] = 0.5;
  TTransform2D projective = IdentityTransform2D;
  projective.M[0][2] = 0.1;
  const struct {
    const char* what;
    TTransform2D m;
    bool round;
  } transforms[] = {
      {"identity", IdentityTransform2D, true},
      {"moved and turned", MultiplyTransform2D(Rotate2D(0.7), Translate2D(5, -4)), true},
      {"mirrored", Mirror2D(1), true},
      {"scaled 1e200 times and turned", MultiplyTransform2D(Scale2D(1e200, 1e200), Rotate2D(2)), true},
      {"scaled 1e-200 times, mirrored and turned", MultiplyTransform2D(Scale2D(1e-200, -1e-200), Rotate2D(1)), true},
      {"scaled 2 x 1", Scale2D(2, 1), false},
      {"scaled 1e200 x 2e200", Scale2D(1e200, 2e200), false},
      {"sheared", sheared, false},
      {"projective", projective, false},
      {"scaled to nothing", Scale2D(0, 0), false},
  };
  for (const auto& t : transforms) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(KeepsCirclesRound2D(t.m), t.round);
    // Transforms with no inverse, here the scale to nothing, have no round trip to check.
    if (!IsInvertibleTransform2D(t.m)) continue;
    // The inverse brings a point back, however small the determinant.
    const TPoint2D p = Point2D(3, -2);
    ExpectPoint(TransformPoint2D(TransformPoint2D(p, t.m), InvertTransform2D(t.m)), 3, -2, "back again");
  }
  EXPECT_FALSE(IsInvertibleTransform2D(Scale2D(0, 0)));
  // The determinant 1e-200 * 1e-200 underflows in a double, yet the matrix still counts as
  // invertible.
  EXPECT_TRUE(IsInvertibleTransform2D(Scale2D(1e-200, 1e-200)));
  // Views on 800 x 600 pixels, some with a subnormal determinant (1e160 to 6e163 units wide):
  // a pixel goes back to its drawing point within a billionth of a pixel.
  for (const double width : {1e3, 1e150, 1e160, 1e162, 3e163, 6e163, 1e200}) {
    SCOPED_TRACE(width);
    // The window is square while the screen is 4:3, so the window is widened before the view is
    // built.
    TRect2D window = Rect2D(-width / 4, -width / 8, width, width);
    const TTransform2D view = BuildViewTransform2D(window, platform::Rect{0, 0, 800, 600}, 1);
    const TTransform2D back = InvertTransform2D(view);
    for (const TPoint2D& pixel : {Point2D(0, 0), Point2D(799, 599), Point2D(412.5, 37)}) {
      ExpectPoint(TransformPoint2D(TransformPoint2D(pixel, back), view), pixel.X, pixel.Y, "the pixel again");
    }
  }

  // A segment 1e200 long: the squares of its length are no number.
  double d = 0;
  // Squaring 1e200 would overflow, yet the distance still comes out as 3e199.
  EXPECT_TRUE(PointSegmentDistance2D(Point2D(5e199, 3e199), Point2D(0, 0), Point2D(1e200, 0), d));
  EXPECT_NEAR(d / 3e199, 1, 1e-12);
  EXPECT_FALSE(PointSegmentDistance2D(Point2D(2e200, 0), Point2D(0, 0), Point2D(1e200, 0), d)) << "beyond its end";
  EXPECT_EQ(d, kNoDistance);
  // Two points 5e200 apart, within an aperture as wide.
  EXPECT_TRUE(IsPointNearPoint2D(Point2D(0, 0), Point2D(3e200, -4e200), 1e201, d));
  EXPECT_NEAR(d / 5e200, 1, 1e-12);
}

// The screen is 2:1. With aspect 1 the 100 x 100 window is widened to 200 x 100 and mapped at
// scale 1 with Y flipped.
TEST(Geometry, ViewTransformMapsTheWindowOntoTheScreen) {
  const platform::Rect screen{0, 0, 200, 100};
  TRect2D window = Rect2D(0, 0, 100, 100);
  TTransform2D v = BuildViewTransform2D(window, screen, 1);
  EXPECT_EQ(window, Rect2D(0, 0, 200, 100)) << "widened to the screen's shape";
  // The window origin (0, 0) lands at (-0.5, 99.5), half a pixel outside the first column and on
  // the bottom row.
  ExpectTransform(v, {1, 0, 0, 0, -1, 0, -0.5, 99.5, 1}, "aspect 1");

  window = Rect2D(0, 0, 100, 100);
  // With aspect 0 the axes scale on their own: 2 in X and 1 in Y, and the window keeps its size.
  v = BuildViewTransform2D(window, screen, 0);
  EXPECT_EQ(window, Rect2D(0, 0, 100, 100)) << "aspect 0 keeps the window";
  ExpectTransform(v, {2, 0, 0, 0, -1, 0, -0.5, 99.5, 1}, "aspect 0");
  // (100, 100) maps to (2 * 100 - 0.5, -100 + 99.5) = (199.5, -0.5).
  ExpectPoint(TransformPoint2D(Point2D(100, 100), v), 199.5, -0.5, "top right corner");

  window = Rect2D(0, 0, 100, 50);
  BuildViewTransform2D(window, platform::Rect{0, 0, 100, 100}, 1);
  EXPECT_EQ(window, Rect2D(0, 0, 100, 100)) << "square screen makes the window square";

  // The extents of one horizontal or vertical line: the screen's shape gives the missing extent.
  window = Rect2D(0, 0, 100, 0);
  v = BuildViewTransform2D(window, screen, 1);
  EXPECT_EQ(window, Rect2D(0, 0, 100, 50)) << "a flat window is widened";
  ExpectTransform(v, {2, 0, 0, 0, -2, 0, -0.5, 99.5, 1}, "flat window");
  // The corners are unordered and the width is 0. A height of 10 gets a width of 20, so the window
  // becomes 3..23 by 0..10.
  window = Rect2D(3, 10, 3, 0);
  v = BuildViewTransform2D(window, screen, 1);
  EXPECT_EQ(window, Rect2D(3, 0, 23, 10)) << "a window without width is widened";
  ExpectPoint(TransformPoint2D(Point2D(3, 10), v), -0.5, -0.5, "top left corner of the widened window");

  // A window or screen without extent: no infinities.
  window = Rect2D(5, 5, 5, 5);
  v = BuildViewTransform2D(window, screen, 1);
  EXPECT_TRUE(IsSameTransform2D(v, IdentityTransform2D));
  window = Rect2D(0, 0, 10, 10);
  v = BuildViewTransform2D(window, platform::Rect{0, 0, 0, 0}, 1);
  EXPECT_TRUE(IsSameTransform2D(v, IdentityTransform2D));
  EXPECT_EQ(window, Rect2D(0, 0, 10, 10));
}

// The results seen here mean: 1 start moved, 2 end moved, 3 both moved, 4 wholly outside, 8 wholly
// inside. The ends are changed only when clipped.
TEST(Geometry, ClippingAgainstARectangle) {
  const TRect2D r = Rect2D(0, 0, 10, 10);
  TPoint2D a = Point2D(-5, 5), b = Point2D(15, 5);
  EXPECT_EQ(ClipSegment2D(r, a, b), 3);
  ExpectPoint(a, 0, 5, "crossing start");
  ExpectPoint(b, 10, 5, "crossing end");

  a = Point2D(2, 3);
  b = Point2D(8, 7);
  EXPECT_EQ(ClipSegment2D(r, a, b), 8);
  EXPECT_EQ(a, Point2D(2, 3));
  EXPECT_EQ(b, Point2D(8, 7));

  a = Point2D(12, 0);
  b = Point2D(15, 10);
  // The whole segment lies right of the rectangle, so it is rejected with its ends unchanged.
  EXPECT_EQ(ClipSegment2D(r, a, b), 4);
  EXPECT_EQ(a, Point2D(12, 0));
  EXPECT_EQ(b, Point2D(15, 10));

  a = Point2D(5, 5);
  b = Point2D(5, 20);
  EXPECT_EQ(ClipSegment2D(r, a, b), 2);
  ExpectPoint(b, 5, 10, "leaving through the top");
  a = Point2D(5, -10);
  b = Point2D(5, 5);
  EXPECT_EQ(ClipSegment2D(r, a, b), 1);
  ExpectPoint(a, 5, 0, "entering through the bottom");

  a = b = Point2D(3, 3);
  EXPECT_EQ(ClipSegment2D(r, a, b), 8) << "a point inside";
  a = b = Point2D(30, 3);
  EXPECT_EQ(ClipSegment2D(r, a, b), 4) << "a point outside";
  // The start (-10, 10, 2) is the point (-5, 5), so it is clipped at X = 0 just like the Cartesian
  // case.
  a = {-10, 10, 2};  // (-5, 5) in homogeneous form
  b = Point2D(15, 5);
  EXPECT_EQ(ClipSegment2D(r, a, b), 3);
  ExpectPoint(a, 0, 5, "homogeneous end");

  a = Point2D(5, -5);
  b = Point2D(5, 15);
  // The vertical segment at X = 5 is inside the X bounds but crosses both Y bounds.
  EXPECT_EQ(ClipSegmentX2D(r, a, b), 8) << "only the X bounds";
  EXPECT_EQ(ClipSegmentY2D(r, a, b), 3) << "only the Y bounds";

  // The outcode bits seen here: 1 left, 2 below, 4 right, 8 above.
  EXPECT_EQ(ClipCode2D(r, Point2D(-1, 11)), 1 | 8);
  EXPECT_EQ(ClipCode2D(r, Point2D(11, -1)), 4 | 2);
  // The border counts as inside: (10, 0) is a corner.
  EXPECT_TRUE(IsPointInRect2D(Point2D(10, 0), r));
  EXPECT_TRUE(IsBoxInBox2D(Rect2D(1, 1, 9, 9), r));
  EXPECT_FALSE(IsBoxInBox2D(Rect2D(1, 1, 11, 9), r));
  EXPECT_TRUE(BoxOverlaps2D(Rect2D(9, 9, 20, 20), r));
  // Neither corner of the strip is inside r, yet the two boxes still overlap.
  EXPECT_TRUE(BoxOverlaps2D(Rect2D(-5, 5, 15, 6), r)) << "crossing with both corners outside";
  EXPECT_FALSE(BoxOverlaps2D(Rect2D(11, 0, 20, 20), r));
  // Corners are reordered first: (5, 5, 1, 1) spans 1..5, and the union with 3..4 by -2..0 is 1..5
  // by -2..5.
  EXPECT_EQ(UnionRect2D(Rect2D(5, 5, 1, 1), Rect2D(3, -2, 4, 0)), Rect2D(1, -2, 5, 5));

  // The point is snapped onto the horizontal or vertical line through the base, whichever is
  // closer: (10, 1) has the larger change in X, so Y becomes 0.
  TPoint2D o = Point2D(10, 1);
  OrthoPoint2D(Point2D(0, 0), o);
  EXPECT_EQ(o, Point2D(10, 0));
  o = Point2D(1, 10);
  OrthoPoint2D(Point2D(0, 0), o);
  EXPECT_EQ(o, Point2D(0, 10));
}

TEST(Geometry, HitTestsAgainstOutlines) {
  double d = 0;
  EXPECT_TRUE(PointSegmentDistance2D(Point2D(5, 3), Point2D(0, 0), Point2D(10, 0), d));
  EXPECT_DOUBLE_EQ(d, 3);
  // A point beyond the segment's end gives false and sets d to kNoDistance.
  EXPECT_FALSE(PointSegmentDistance2D(Point2D(11, 0), Point2D(0, 0), Point2D(10, 0), d));
  EXPECT_EQ(d, kNoDistance);
  EXPECT_FALSE(PointSegmentDistance2D(Point2D(0, 0), Point2D(1, 1), Point2D(1, 1), d)) << "degenerate segment";
  EXPECT_TRUE(IsPointNearPoint2D(Point2D(0, 0), Point2D(1, 1), 1, d));
  EXPECT_NEAR(d, std::sqrt(2.0), 1e-12);
  EXPECT_FALSE(IsPointNearPoint2D(Point2D(0, 0), Point2D(1.5, 0), 1, d));

  const TPoint2D square[] = {Point2D(0, 0), Point2D(10, 0), Point2D(10, 10), Point2D(0, 10)};
  // (5, 0.5) is 0.5 from the bottom side, within the aperture of 1.
  EXPECT_EQ(PolylinePick2D(square, 4, Point2D(5, 0.5), false, IdentityTransform2D, 1, d), PICK_ONOBJECT);
  EXPECT_DOUBLE_EQ(d, 0.5);
  // (0.5, 5) lies only near the side from (0, 10) to (0, 0).
  EXPECT_EQ(PolylinePick2D(square, 4, Point2D(0.5, 5), false, IdentityTransform2D, 1, d), PICK_NOOBJECT)
      << "the closing side belongs only to a closed outline";
  EXPECT_EQ(PolylinePick2D(square, 4, Point2D(0.5, 5), true, IdentityTransform2D, 1, d), PICK_ONOBJECT);
  // An outline with zero points is never hit.
  EXPECT_EQ(PolylinePick2D(square, 0, Point2D(0, 0), true, IdentityTransform2D, 1, d), PICK_NOOBJECT);
  // The object's transform moves the outline before the test.
  EXPECT_EQ(PolylinePick2D(square, 4, Point2D(105, 0.5), false, Translate2D(100, 0), 1, d), PICK_ONOBJECT);

  // A point inside the polygon reports the aperture as its distance.
  EXPECT_EQ(PolygonPick2D(square, 4, Point2D(5, 5), IdentityTransform2D, 1, d), PICK_INOBJECT);
  EXPECT_EQ(d, 1) << "inside answers the aperture";
  EXPECT_EQ(PolygonPick2D(square, 4, Point2D(9.8, 5), IdentityTransform2D, 1, d), PICK_ONOBJECT);
  EXPECT_NEAR(d, 0.2, 1e-12);
  EXPECT_EQ(PolygonPick2D(square, 4, Point2D(20, 5), IdentityTransform2D, 1, d), PICK_NOOBJECT);
  EXPECT_EQ(d, kNoDistance);
  // Scaling by 0.1 shrinks the square to 0..1, so (5, 5) is far outside the aperture of 0.1.
  EXPECT_EQ(PolygonPick2D(square, 4, Point2D(5, 5), Scale2D(0.1, 0.1), 0.1, d), PICK_NOOBJECT);

  // The ray runs from the point toward +X: from (0, 5) it meets the edge at X = 3, but from (4, 5)
  // it does not.
  EXPECT_TRUE(RayCrossesEdge2D(Point2D(0, 5), Point2D(3, 0), Point2D(3, 10)));
  EXPECT_FALSE(RayCrossesEdge2D(Point2D(4, 5), Point2D(3, 0), Point2D(3, 10)));
  // A point level with the edge's upper end does not count as crossing, so a shared vertex is
  // counted once.
  EXPECT_FALSE(RayCrossesEdge2D(Point2D(0, 10), Point2D(3, 0), Point2D(3, 10))) << "upper end excluded";
  EXPECT_FALSE(RayCrossesEdge2D(Point2D(0, 0), Point2D(0, 0), Point2D(5, 0))) << "horizontal edge";
}

}  // namespace
}  // namespace cad
