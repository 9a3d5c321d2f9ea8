/*
 * Point-based 2D primitives: TPrimitive2D keeps its vertices in an owned TPointsSet2D whose
 * OnChange calls UpdateAndNotify, so edits refresh the extents and notify listeners, while bulk
 * fills mute those events and notify once at the end. The point, line, polyline and polygon
 * classes draw through PointsToScreen (model transform, then view). They pick in two stages: the
 * base object's bounding-box test, then a segment or area test whose result CombinePick merges.
 * TPrimitive2DHandler draws one marker per vertex and picks the nearest vertex by index, and
 * TOutline2D tests whether a profile closes on itself.
 */
#include "cad/primitives2d.h"

#include <algorithm>
#include <limits>

#include "cad/entities.h"
#include "cad/geometry_drawing.h"
#include "cad/measures.h"

namespace cad {

// --- TPrimitive2D -----------------------------------------------------------------------------

TPrimitive2D::TPrimitive2D(int32_t id, int capacity)
    : TObject2D(id), points_(std::make_unique<TPointsSet2D>(uint16_t(std::clamp(capacity, 0, 65535)))) {
  // The capacity above was clamped to the set's 16-bit range (70000 gives 65535, -3 gives 0);
  // OnChange is hooked once the set exists.
  BindPoints();
  SetHandler(KQSysPrimitiveHandler());
}

TPrimitive2D::TPrimitive2D(platform::ByteReader& stream, const std::string& versionTag) : TObject2D(stream, versionTag) {
  // Reads in the order SaveToStream writes: the base object, a 16-bit count, the points, then one
  // byte for the growing flag.
  const uint16_t count = stream.U16();
  // Asks the reader for count × 24 + 1 bytes before the set is sized from the count; e.g. 3 points
  // ask for 73.
  stream.Require(size_t(count) * 24 + 1);
  points_ = std::make_unique<TPointsSet2D>(count);
  // Points are stored with PutPoint before BindPoints, so loading fires no change events.
  for (int i = 0; i < count; ++i) points_->PutPoint(i, ReadPoint2D(stream, "TPrimitive2D.CreateFromStream"));
  points_->GrowingEnabled = stream.U8() != 0;
  BindPoints();
  SetHandler(KQSysPrimitiveHandler());
}

void TPrimitive2D::BindPoints() {
  // Every change of the set, whoever makes it, rebuilds the extents and notifies through
  // UpdateAndNotify.
  points_->OnChange = [this](TPointsSet2D&) { UpdateAndNotify(); };
}

void TPrimitive2D::UpdateExtension() {
  // An empty set gives a zero rectangle; otherwise the points' extension is turned into model
  // coordinates by ModelBoundingBox.
  extents_ = points_->Count() == 0 ? Rect2D(0, 0, 0, 0) : ModelBoundingBox(points_->Extension());
}

void TPrimitive2D::SaveToStream(platform::ByteWriter& stream) {
  TObject2D::SaveToStream(stream);
  // The count is cast to 16 bits, matching the 16-bit count the stream constructor reads.
  stream.U16(uint16_t(points_->Count()));
  for (int i = 0; i < points_->Count(); ++i) WritePoint2D(stream, points_->Points()[i]);
  stream.U8(points_->GrowingEnabled ? 1 : 0);
}

void TPrimitive2D::AssignFrom(const TGraphicObject& source) {
  TObject2D::AssignFrom(source);
  // Only a primitive source resets the points; subclasses copy their own points afterwards and
  // then set the growing flag they need.
  if (!dynamic_cast<const TPrimitive2D*>(&source)) return;
  points_->GrowingEnabled = true;
  points_->Clear();
}

void TPrimitive2D::FillPoints(std::span<const TPoint2D> points, bool growable) {
  // Events are muted so Clear and AddPoints do not each call UpdateAndNotify; growing is on for
  // the adds and only afterwards set to `growable`.
  points_->DisableEvents = true;
  points_->GrowingEnabled = true;
  points_->Clear();
  points_->AddPoints(points);
  points_->DisableEvents = false;
  points_->GrowingEnabled = growable;
  // One notification for the whole fill, after events are back on.
  UpdateAndNotify();
}

void TPrimitive2D::CopyPointsFrom(const TPrimitive2D& source, int first, int last) {
  // The caller's growing flag is kept and restored, with growing on only while points are put;
  // unlike FillPoints, no UpdateAndNotify follows.
  const bool growable = points_->GrowingEnabled;
  points_->DisableEvents = true;
  points_->GrowingEnabled = true;
  // `last` is clamped to the source's last index: with a one-point source and last = 1 only index
  // 0 is copied; an empty source copies nothing.
  last = std::min(last, source.Points().Count() - 1);
  for (int i = first; i <= last; ++i) points_->PutPoint(i, source.Points().Points()[i]);
  points_->GrowingEnabled = growable;
  points_->DisableEvents = false;
}

void TPrimitive2D::AppendPoints(std::initializer_list<TPoint2D> points) {
  const bool growable = points_->GrowingEnabled;
  points_->DisableEvents = true;
  points_->GrowingEnabled = true;
  // Each point goes at index Count(), after the current last point; events stay muted and nothing
  // is notified.
  for (const TPoint2D& p : points) points_->PutPoint(points_->Count(), p);
  points_->GrowingEnabled = growable;
  points_->DisableEvents = false;
}

TTransform2D TPrimitive2D::PointsToScreen(const TTransform2D& view) const {
  // Without a model transform the view alone maps the points to the screen.
  return HasTransform() ? MultiplyTransform2D(GetModelTransform(), view) : view;
}

namespace {

// An entity's own test after TObject2D's PICK_INBBOX: the larger code and the smaller distance.
int CombinePick(double& distance, int extraCode, double extraDistance, double aperture) {
  // E.g. aperture 2 and a segment distance 0.5 give distance 0.5, while a segment distance of 3 is
  // capped at 2.
  distance = std::min(aperture, extraDistance);
  return std::max(PICK_INBBOX, extraCode);
}

}  // namespace

int TPrimitive2D::PickPolyline(const TPoint2D& p, double aperture, double& distance, const TPoint2D* points,
                               int count, int needed) {
  // Reset first, so every early return leaves kNoDistance.
  distance = kNoDistance;
  // `needed` is the fewest points the shape is picked with: 1 for a point or polyline, 2 for a
  // line.
  if (count < needed || count == 0) return PICK_NOOBJECT;
  const int code = TObject2D::PickTest(p, aperture, distance);
  // Only a bounding-box hit goes on to the exact polyline test; a miss or any other base code is
  // returned as is.
  if (code != PICK_INBBOX) return code;
  double d;
  const int extra = PolylinePick2D(points, count, p, false, GetModelTransform(), aperture, d);
  return CombinePick(distance, extra, d, aperture);
}

int TPrimitive2D::PickInside(int code, const TPoint2D& p, double aperture, double& distance, const TPoint2D* points,
                             int count) {
  // Any code other than a bare box hit from the outline test is final; otherwise the area test
  // runs and CombinePick overwrites `distance`.
  if (code != PICK_INBBOX) return code;
  double d;
  const int extra = PolygonPick2D(points, count, p, GetModelTransform(), aperture, d);
  return CombinePick(distance, extra, d, aperture);
}

// --- TPrimitive2DHandler ----------------------------------------------------------------------

void TPrimitive2DHandler::DrawControlPoints(TObject2D& object, const TTransform2D& view, int width,
                                           TDecorativeCanvas& canvas) {
  auto* primitive = dynamic_cast<TPrimitive2D*>(&object);
  if (!primitive) return;
  // Markers sit where the primitive is drawn: model transform, then view, then each point rounded
  // to a pixel.
  const TTransform2D m = object.HasTransform() ? MultiplyTransform2D(object.GetModelTransform(), view) : view;
  const TPointsSet2D& points = primitive->Points();
  for (int i = 0; i < points.Count(); ++i) {
    const platform::Point s = Point2DToPoint(TransformPoint2D(points.Points()[i], m));
    DrawControlPointMarker(canvas, s.X, s.Y, width);
  }
}

int TPrimitive2DHandler::PickTest(TObject2D& object, const TPoint2D& p, double& distance, double aperture) {
  auto* primitive = dynamic_cast<TPrimitive2D*>(&object);
  if (!primitive) return PICK_NOOBJECT;
  const bool transformed = object.HasTransform();
  const TTransform2D m = transformed ? object.GetModelTransform() : IdentityTransform2D;
  const TPointsSet2D& points = primitive->Points();
  int code = PICK_NOOBJECT;
  // Not the no-distance value: a point farther than that within a wide aperture is still near.
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < points.Count(); ++i) {
    const TPoint2D q = transformed ? TransformPoint2D(points.Points()[i], m) : points.Points()[i];
    double d;
    // `<=` lets a later point at the same distance win, so of coincident points the highest index
    // is picked.
    if (IsPointNearPoint2D(p, q, aperture, d) && d <= best) {
      best = d;
      code = i;
    }
  }
  // The code is the vertex index; `distance` is written only on a hit and left untouched on
  // PICK_NOOBJECT.
  if (code != PICK_NOOBJECT) distance = best;
  return code;
}

