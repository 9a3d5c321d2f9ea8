/*
 * Checks the corner constructions that join two picked objects. TrimCorner2D cuts or extends both
 * objects to where they meet. FilletCorner2D adds an arc of the fillet radius, TangentArc2D adds
 * an arc of the tangent arc radius, and ExtendToCorner2D grows only the first object. Each case
 * builds objects, makes a pick from two IDs and the points they were picked at, and reads the
 * drawing back through Lines, Arcs and Objects. The pick points decide which side of a crossing is
 * kept and which end moves. Anything a command cannot do must leave the drawing as it was, with
 * Message giving the reason.
 */
#include "cad/corner2d.h"

#include <array>
#include <functional>
#include <string>

#include "cad/break2d.h"
#include "construction_test_support.h"
#include "drawing_test_support.h"

namespace cad {
namespace {

class Corner2DTest : public ConstructionTest {
 protected:
  // A three-point polyline with a corner at (4, 0). The corner commands refuse it, while two-point
  // polylines are cut like lines.
  int32_t AddPolyline3() {
    const TPoint2D points[] = {Point2D(0, 0), Point2D(4, 0), Point2D(4, -4)};
    return drawing.AddObject(-1, std::make_unique<TPolyline2D>(-1, points))->ID;
  }
  int32_t AddPolyline(double x1, double y1, double x2, double y2) {
    const TPoint2D points[] = {Point2D(x1, y1), Point2D(x2, y2)};
    return drawing.AddObject(-1, std::make_unique<TPolyline2D>(-1, points))->ID;
  }
};

TEST_F(Corner2DTest, TwoLines) {
  enum { kTrim, kArcTrimmed, kArcOnly };
  const struct {
    double aEnd, bStart;  // A (0,0)-(aEnd,0), B (5,bStart)-(5,5), picked at (2,0) and (5,3)
    bool polylines;
    int command;
    double fillet;  // the fillet radius; the tangent arc's radius is 1
    TPoint2D a1, b0;
    double arcRadius;  // 0: no arc
    bool fullArc;
    const char* what;
  } cases[] = {
      {10, -5, false, kTrim, 10, Point2D(5, 0), Point2D(5, 0), 0, false, "crossing lines trimmed; the radius adds no arc"},
      {4, 1, false, kTrim, 0, Point2D(5, 0), Point2D(5, 0), 0, false, "lines that do not reach each other extended"},
      {4, 1, true, kTrim, 0, Point2D(5, 0), Point2D(5, 0), 0, false, "two-point polylines, no fillet radius: the corner"},
      {10, -5, true, kTrim, 2, Point2D(3, 0), Point2D(5, 2), 2, false, "two-point polylines get the fillet arc"},
      {10, -5, false, kArcTrimmed, 10, Point2D(4, 0), Point2D(5, 1), 1, false, "trimmed to the tangent arc"},
      {10, -5, false, kArcOnly, 10, Point2D(10, 0), Point2D(5, -5), 1, true, "a full tangent circle, lines unchanged"},
      {10, -5, true, kArcOnly, 2, Point2D(3, 0), Point2D(5, 2), 2, false,
       "polylines: the fillet of the fillet radius, trimmed whatever the switch"},
  };
  for (const auto& c : cases) {
    drawing.ClearObjects();
    // A fake viewport is attached so the case can check that the command repainted. It is removed
    // before the drawing is read back.
    FakeViewport view;
    drawing.AddViewport(&view);
    const int32_t a = c.polylines ? AddPolyline(0, 0, c.aEnd, 0) : AddLine(0, 0, c.aEnd, 0);
    const int32_t b = c.polylines ? AddPolyline(5, c.bStart, 5, 5) : AddLine(5, c.bStart, 5, 5);
    const TTwoObjectPick pick = Pick(a, b, Point2D(2, 0), Point2D(5, 3));
    // The tangent arc radius is 1 and the fillet radius varies by case. The third field asks the
    // tangent arc to trim and is set only for kArcTrimmed.
    const TConstructionSettings settings{c.fillet, 1, c.command == kArcTrimmed};
    const TConstructionResult done = (c.command == kTrim ? TrimCorner2D : TangentArc2D)(drawing, pick, settings);
    EXPECT_TRUE(done.Changed) << c.what;
    EXPECT_EQ(done.Message, "") << c.what;
    EXPECT_GT(view.repaints, 0) << c.what;
    drawing.RemoveViewport(&view);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << c.what;
    EXPECT_EQ(lines[0].ID, a) << c.what;
    EXPECT_EQ(lines[1].ID, b) << c.what;
    ExpectPoint(lines[0].P0, 0, 0, c.what);
    ExpectPoint(lines[0].P1, c.a1.X, c.a1.Y, c.what);
    ExpectPoint(lines[1].P0, c.b0.X, c.b0.Y, c.what);
    ExpectPoint(lines[1].P1, 5, 5, c.what);
    const auto arcs = Arcs();
    ASSERT_EQ(arcs.size(), c.arcRadius > 0 ? 1u : 0u) << c.what;
    if (arcs.empty()) continue;
    // For radius r, the arc in the corner of y = 0 and x = 5 is centred at (5 - r, r) and touches
    // A at (5 - r, 0) and B at (5, r). With r = 2 that gives (3, 2), (3, 0) and (5, 2).
    ExpectPoint(arcs[0].Arc.Centre, 5 - c.arcRadius, c.arcRadius, c.what);
    EXPECT_NEAR(arcs[0].Arc.Radius, c.arcRadius, 1e-9) << c.what;
    // Going from start 3 pi / 2 (below the centre) to end 0 (right of it) is the quarter turn
    // between the two tangent points. A full circle has both angles at 0.
    ExpectAngle(arcs[0].Arc.StartAngle, c.fullArc ? 0 : 3 * kPi / 2, c.what);
    ExpectAngle(arcs[0].Arc.EndAngle, 0, c.what);
  }
}

// Fillet: the tangent arc of the fillet radius with both objects trimmed to it (the plain corner
// without a radius). Extend: only the first object changes, and only by growing. Whatever they leave
// as it was, they and Trim say why.
TEST_F(Corner2DTest, FilletAndExtend) {
  enum { kFillet, kExtend, kTrim };
  // The point at angle pi - 0.3 on the circle of radius 3 round (10, 0), to the left of its
  // centre, used as the click on that circle.
  const double c = 10 - 3 * std::cos(0.3), s = 3 * std::sin(0.3);  // a point of the circle (10, 0) r 3
  const struct {
    std::function<std::array<int32_t, 2>()> make;
    TPoint2D at0, at1;
    int command;
    double radius;
    bool changed;
    std::string why;
    std::vector<std::array<double, 4>> lines;  // every line after, in order
    std::vector<std::array<double, 3>> arcs;   // centre and radius of every arc or circle after
    const char* what;
  } cases[] = {
      {[this] { return std::array{AddLine(0, 0, 10, 0), AddLine(5, -5, 5, 5)}; }, Point2D(2, 0), Point2D(5, 3),
       kFillet, 2, true, "", {{0, 0, 3, 0}, {5, 2, 5, 5}}, {{3, 2, 2}}, "crossing lines: the arc, both trimmed to it"},
      {[this] { return std::array{AddLine(0, 0, 4, 0), AddLine(5, 1, 5, 5)}; }, Point2D(2, 0), Point2D(5, 3),
       kFillet, 0.5, true, "", {{0, 0, 4.5, 0}, {5, 0.5, 5, 5}}, {{4.5, 0.5, 0.5}}, "lines apart: both reach the arc"},
      {[this] { return std::array{AddLine(0, 0, 10, 0), AddLine(5, -5, 5, 5)}; }, Point2D(2, 0), Point2D(5, 3),
       kFillet, 0, true, "", {{0, 0, 5, 0}, {5, 0, 5, 5}}, {}, "radius 0: the corner"},
      {[this] { return std::array{AddLine(0, 0, 4, 0), AddLine(5, -5, 5, 5)}; }, Point2D(2, 0), Point2D(5, 3),
       kExtend, 0, true, "", {{0, 0, 5, 0}, {5, -5, 5, 5}}, {}, "a short line grows to the other; that one stays"},
      {[this] { return std::array{AddLine(6, 0, 10, 0), AddLine(5, -5, 5, 5)}; }, Point2D(8, 0), Point2D(5, 3),
       kExtend, 0, true, "", {{5, 0, 10, 0}, {5, -5, 5, 5}}, {}, "its other end grows when that one is nearer"},
      {[this] { return std::array{AddLine(0, 0, 4, 0), AddCircle(10, 0, 3)}; }, Point2D(2, 0), Point2D(c, s),
       kExtend, 0, true, "", {{0, 0, 7, 0}}, {{10, 0, 3}}, "up to a circle, which stays a circle"},
      {[this] { return std::array{AddLine(0, 0, 10, 0), AddLine(5, -5, 5, 5)}; }, Point2D(2, 0), Point2D(5, 3),
       kExtend, 0, false, AlreadyReachesText(), {{0, 0, 10, 0}, {5, -5, 5, 5}}, {}, "a line crossing the other is not cut"},
      {[this] { return std::array{AddArc(0, 0, 3, 0, kPi / 2), AddLine(5, -5, 5, 5)}; }, Point2D(0, 3), Point2D(5, 3),
       kExtend, 0, false, ExtendWhatText(), {{5, -5, 5, 5}}, {{0, 0, 3}}, "an arc is not extended"},
      {[this] { return std::array{AddPolyline3(), AddLine(5, -5, 5, 5)}; }, Point2D(2, 0), Point2D(5, 3), kFillet, 1,
       false, CornerWhatText(), {{5, -5, 5, 5}}, {}, "a longer polyline has no fillet, and the fillet says so"},
      {[this] { return std::array{AddPolyline3(), AddLine(5, -5, 5, 5)}; }, Point2D(2, 0), Point2D(5, 3), kTrim, 0,
       false, CornerWhatText(), {{5, -5, 5, 5}}, {}, "nor has it a corner, and the trim says so"},
      {[this] { return std::array{AddArc(0, 0, 3, 0, kPi / 2), AddArc(10, 0, 3, 0, kPi / 2)}; }, Point2D(0, 3),
       Point2D(10, 3), kTrim, 0, false, NothingToBreakText(), {}, {{0, 0, 3}, {10, 0, 3}},
       "arcs apart: the trim breaks two arcs at their crossings, and there are none"},
  };
  // With radius 0.5, the arc between (0, 0)-(4, 0) and (5, 1)-(5, 5) is centred at (4.5, 0.5), so
  // both lines grow to reach it. An extend picked at (8, 0) moves the end at x = 6, the one nearer
  // the other line, to x = 5. A line extended to the circle stops at (7, 0), on the circle's near
  // side.
  for (const auto& k : cases) {
    drawing.ClearObjects();
    const auto ids = k.make();
    const TTwoObjectPick pick = Pick(ids[0], ids[1], k.at0, k.at1);
    // The expected arcs show the fillet using the case's radius and not the 7. The extend takes no
    // settings.
    const TConstructionResult done = k.command == kFillet ? FilletCorner2D(drawing, pick, {k.radius, 7, false})
                                     : k.command == kTrim ? TrimCorner2D(drawing, pick, {k.radius, 7, false})
                                                          : ExtendToCorner2D(drawing, pick);
    EXPECT_EQ(done.Changed, k.changed) << k.what;
    EXPECT_EQ(done.Message, k.why) << k.what;
    const auto lines = Lines();
    // Lines and Arcs read only lines, and only arcs or circles, so a refused three-point polyline
    // shows up in neither list.
    ASSERT_EQ(lines.size(), k.lines.size()) << k.what;
    for (size_t i = 0; i < lines.size(); ++i) {
      ExpectPoint(lines[i].P0, k.lines[i][0], k.lines[i][1], k.what);
      ExpectPoint(lines[i].P1, k.lines[i][2], k.lines[i][3], k.what);
    }
    const auto arcs = Arcs();
    ASSERT_EQ(arcs.size(), k.arcs.size()) << k.what;
    for (size_t i = 0; i < arcs.size(); ++i) {
      ExpectPoint(arcs[i].Arc.Centre, k.arcs[i][0], k.arcs[i][1], k.what);
      EXPECT_NEAR(arcs[i].Arc.Radius, k.arcs[i][2], 1e-9) << k.what;
    }
    // Extend changes only the first object, so the second must still be found under its own ID.
    if (k.command == kExtend) {
      EXPECT_NE(drawing.GetObject(ids[1]), nullptr) << k.what << ": the object reached keeps its ID";
    }
  }
  // The fillet's arc touches both lines at its ends: it runs a quarter turn from (3, 0) to (5, 2).
  drawing.ClearObjects();
  const int32_t a = AddLine(0, 0, 10, 0), b = AddLine(5, -5, 5, 5);
  ASSERT_TRUE(FilletCorner2D(drawing, Pick(a, b, Point2D(2, 0), Point2D(5, 3)), {2, 1, true}).Changed);
  const auto arcs = Arcs();
  ASSERT_EQ(arcs.size(), 1u);
  ExpectPoint(arcs[0].P0, 3, 0, "the arc starts where the first line ends");
  ExpectPoint(arcs[0].P1, 5, 2, "and ends where the second begins");
  EXPECT_NEAR(arcs[0].Arc.Sweep, kPi / 2, 1e-9);
}

TEST_F(Corner2DTest, NothingToDo) {
  const TPoint2D three[] = {Point2D(0, 0), Point2D(4, 0), Point2D(4, 4)};
  const int32_t a = AddLine(0, 0, 10, 0), b = AddLine(5, -5, 5, 5), parallel = AddLine(0, 2, 10, 2);
  const int32_t poly = drawing.AddObject(-1, std::make_unique<TPolyline2D>(-1, three))->ID;
  // Halving X in A's model transform leaves it running (0, 0)-(5, 0). The corner with B then falls
  // exactly on A's end, and a pick at x = 5.02 misses the object.
  drawing.GetObject(a)->SetModelTransform(Scale2D(0.5, 1));  // A runs (0,0)-(5,0)
  const struct {
    TTwoObjectPick pick;
    const char* what;
  } cases[] = {
      {Pick(a, parallel, Point2D(2, 0), Point2D(2, 2)), "parallel lines"},
      {Pick(a, b, Point2D(2, 0), Point2D(5, 0)), "second pick on the first line"},
      {Pick(a, b, Point2D(5.02, 0), Point2D(5, 3)), "A picked just beyond its end at the corner"},
      {Pick(poly, b, Point2D(2, 0), Point2D(5, 3)), "a polyline of three points"},
      {Pick(a, a, Point2D(2, 0), Point2D(3, 0)), "the same object twice"},
      {Pick(a, 99, Point2D(2, 0), Point2D(3, 0)), "an ID that no longer resolves"},
  };
  for (const auto& c : cases) {
    // Each pick is tried with two different sets of arguments, and neither set may change the
    // drawing.
    EXPECT_FALSE(CornerConstruction2D(drawing, c.pick, true, true, 1, 1).Changed) << c.what;
    EXPECT_FALSE(CornerConstruction2D(drawing, c.pick, false, true, 0, 0).Changed) << c.what;
    EXPECT_EQ(drawing.NumObjects(), 4) << c.what;
  }
  EXPECT_FALSE(CornerConstruction2D(drawing, Pick(a, b, Point2D(2, 0), Point2D(5, 3)), true, true, 0, 0).Changed)
      << "a tangent arc of no radius";
}

// Break too, which cuts two objects at their crossings wherever they are picked.
TEST_F(Corner2DTest, WhenNothingCanBeDoneTheDrawingStaysAndTheResultSaysWhy) {
  enum { kTrim, kArc, kBreak };
  // The path at y = 25 runs wholly above the frame, which stops at y = 10.
  const TPoint2D above[] = {Point2D(-5, 25), Point2D(0, 25), Point2D(15, 25)};  // a path above the frame below
  const auto add = [this](std::unique_ptr<TObject2D> object) { return drawing.AddObject(-1, std::move(object))->ID; };
  const struct {
    std::function<std::array<int32_t, 2>()> make;
    TPoint2D at0, at1;
    int command;
    std::string why;
    const char* what;
  } cases[] = {
      {[this] { return std::array{AddLine(0, 0, 10, 0), AddLine(0, 1, 10, 1 + 1e-7)}; },
       Point2D(5, 0), Point2D(5, 1), kTrim, FarCornerText(), "lines at a slope of 1e-8 meet at x = -1e8"},
      {[this] { return std::array{AddLine(0, 0, 10, 0), AddLine(0, 1, 10, 1 + 1e-7)}; },
       Point2D(5, 0), Point2D(5, 1), kArc, FarCornerText(), "the same with a tangent arc"},
      {[this] { return std::array{AddLine(0, 0, 10, 0), AddLine(0, 2, 10, 2)}; }, Point2D(5, 0),
       Point2D(5, 2), kTrim, ParallelLinesText(), "parallel lines"},
      {[this] { return std::array{AddLine(-20, 0, 20, 0), AddCircle(0, 10, 5)}; },
       Point2D(-15, 0), Point2D(-3, 6), kTrim, NoCrossingText(), "a line that does not reach the circle"},
      {[this] { return std::array{AddCircle(0, 10, 5), AddLine(-20, 0, 20, 0)}; },
       Point2D(-3, 6), Point2D(-15, 0), kTrim, NoCrossingText(), "the same picked the other way round"},
      {[this] { return std::array{AddCircle(0, 0, 1), AddCircle(20, 0, 1)}; }, Point2D(1, 0),
       Point2D(19, 0), kArc, NoTangentArcText(), "circles too far apart for the radius"},
      {[this] { return std::array{AddLine(-20, 0, 20, 0), AddCircle(0, 10, 5)}; },
       Point2D(-15, 0), Point2D(-3, 16), kArc, NoTangentArcText(), "a radius too small to bridge the gap"},
      {[&] { return std::array{AddLine(0, 0, 10, 0), add(std::make_unique<TPunto2D>(-1, Point2D(5, 0)))}; }, {}, {},
       kBreak, BreakWhatText(), "a break of a point, which it does not cut"},
      {[this] { return std::array{AddLine(0, 0, 10, 0), AddLine(0, 2, 10, 2)}; }, {}, {}, kBreak, NothingToBreakText(),
       "a break of parallel lines"},
      {[&] {
         return std::array{add(std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(10, 10))),
                           add(std::make_unique<TPolyline2D>(-1, above))};
       },
       {}, {}, kBreak, NothingToBreakText(), "a break of a path above a frame"},
  };
  // In the slope cases the second line rises 1e-7 over 10, a slope of 1e-8, so it meets y = 0 at x
  // = -1 / 1e-8 = -1e8 and the corner is refused as too far. The circle round (0, 10) of radius 5
  // comes no lower than y = 5, so y = 0 never reaches it. Unit circles 20 apart leave a gap of 18,
  // far more than an arc of radius 1 can bridge.
  for (const auto& c : cases) {
    drawing.ClearObjects();
    const auto ids = c.make();
    std::vector<std::string> before;
    // A snapshot of each object's ID, first X and last Y as text. Comparing it after the call
    // checks that nothing moved and that circles were not re-added under new IDs.
    for (const TCurve& curve : Objects()) before.push_back(std::to_string(curve.ID) + " " +
                                                           std::to_string(curve.P0.X) + " " + std::to_string(curve.P1.Y));
    const TTwoObjectPick pick = Pick(ids[0], ids[1], c.at0, c.at1);
    // Trim runs with default settings, and the tangent arc with radius 1 and trimming on.
    const TConstructionResult done = c.command == kTrim    ? TrimCorner2D(drawing, pick, {})
                                     : c.command == kBreak ? BreakAtCrossings2D(drawing, pick)
                                                           : TangentArc2D(drawing, pick, {0, 1, true});
    EXPECT_FALSE(done.Changed) << c.what;
    EXPECT_EQ(done.Message, c.why) << c.what;
    std::vector<std::string> after;
    for (const TCurve& curve : Objects()) after.push_back(std::to_string(curve.ID) + " " +
                                                          std::to_string(curve.P0.X) + " " + std::to_string(curve.P1.Y));
    EXPECT_EQ(after, before) << c.what << ": the drawing as it was, circles under their own IDs";
    for (int32_t id : ids) EXPECT_NE(drawing.GetObject(id), nullptr) << c.what;
    EXPECT_EQ(drawing.NumObjects(), 2) << c.what;
  }
}

TEST_F(Corner2DTest, TangentArcOfALineAndACircleItDoesNotCross) {
  // The line y = 0 below the circle of radius 5 round (0, 10); a tangent arc of radius 3.
  for (bool circleFirst : {false, true}) {
    drawing.ClearObjects();
    const int32_t line = AddLine(-20, 0, 20, 0), circle = AddCircle(0, 10, 5);
    const TPoint2D atLine = Point2D(-15, 0), atCircle = Point2D(-3, 6);
    const auto done = TangentArc2D(drawing, circleFirst ? Pick(circle, line, atCircle, atLine)
                                                        : Pick(line, circle, atLine, atCircle),
                                   {0, 3, true});
    EXPECT_TRUE(done.Changed);
    // The radius-3 arc touches y = 0, so its centre is at y = 3. It touches the circle from
    // outside, so its centre is 5 + 3 = 8 from (0, 10): x² + 7² = 8², giving x = -sqrt(15), on the
    // picked side.
    const double x = -std::sqrt(15.0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    ExpectPoint(lines[0].P0, -20, 0, "the picked part of the line stays");
    ExpectPoint(lines[0].P1, x, 0, "the far end moves to the tangent point");
    const auto arcs = Arcs();
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_TRUE(arcs[0].Full()) << "the circle as a full arc";
    ExpectPoint(arcs[1].Arc.Centre, x, 3, "3 from the line and 5 + 3 from the circle's centre");
    EXPECT_NEAR(arcs[1].Arc.Radius, 3, 1e-9);
    ExpectPoint(arcs[1].P0, x, 0, "from the line");
    // The tangent point on the circle lies 5/8 of the way from (0, 10) to the arc's centre, which
    // gives (5x/8, 10 - 35/8).
    ExpectPoint(arcs[1].P1, 5 * x / 8, 10 - 35.0 / 8, "to the circle, the shorter way");
  }
}

TEST_F(Corner2DTest, LineAndArc) {
  // The left half of a circle of radius 5 and a line through it; the same whichever is picked first.
  for (bool arcFirst : {false, true}) {
    drawing.ClearObjects();
    const int32_t line = AddLine(-10, 0, 10, 0), arc = AddArc(0, 0, 5, kPi / 2, 3 * kPi / 2);
    const TPoint2D atLine = Point2D(-8, 0), atArc = Point2D(-3, 4);
    // Swapping the pick order must not change the result. The line keeps (-10, 0) near its pick
    // and now ends at (-5, 0), where the arc is split at angle pi.
    TrimCorner2D(drawing, arcFirst ? Pick(arc, line, atArc, atLine) : Pick(line, arc, atLine, atArc), {});
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ID, line);
    ExpectPoint(lines[0].P1, -5, 0, "the unpicked end moves to the corner");
    const auto arcs = Arcs();
    ASSERT_EQ(arcs.size(), 2u) << "the arc is split at the corner";
    ExpectPoint(arcs[0].P1, -5, 0, "first piece ends at the corner");
  }

  // A tangent arc between the line and a circle, which becomes a full arc that one point does not cut.
  drawing.ClearObjects();
  const int32_t line = AddLine(-10, 0, 10, 0), circle = AddCircle(0, 0, 5);
  TangentArc2D(drawing, Pick(line, circle, Point2D(-8, 0), Point2D(-3, 4)), {0, 1, true});
  EXPECT_EQ(drawing.GetObject(circle), nullptr);
  // The centre (x, 1) of the radius-1 arc lies 6 = 5 + 1 from the origin, so x² + 1 = 36 and x =
  // -sqrt(35). Its point on the circle is 5/6 of that centre, and the circle's old ID is gone,
  // replaced by a full arc.
  const double x = -std::sqrt(35.0);
  ExpectPoint(Lines()[0].P1, x, 0, "line trimmed to its tangent point");
  const auto arcs = Arcs();
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_TRUE(arcs[0].Full()) << "the circle as a full arc";
  ExpectPoint(arcs[1].Arc.Centre, x, 1, "tangent arc centre");
  ExpectPoint(arcs[1].P0, x, 0, "from the line to the circle, the shorter way");
  ExpectPoint(arcs[1].P1, x * 5 / 6, 5.0 / 6, "on the circle");
}

TEST_F(Corner2DTest, TwoArcs) {
  // The right half of one circle and the left half of another, touching at (5, 0).
  const int32_t a = AddArc(0, 0, 5, -kPi / 2, kPi / 2), b = AddArc(10, 0, 5, kPi / 2, 3 * kPi / 2);
  // The two half circles touch at (5, 0). The radius-1 arc that touches both from outside has its
  // centre 6 from (0, 0) and 6 from (10, 0), at (5, sqrt(36 - 25)) = (5, sqrt(11)).
  TangentArc2D(drawing, Pick(a, b, Point2D(4, 3), Point2D(6, 3)), {0, 1, true});
  auto arcs = Arcs();
  // Both arcs are split at their tangent points, giving four pieces, and the new tangent arc is
  // read last.
  ASSERT_EQ(arcs.size(), 5u) << "both split at their tangent points, and the tangent arc";
  ExpectPoint(arcs[4].Arc.Centre, 5, std::sqrt(11.0), "tangent arc centre");
  EXPECT_NEAR(PointDistance2D(arcs[4].P0, Point2D(0, 0)), 5, 1e-9) << "starts on the first circle";
  EXPECT_NEAR(PointDistance2D(arcs[4].P1, Point2D(10, 0)), 5, 1e-9) << "ends on the second";

  // The trim breaks two arcs at their crossings instead.
  drawing.ClearObjects();
  const int32_t c = AddArc(0, 0, 5, -kPi / 2, kPi / 2), d = AddArc(10, 0, 5, kPi / 2, 3 * kPi / 2);
  // Trimming two arcs breaks them where they cross, at (5, 0), and that one point divides each
  // half circle in two.
  const auto done = TrimCorner2D(drawing, Pick(c, d, Point2D(4, 3), Point2D(6, 3)), {});
  ASSERT_EQ(done.Crossings.size(), 1u);
  ExpectPoint(done.Crossings[0], 5, 0, "the crossing is marked");
  EXPECT_EQ(Arcs().size(), 4u);
}

}  // namespace
}  // namespace cad
