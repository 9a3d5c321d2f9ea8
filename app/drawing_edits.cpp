#include "app/drawing_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/bitmap2d.h"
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

// An object of model transform `model` and box `box`, which had the box `was`.
TransformRefusal::Kind Verdict(const cad::TTransform2D& model, const cad::TRect2D& box, const cad::TRect2D& was) {
  const auto& m = model.M;
  for (const auto& row : m)
    for (const double v : row)
      if (!std::isfinite(v)) return TransformRefusal::NotFinite;
  const cad::TRect2D b = cad::ReorderRect2D(box);
  const double size = Size(b);
  if (!cad::IsFiniteRect2D(b) || !std::isfinite(size)) return TransformRefusal::NotFinite;
  // Flat: a linear part whose determinant, taken at the scale of its largest entry, is (next to)
  // nothing; or whose entries are so small that the points lose their digits.
  const double largest = std::max({std::abs(m[0][0]), std::abs(m[0][1]), std::abs(m[1][0]), std::abs(m[1][1])});
  if (!model.IsAffine() || !(largest >= std::numeric_limits<double>::min())) return TransformRefusal::Collapses;
  const double flatness = std::abs((m[0][0] / largest) * (m[1][1] / largest) - (m[0][1] / largest) * (m[1][0] / largest));
  if (!(flatness >= kFinest)) return TransformRefusal::Collapses;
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
    cad::TTransform2D total = step;
    for (int k = 1; k <= refusal.Steps; ++k) {
      if (k > 1) total = cad::MultiplyTransform2D(total, step);
      const TransformRefusal::Kind what =
          Verdict(cad::MultiplyTransform2D(model, total), cad::TransformBoundingBox2D(box, total), box);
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