// --- TOutline2D -------------------------------------------------------------------------------

bool TOutline2D::IsClosed() {
  // The TProfileUse object stays alive until the return, around the ProfilePoints read.
  TProfileUse use(*this);
  return IsClosedProfile(ProfilePoints());
}

bool TOutline2D::IsClosedProfile(const TPointsSet2D& profile) {
  const int n = profile.Count();
  // At least three points with the last equal to the first: a square stored as 5 points ending on
  // its start is closed; 2 equal points are not.
  return n >= 3 && IsSamePoint2D(profile.Points()[n - 1], profile.Points()[0]);
}

// --- TPunto2D ---------------------------------------------------------------------------------

TPunto2D::TPunto2D(int32_t id, const TPoint2D& point) : TPrimitive2D(id, 1) {
  const TPoint2D points[] = {point};
  // Growing stays off, so the set keeps its single point.
  FillPoints(points, false);
}

void TPunto2D::Draw(const TTransform2D& view, TDecorativeCanvas& canvas, const TRect2D& clip, int) {
  if (const TPoint2D* p = PointOrNone(0)) DrawPointMarker2D(canvas, *p, clip, PointsToScreen(view));
}

int TPunto2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  return PickPolyline(p, aperture, distance, Points().Points(), Points().Count(), 1);
}

