/*
 * Line scene objects and the geometry they draw. TGLLineBase holds the line style and applies it
 * to the state cache. TGLNodedLines adds a collection of coloured nodes, markers drawn at each
 * node and cached half extents. TGLLines turns the nodes into segments, strips, loops, cubic
 * splines, Bézier curves (OpenGL's evaluators, or evaluated here when there are too many nodes) or
 * NURBS curves through libGLU, whose vertices come back through callbacks into the active table.
 * Every setter and node change ends in StructureChanged, which TGLNodedLines also uses to mark its
 * extents stale.
 */
#include "scene3d/lines.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/gl_entry_points.h"
#include "scene3d/gl_state.h"
#include "scene3d/gl_transformation.h"
#include "scene3d/rendering_log.h"
#include "scene3d/wire_shapes.h"
#include "scene3d/stored_object.h"

namespace scene3d {

namespace {
// The default colour of the nodes and of the node colour.
constexpr TVector4f kBlue{0, 0, 1, 1};
// The order every OpenGL's evaluators take at least.
constexpr GLint kMinimumEvalOrder = 8;

// The point at t of the Bézier curve whose control points are the consecutive groups of `size` values
// (de Casteljau's construction, stable for any number of points).
template <int size>
TVector4f BezierPoint(const std::vector<float>& points, float t) {
  // The control points are copied because each pass overwrites them in place. After the passes for
  // k points, the first group holds the curve point. Example: with 3 points, the first pass fills
  // groups 0 and 1, the second fills group 0.
  std::vector<float> work(points);
  for (size_t count = work.size() / size; count > 1; --count)
    for (size_t i = 0; i + 1 < count; ++i)
      for (size_t k = 0; k < size_t(size); ++k) work[i * size + k] += t * (work[(i + 1) * size + k] - work[i * size + k]);
  // Components past `size` stay 0, so BezierPoint<3> returns w = 0.
  TVector4f result{0, 0, 0, 0};
  for (int k = 0; k < size; ++k) (&result.x)[k] = work[size_t(k)];
  return result;
}

// Exact component equality, with no tolerance.
bool SameColor(const TVector4f& a, const TVector4f& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
// The NURBS renderer's entry points in the loaded libGLU.
struct GluNurbs {
  decltype(&::gluNewNurbsRenderer) create = nullptr;
  decltype(&::gluDeleteNurbsRenderer) destroy = nullptr;
  decltype(&::gluNurbsProperty) property = nullptr;
  decltype(&::gluNurbsCallback) callback = nullptr;
  decltype(&::gluLoadSamplingMatrices) matrices = nullptr;
  decltype(&::gluBeginCurve) begin = nullptr;
  decltype(&::gluNurbsCurve) curve = nullptr;
  decltype(&::gluEndCurve) end = nullptr;
  bool Complete() const { return create && destroy && property && callback && matrices && begin && curve && end; }
};

// The pointers are looked up again after each new load of libGLU, and whenever any one is still
// null. GLULoadedAnew also loads the libraries when libGLU is not held. Callers must check
// Complete() before calling any pointer.
const GluNurbs& Nurbs() {
  static GluNurbs glu;
  static uint64_t library = 0;
  if (GLULoadedAnew(library) || !glu.Complete()) {
    FindGLUProc(glu.create, "gluNewNurbsRenderer");
    FindGLUProc(glu.destroy, "gluDeleteNurbsRenderer");
    FindGLUProc(glu.property, "gluNurbsProperty");
    FindGLUProc(glu.callback, "gluNurbsCallback");
    FindGLUProc(glu.matrices, "gluLoadSamplingMatrices");
    FindGLUProc(glu.begin, "gluBeginCurve");
    FindGLUProc(glu.curve, "gluNurbsCurve");
    FindGLUProc(glu.end, "gluEndCurve");
  }
  return glu;
}

// GLU's tessellator hands its output to these callbacks, so the curve's vertices go through the
// active table's checked calls.
void GLAPIENTRY NurbsBegin(GLenum type) { ActiveGLTable().Begin(type); }
void GLAPIENTRY NurbsVertex(GLfloat* v) { ActiveGLTable().Vertex3fv(v); }
void GLAPIENTRY NurbsEnd() { ActiveGLTable().End(); }
// NURBS errors are ignored; the curve simply draws what GLU produced.
void GLAPIENTRY NurbsError(GLenum) {}

}  // namespace

// --- TGLLineBase -------------------------------------------------------------------------------------------

TGLLineBase::TGLLineBase(TComponent* owner)
    : TGLImmaterialSceneObject(owner), lineColor_(std::make_unique<TGLColor>(this, clrWhite)) {}

TGLLineBase::~TGLLineBase() = default;

// Only the colour value is copied, not the TGLColor object.
void TGLLineBase::SetLineColor(const TGLColor& colour) {
  lineColor_->SetColor(colour.GetColor());
  StructureChanged();
}

void TGLLineBase::SetLinePattern(uint16_t pattern) {
  if (StoreChanged(linePattern_, pattern)) StructureChanged();
}

void TGLLineBase::SetLineWidth(float width) {
  if (StoreChanged(lineWidth_, width)) StructureChanged();
}

void TGLLineBase::SetAntiAliased(bool flag) {
  if (StoreChanged(antiAliased_, flag)) StructureChanged();
}

void TGLLineBase::NotifyChange(TObject* sender) {
  // Changes of the line colour rebuild the structure before the base class sees the notification.
  if (sender == lineColor_.get()) StructureChanged();
  TGLImmaterialSceneObject::NotifyChange(sender);
}

void TGLLineBase::Assign(const TPersistent* source) {
  if (auto* line = dynamic_cast<const TGLLineBase*>(source)) {
    SetLineColor(*line->lineColor_);
    SetLinePattern(line->linePattern_);
    SetLineWidth(line->lineWidth_);
    SetAntiAliased(line->antiAliased_);
  }
  TGLImmaterialSceneObject::Assign(source);
}

// Each stipple pattern other than 0xFFFF, each smoothed line and each translucent colour enables
// alpha blending. Lighting is always turned off, so the lines take the set colour directly. The
// stipple factor is fixed at 1.
void TGLLineBase::ApplyLineStyle(RenderContextInfo& rci, bool smooth) {
  TGLStateCache& states = *rci.GLStates;
  auto blend = [&states] {
    states.EnableState(stBlend);
    states.SetBlendFunction(bfSrcAlpha, bfOneMinusSrcAlpha);
  };
  states.DisableState(stLighting);
  if (linePattern_ != 0xFFFF) {
    states.EnableState(stLineStipple);
    blend();
    states.SetLineStippleFactor(1);
    states.SetLineStipplePattern(linePattern_);
  } else {
    states.DisableState(stLineStipple);
  }
  if (smooth) {
    states.EnableState(stLineSmooth);
    blend();
  } else {
    states.DisableState(stLineSmooth);
  }
  states.SetLineWidth(lineWidth_);
  const TVector4f& c = lineColor_->GetColor();
  // A smoothed line already turned blending on above, so only translucent unsmoothed lines need it
  // here.
  if (c.w != 1 && !smooth) blend();
  states.SetColor(c);
}

// --- Nodes of lines ---------------------------------------------------------------------------------------

TGLLinesNode::TGLLinesNode(TCollection& collection) : TGLNode(collection), color_(kBlue) {
  // A node created inside a noded line's collection starts with that line's node colour, otherwise
  // blue.
  if (auto* nodes = dynamic_cast<TGLLinesNodes*>(&collection))
    if (auto* lines = dynamic_cast<TGLNodedLines*>(nodes->Owner())) color_ = lines->NodeColor().GetColor();
}

void TGLLinesNode::SetColor(const TVector4f& colour) {
  color_ = colour;
  TellCollection();
}

void TGLLinesNode::Assign(const TPersistent* source) {
  if (auto* node = dynamic_cast<const TGLLinesNode*>(source)) color_ = node->color_;
  TGLNode::Assign(source);
}

TGLLinesNodes::TGLLinesNodes(TGLNodedLines* owner)
    : TGLNodes(owner,
               [owner](TCollection& collection) -> std::unique_ptr<TCollectionItem> {
                 return std::make_unique<TGLLinesNode>(collection, owner ? owner->NodeColor().GetColor() : kBlue);
               }),
      lines_(owner) {}

// The owner is cast to TGLNodedLines; for any other owner the copy has no lines to notify and
// reports through the base class.
std::unique_ptr<TGLNodes> TGLLinesNodes::CreateCopy(TPersistent* owner) const {
  auto copy = std::make_unique<TGLLinesNodes>(dynamic_cast<TGLNodedLines*>(owner));
  copy->Assign(this);
  return copy;
}

// EndUpdate also runs when Add or a store throws, so BeginUpdate and EndUpdate stay paired.
void TGLLinesNodes::AddNodes(std::span<const TLinesNodePoint> points) {
  if (points.empty()) return;
  BeginUpdate();
  try {
    for (const TLinesNodePoint& p : points) {
      auto* node = static_cast<TGLLinesNode*>(Add());
      node->StoreRaw({p.position.x, p.position.y, p.position.z, 1});
      node->StoreColor(p.color);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Owned nodes report through the lines' StructureChanged, which also marks the extents stale.
void TGLLinesNodes::NotifyChange() {
  if (lines_) {
    lines_->StructureChanged();
  } else {
    TGLNodes::NotifyChange();
  }
}

// --- TGLNodedLines ---------------------------------------------------------------------------------------

TGLNodedLines::TGLNodedLines(TComponent* owner)
    : TGLLineBase(owner),
      nodeColor_(std::make_unique<TGLColor>(this, kBlue, [this](TObject*) { NodeColorChanged(); })),
      oldNodeColor_(kBlue) {
  nodes_ = std::make_unique<TGLLinesNodes>(this);
}

TGLNodedLines::~TGLNodedLines() {
  // The nodes go first, while the lines they tell still stand.
  nodes_.reset();
}

void TGLNodedLines::SetNodesAspect(TLineNodesAspect aspect) {
  if (StoreChanged(nodesAspect_, aspect)) StructureChanged();
}

void TGLNodedLines::SetNodeSize(float size) {
  // Zero, negative and NaN sizes all become 1, since NaN fails the comparison too.
  if (!(size > 0)) size = 1;
  if (StoreChanged(nodeSize_, size)) StructureChanged();
}

// Only nodes that still carry the previous node colour take the new one. Example: the colour
// changes from blue to red; blue nodes turn red, and a green node stays green.
void TGLNodedLines::NodeColorChanged() {
  const TVector4f& colour = nodeColor_->GetColor();
  for (int i = 0; i < nodes_->Count(); ++i) {
    TGLLinesNode* node = nodes_->Items(i);
    if (SameColor(node->Color(), oldNodeColor_)) node->StoreColor(colour);
  }
  oldNodeColor_ = colour;
  StructureChanged();
}

TGLLinesNode* TGLNodedLines::AddNode(float x, float y, float z) { return AddNode(x, y, z, nodeColor_->GetColor()); }

// The node is stored raw with w = 1, inside an update bracket that is closed on both the normal
// path and the exception path.
TGLLinesNode* TGLNodedLines::AddNode(float x, float y, float z, const TVector4f& colour) {
  nodes_->BeginUpdate();
  TGLLinesNode* node = nullptr;
  try {
    node = static_cast<TGLLinesNode*>(nodes_->Add());
    node->StoreRaw({x, y, z, 1});
    node->StoreColor(colour);
  } catch (...) {
    nodes_->EndUpdate();
    throw;
  }
  nodes_->EndUpdate();
  return node;
}

// Each axis holds the largest absolute node coordinate, with w kept 0; no nodes give all zeros.
// Example: nodes (1,-3,0) and (-2,1,0) give (2,3,0). The cache is rebuilt only after
// StructureChanged.
TVector4f TGLNodedLines::HalfExtents() const {
  if (extentsStale_) {
    extents_ = {0, 0, 0, 0};
    for (int i = 0; i < nodes_->Count(); ++i) {
      const TVector4f& p = nodes_->Items(i)->AsVector();
      for (int axis = 0; axis < 3; ++axis) extents_[axis] = std::max(extents_[axis], std::fabs(p[axis]));
    }
    extentsStale_ = false;
  }
  return extents_;
}

void TGLNodedLines::StructureChanged() {
  extentsStale_ = true;
  TGLLineBase::StructureChanged();
}

void TGLNodedLines::Assign(const TPersistent* source) {
  if (auto* lines = dynamic_cast<const TGLNodedLines*>(source)) {
    nodes_->Assign(lines->nodes_.get());
    SetNodesAspect(lines->nodesAspect_);
    nodeColor_->SetColor(lines->nodeColor_->GetColor());
    SetNodeSize(lines->nodeSize_);
  }
  TGLLineBase::Assign(source);
}

// Every marker is drawn in a pushed matrix translated to the node. Axes are drawn at half the node
// size, and cubes at the full size in the node colour.
void TGLNodedLines::DrawNodeMarker(RenderContextInfo& rci, const TGLLinesNode& node) {
  TGLExtensionsAndEntryPoints& gl = ActiveGLTable();
  TGLStateCache& states = *rci.GLStates;
  gl.PushMatrix();
  gl.Translatef(node.X(), node.Y(), node.Z());
  switch (nodesAspect_) {
    case lnaAxes:
      DrawAxesLines(states, nodeSize_ * 0.5f, 0xCCCC);
      break;
    case lnaCube:
      BuildWireCube(states, nodeSize_, false, node.Color());
      break;
    case lnaDodecahedron: {
      // The dodecahedron is scaled in a second pushed matrix only when the size differs from 1. It
      // takes the node colour as its diffuse material.
      const bool scaled = nodeSize_ != 1;
      if (scaled) {
        gl.PushMatrix();
        gl.Scalef(nodeSize_, nodeSize_, nodeSize_);
      }
      states.SetMaterial(cmFront, {0, 0, 0, 1}, {0.2f, 0.2f, 0.2f, 1}, node.Color(), {0, 0, 0, 1}, 0);
      BuildDodecahedron();
      if (scaled) gl.PopMatrix();
      break;
    }
    default: break;
  }
  gl.PopMatrix();
}

// --- TGLLines ----------------------------------------------------------------------------------------------

TGLLines::TGLLines(TComponent* owner) : TGLNodedLines(owner) {}

TGLLines::~TGLLines() = default;

// Divisions below 1 are clamped to 1.
void TGLLines::SetDivision(int32_t division) {
  if (division < 1) division = 1;
  if (StoreChanged(division_, division)) StructureChanged();
}

void TGLLines::SetSplineMode(TLineSplineMode mode) {
  if (StoreChanged(splineMode_, mode)) StructureChanged();
}

// Unlike the other setters, the structure is rebuilt even when the options are unchanged.
void TGLLines::SetOptions(TLinesOptions options) {
  options_ = options;
  StructureChanged();
}

void TGLLines::Assign(const TPersistent* source) {
  if (auto* lines = dynamic_cast<const TGLLines*>(source)) {
    SetDivision(lines->division_);
    SetSplineMode(lines->splineMode_);
    SetOptions(lines->options_);
  }
  TGLNodedLines::Assign(source);
}

void TGLLines::BuildList(RenderContextInfo& rci) {
  const TGLLinesNodes& nodes = Nodes();
  const int n = nodes.Count();
  // With fewer than two nodes nothing is drawn, not even the node markers.
  if (n < 2) return;
  TGLStateCache& states = *rci.GLStates;
  TGLExtensionsAndEntryPoints& gl = ActiveGLTable();
  ApplyLineStyle(rci);
  if (rci.bufferDepthTest) states.EnableState(stDepthTest);
  const bool xorColors = (options_ & loColorLogicXor) != 0;
  if (xorColors) {
    states.EnableState(stColorLogicOp);
    states.SetLogicOp(loXOr);
  }
  const bool nodeColors = (options_ & loUseNodeColorForLines) != 0;
  const bool curves = splineMode_ == lsmBezierSpline || splineMode_ == lsmNURBSCurve;
  std::vector<float> positions, colours;
  // Bézier and NURBS curves need the positions and colours as flat arrays of 3 and 4 floats per
  // node.
  if (curves) {
    positions.reserve(size_t(n) * 3);
    colours.reserve(size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
      const TGLLinesNode* node = nodes.Items(i);
      positions.insert(positions.end(), {node->X(), node->Y(), node->Z()});
      const TVector4f& c = node->Color();
      colours.insert(colours.end(), {c.x, c.y, c.z, c.w});
    }
  }
  // OpenGL's evaluators take curves up to an order of its own (Mesa: 30); a curve of more nodes is
  // evaluated here, which draws the same points.
  bool evaluateHere = false;
  if (splineMode_ == lsmBezierSpline && division_ >= 2) {
    const int32_t maxOrder = rci.GLStates->MaxEvalOrder();
    // Example: 40 nodes with a maximum order of 30 are evaluated here. When the state cache
    // reports no positive maximum, the limit is 8.
    evaluateHere = n > (maxOrder > 0 ? maxOrder : kMinimumEvalOrder);
  }
  // The evaluator maps are set up inside PushAttrib(GL_EVAL_BIT); the PopAttrib after drawing uses
  // the same condition. With a division below 2 the maps are still set up, but the nodes are drawn
  // as a plain strip below.
  if (splineMode_ == lsmBezierSpline && !evaluateHere) {
    gl.PushAttrib(GL_EVAL_BIT);
    gl.Enable(GL_MAP1_VERTEX_3);
    gl.Enable(GL_MAP1_COLOR_4);
    gl.Map1f(GL_MAP1_VERTEX_3, 0, 1, 3, n, positions.data());
    gl.Map1f(GL_MAP1_COLOR_4, 0, 1, 4, n, colours.data());
  }
  if (splineMode_ == lsmNURBSCurve && division_ >= 2) {
    // A NURBS curve needs a positive order and knots; otherwise nothing is drawn for it. With a
    // division below 2 it falls through to the plain strip instead.
    if (CurveOrder > 0 && !CurveKnots.empty()) DrawNurbsCurve(rci, positions);
  } else {
    // Loops draw GL_LINE_LOOP and segments draw GL_LINES. Every other mode, including every curve
    // drawn as points here, draws GL_LINE_STRIP.
    gl.Begin(splineMode_ == lsmSegments ? GL_LINES : splineMode_ == lsmLoop ? GL_LINE_LOOP : GL_LINE_STRIP);
    if (division_ >= 2 && splineMode_ == lsmCubicSpline) {
      const std::unique_ptr<TCubicSpline> spline = nodes.BuildCubicSpline();
      const float step = 1.0f / float(division_);
      // The spline parameter runs from 0 to n - 1 in steps of 1/division.
      const int last = division_ * (n - 1);
      for (int i = 0; i <= last; ++i) {
        if (nodeColors) {
          const int f = i / division_;
          if (f < n - 1) {
            // Example: with division 10 and i = 23, the colour lies 0.3 of the way from node 2 to
            // node 3. The final vertex takes the last node's colour.
            const TVector4f c = VectorLerp4(nodes.Items(f)->Color(), nodes.Items(f + 1)->Color(), float(i % division_) * step);
            gl.Color4fv(&c.x);
          } else {
            gl.Color4fv(&nodes.Items(n - 1)->Color().x);
          }
        }
        const TVector3f p = spline->EvaluateAffine(float(i) * step);
        gl.Vertex3fv(&p.x);
      }
    } else if (evaluateHere) {
      // These curves always take their colours from the nodes, whatever loUseNodeColorForLines
      // says.
      for (int i = 0; i <= division_; ++i) {
        const float t = float(i) / float(division_);
        const TVector4f c = BezierPoint<4>(colours, t);
        gl.Color4fv(&c.x);
        const TVector4f p = BezierPoint<3>(positions, t);
        gl.Vertex3fv(&p.x);
      }
    } else if (division_ >= 2 && splineMode_ == lsmBezierSpline) {
      for (int i = 0; i <= division_; ++i) gl.EvalCoord1f(float(i) / float(division_));
    } else {
      for (int i = 0; i < n; ++i) {
        const TGLLinesNode* node = nodes.Items(i);
        if (nodeColors) gl.Color4fv(&node->Color().x);
        // Only this path and the cubic spline path follow loUseNodeColorForLines; otherwise the
        // colour from ApplyLineStyle stays.
        gl.Vertex3fv(node->Coordinates());
      }
    }
    gl.End();
  }
  if (xorColors) states.DisableState(stColorLogicOp);
  if (splineMode_ == lsmBezierSpline && !evaluateHere) gl.PopAttrib();
  if (NodesAspect() != lnaInvisible) {
    // Markers are blended unless the render pass ignores blending requests.
    if (!rci.ignoreBlendingRequests) {
      states.EnableState(stBlend);
      states.SetBlendFunction(bfSrcAlpha, bfOneMinusSrcAlpha);
    }
    for (int i = 0; i < n; ++i) DrawNodeMarker(rci, *nodes.Items(i));
  }
}

void TGLLines::DrawNurbsCurve(RenderContextInfo& rci, std::vector<float>& points) {
  const int n = int(points.size() / 3);
  // GLU reads knots - order control points: any other count would read past the nodes.
  if (int64_t(CurveKnots.size()) != int64_t(n) + CurveOrder) {
    LogLine(lkWarning, "NURBS curve: " + std::to_string(CurveKnots.size()) + " knots for " + std::to_string(n) +
                           " nodes of order " + std::to_string(CurveOrder) + ", not drawn");
    return;
  }
  const GluNurbs& glu = Nurbs();
  if (!glu.Complete()) {
    LogLine(lkError, "The GLU NURBS renderer is missing: curve not drawn");
    return;
  }
  GLUnurbs* renderer = glu.create();
  // If GLU creates no renderer, the curve is skipped without a log message.
  if (!renderer) return;
  try {
    // The curve comes back as vertices, so it goes through the active table like every other drawing.
    glu.property(renderer, GLU_NURBS_MODE, GLU_NURBS_TESSELLATOR);
    glu.property(renderer, GLU_SAMPLING_TOLERANCE, CurveTolerance);
    glu.property(renderer, GLU_DISPLAY_MODE, GLU_FILL);
    // GLU_AUTO_LOAD_MATRIX is off, so sampling uses the pipeline's matrices loaded just below. The
    // width and height are clamped to at least 1 for that call.
    glu.property(renderer, GLU_AUTO_LOAD_MATRIX, GL_FALSE);
    TGLPipelineTransformation& pipeline = *rci.PipelineTransformation;
    const TMatrix4f modelView = pipeline.ModelViewMatrix();
    const TMatrix4f projection = pipeline.ProjectionMatrix();
    const TVector4i& v = rci.GLStates->Viewport();
    const GLint viewport[4] = {v.x, v.y, v.z > 0 ? v.z : 1, v.w > 0 ? v.w : 1};
    glu.matrices(renderer, &modelView[0].x, &projection[0].x, viewport);
    glu.callback(renderer, GLU_NURBS_BEGIN, reinterpret_cast<_GLUfuncptr>(&NurbsBegin));
    glu.callback(renderer, GLU_NURBS_VERTEX, reinterpret_cast<_GLUfuncptr>(&NurbsVertex));
    glu.callback(renderer, GLU_NURBS_END, reinterpret_cast<_GLUfuncptr>(&NurbsEnd));
    glu.callback(renderer, GLU_NURBS_ERROR, reinterpret_cast<_GLUfuncptr>(&NurbsError));
    glu.begin(renderer);
    glu.curve(renderer, GLint(CurveKnots.size()), CurveKnots.data(), 3, points.data(), CurveOrder, GL_MAP1_VERTEX_3);
    glu.end(renderer);
  } catch (...) {
    // The renderer is destroyed on both the exception path and the normal path.
    glu.destroy(renderer);
    throw;
  }
  glu.destroy(renderer);
}

void TGLLinesNode::DefinePublished(TFiler& filer) {
  TGLNode::DefinePublished(filer);
  DefineVector(filer, "Color", color_, [this](const TVector4f& v) { StoreColor(v); });
}

void TGLLineBase::DefinePublished(TFiler& filer) {
  TGLImmaterialSceneObject::DefinePublished(filer);
  DefineObject(filer, "LineColor", lineColor_.get(), [this]() -> TPersistent& { return *lineColor_; });
  // LinePattern defaults to 0xFFFF and takes values from 0 to 0xFFFF; the stored integer is
  // narrowed to 16 bits.
  DefineInteger(filer, "LinePattern", linePattern_, [this](int32_t v) { SetLinePattern(uint16_t(v)); }, 0xFFFF, 0,
                0xFFFF);
  DefineSingle(filer, "LineWidth", lineWidth_, [this](float v) { SetLineWidth(v); }, 1);
  DefineBoolean(filer, "AntiAliased", antiAliased_, [this](bool v) { SetAntiAliased(v); }, false);
}

void TGLNodedLines::DefinePublished(TFiler& filer) {
  TGLLineBase::DefinePublished(filer);
  // The node colour before the nodes: a change of it recolours the nodes that had the old one.
  DefineObject(filer, "NodeColor", nodeColor_.get(), [this]() -> TPersistent& { return *nodeColor_; });
  // Nodes are read after NodeColor, so colours stored with the nodes are applied last.
  DefineCollection(filer, "Nodes", *nodes_);
  DefineEnum<TLineNodesAspect>(filer, "NodesAspect", nodesAspect_, [this](TLineNodesAspect v) { SetNodesAspect(v); },
                               lnaAxes, lnaDodecahedron);
  DefineSingle(filer, "NodeSize", nodeSize_, [this](float v) { SetNodeSize(v); }, 1);
}

void TGLLines::DefinePublished(TFiler& filer) {
  TGLNodedLines::DefinePublished(filer);
  // SetDivision clamps any value read below 1.
  DefineSubdivisions(filer, "Division", division_, [this](int32_t v) { SetDivision(v); }, 10);
  DefineEnum<TLineSplineMode>(filer, "SplineMode", splineMode_, [this](TLineSplineMode v) { SetSplineMode(v); },
                              lsmLines, lsmLoop);
  DefineBits(filer, "Options", options_, [this](uint32_t v) { SetOptions(TLinesOptions(v)); }, 0,
             loUseNodeColorForLines | loColorLogicXor);
}

}  // namespace scene3d
