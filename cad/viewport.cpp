/*
 * Implements the TKQViewport widget: grid, axes and the objects of its own list or its drawing are
 * drawn into the off-screen buffer canvas, inline or on a TPaintingThread, then copied row by row
 * into the screen image, which only paintEvent puts on the widget. The visible window, the view
 * transform and its inverse are written under windowLock_ by ShowWindowRect and RebuildView, which
 * derive the transform from the window and the buffer-sized client rectangle. Setters and view
 * changes call StopRepaint before touching state the thread reads. Qt key and mouse events become
 * TViewportMessage values routed through WindowProc to DefaultWindowProc and the On… callbacks.
 */
#include "cad/viewport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstring>

#include "cad/cad_exceptions.h"
#include "cad/painting_thread.h"
#include "cad/view_decorations.h"
#include "platform/qt_dialogs.h"

namespace cad {

namespace {

// Holds a canvas's drawing lock, and lets go of it for a while (around a copy to the screen).
class CanvasLock {
 public:
  // held_ starts true because the constructor locks; Release and Acquire may each be called twice
  // in a row without unlocking or locking twice.
  explicit CanvasLock(platform::Canvas& canvas) : canvas_(canvas) { canvas_.Lock(); }
  ~CanvasLock() {
    if (held_) canvas_.Unlock();
  }
  CanvasLock(const CanvasLock&) = delete;
  CanvasLock& operator=(const CanvasLock&) = delete;
  void Release() {
    if (held_) canvas_.Unlock();
    held_ = false;
  }
  void Acquire() {
    if (!held_) canvas_.Lock();
    held_ = true;
  }

