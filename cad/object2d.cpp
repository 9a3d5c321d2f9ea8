/*
 * Implements the 2D object base: it reads and writes the object's transform after the
 * graphic-object header, combines the model and current transforms, tests picks and draws the
 * bounding box, hands control points to a reference-counted handler, and reads object records by
 * class id. The model transform is stored; the current one collects pending transforms until
 * ApplyTransform or SaveToStream bakes it into the model. Object and handler point at each other:
 * the object releases its reference when destroyed, and the handler's destructor clears the
 * pointer of the object it was made for.
 */
#include "cad/object2d.h"

#include <cmath>

#include "cad/cad_exceptions.h"
#include "cad/class_registry.h"
#include "cad/geometry_drawing.h"

namespace cad {

namespace {

TTransform2D ReadTransform(platform::ByteReader& stream) {
  // Asks for all nine doubles (72 bytes) before reading any entry.
  stream.Require(9 * 8);
  TTransform2D m;
  for (auto& row : m.M)
    for (double& v : row) v = stream.F64();
  return m;
}

void WriteTransform(platform::ByteWriter& stream, const TTransform2D& m) {
  for (const auto& row : m.M)
    for (double v : row) stream.F64(v);
}

bool IsExactIdentity(const TTransform2D& m) { return IsSameTransform2D(m, IdentityTransform2D); }

}  // namespace

// --- TObject2DHandler -------------------------------------------------------------------------

void TObject2DHandler::Release() {
  // fetch_sub returns the value before the decrement, so 1 means this call dropped the last
  // reference.
  if (refCount_.fetch_sub(1) == 1) delete this;
}

TObject2DHandler::~TObject2DHandler() {
  // Only while that object still points at this handler; an object that has since taken another
  // handler keeps it.
  if (object_ && object_->handler_ == this) object_->handler_ = nullptr;
}

void TObject2DHandler::DrawControlPoints(TObject2D&, const TTransform2D&, int, TDecorativeCanvas&) {}

int TObject2DHandler::PickTest(TObject2D&, const TPoint2D&, double&, double) { return PICK_NOOBJECT; }

// --- TObject2D --------------------------------------------------------------------------------

TObject2D::TObject2D(int32_t id) : TGraphicObject(id) {}

TObject2D::TObject2D(platform::ByteReader& stream, const std::string& versionTag) : TGraphicObject(stream, versionTag) {
  SetModelTransform(ReadTransform(stream));
}

TObject2D::~TObject2D() {
  if (handler_) handler_->Release();
}

void TObject2D::SaveToStream(platform::ByteWriter& stream) {
  TGraphicObject::SaveToStream(stream);
  const TTransform2D m = GetModelTransform();
  // The combined transform becomes the model and the current one is dropped, so the object matches
  // what is written.
  SetModelTransform(m);
  WriteTransform(stream, m);
}

void TObject2D::Assign(const TGraphicObject& source) {
  // Self-assignment does nothing, so there is no recompute or notification.
  if (&source == this) return;
  AssignFrom(source);
  UpdateAndNotify();
}

void TObject2D::AssignFrom(const TGraphicObject& source) {
  TGraphicObject::Assign(source);
  const auto* other = dynamic_cast<const TObject2D*>(&source);
  if (!other) return;
  SetModelTransform(other->GetModelTransform());
  extents_ = other->extents_;
  // SetHandler references the new handler before releasing the old one.
  if (other->handler_ != handler_) SetHandler(other->handler_);
}

TTransform2D TObject2D::GetModelTransform() const {
  const TTransform2D current = current_ ? *current_ : IdentityTransform2D;
  // Points are row vectors, so p goes through model, then current. With a model translating by
  // (5,0) and a current scale of 2, the point (1,0) becomes (6,0), then (12,0).
  return model_ ? MultiplyTransform2D(*model_, current) : current;
}

void TObject2D::SetTransform(const TTransform2D& m) {
  if (IsExactIdentity(m))
    current_.reset();
  else
    current_ = m;
  UpdateAndNotify();
}

bool TObject2D::IsVisible(const TRect2D& clip, int) const {
  if (!Visible) return false;
  const TRect2D& e = extents_;
  // Correct only when both rectangles are ordered.
  return e.First.X <= clip.Second.X && e.Second.X >= clip.First.X && e.First.Y <= clip.Second.Y &&
         e.Second.Y >= clip.First.Y;
}

void TObject2D::Transform(const TTransform2D& m) {
  // m acts after any pending transform; the model is untouched until ApplyTransform.
  SetTransform(current_ ? MultiplyTransform2D(*current_, m) : m);
}

void TObject2D::ApplyTransform() { SetModelTransform(GetModelTransform()); }

void TObject2D::DrawControlPoints(const TTransform2D& view, TDecorativeCanvas& canvas, const TRect2D& clip, int width) {
  // Not drawn while the pen is in XOR mode.
  if (ShowBoundingBox && canvas.Canvas().GetPen().Mode != platform::PenMode::Xor)
    DrawRect2D(canvas, extents_, clip, view);
  if (handler_) handler_->DrawControlPoints(*this, view, width, canvas);
}

int TObject2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  distance = kNoDistance;
  if (!Enabled) return PICK_NOOBJECT;
  int code = PICK_NOOBJECT;
  if (IsPointInRect2D(CartesianPoint2D(p), ReorderRect2D(EnlargeRect2D(extents_, aperture)))) {
    distance = aperture;
    code = PICK_INBBOX;
  }
  if (handler_) {
    double handlerDistance = distance;
    const int handlerCode = handler_->PickTest(*this, p, handlerDistance, aperture);
    // The handler wins only with a higher code. A control-point index of 0 or more beats
    // PICK_INBBOX (-100), and its distance then replaces the aperture.
    if (handlerCode > code) {
      code = handlerCode;
      distance = handlerDistance;
    }
  }
  return code;
}