void TPunto2D::AssignFrom(const TGraphicObject& source) {
  TPrimitive2D::AssignFrom(source);
  if (auto* point = dynamic_cast<const TPunto2D*>(&source)) CopyPointsFrom(*point, 0, 0);
  // Growing is forced off whatever the source was.
  Points().GrowingEnabled = false;
}

// --- TLine2D ----------------------------------------------------------------------------------

TLine2D::TLine2D(int32_t id, const TPoint2D& first, const TPoint2D& second) : TPrimitive2D(id, 2) {
  const TPoint2D points[] = {first, second};
  FillPoints(points, false);
}

void TLine2D::Draw(const TTransform2D& view, TDecorativeCanvas& canvas, const TRect2D& clip, int) {
  const TPoint2D* a = PointOrNone(0);
  const TPoint2D* b = PointOrNone(1);
  if (!a || !b) return;
  DrawClippedLine2D(canvas, *a, *b, PointsToScreen(view), clip);
  if (KQSysMeasureDisplay()) {
    // Measures are reported in model coordinates, through the model transform only, not the view.
    const TTransform2D m = GetModelTransform();
    ReportSegmentMeasures(TransformPoint2D(*a, m), TransformPoint2D(*b, m));
  }
}

int TLine2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  // Only the first two points count: the count is capped at 2 and 2 are needed, so a one-point
  // line is never picked.
  return PickPolyline(p, aperture, distance, Points().Points(), std::min(Points().Count(), 2), 2);
}

void TLine2D::AssignFrom(const TGraphicObject& source) {
  TPrimitive2D::AssignFrom(source);
  if (auto* line = dynamic_cast<const TLine2D*>(&source)) CopyPointsFrom(*line, 0, 1);
  Points().GrowingEnabled = false;
}

// --- TPolyline2D, TPolygon2D ------------------------------------------------------------------

TPolyline2D::TPolyline2D(int32_t id, std::span<const TPoint2D> points) : TOutline2D(id, int(points.size())) {
  FillPoints(points, false);
}

void TPolyline2D::Draw(const TTransform2D& view, TDecorativeCanvas& canvas, const TRect2D&, int) {
  const platform::Rect c = canvas.Canvas().ClipRect();
  // The `clip` argument is unused: drawing is clipped to the canvas's own clip rectangle.
  Points().DrawAsPolyline(canvas, RectToRect2D(c), PointsToScreen(view), Points().Extension());
}

int TPolyline2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  return PickPolyline(p, aperture, distance, Points().Points(), Points().Count(), 1);
}

void TPolyline2D::AssignFrom(const TGraphicObject& source) {
  TPrimitive2D::AssignFrom(source);
  // A line or any polyline (a polygon too, as it derives from TPolyline2D) passes on its points;
  // any other primitive leaves the set empty after the base cleared it.
  if (dynamic_cast<const TLine2D*>(&source) || dynamic_cast<const TPolyline2D*>(&source))
    CopyAllPointsFrom(static_cast<const TPrimitive2D&>(source));
  // Polylines stay growable after an assign, unlike points and lines.
  Points().GrowingEnabled = true;
}

void TPolygon2D::Draw(const TTransform2D& view, TDecorativeCanvas& canvas, const TRect2D&, int) {
  const platform::Rect c = canvas.Canvas().ClipRect();
  Points().DrawAsPolygon(canvas, RectToRect2D(c), PointsToScreen(view), Points().Extension());
}

int TPolygon2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  // Edge test first; PickInside adds the area test only when that gives a bare box hit.
  const int code = TPolyline2D::PickTest(p, aperture, distance);
  return PickInside(code, p, aperture, distance, Points().Points(), Points().Count());
}

}  // namespace cad