 private:
  platform::Canvas& canvas_;
  bool held_ = true;
};

// True only when every entry is finite and the transform is invertible; RebuildView raises
// otherwise.
bool IsFiniteTransform(const TTransform2D& m) {
  for (const auto& row : m.M)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return IsInvertibleTransform2D(m);
}

}  // namespace

TKQViewport::TKQViewport(QWidget* parent)
    : QWidget(parent), buffer_(50, 50, platform::clSilver), screen_(50, 50, platform::clSilver) {
  // Both canvases start at 50 × 50 in silver; the first resize gives them the widget's size.
  bufferCanvas_ = CreateDecorativeCanvas(buffer_);
  screenCanvas_ = CreateDecorativeCanvas(screen_);
  // Computed from the default rubber and background colours, and again whenever either changes.
  RecolourRubberPen();
  resize(50, 50);
  // MouseMove messages then reach WindowProc even with no button pressed.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // The screen image covers every pixel: Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The default procedure; an interaction program may replace it and pass messages on to the one
  // it replaced.
  WindowProc = [this](TViewportMessage& message) { DefaultWindowProc(message); };
}

TKQViewport::~TKQViewport() {
  // Callbacks are cleared before the thread stops, so StopRepaint's FirePaint finds no OnPaint to
  // call during destruction.
  Shutdown();
  if (drawing_) drawing_->RemoveViewport(this);
}

void TKQViewport::Shutdown() {
  OnBeginRedraw = OnEndRedraw = OnPaint = OnResize = OnViewMappingChanged = nullptr;
  OnMouseEnter = OnMouseLeave = OnDblClick = OnEnter = OnExit = nullptr;
  OnKeyDown = OnKeyUp = nullptr;
  onClearCanvas_ = nullptr;
  WindowProc = nullptr;
  StopRepaint();
}

std::unique_ptr<TDecorativeCanvas> TKQViewport::CreateDecorativeCanvas(platform::Canvas& canvas) {
  return std::make_unique<TDecorativeCanvas>(canvas);
}

// --- The drawing ---

void TKQViewport::SetCADCmp(TKQCmp* drawing) {
  // The same drawing is neither left nor rejoined.
  if (drawing == drawing_) return;
  // A thread may be walking the old drawing's objects, so it stops before the switch.
  StopRepaint();
  if (drawing_) drawing_->RemoveViewport(this);
  if (drawing) drawing->AddViewport(this);
  drawing_ = drawing;
}

void TKQViewport::SetObjectList(TGraphicObjList* list) {
  StopRepaint();
  // The own list takes precedence over the drawing's objects in ObjectsToDraw; no repaint is
  // started here.
  ownList_ = list;
}

void TKQViewport::DrawingDestroyed(TKQCmp& drawing) {
  // A notice about some other drawing is ignored.
  if (&drawing != drawing_) return;
  StopRepaint();
  drawing_ = nullptr;
}

// --- The visible window ---

TRect2D TKQViewport::VisibleWindow() const {
  TKQSysLock lock(windowLock_);
  return window_;
}

void TKQViewport::ShowWindowRect(const TRect2D& rect) {
  StopRepaint();
  // The buffers first take the widget's size (without repainting), so the view is built for the
  // current client area.
  AdoptClientSize(false);
  // Corners may come in any order: (10, 5)-(0, 0) becomes (0, 0)-(10, 5); a non-finite rectangle
  // or one of zero width or height leaves everything as it was.
  const TRect2D r = ReorderRect2D(CartesianRect2D(rect));
  if (!IsFiniteRect2D(r) || r.Second.X - r.First.X == 0 || r.Second.Y - r.First.Y == 0) return;
  const TRect2D previous = VisibleWindow();
  {
    TKQSysLock lock(windowLock_);
    window_ = r;
  }
  // If the new window gives no mapping, the previous one is put back and rebuilt, a second failure
  // is swallowed, and either way the call ends with a repaint.
  try {
    RebuildView();
  } catch (...) {
    {
      TKQSysLock lock(windowLock_);
      window_ = previous;
    }
    try {
      RebuildView();
    } catch (...) {
    }
  }
  Repaint();
}

void TKQViewport::RebuildView() {
  StopRepaint();
  const platform::Rect client = ClientRect();
  // An empty client area has no mapping: the view is built when it has a size again.
  if (client.IsEmpty()) return;
  TRect2D window = VisibleWindow();
  // The transform may widen `window`, passed by reference, and the widened window is what gets
  // stored.
  const TTransform2D m = BuildViewTransform(window, client, aspectRatio_, aspectMode_);
  if (!IsFiniteTransform(m) || !IsFiniteRect2D(window))
    throw EKQSysException("TKQViewport.ShowWindowRect: The window cannot be shown.");
  {
    // Window, inverse and view are stored together under one lock.
    TKQSysLock lock(windowLock_);
    window_ = window;
    inverse_ = InvertTransform2D(m);
    view_ = m;
  }
  if (OnViewMappingChanged) {
    // A failing OnViewMappingChanged handler does not undo the new mapping.
    try {
      OnViewMappingChanged(*this);
    } catch (...) {
    }
  }
}

void TKQViewport::ZoomIn() {
  const TRect2D w = VisibleWindow();
  // A quarter of each size off each side halves the window: (0, 0)-(100, 80) gives dx 25, dy 20
  // and (25, 20)-(75, 60).
  const double dx = (w.Second.X - w.First.X) / 4, dy = (w.Second.Y - w.First.Y) / 4;
  ShowWindowRect(Rect2D(w.First.X + dx, w.First.Y + dy, w.Second.X - dx, w.Second.Y - dy));
}

void TKQViewport::ZoomOut() {
  const TRect2D w = VisibleWindow();
  // The same quarters added on each side: (0, 0)-(100, 80) becomes (-25, -20)-(125, 100), 1.5
  // times as large.
  const double dx = (w.Second.X - w.First.X) / 4, dy = (w.Second.Y - w.First.Y) / 4;
  ShowWindowRect(Rect2D(w.First.X - dx, w.First.Y - dy, w.Second.X + dx, w.Second.Y + dy));
}

void TKQViewport::ShiftWindow(double dx, double dy) {
  const TRect2D w = VisibleWindow();
  ShowWindowRect(Rect2D(w.First.X + dx, w.First.Y + dy, w.Second.X + dx, w.Second.Y + dy));
}

void TKQViewport::SetScale(const platform::Canvas& canvas, double scaleY, double scaleX) {
  StopRepaint();
  // A zero scale gives no window and is ignored.
  if (scaleX == 0 || scaleY == 0) return;
  const double f = canvas.MillimetresPerPixelX(), g = canvas.MillimetresPerPixelY();
  const TRect2D w = VisibleWindow();
  const platform::Rect client = ClientRect();
  // The window keeps its first corner, and its width is scaleX × millimetres per pixel × client
  // width, e.g. 2 × 0.25 × 400 = 200 units.
  const TRect2D scaled = Rect2D(w.First.X, w.First.Y, scaleX * f * client.Width() + w.First.X,
                                scaleY * g * (g / f) * client.Height() + w.First.Y);
  // Errors from showing the scaled window are swallowed.
  try {
    ShowWindowRect(scaled);
  } catch (...) {
  }
}

// --- Conversions ---

TPoint2D TKQViewport::GetPixelAperture() const {
  // Read from the inverse's diagonal: with 0.5 units per pixel in x, X is 0.5.
  return {std::abs(inverse_.M[0][0]), std::abs(inverse_.M[1][1]), 1};
}

TPoint2D TKQViewport::ScreenToViewport(const TPoint2D& p) const { return TransformPoint2D(p, inverse_); }

TPoint2D TKQViewport::ViewportToScreen(const TPoint2D& p) const {
  return CartesianPoint2D(TransformPoint2D(p, view_));
}

platform::Point TKQViewport::ViewportToPixel(const TPoint2D& p) const { return Point2DToPoint(ViewportToScreen(p)); }

TTransform2D TKQViewport::BuildViewTransform(TRect2D& window, const platform::Rect& screen, double aspectRatio, int) {
  // The base ignores aspectMode.
  return BuildViewTransform2D(window, screen, aspectRatio);
}

// Every argument is ignored: a copy uses the current view transform.
TTransform2D TKQViewport::BuildTransformOfRect(const TRect2D&, const platform::Rect&, int) { return view_; }

// --- Painting ---

platform::Rect TKQViewport::ClientRect() const { return {0, 0, buffer_.Width(), buffer_.Height()}; }

void TKQViewport::Repaint() {
  // A transparent viewport shows its parent through it, so the parent repaints too.
  if (isTransparent_ && parentWidget()) parentWidget()->update();
  RepaintRect(VisibleWindow());
}

void TKQViewport::Invalidate() {
  // While a painting thread runs it copies the buffer itself, so nothing is done here.
  if (!thread_) CopyBufferToScreen(ClientRect(), true);
}

void TKQViewport::RepaintRect(const TRect2D& rect) {
  // Between BeginUpdate and EndUpdate nothing is drawn; EndUpdate repaints the whole window.
  if (updateLock_) return;
  StopRepaint();
  // A new size has just been shown whole.
  if (AdoptClientSize(true)) return;
  const platform::Rect client = ClientRect();
  if (client.IsEmpty()) return;
  // A custom clear handler replaces ClearCanvasRect.
  if (onClearCanvas_)
    onClearCanvas_(*this, *bufferCanvas_, backGroundColor_, rect);
  else
    ClearCanvasRect(buffer_, backGroundColor_, rect);
  if (OnBeginRedraw) OnBeginRedraw(*this);
  const TRect2D clip = RectToRect2D(client);
  // In a thread the draw and the final copy, synchronized to the GUI thread, run apart;
  // OnEndRedraw then fires from PaintingThreadEnded, guarded so an error stays out of the thread's
  // end.
  if (usePaintingThread_) {
    thread_ = std::make_unique<TPaintingThread>(
        [this, rect, clip, client](TPaintingThread& thread) {
          DrawContents(rect, clip, &thread);
          thread.Synchronize([this, client] { CopyBufferToScreen(client, false); });
        },
        [this] { platform::RunGuarded([this] { PaintingThreadEnded(); }); });
    thread_->Start();
    return;
  }
  DrawContents(rect, clip, nullptr);
  // Inline: one copy with OnPaint, then OnEndRedraw.
  CopyBufferToScreen(client, true);
  if (OnEndRedraw) OnEndRedraw(*this);
}

void TKQViewport::DrawContents(const TRect2D& rect, const TRect2D& clip, TPaintingThread* thread) {
  // The buffer stays locked for the whole draw and is let go only around synchronized copies.
  CanvasLock lock(buffer_);
  const platform::Rect client = Rect2DToRect(clip);
  auto copyToScreen = [&] {
    if (!thread) {
      CopyBufferToScreen(client, false);
      return;
    }
    // The GUI thread copies under the same lock: never wait for it while holding it.
    lock.Release();
    thread->Synchronize([this, client] { CopyBufferToScreen(client, false); });
    lock.Acquire();
  };
  try {
    // The grid goes below the objects unless gridOnTop_; the axes are drawn both before and after
    // the objects.
    if (showGrid_ && !gridOnTop_) DrawGrid(rect, *bufferCanvas_);
    if (showAssi_) DrawAxes(rect, *bufferCanvas_);
    if (drawMode_ != kDrawModeNoObjects) {
      if (std::unique_ptr<TGraphicObjIterator> objects = ObjectsToDraw()) {
        BeginDrawObjects();
        int drawn = 0;
        for (TGraphicObject* object = objects->First(); object; object = objects->Next()) {
          // A terminated thread stops between objects, and the lock is released on return.
          if (thread && thread->Terminated()) return;
          DrawObject(*object, *bufferCanvas_, clip);
          // Intermediate copies every copingFrequency_ objects, e.g. 100 copies after objects 100,
          // 200, …; 0 or less copies only at the end.
          if (copingFrequency_ > 0 && ++drawn % copingFrequency_ == 0) copyToScreen();
        }
      }
    }
    if (showGrid_ && gridOnTop_) DrawGrid(rect, *bufferCanvas_);
    if (showAssi_) DrawAxes(rect, *bufferCanvas_);
  } catch (...) {
    // A repaint shows what it could draw.
  }
}

std::unique_ptr<TGraphicObjIterator> TKQViewport::ObjectsToDraw() {
  try {
    // The own list takes precedence; a blocked drawing, or an ECADListBlocked raised while the
    // iterator is made, gives no objects.
    if (ownList_) return ownList_->GetIterator();
    if (drawing_ && !drawing_->IsBlocked()) return drawing_->ObjectsIterator();
  } catch (const ECADListBlocked&) {
  }
  return nullptr;
}

void TKQViewport::StopRepaint() {
  if (!thread_) return;
  // Unlike PaintingThreadEnded, this fires OnPaint but not OnEndRedraw.
  thread_->Terminate();
  thread_->WaitFor();
  thread_.reset();
  FirePaint();
}

void TKQViewport::WaitForRepaint() {
  if (!thread_) return;
  // Waits without terminating, then ends the thread as if it had finished by itself, which fires
  // OnEndRedraw.
  thread_->WaitFor();
  PaintingThreadEnded();
}

void TKQViewport::PaintingThreadEnded() {
  // Nothing when StopRepaint or WaitForRepaint already forgot the thread.
  if (!thread_) return;
  thread_->WaitFor();
  thread_.reset();
  FirePaint();
  if (OnEndRedraw) OnEndRedraw(*this);
}

void TKQViewport::BeginUpdate() {
  StopRepaint();
  // A flag, not a count: one EndUpdate ends any number of BeginUpdate calls.
  updateLock_ = true;
}

void TKQViewport::EndUpdate() {
  updateLock_ = false;
  // Repaints whether or not anything changed in between.
  Repaint();
}

void TKQViewport::CopyBufferToScreen(const platform::Rect& rect, bool firePaint) {
  {
    CanvasLock lock(buffer_);
    // Clipped to the client area; pixels are copied only while the screen image has the buffer's
    // size.
    const platform::Rect area = platform::IntersectRect(rect, ClientRect());
    if (!area.IsEmpty() && screen_.Width() == buffer_.Width() && screen_.Height() == buffer_.Height()) {
      // Same size and format: a plain copy of each row.
      const size_t bytes = size_t(area.Width()) * sizeof(uint32_t);
      for (int y = area.Top; y < area.Bottom; ++y) {
        std::memcpy(reinterpret_cast<uint32_t*>(screen_.Image().scanLine(y)) + area.Left,
                    reinterpret_cast<const uint32_t*>(buffer_.Image().constScanLine(y)) + area.Left, bytes);
      }
      // update only schedules a paint event for the area; paintEvent draws it later.
      update(area.Left, area.Top, area.Width(), area.Height());
    }
    // Counted even when nothing was copied.
    ++screenCopies_;
  }
  // OnPaint fires after the lock is released, so its handler may lock the buffer.
  if (firePaint) FirePaint();
}

void TKQViewport::FirePaint() {
  // inOnPaint_ stops a handler that repaints from firing OnPaint again inside itself.
  if (!OnPaint || inOnPaint_) return;
  inOnPaint_ = true;
  try {
    OnPaint(*this);
  } catch (...) {
    // The flag is cleared before rethrowing, so a failed handler does not block later OnPaint
    // calls.
    inOnPaint_ = false;
    throw;
  }
  inOnPaint_ = false;
}

void TKQViewport::ClearCanvasRect(platform::Canvas& canvas, platform::TColor color, const TRect2D& rect) {
  // The drawing-unit rectangle goes through the view to pixels, then grows one pixel right and
  // down to cover its edges.
  platform::Rect r = Rect2DToRect(TransformRect2D(rect, view_));
  r.Right += 1;
  r.Bottom += 1;
  // The saver restores the canvas's brush when it goes out of scope.
  platform::CanvasStateSaver saved(canvas);
  canvas.SetBrush({color, platform::BrushStyle::Solid});
  canvas.FillRect(r);
}

void TKQViewport::DrawGrid(const TRect2D& window, TDecorativeCanvas& canvas) {
  // Non-positive or NaN steps draw no grid.
  if (!(gridDeltaX_ > 0) || !(gridDeltaY_ > 0)) return;
  // A canvas of its own: the grid's pen and pattern stay out of the caller's.
  std::unique_ptr<TDecorativeCanvas> grid = CreateDecorativeCanvas(canvas.Canvas());
  platform::Canvas& c = grid->Canvas();
  platform::CanvasStateSaver saved(c);
  c.SetBackgroundMode(platform::BackgroundMode::Transparent);
  c.SetPen({gridColor_, 1, platform::PenStyle::Solid, platform::PenMode::Copy});
  c.SetBrush({backGroundColor_, platform::BrushStyle::Solid});
  // The sub grid, with step delta / sub (e.g. 10 / 5 = 2 units), is drawn first so the main lines
  // lie over it.
  if (gridSubX_ > 0 && gridSubY_ > 0) {
    grid->Pen().SetPattern("10000");
    DrawViewGrid(*grid, window, view_, gridDeltaX_ / gridSubX_, gridDeltaY_ / gridSubY_);
  }
  grid->Pen().SetPattern("100");
  DrawViewGrid(*grid, window, view_, gridDeltaX_, gridDeltaY_);
}

void TKQViewport::DrawAxes(const TRect2D& window, TDecorativeCanvas& canvas) {
  std::unique_ptr<TDecorativeCanvas> axes = CreateDecorativeCanvas(canvas.Canvas());
  platform::Canvas& c = axes->Canvas();
  platform::CanvasStateSaver saved(c);
  c.SetPen({gridColor_, 2, platform::PenStyle::Solid, platform::PenMode::Copy});
  c.SetBrush({backGroundColor_, platform::BrushStyle::Solid});
  DrawViewAxisLines(*axes, window, view_);
  c.SetPen({platform::clYellow, 1, platform::PenStyle::Solid, platform::PenMode::Copy});
  DrawViewAxisIcon(*axes, window, view_, isMM_);
}

void TKQViewport::CopyToCanvas(platform::Canvas& canvas, int aspectMode, double scaleX, double scaleY, int kind) {
  if (!drawing_) return;
  StopRepaint();
  const TRect2D savedWindow = VisibleWindow();
  const double savedAspect = aspectRatio_;
  const int savedMode = aspectMode_;
  // BeginUpdate suppresses the repaints that the window changes below would start; restore's
  // EndUpdate repaints once at the end.
  BeginUpdate();
  auto restore = [&] {
    aspectRatio_ = savedAspect;
    aspectMode_ = savedMode;
    ShowWindowRect(savedWindow);
    EndUpdate();
  };
  try {
    // Aspect settings are zeroed while the window is fitted or scaled, so it is not widened to the
    // screen's shape, and are put back before the copy.
    aspectRatio_ = 0;
    aspectMode_ = 0;
    if (kind == kCopyExtension) ZoomToExtension();
    if (kind == kCopyScaled) SetScale(canvas, scaleY, scaleX);
    aspectRatio_ = savedAspect;
    aspectMode_ = savedMode;
    CopyRectToCanvas(VisibleWindow(), ClientRect(), aspectMode, canvas);
  } catch (...) {
    // The saved window, aspect settings and update state come back on both the error path and the
    // normal path.
    restore();
    throw;
  }
  restore();
}

// --- Properties ---

template <typename T>
void TKQViewport::SetAndRepaint(T& field, const T& value) {
  // An equal value means no stop and no repaint.
  if (field == value) return;
  StopRepaint();
  field = value;
  Repaint();
}

void TKQViewport::RecolourRubberPen() {
  // The xor of the rubber and background RGB values, kept to 24 bits: in Xor mode over a
  // background-coloured pixel it gives exactly the rubber colour, and a second stroke restores the
  // background.
  rubberPen_ = {platform::TColor((platform::ColorToRGB(rubberPenColor_) ^ platform::ColorToRGB(backGroundColor_)) & 0xFFFFFF),
                2, platform::PenStyle::Solid, platform::PenMode::Xor};
}

void TKQViewport::SetRubberPenColor(platform::TColor color) {
  StopRepaint();
  rubberPenColor_ = color;
  RecolourRubberPen();
}

void TKQViewport::SetBackGroundColor(platform::TColor color) {
  // The rubber pen depends on the background, so it is recomputed too.
  if (color == backGroundColor_) return;
  StopRepaint();
  backGroundColor_ = color;
  RecolourRubberPen();
  Repaint();
}

void TKQViewport::SetGridColor(platform::TColor color) { SetAndRepaint(gridColor_, color); }
void TKQViewport::SetGridDeltaX(double delta) { SetAndRepaint(gridDeltaX_, delta); }
void TKQViewport::SetGridDeltaY(double delta) { SetAndRepaint(gridDeltaY_, delta); }
void TKQViewport::SetGridSubX(double count) { SetAndRepaint(gridSubX_, count); }
void TKQViewport::SetGridSubY(double count) { SetAndRepaint(gridSubY_, count); }
void TKQViewport::SetShowGrid(bool show) { SetAndRepaint(showGrid_, show); }
void TKQViewport::SetShowAssi(bool show) { SetAndRepaint(showAssi_, show); }

void TKQViewport::SetIsTransparent(bool transparent) {
  if (transparent == isTransparent_) return;
  // Qt must paint the parent behind a transparent viewport, so the opaque-paint attribute goes
  // off.
  setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
  SetAndRepaint(isTransparent_, transparent);
}

void TKQViewport::SetOnClearCanvas(ClearCanvasEvent event) {
  StopRepaint();
  onClearCanvas_ = std::move(event);
  Repaint();
}

// --- Qt ---

bool TKQViewport::AdoptClientSize(bool rebuild) {
  // Negative sizes count as 0; an unchanged size returns false with no work.
  const int w = std::max(0, width()), h = std::max(0, height());
  if (w == buffer_.Width() && h == buffer_.Height()) return false;
  StopRepaint();
  {
    // The buffer is resized under its drawing lock.
    CanvasLock lock(buffer_);
    buffer_.SetBrush({backGroundColor_, platform::BrushStyle::Solid});
    buffer_.SetSize(w, h);
  }
  screen_.SetBrush({backGroundColor_, platform::BrushStyle::Solid});
  screen_.SetSize(w, h);
  // An empty size only resizes the buffers; the view is rebuilt and repainted only when both sides
  // are positive.
  if (rebuild && w > 0 && h > 0) ShowWindowRect(VisibleWindow());
  if (OnResize) OnResize(*this);
  return true;
}

void TKQViewport::resizeEvent(QResizeEvent*) {
  // Errors are kept out of Qt's event loop.
  platform::RunGuarded([this] { AdoptClientSize(true); });
}

void TKQViewport::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect r = event->rect().intersected(screen_.Image().rect());
  if (r.isEmpty()) return;
  // Opaque: the screen image is drawn as it is.
  if (!isTransparent_) {
    painter.drawImage(r.topLeft(), screen_.Image(), r);
    return;
  }
  // The background colour lets the parent show through.
  QImage part = screen_.Image().copy(r).convertToFormat(QImage::Format_ARGB32);
  // Without memory for the copy the part stays unpainted: an error told from a paint would come back
  // with every paint.
  if (part.isNull()) return;
  const platform::TColor background = platform::ColorToRGB(backGroundColor_);
  const QRgb key = qRgb(platform::RedOf(background), platform::GreenOf(background), platform::BlueOf(background));
  // Pixels exactly equal to the background colour become 0, fully transparent in ARGB32.
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x)
      if (line[x] == key) line[x] = 0;
  }
  painter.drawImage(r.topLeft(), part);
}

