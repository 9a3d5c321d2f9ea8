/*
 * Runs the 2D construction commands as program states: each Start function begins an object pick
 * and names the state that follows it. The two-object commands finish inside their constructor
 * through RunTwoObjectCommand, which turns the picked addresses into IDs, makes one construction
 * call with the program's ConstructionSettings, schedules crossing markers, reports any message
 * and goes idle. Offset and the pick-then-point commands stay alive instead. They keep a
 * rubber-band preview that is hidden before each rebuild and shown again on every viewport paint,
 * until Done, a click or Cancel. A refused object sends the state back to a one-object pick with
 * the same parameter through Repick.
 */
#include "cad/construction_commands.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "cad/break2d.h"
#include "cad/corner2d.h"
#include "cad/offset2d.h"
#include "cad/tangent_line2d.h"
#include "lang/lang.h"

namespace cad {

bool ResolveTwoObjectPick(TKQPrg2D& prg, TCADPrgParam* param, TTwoObjectPick& pick) {
  auto* p = dynamic_cast<TKQD2D_SelectObjectsParam*>(param);
  TKQViewport2D* view = prg.Viewport2D();
  if (!p || !view || !view->CADCmp2D()) return false;
  std::vector<const TGraphicObject*> picked;
  {
    auto it = p->SelectedObjects.GetIterator();
    // The loop stops after two objects, so a larger selection is cut down to its first two rather
    // than refused.
    for (TGraphicObject* o = it->First(); o && picked.size() < 2; o = it->Next()) picked.push_back(o);
  }
  if (picked.size() != 2 || picked[0] == picked[1]) return false;
  // An object deleted since the pick is found by address only, never read.
  int32_t ids[2] = {-1, -1};
  int found = 0;
  auto objects = view->CADCmp2D()->ObjectsIterator();
  // Every drawing object is compared with both picks, and each match counts once in found; found
  // == 2 means both picked objects are still in the drawing.
  for (TGraphicObject* o = objects->First(); o; o = objects->Next())
    for (int i = 0; i < 2; ++i)
      if (o == picked[size_t(i)]) {
        ids[i] = o->ID;
        ++found;
      }
  // Distinct addresses with one ID would give a pick of one object twice, so that is refused as
  // well.
  if (found != 2 || ids[0] == ids[1]) return false;
  pick = {ids[0], ids[1], prg.PickPoints};
  return true;
}

namespace {

void Say(TKQPrg2D& prg, const std::string& text) {
  // Without a message callback the text is dropped.
  if (prg.OnConstructionMessage) prg.OnConstructionMessage(text);
}

// The object picked first, looked up in the drawing by address only, never read, in case it has gone
// since the pick.
int32_t PickedObjectID(TKQViewport2D& view, TKQD2D_SelectObjectsParam& p) {
  TGraphicObject* picked = nullptr;
  {
    auto it = p.SelectedObjects.GetIterator();
    picked = it->First();
  }
  if (!picked || !view.CADCmp2D()) return -1;
  auto objects = view.CADCmp2D()->ObjectsIterator();
  for (TGraphicObject* o = objects->First(); o; o = objects->Next())
    if (o == picked) return o->ID;
  return -1;
}

// Another pick, into the same parameter; the refresh takes the refused object's highlight away, and
// `why` (when there is one) says what was wrong with it.
void Repick(TKQPrg2D& prg, TKQViewport2D& view, TKQD2D_SelectObjectsParam& p, const std::string& why,
            const TCADStateClass*& next) {
  p.SelectedObjects.Clear();
  view.Refresh();
  if (!why.empty()) Say(prg, why);
  // The one-object pick state runs again with the same parameter p, whose selection is now empty.
  next = StateClassOf<TKQ2D_Select1Object>();
}

using TCommandWork = std::function<TConstructionResult(TKQCmp2D&, const TTwoObjectPick&, const TConstructionSettings&)>;

// What every two-object command does in its creation.
void RunTwoObjectCommand(TCADState& state, const TCADStateClass*& next, const TCommandWork& work,
                         bool repaintAtEnd) {
  TCADPrg& prg = state.CADPrg();
  TKQPrg2D& prg2d = Prg2DOf(prg);
  TTwoObjectPick pick;
  // When the pick does not resolve, nothing is changed and the state only goes idle below.
  if (ResolveTwoObjectPick(prg2d, state.Param, pick)) {
    TKQViewport2D& view = *prg2d.Viewport2D();
    const TConstructionResult done = work(*view.CADCmp2D(), pick, prg2d.ConstructionSettings);
    // The refresh that ends the operation would wipe the markers at once: they follow it.
    if (!done.Crossings.empty())
      prg.DrawAfterOperation([crossings = done.Crossings](TKQViewport& viewport) {
        auto* view2d = dynamic_cast<TKQViewport2D*>(&viewport);
        if (!view2d) return;
        const TRect2D w = view2d->VisibleWindow();
        for (const TPoint2D& at : crossings)
          view2d->DrawRubberObject(*IntersectionMarker2D(at, std::abs(w.Second.X - w.First.X)), false);
      });
    if (!done.Message.empty()) Say(prg2d, done.Message);
    // The break command passes false, so no repaint is requested here for it.
    if (repaintAtEnd) prg.RepaintAfterOperation();
  }
  // Reached on both paths, so every two-object command ends its operation in its constructor.
  FreeAndIdle(state, next);
}

}  // namespace

TMyRaccordo::TMyRaccordo(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  // TrimCorner2D makes the corner without a tangent arc; the fillet radius it passes on only
  // shapes the corner of two-point polylines.
  RunTwoObjectCommand(*this, next, TrimCorner2D, true);
}

TMyFillet::TMyFillet(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  RunTwoObjectCommand(*this, next, FilletCorner2D, true);
}

TMyExtend::TMyExtend(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  RunTwoObjectCommand(
      *this, next,
      [](TKQCmp2D& drawing, const TTwoObjectPick& pick, const TConstructionSettings&) {
        // Extend takes no settings; the lambda drops them to fit TCommandWork.
        return ExtendToCorner2D(drawing, pick);
      },
      true);
}

TMyOffset::TMyOffset(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  auto* p = dynamic_cast<TKQD2D_SelectObjectsParam*>(param);
  TKQPrg2D& prg2d = Prg2DOf(prg);
  TKQViewport2D& view = View2DOf(prg);
  if (!p) {
    FreeAndIdle(*this, next);
    return;
  }
  // Records whether anything was selected at all, so an empty pick repeats without a message.
  const bool picked = p->SelectedObjects.Count() > 0;
  sourceId_ = PickedObjectID(view, *p);
  // MakeCopy fails both for an object with no offset and for one whose offset is too large at this
  // distance; a copy at distance 0 tells the two apart.
  if (sourceId_ >= 0 && !MakeCopy()) {
    // An arc too small for the distance waits for another distance or side.
    const TObject2D* source = view.CADCmp2D()->GetObject(sourceId_);
    if (source && OffsetCopy2D(*source, 0)) {
      Say(prg2d, OffsetTooLargeText());
      return;
    }
    // The object has no offset at all, or it has gone from the drawing.
    sourceId_ = -1;
  }
  if (sourceId_ < 0) {
    Repick(prg2d, view, *p, picked ? NoOffsetText() : std::string(), next);
    return;
  }
  band_.Show(view, [&] { DrawCopy(view); });
}

// Replaces copy_ with the copy at the current OffsetDistance; copy_ is null when the source is
// gone or has no copy at that distance.
bool TMyOffset::MakeCopy() {
  TKQPrg2D& prg2d = Prg2DOf(CADPrg());
  TKQViewport2D& view = View2DOf(CADPrg());
  const TObject2D* source = view.CADCmp2D() ? view.CADCmp2D()->GetObject(sourceId_) : nullptr;
  copy_ = source ? OffsetCopy2D(*source, prg2d.ConstructionSettings.OffsetDistance) : nullptr;
  return copy_ != nullptr;
}

void TMyOffset::DrawCopy(TKQViewport2D& view) {
  if (copy_) view.DrawRubberObject(*copy_, false);
}

bool TMyOffset::OnEvent(TCADPrgEvent kind, TCADPrgMouseButton, int key, platform::TShiftState,
                        const TCADStateClass*& next) {
  TKQPrg2D& prg2d = Prg2DOf(CADPrg());
  TKQViewport2D& view = View2DOf(CADPrg());
  auto say = [&](const std::string& text) { Say(prg2d, text); };
  // A paint has drawn over the band, so the current copy is shown again; the event is not
  // consumed.
  if (kind == cadViewportPainted) {
    band_.Show(view, [&] { DrawCopy(view); });
    return false;
  }
  if (kind != cadUserDefined) return false;
  if (key == kOffsetChangedCode) {
    // The band is hidden with the old copy before MakeCopy replaces it, so what was shown is what
    // is taken away.
    band_.Hide(view, [&] { DrawCopy(view); });
    // A source that cannot take the new distance shows no copy until one it can take; then the
    // message that there is none goes.
    say(MakeCopy() ? std::string() : OffsetTooLargeText());
    band_.Show(view, [&] { DrawCopy(view); });
    return false;
  }
  if (key == CADPRG_CANCEL) {
    band_.Hide(view, [&] { DrawCopy(view); });
    return FreeAndIdle(*this, next);
  }
  if (key != CADPRG_ACCEPT) return false;
  const double distance = prg2d.ConstructionSettings.OffsetDistance;
  TKQCmp2D* drawing = view.CADCmp2D();
  const TObject2D* source = drawing ? drawing->GetObject(sourceId_) : nullptr;
  // While the drawing has open iterators nothing is added, as in the corner constructions; the
  // state stays and waits.
  if (!source || drawing->HasIterators()) return false;
  // A NaN distance, or one such as 1e-12 that is within the geometry tolerance, is refused before
  // any copy is built.
  if (!std::isfinite(distance) || std::abs(distance) <= GeometryTolerance()) {
    say(OffsetZeroText());
    return false;
  }
  // The copy is rebuilt from the distance now in the settings rather than taken from the preview.
  if (!MakeCopy()) {
    say(OffsetTooLargeText());
    return false;
  }
  band_.Hide(view, [&] { DrawCopy(view); });
  // copy_ is moved out here, so the band has nothing left to draw once the state ends.
  AddPieceOf2D(*drawing, *source, std::move(copy_));
  CADPrg().RepaintAfterOperation();
  return FreeAndIdle(*this, next);
}

TMyArcoTan2::TMyArcoTan2(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  RunTwoObjectCommand(*this, next, TangentArc2D, true);
}

TMyBreak::TMyBreak(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  RunTwoObjectCommand(
      *this, next,
      [](TKQCmp2D& drawing, const TTwoObjectPick& pick, const TConstructionSettings&) {
        return BreakAtCrossings2D(drawing, pick);
      },
      false);
}

TMyLineaTan2A::TMyLineaTan2A(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next)
    : TCADState(prg, param, next) {
  RunTwoObjectCommand(
      *this, next,
      [](TKQCmp2D& drawing, const TTwoObjectPick& pick, const TConstructionSettings&) {
        return TangentLine2D(drawing, pick);
      },
      true);
}

TKQD2D_PickThenPointParam::TKQD2D_PickThenPointParam(TPointConstruction kind)
    : TKQD2D_SelectObjectsParam(5, StateClassOf<TMyPointAfterPick>()), Kind(kind) {}

namespace {

const TCADStateClass* ConstructionOf(TPointConstruction kind) {
  // Any kind other than PerpendicularLine goes to the touching-circle state.
  return kind == TPointConstruction::PerpendicularLine ? StateClassOf<TMyLineaPer>() : StateClassOf<TMyArcoTan1>();
}

// How near to the drawn object a point lies on it: the pick's own aperture at the view's zoom, so a
// click that would pick the object is no point off it.
double OnObjectDistance(TKQViewport2D& view, const TKQD2D_SelectObjectsParam& p) {
  // If a pixel spans 0.2 units, an aperture of 5 pixels gives a distance of 1 unit.
  return view.PixelsToUnits(p.Aperture);
}

void RunPointConstruction(TCADState& state, const TCADStateClass*& next, TPointConstruction kind) {
  TKQPrg2D& prg = Prg2DOf(state.CADPrg());
  auto* p = dynamic_cast<TKQD2D_PickThenPointParam*>(state.Param);
  TKQViewport2D* view = prg.Viewport2D();
  // Without a point from the click, the state ends with the drawing as it was.
  if (p && p->PointGiven && view && view->CADCmp2D()) {
    const TConstructionResult done =
        PointConstruction2D(*view->CADCmp2D(), kind, p->ObjectID, p->Point, OnObjectDistance(*view, *p));
    if (!done.Message.empty()) Say(prg, done.Message);
    // The repaint is asked for only when the construction changed the drawing.
    if (done.Changed) prg.RepaintAfterOperation();
  }
  FreeAndIdle(state, next);
}

}  // namespace

TMyPointAfterPick::TMyPointAfterPick(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next)
    : TCADState(prg, param, next) {
  auto* p = dynamic_cast<TKQD2D_PickThenPointParam*>(param);
  if (!p) {
    FreeAndIdle(*this, next);
    return;
  }
  TKQPrg2D& prg2d = Prg2DOf(prg);
  TKQViewport2D& view = View2DOf(prg);
  const int32_t id = PickedObjectID(view, *p);
  const TObject2D* object = id >= 0 ? view.CADCmp2D()->GetObject(id) : nullptr;
  // An object that has gone counts as NoLineOrArc; the empty message below then makes the repick
  // silent.
  const TFootFailure refusal = object ? PerpendicularRefusal2D(*object) : TFootFailure::NoLineOrArc;
  if (refusal != TFootFailure::None) {
    Repick(prg2d, view, *p, object ? FootFailureText(refusal) : std::string(), next);
    return;
  }
  // The ID is kept in the parameter for Make and for the construction state that reads it after
  // the click.
  p->ObjectID = id;
  SetDescription(PointPromptText(p->Kind));
}

std::unique_ptr<TPrimitive2D> TMyPointAfterPick::Make(const TPoint2D& point, TFootFailure& failure) {
  auto& p = static_cast<TKQD2D_PickThenPointParam&>(*Param);
  TKQCmp2D* drawing = View2DOf(CADPrg()).CADCmp2D();
  const TObject2D* object = drawing ? drawing->GetObject(p.ObjectID) : nullptr;
  // Preset so that the caller gets a defined reason when the object has gone and nothing is built.
  failure = TFootFailure::NoLineOrArc;
  return object ? PointConstructionObject2D(p.Kind, *object, point, failure, OnObjectDistance(View2DOf(CADPrg()), p))
                : nullptr;
}

void TMyPointAfterPick::DrawPreview(TKQViewport2D& view) {
  if (preview_) view.DrawRubberObject(*preview_, false);
}

bool TMyPointAfterPick::OnEvent(TCADPrgEvent kind, TCADPrgMouseButton button, int key, platform::TShiftState,
                                const TCADStateClass*& next) {
  auto* p = static_cast<TKQD2D_PickThenPointParam*>(Param);
  if (!p) return false;
  TKQPrg2D& prg = Prg2DOf(CADPrg());
  TKQViewport2D& view = View2DOf(prg);
  auto draw = [&] { DrawPreview(view); };
  if (kind == cadViewportPainted) {
    band_.Show(view, draw);
    return false;
  }
  if (kind == cadMouseMove) {
    band_.Hide(view, draw);
    // On a move the reason is not used: a point with nothing to construct only leaves the preview
    // empty.
    TFootFailure failure;
    // preview_ is rebuilt at the snapped pointer on each move; a null preview draws nothing.
    preview_ = Make(prg.GetSnappedPoint(), failure);
    band_.Show(view, draw);
    return false;
  }
  if (kind == cadUserDefined && key == CADPRG_CANCEL) {
    band_.Hide(view, draw);
    return FreeAndIdle(*this, next);
  }
  // Only a release of the left button gives the point; other buttons and presses are ignored.
  if (kind != cadMouseUp || button != cmbLeft) return false;
  const TPoint2D at = prg.GetSnappedPoint();
  TFootFailure failure;
  if (!Make(at, failure)) {
    // The object may have gone meanwhile: then there is nothing to wait for.
    if (!view.CADCmp2D() || !view.CADCmp2D()->GetObject(p->ObjectID)) return FreeAndIdle(*this, next);
    Say(prg, FootFailureText(failure));
    // said_ remembers that a reason is on show, so the click that works can clear it.
    said_ = true;
    return false;
  }
  band_.Hide(view, draw);
  // The reason given for an earlier click goes with the point that works.
  if (said_) Say(prg, "");
  p->Point = at;
  p->PointGiven = true;
  // The construction state reads Point and PointGiven from this parameter and does the work in its
  // constructor.
  next = ConstructionOf(p->Kind);
  return true;
}

TMyArcoTan1::TMyArcoTan1(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  RunPointConstruction(*this, next, TPointConstruction::TouchingCircle);
}

TMyLineaPer::TMyLineaPer(TCADPrg& prg, TCADPrgParam* param, const TCADStateClass*& next) : TCADState(prg, param, next) {
  RunPointConstruction(*this, next, TPointConstruction::PerpendicularLine);
}

bool StartTrim(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  // The zero is written into the shared settings, which TrimCorner2D passes on, so two-point
  // polylines get the plain corner instead of a fillet.
  prg.ConstructionSettings.FilletRadius = 0;
  return StartSelectTwoObjects(prg, StateClassOf<TMyRaccordo>(), std::move(onSelected));
}

bool StartBreak(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartSelectTwoObjects(prg, StateClassOf<TMyBreak>(), std::move(onSelected));
}

bool StartLineTangent2Arcs(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartSelectTwoObjects(prg, StateClassOf<TMyLineaTan2A>(), std::move(onSelected));
}

bool StartFillet(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartSelectTwoObjects(prg, StateClassOf<TMyFillet>(), std::move(onSelected));
}

bool StartExtend(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartSelectTwoObjects(prg, StateClassOf<TMyExtend>(), std::move(onSelected));
}

bool StartOffset(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartSelectOneObject(prg, StateClassOf<TMyOffset>(), std::move(onSelected));
}

bool StartArcTangent2(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartSelectTwoObjects(prg, StateClassOf<TMyArcoTan2>(), std::move(onSelected));
}

namespace {

bool StartPickThenPoint(TKQPrg2D& prg, TPointConstruction kind, TSelectedObjectEvent onSelected) {
  auto param = std::make_unique<TKQD2D_PickThenPointParam>(kind);
  param->OnSelected = std::move(onSelected);
  // The parameter's own follow-up state, TMyPointAfterPick, takes over after this one-object pick.
  return prg.StartOperation(StateClassOf<TKQ2D_Select1Object>(), std::move(param));
}

}  // namespace

bool StartArcTangent1(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartPickThenPoint(prg, TPointConstruction::TouchingCircle, std::move(onSelected));
}

bool StartLinePerpendicular(TKQPrg2D& prg, TSelectedObjectEvent onSelected) {
  return StartPickThenPoint(prg, TPointConstruction::PerpendicularLine, std::move(onSelected));
}

std::string NoOffsetText() {
  // Each text is looked up by its key, with the English string used when the language has none.
  return lang::LangStringOr("1109", "Only a line, an arc or a circle has an offset; pick one");
}
std::string OffsetTooLargeText() {
  return lang::LangStringOr("1110", "The arc or circle has no offset at this distance");
}
std::string OffsetZeroText() { return lang::LangStringOr("1111", "Give the offset a distance"); }

}  // namespace cad