void TObject2D::SetModelTransform(const TTransform2D& m) {
  if (IsExactIdentity(m))
    model_.reset();
  else
    model_ = m;
  // Any pending current transform is discarded, not applied.
  current_.reset();
}

void TObject2D::ResetTransform() {
  model_.reset();
  SetTransform(IdentityTransform2D);
}

TPoint2D TObject2D::ToObjectPoint(const TPoint2D& p) const {
  const TTransform2D t = GetModelTransform();
  if (!t.IsAffine() || IsInvertibleTransform2D(t)) return TransformPoint2D(p, InvertTransform2D(t));
  // A flat transform (a line scaled Y 0 keeps one) draws onto a line, and has no inverse: the point
  // it takes to the foot of `p` on that line, so that a node edited goes where the pointer is.
  const auto& m = t.M;
  // The rows of a flat transform are parallel, so the longer row gives the line's direction; the
  // other may be zero.
  const bool first = std::hypot(m[0][0], m[0][1]) >= std::hypot(m[1][0], m[1][1]);
  const double wx = first ? m[0][0] : m[1][0], wy = first ? m[0][1] : m[1][1], w = std::hypot(wx, wy);
  const TPoint2D c = CartesianPoint2D(p);
  if (!(w > 0)) return c;  // it draws onto a point
  const double ux = wx / w, uy = wy / w;
  // The clicked point's offset from the origin's image, measured along the line's unit direction
  // u.
  const double along = (c.X - m[2][0]) * ux + (c.Y - m[2][1]) * uy;
  // The object point q goes to the origin's image plus (q . d) along the line.
  const double dx = m[0][0] * ux + m[0][1] * uy, dy = m[1][0] * ux + m[1][1] * uy, d = std::hypot(dx, dy);
  return Point2D(dx / d * (along / d), dy / d * (along / d));
}

void TObject2D::SetHandler(TObject2DHandler* handler) {
  // Taken before the old one is let go, so setting the same handler never frees it.
  if (handler) handler->Reference();
  if (handler_) handler_->Release();
  handler_ = handler;
}

TRect2D TObject2D::ModelBoundingBox(const TRect2D& objectBox) const {
  return HasTransform() ? TransformBoundingBox2D(objectBox, GetModelTransform()) : objectBox;
}

// --- Object records ----------------------------------------------------------------------------

std::unique_ptr<TGraphicObject> KQSysReadObject(platform::ByteReader& stream, const std::string& versionTag) {
  const int16_t classId = stream.I16();
  return KQSysFindClassByIndex(classId).CreateFromStream(stream, versionTag);
}

std::unique_ptr<TObject2D> KQSysReadObject2D(platform::ByteReader& stream, const std::string& versionTag) {
  std::unique_ptr<TGraphicObject> object = KQSysReadObject(stream, versionTag);
  auto* object2D = dynamic_cast<TObject2D*>(object.get());
  if (!object2D) throw ECADFileNotValid("KQSysReadObject2D: The record does not hold a 2D object");
  // Ownership moves to the typed pointer only after the cast has succeeded, so the object is never
  // freed twice.
  object.release();
  return std::unique_ptr<TObject2D>(object2D);
}

void KQSysWriteObject(platform::ByteWriter& stream, TGraphicObject& object) {
  stream.I16(int16_t(KQSysFindClassIndex(object.ClassName())));
  object.SaveToStream(stream);
}

int32_t ReadCheckedCount(platform::ByteReader& stream, size_t itemSize, const char* where, const char* what) {
  const int32_t count = stream.I32();
  // Dividing avoids overflowing count×itemSize. With 100 bytes left and 8-byte items, 12 passes
  // and 13 is refused. An itemSize of 0 checks only the sign.
  if (count < 0 || (itemSize > 0 && uint64_t(count) > stream.Remaining() / itemSize))
    throw ECADFileNotValid(std::string(where) + ": " + what + " count out of bounds");
  return count;
}

}  // namespace cad