void TKQViewport::Dispatch(TViewportMessage& message) {
  platform::RunGuarded([&] {
    // After Shutdown WindowProc is empty and messages get the default handling.
    if (WindowProc)
      WindowProc(message);
    else
      DefaultWindowProc(message);
  });
}

bool TKQViewport::event(QEvent* event) {
  TViewportMessage message;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      message.Kind = event->type() == QEvent::KeyPress ? TViewportMessageKind::KeyDown : TViewportMessageKind::KeyUp;
      message.Key = platform::VirtualKeyFromQt(key->key(), key->modifiers());
      message.Shift = platform::ShiftStateFromQt(key->modifiers(), QGuiApplication::mouseButtons());
      Dispatch(message);
      // The widget's own handling leaves the key to the windows above (the main window's keys).
      return QWidget::event(event);
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      message.Shift = platform::ShiftStateFromQt(mouse->modifiers(), mouse->buttons());
      const QPoint at = mouse->position().toPoint();
      message.X = at.x();
      message.Y = at.y();
      if (event->type() == QEvent::MouseMove) {
        message.Kind = TViewportMessageKind::MouseMove;
      } else {
        // A button that MouseButtonFromQt does not map goes to Qt's handling, not to WindowProc.
        if (!platform::MouseButtonFromQt(mouse->button(), message.Button)) return QWidget::event(event);
        message.Kind = event->type() == QEvent::MouseButtonPress     ? TViewportMessageKind::MouseDown
                       : event->type() == QEvent::MouseButtonRelease ? TViewportMessageKind::MouseUp
                                                                     : TViewportMessageKind::DoubleClick;
        // A double click also carries ssDouble in its shift state.
        if (message.Kind == TViewportMessageKind::DoubleClick) message.Shift |= platform::ssDouble;
      }
      Dispatch(message);
      // Mouse messages are consumed here and not passed to QWidget::event.
      event->accept();
      return true;
    }
    case QEvent::Enter:
      // Enter, leave and focus notices are guarded, then also passed on to Qt.
      if (OnMouseEnter) platform::RunGuarded([this] { OnMouseEnter(*this); });
      break;
    case QEvent::Leave:
      if (OnMouseLeave) platform::RunGuarded([this] { OnMouseLeave(*this); });
      break;
    case QEvent::FocusIn:
      if (OnEnter) platform::RunGuarded([this] { OnEnter(*this); });
      break;
    case QEvent::FocusOut:
      if (OnExit) platform::RunGuarded([this] { OnExit(*this); });
      break;
    default: break;
  }
  return QWidget::event(event);
}

void TKQViewport::DefaultWindowProc(TViewportMessage& message) {
  // Only keys and double clicks are handled by default; mouse moves, downs and ups are left to a
  // replacing WindowProc.
  switch (message.Kind) {
    case TViewportMessageKind::KeyDown:
      if (OnKeyDown) OnKeyDown(*this, message.Key, message.Shift);
      break;
    case TViewportMessageKind::KeyUp:
      if (OnKeyUp) OnKeyUp(*this, message.Key, message.Shift);
      break;
    case TViewportMessageKind::DoubleClick:
      if (OnDblClick) OnDblClick(*this);
      break;
    default: break;
  }
}

}  // namespace cad
