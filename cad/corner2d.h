// The corner commands on two picked objects: trim or extend both to their common corner, or add an
// arc of a given radius tangent to both (trimming them to it on request). Lines (and polylines of
// exactly two points, taken as lines), arcs and circles; a circle is first replaced in the drawing
// by a full arc. Every other pair is left alone, as is degenerate geometry (parallel lines, a pick
// point on the other object, circles that do not meet).
#pragma once

#include <string>

#include "cad/construction.h"

namespace cad {

// The trim command: both objects trimmed or extended to the corner; two arcs are broken at their
// crossings instead. Reads the fillet radius. Any other pair is left alone with CornerWhatText().
TConstructionResult TrimCorner2D(TKQCmp2D& drawing, const TTwoObjectPick& pick, const TConstructionSettings& settings);
// The fillet command: the arc of the fillet radius tangent to both objects, both trimmed to it; a
// radius of 0 (or less) trims them to their corner as TrimCorner2D does. Any other pair is left
// alone with CornerWhatText().
TConstructionResult FilletCorner2D(TKQCmp2D& drawing, const TTwoObjectPick& pick, const TConstructionSettings& settings);
// The extend command: the first object, a line (or a two-point polyline), lengthened up to its
// corner with the second, a line, two-point polyline, arc or circle, which stays as it is (a circle
// stays a circle). The end of the line nearer the corner moves there, on the side where the line
// was picked; a line that already reaches the other object is left alone.
TConstructionResult ExtendToCorner2D(TKQCmp2D& drawing, const TTwoObjectPick& pick);
// The tangent arc of two objects: the arc of the tangent-arc radius, from one tangent point to the
// other (the shorter way), when the trim switch is on and the objects then trimmed to it; with the
// switch off the full tangent circle and the objects unchanged.
TConstructionResult TangentArc2D(TKQCmp2D& drawing, const TTwoObjectPick& pick, const TConstructionSettings& settings);
// What both run: `addArc` adds the tangent arc of `radius`, `trim` changes the objects. A line and
// a two-point polyline, or two such polylines, get the fillet of `filletRadius` whatever the switches
// (trimmed to it; of no radius, trimmed to the corner). A circle is replaced by a full arc only when
// the construction acts; when it cannot act the result says why.
TConstructionResult CornerConstruction2D(TKQCmp2D& drawing, const TTwoObjectPick& pick, bool addArc, bool trim,
                                         double radius, double filletRadius);

// Why a corner command left the drawing as it was (TConstructionResult::Message).
std::string ParallelLinesText();
std::string PickOnObjectText();
std::string FarCornerText();
std::string PickBeyondCornerText();
std::string NoCrossingText();
std::string CornerWhatText();
std::string AlreadyReachesText();
std::string ExtendWhatText();
std::string NoTangentArcText();

}  // namespace cad
