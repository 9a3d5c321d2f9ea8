// Whole-drawing and picked-object edits of the 2D drawing that the main window's command pages run:
// deleting small entities, mirroring everything, and moving or copying objects by a transform a
// number of times. The picture (a bitmap entity) is never touched: without it a job has nothing to
// save.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cad/drawing.h"
#include "cad/geometry.h"

namespace app {

// Removes every object whose bounding box is both narrower and lower than `size`, except points and
// bitmaps; the number removed. A size of 0 or less removes nothing.
int DeleteSmallObjects(cad::TKQCmp2D& drawing, double size);

// Why a transform command leaves the drawing as it was: the first of its steps (counted from 1, of
// `Steps`) that would flatten an object to a point or a line, take it beyond the largest number, or
// put it where the view can no longer show and pick it.
struct TransformRefusal {
  enum Kind { None, Collapses, NotFinite, OutOfReach };
  Kind What = None;
  int Step = 0;
  int Steps = 1;
  explicit operator bool() const { return What != None; }
};

// The one check of Scale, Rotate, Translate and Mirror: `step` applied 1 to `repeat` times to each of
// the objects `ids` (bitmaps and IDs not in the drawing skipped). Sound results answer None.
TransformRefusal CheckTransformRepeated(cad::TKQCmp2D& drawing, std::span<const int32_t> ids,
                                        const cad::TTransform2D& step, int repeat);
// What the status line says of a refusal; empty for None.
std::string TransformRefusalText(const TransformRefusal& refusal);

// Transforms every object except bitmaps (mirror all), unless the check refuses it.
TransformRefusal TransformAllButBitmaps(cad::TKQCmp2D& drawing, const cad::TTransform2D& transform);

struct TransformOutcome {
  TransformRefusal Refusal;
  std::vector<int32_t> Copies;  // in order
};
// Moves the objects `ids` by `step` applied `repeat` times (copy false), or leaves them and adds
// `repeat` copies of each, the k-th moved by `step` applied k times, on the source's layer (copy
// true). Bitmaps and IDs not in the drawing are skipped; a repeat below 1 counts as 1. When the check
// refuses any step nothing changes at all. The viewports repaint once at the end, as TransformObjects
// would (RepaintAfterTransform).
TransformOutcome TransformObjectsRepeated(cad::TKQCmp2D& drawing, std::span<const int32_t> ids,
                                          const cad::TTransform2D& step, bool copy, int repeat);

// Puts the objects `ids` on `layer` (bitmaps and IDs not in the drawing skipped); how many changed
// their layer.
int MoveObjectsToLayer(cad::TKQCmp2D& drawing, std::span<const int32_t> ids, uint8_t layer);

// Removes the objects `ids` (bitmaps and IDs not in the drawing skipped) and gives copies of them
// back, for Undelete.
std::vector<std::unique_ptr<cad::TObject2D>> DeleteObjectsKept(cad::TKQCmp2D& drawing, std::span<const int32_t> ids);
// Adds copies of `kept` to the drawing on their own layers, under new IDs; the IDs.
std::vector<int32_t> RestoreObjects(cad::TKQCmp2D& drawing, const std::vector<std::unique_ptr<cad::TObject2D>>& kept);

}  // namespace app
