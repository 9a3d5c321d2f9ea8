#include "app/drawing_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "cad/bitmap2d.h"
#include "cad/blocks2d.h"
#include "cad/construction.h"
#include "cad/entity_tree.h"
#include "cad/primitives2d.h"
#include "lang/lang.h"

namespace app {

namespace {

bool IsBitmap(const cad::TGraphicObject* object) { return dynamic_cast<const cad::TBitmap2D*>(object) != nullptr; }

std::unique_ptr<cad::TObject2D> CopyOf(const cad::TObject2D& source) {
  std::unique_ptr<cad::TObject2D> copy = source.NewInstance(-1);
  copy->Assign(source);
  return copy;
}

}  // namespace

int DeleteSmallObjects(cad::TKQCmp2D& drawing, double size) {
  int removed = 0;
  auto objects = drawing.ObjectsExclusiveIterator();
  cad::TGraphicObject* object = objects->First();
  while (object) {
    auto* object2d = dynamic_cast<cad::TObject2D*>(object);
    if (!object2d || IsBitmap(object) || dynamic_cast<cad::TPunto2D*>(object)) {
      object = objects->Next();
      continue;
    }
    object2d->UpdateExtension();
    const cad::TRect2D box = object2d->Extents();
    const cad::TPoint2D a = cad::CartesianPoint2D(box.First), b = cad::CartesianPoint2D(box.Second);
    // Width and height, whichever way round the corners come.
    if (std::fabs(b.X - a.X) < size && std::fabs(b.Y - a.Y) < size) {
      if (drawing.TreeGeo) cad::RemoveTreeItem(*drawing.TreeGeo, object->TreeNode);
      objects->RemoveCurrent();
      ++removed;
      // The follower is current now; at the tail the predecessor, which was kept already and is
      // looked at again harmlessly.
      object = objects->Current();
      continue;
    }
    object = objects->Next();
  }
  return removed;
}

namespace {

// How far from the origin an object stays within every command's reach. Measured with a circle
// scaled about the origin, picked on its rim after Zoom extents and then used by Line Perpend.: the
// picks work as far as the numbers go, but the constructions compare points within the drawing's
// tolerance (5e-05), which the rounding of the coordinates passes at about 1e12 (a circle reaching
// 1e12 from the origin took its perpendicular, one reaching 3.5e12 did not). Within 1e11 a
// coordinate rounds by 1.5e-5 at most, below that tolerance.
constexpr double kFarthest = 1e11;
// An object smaller than this share of its distance from the origin cannot be zoomed to: the view
// maps a window W wide at a distance D with a rounding of some 800 x 2.2e-16 x D / W pixels.
// Measured: a line 25 long at 1e15 from the origin is picked with the view zoomed on it, at 1e16 the
// pick misses it by more than its 5-pixel aperture. The same share bounds how flat a transform may
// press a shape: a narrower side than that is a line at every zoom.
constexpr double kFinest = 1e-12;

double Size(const cad::TRect2D& box) {
  const cad::TRect2D b = cad::ReorderRect2D(box);
  return std::max(b.Second.X - b.First.X, b.Second.Y - b.First.Y);
}

bool IsFiniteTransform(const cad::TTransform2D& t) {
  return std::all_of(&t.M[0][0], &t.M[0][0] + 9, [](double v) { return std::isfinite(v); });
}

// How flat a transform presses a shape: 1 for a rotation, 0 for a projection onto a line.
double Flatness(const cad::TTransform2D& t) { return std::abs(cad::RelativeDeterminant2D(t)); }

// A point, a line, or a polyline whose points (through `m`) lie on one line: a step pressing it flat
// leaves it a line, or a point, which the size check sees. Curves and texts have a width of their own.
bool LiesOnALine(const cad::TObject2D& object, const cad::TTransform2D& m) {
  if (!dynamic_cast<const cad::TPunto2D*>(&object) && !dynamic_cast<const cad::TLine2D*>(&object) &&
      !dynamic_cast<const cad::TPolyline2D*>(&object))
    return false;
  const cad::TPointsSet2D& set = static_cast<const cad::TPrimitive2D&>(object).Points();
  std::vector<cad::TPoint2D> points;
  for (int i = 0; i < set.Count(); ++i) points.push_back(cad::CartesianPoint2D(cad::TransformPoint2D(set.Points()[i], m)));
  if (points.empty()) return true;
  // The line through the first point and the one farthest from it; the others within kFinest of that length.
  const cad::TPoint2D a = points[0];
  const auto length = [&a](const cad::TPoint2D& p) { return std::hypot(p.X - a.X, p.Y - a.Y); };
  const cad::TPoint2D b = *std::max_element(points.begin(), points.end(),
                                            [&](const cad::TPoint2D& p, const cad::TPoint2D& q) { return length(p) < length(q); });
  const double l = length(b);
  if (l == 0) return true;
  const double ux = (b.X - a.X) / l, uy = (b.Y - a.Y) / l;
  return std::all_of(points.begin(), points.end(),
                     [&](const cad::TPoint2D& p) { return std::abs(ux * (p.Y - a.Y) - uy * (p.X - a.X)) <= kFinest * l; });
}

// Transforms in a fixed order, so that a set holds each once.
struct TransformOrder {
  bool operator()(const cad::TTransform2D& a, const cad::TTransform2D& b) const {
    return std::lexicographical_compare(&a.M[0][0], &a.M[0][0] + 9, &b.M[0][0], &b.M[0][0] + 9);
  }
};
using TransformSet = std::set<cad::TTransform2D, TransformOrder>;

// The transforms, each once, through which `object` (drawn through `outer`) draws the parts a step
// can press flat, those flat already left out: itself unless it lies on a line; a group or a
// placement itself, as its pick goes through the inverse of its transform, and what it draws through
// that (a circle in a group is pressed by the group's transform and its own). A group too large to
// draw, or past the nesting or the objects a drawing enters, draws nothing.
void FlattenableParts(cad::TObject2D& object, const cad::TTransform2D& outer, int depth, int64_t& budget,
                      TransformSet& parts) {
  if (depth > cad::TContainer2D::kMaxNesting || --budget < 0) return;
  const cad::TTransform2D drawn = object.HasTransform() ? cad::MultiplyTransform2D(object.GetModelTransform(), outer) : outer;
  auto* group = dynamic_cast<cad::TContainer2D*>(&object);
  auto* block = dynamic_cast<cad::TBlock2D*>(&object);
  // A part beyond the numbers is told by the object's box.
  if (IsFiniteTransform(drawn) && Flatness(drawn) >= kFinest && (group || block || !LiesOnALine(object, drawn))) parts.insert(drawn);
  if (group && !group->TooLargeToDraw()) {
    auto children = group->Objects().GetIterator();
    for (cad::TGraphicObject* child = children->First(); child; child = children->Next())
      if (auto* part = dynamic_cast<cad::TObject2D*>(child)) FlattenableParts(*part, drawn, depth + 1, budget, parts);
  } else if (block && block->SourceBlock()) {
    FlattenableParts(*block->SourceBlock(), drawn, depth + 1, budget, parts);
  }
}

// An object of model transform `model` and box `box`, which had the box `was`; `pressedFlat`: the
// step presses one of its parts flat.
TransformRefusal::Kind Verdict(const cad::TTransform2D& model, const cad::TRect2D& box, const cad::TRect2D& was,
                               bool pressedFlat) {
  if (!IsFiniteTransform(model)) return TransformRefusal::NotFinite;
  const cad::TRect2D b = cad::ReorderRect2D(box);
  const double size = Size(b);
  if (!cad::IsFiniteRect2D(b) || !std::isfinite(size)) return TransformRefusal::NotFinite;
  // Flat: a part pressed (next to) flat; or a linear part whose entries are so small that the
  // points lose their digits.
  if (!model.IsAffine() || !(cad::LargestLinearEntry2D(model) >= std::numeric_limits<double>::min()) || pressedFlat)
    return TransformRefusal::Collapses;
  // Shrunk below the tolerance within which the drawing takes two points for one (a point stays one).
  const double tolerance = cad::GeometryTolerance();
  if (size < tolerance && Size(was) >= tolerance) return TransformRefusal::Collapses;
  const double distance = std::max({std::abs(b.First.X), std::abs(b.First.Y), std::abs(b.Second.X), std::abs(b.Second.Y)});
  // A point has no size, and is picked at any zoom.
  if (distance > kFarthest || (size > 0 && size < kFinest * distance)) return TransformRefusal::OutOfReach;
  return TransformRefusal::None;
}

}  // namespace

TransformRefusal CheckTransformRepeated(cad::TKQCmp2D& drawing, std::span<const int32_t> ids,
                                        const cad::TTransform2D& step, int repeat) {
  TransformRefusal refusal;
  refusal.Steps = std::max(repeat, 1);
  for (const int32_t id : ids) {
    cad::TObject2D* object = drawing.GetObject(id);
    if (!object || IsBitmap(object) || id < 0) continue;
    object->UpdateExtension();
    // The box the object has now, through the steps taken: never smaller than the box it will have.
    const cad::TRect2D box = object->Extents();
    const cad::TTransform2D model = object->GetModelTransform();
    // Flattening is judged by the shapes drawn: a horizontal line scaled Y 0 stays a line.
    TransformSet parts;
    int64_t budget = cad::TContainer2D::kMaxDrawnObjects;
    FlattenableParts(*object, cad::IdentityTransform2D, 0, budget, parts);
    cad::TTransform2D total = step;
    for (int k = 1; k <= refusal.Steps; ++k) {
      if (k > 1) total = cad::MultiplyTransform2D(total, step);
      const bool pressedFlat = std::any_of(parts.begin(), parts.end(), [&total](const cad::TTransform2D& part) {
        return !(Flatness(cad::MultiplyTransform2D(part, total)) >= kFinest);
      });
      const TransformRefusal::Kind what =
          Verdict(cad::MultiplyTransform2D(model, total), cad::TransformBoundingBox2D(box, total), box, pressedFlat);
      if (what == TransformRefusal::None) continue;
      // The earliest step over all the objects is the one the user is told.
      if (!refusal || k < refusal.Step) {
        refusal.What = what;
        refusal.Step = k;
      }
      break;
    }
  }
  return refusal;
}

std::string TransformRefusalText(const TransformRefusal& refusal) {
  const std::string step = std::to_string(refusal.Step), steps = std::to_string(refusal.Steps);
  const bool one = refusal.Steps == 1;
  switch (refusal.What) {
    case TransformRefusal::None: return "";
    case TransformRefusal::Collapses:
      return one ? lang::LangStringOr("1702", "Nothing changed: an entity would collapse to a point or a line")
                 : lang::LangFormatOr("1705", "Nothing changed: step %1 of %2 would collapse an entity", {step, steps});
    case TransformRefusal::NotFinite:
      return one ? lang::LangStringOr("1703", "Nothing changed: an entity would grow too large for the drawing")
                 : lang::LangFormatOr("1706", "Nothing changed: step %1 of %2 would make an entity too large", {step, steps});
    case TransformRefusal::OutOfReach:
      return one ? lang::LangStringOr("1704", "Nothing changed: an entity would go out of the view's reach")
                 : lang::LangFormatOr("1707", "Nothing changed: step %1 of %2 would put an entity out of reach", {step, steps});
  }
  return "";
}

TransformRefusal TransformAllButBitmaps(cad::TKQCmp2D& drawing, const cad::TTransform2D& transform) {
  std::vector<int32_t> ids;
  {
    auto objects = drawing.ObjectsIterator();
    for (cad::TGraphicObject* object = objects->First(); object; object = objects->Next())
      if (!IsBitmap(object)) ids.push_back(object->ID);
  }
  const TransformRefusal refusal = CheckTransformRepeated(drawing, ids, transform, 1);
  if (!refusal && !ids.empty()) drawing.TransformObjects(ids, transform);
  return refusal;
}

TransformOutcome TransformObjectsRepeated(cad::TKQCmp2D& drawing, std::span<const int32_t> ids,
                                          const cad::TTransform2D& step, bool copy, int repeat) {
  repeat = std::max(repeat, 1);
  TransformOutcome outcome;
  outcome.Refusal = CheckTransformRepeated(drawing, ids, step, repeat);
  if (outcome.Refusal) return outcome;
  // The views draw the whole drawing again: once for the command, not once an object or a copy.
  const cad::TRepaintsHeld held(drawing);
  std::vector<int32_t>& copies = outcome.Copies;
  for (const int32_t id : ids) {
    const cad::TObject2D* source = drawing.GetObject(id);
    if (!source || IsBitmap(source) || id < 0) continue;
    cad::TTransform2D total = step;
    for (int k = 1; k <= repeat; ++k) {
      if (k > 1) total = cad::MultiplyTransform2D(total, step);
      if (!copy) continue;
      // Put in its place before it joins the drawing, as TransformObjects would after, without
      // searching the drawing for it. The drawing holds its objects where they are: adding one
      // moves no other.
      std::unique_ptr<cad::TObject2D> piece = CopyOf(*source);
      piece->Transform(total);
      piece->ApplyTransform();
      copies.push_back(cad::AddPieceOf2D(drawing, *source, std::move(piece))->ID);
    }
    if (!copy) {
      const int32_t one[] = {id};
      drawing.TransformObjects(one, total);
    }
  }
  if (!copies.empty() && drawing.RepaintAfterTransform) drawing.RepaintViewports();
  return outcome;
}

int MoveObjectsToLayer(cad::TKQCmp2D& drawing, std::span<const int32_t> ids, uint8_t layer) {
  int moved = 0;
  for (const int32_t id : ids) {
    cad::TObject2D* object = drawing.GetObject(id);
    if (!object || IsBitmap(object) || object->Layer == layer) continue;
    object->Layer = layer;
    ++moved;
  }
  return moved;
}

std::vector<std::unique_ptr<cad::TObject2D>> DeleteObjectsKept(cad::TKQCmp2D& drawing, std::span<const int32_t> ids) {
  std::vector<std::unique_ptr<cad::TObject2D>> kept;
  for (const int32_t id : ids) {
    const cad::TObject2D* object = drawing.GetObject(id);
    if (!object || IsBitmap(object)) continue;
    kept.push_back(CopyOf(*object));
    // The layer is the drawing's, not the object's data: Assign leaves it.
    kept.back()->Layer = object->Layer;
    drawing.DeleteObject(id);
  }
  return kept;
}

std::vector<int32_t> RestoreObjects(cad::TKQCmp2D& drawing, const std::vector<std::unique_ptr<cad::TObject2D>>& kept) {
  std::vector<int32_t> ids;
  for (const auto& object : kept) ids.push_back(cad::AddPieceOf2D(drawing, *object, CopyOf(*object))->ID);
  return ids;
}

}  // namespace app
