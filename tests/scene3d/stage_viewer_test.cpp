// The viewer widget: frames rendered off screen in its paint events, repaints asked by changes.
#include "scene3d/stage_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>

#include <thread>

#include "platform/dialogs.h"
#include "scene3d/direct_opengl.h"
#include "scene3d/silent_abort.h"
#include "scene_fixture.h"

using namespace scene3d;
using testing_support::Rgb;
using testing_support::RgbOf;
using testing_support::TestCube;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Returns false, so the widget still receives every event it filters.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Lets the event loop run for `ms` milliseconds, or until `done` holds.
void Pump(int ms, const std::function<bool()>& done = nullptr) {
  // Each pass handles events for up to 10 ms, so the wait can overshoot `ms` by about that much.
  // `done` is checked only after a pass.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (done && done()) return;
  }
}

// An orthogonal camera at z = 100 with focal length 5 looks at a 4-unit red cube at the origin.
// The stage holds both objects, and the cube fills the middle of the frame.
struct ViewerScene {
  ViewerScene() {
    camera = scene.Objects()->CreateChild<TGLCamera>();
    camera->SetCameraStyle(csOrthogonal);
    camera->SetFocalLength(5);
    camera->Position().SetPointXYZ(0, 0, 100);
    auto* cube = new TestCube(&scene, 4);
    scene.Objects()->AddChild(cube);
    cube->Material().FrontProperties().Diffuse().SetColor({1, 0, 0, 1});
  }
  TGLStage scene{nullptr};
  TGLCamera* camera;
};

}  // namespace

TEST(StageViewer, PaintsRenderFramesOfTheWidgetsSize) {
  SKIP_WITHOUT_EGL();
  ViewerScene s;
  TGLStageViewer viewer;
  viewer.SetCamera(s.camera);
  viewer.Buffer().SetLighting(false);
  viewer.Buffer().SetBackgroundColor(0xFF0000);  // blue: the colour's low byte is red

  // A width of 0 must neither create a context nor count a frame, even when a paint arrives.
  viewer.resize(0, 50);
  QPaintEvent paint(QRect(0, 0, 0, 50));
  QApplication::sendEvent(&viewer, &paint);
  EXPECT_FALSE(viewer.Buffer().HasContext()) << "a paint at width 0 makes no context";
  EXPECT_EQ(viewer.Buffer().FrameCount(), 0) << "and renders nothing";

  viewer.resize(300, 200);
  PaintCounter counter(viewer);
  viewer.show();
  // The first paint is awaited for up to 2 s, then 50 ms more confirm that no second paint
  // follows.
  Pump(2000, [&] { return counter.paints > 0; });
  Pump(50);
  ASSERT_EQ(counter.paints, 1);
  EXPECT_EQ(viewer.Buffer().FrameCount(), 1) << "one paint, one frame";
  const TGLOutputDevice& device = viewer.Buffer().Device();
  EXPECT_EQ(device.ImageWidth(), 300);
  EXPECT_EQ(device.ImageHeight(), 200);
  EXPECT_EQ(RgbOf(device.Pixel(150, 100)), (Rgb{255, 0, 0})) << "the cube in the middle";
  EXPECT_EQ(RgbOf(device.Pixel(5, 5)), (Rgb{0, 0, 255})) << "the background";
  // `grab` paints the widget again from its read-back pixels, so the colours must match the
  // device's own pixels.
  const QImage shown = viewer.grab().toImage();
  EXPECT_EQ(shown.pixelColor(150, 100), QColor(255, 0, 0)) << "the widget shows the read-back frame";
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 0, 255));
  QDir().mkpath(QStringLiteral("screenshots"));
  EXPECT_TRUE(shown.save(QStringLiteral("screenshots/GLViewPort.png")));

  counter.paints = 0;
  // Setting the same colour twice must still give a single paint within 300 ms.
  viewer.Buffer().SetBackgroundColor(0x00FF00);
  viewer.Buffer().SetBackgroundColor(0x00FF00);
  Pump(300);
  EXPECT_EQ(counter.paints, 1) << "a change of the background asks for exactly one repaint";
  EXPECT_EQ(RgbOf(device.Pixel(5, 5)), (Rgb{0, 255, 0}));

  counter.paints = 0;
  // Moving the camera alone must ask for a repaint. Worked example: 150 + 8 × 15 = 270 px is where
  // the cube's centre now lands, and the middle shows the background.
  s.camera->Position().SetPointXYZ(-8, 0, 100);
  Pump(300);
  EXPECT_EQ(counter.paints, 1) << "a change in the scene asks for a repaint too";
  // 15 px a unit (±10 units over 300 px): the cube's centre 8 units right of the middle.
  EXPECT_EQ(RgbOf(device.Pixel(150 + 8 * 15, 100)), (Rgb{255, 0, 0})) << "the camera moved left: the cube right";
  EXPECT_EQ(RgbOf(device.Pixel(150, 100)), (Rgb{0, 255, 0}));

  counter.paints = 0;
  // Deleting the camera clears the viewer's pointer. Later paints render only the background,
  // which is still green from before.
  delete s.camera;
  EXPECT_EQ(viewer.Camera(), nullptr) << "a freed camera is cleared";
  Pump(300);
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(RgbOf(device.Pixel(150, 100)), (Rgb{0, 255, 0})) << "without a camera only the background";
}

// A frame of more than a moment (a huge relief) shows the hourglass over the frame after it, as a
// frame whose work asks for it does from then on; quick frames never touch the cursor.
TEST(StageViewer, TheHourglassShowsOverFramesAfterASlowOneAndWhereTheWorkAsks) {
  SKIP_WITHOUT_EGL();
  ViewerScene s;
  // The direct-OpenGL object's OnRender records whether the hourglass is up as its work begins and
  // ends. A slow case sleeps 1.2 × kSlowFrameSeconds, so that frame counts as slow.
  auto* drawn = s.scene.Objects()->CreateChild<TGLDirectOpenGL>();
  TGLStageViewer viewer;
  viewer.SetCamera(s.camera);
  viewer.resize(200, 150);
  enum Work { kQuick, kSlow, kAsks, kAsksThenRestarts };
  Work work = kQuick;
  bool waitingBefore = false, waitingAfter = false;
  auto waiting = [] {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
  };
  drawn->OnRender = [&](TObject*, RenderContextInfo&) {
    waitingBefore = waiting();
    if (work == kSlow || work == kAsksThenRestarts)
      std::this_thread::sleep_for(std::chrono::duration<double>(TGLStageViewer::kSlowFrameSeconds * 1.2));
    if (work == kAsks || work == kAsksThenRestarts) viewer.WaitDuringFrame();
    if (work == kAsksThenRestarts) viewer.RestartFrameClock();
    waitingAfter = waiting();
  };
  // The context is made before the table is walked, so every listed frame renders on an existing
  // context.
  ASSERT_TRUE(viewer.RenderFrame()) << "the context is made";
  const struct {
    const char* name;
    Work work;
    bool before;  // the hourglass as the frame's work begins
    bool after;   // and as it ends
  } frames[] = {{"quick", kQuick, false, false},
                {"slow", kSlow, false, false},
                {"after a slow one", kQuick, true, true},
                {"quick again", kQuick, false, false},
                {"asking", kAsks, false, true},
                {"after a quick one that asked", kQuick, false, false},
                {"long, asking, its time not counted", kAsksThenRestarts, false, true},
                {"after it", kQuick, false, false}};
  // Trace of the table: a slow frame shows no hourglass itself, but the next frame has it from the
  // start. WaitDuringFrame raises it at once for the rest of that frame only. RestartFrameClock
  // discards the slow time, so the following frame is treated as quick.
  for (const auto& f : frames) {
    work = f.work;
    // The object is marked as changed so that each frame calls its OnRender again.
    drawn->StructureChanged();
    ASSERT_TRUE(viewer.RenderFrame()) << f.name;
    EXPECT_EQ(waitingBefore, f.before) << f.name;
    EXPECT_EQ(waitingAfter, f.after) << f.name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << f.name << ": given back at the frame's end";
  }
  // Outside a frame, WaitDuringFrame must leave the cursor alone.
  viewer.WaitDuringFrame();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "nothing outside a frame";
}

TEST(StageViewer, StructuralChangesMakeTheContextAgain) {
  SKIP_WITHOUT_EGL();
  ViewerScene s;
  TGLStageViewer viewer;
  viewer.SetCamera(s.camera);
  viewer.resize(40, 30);
  viewer.show();
  Pump(2000, [&] { return viewer.Buffer().FrameCount() > 0; });
  ASSERT_TRUE(viewer.Buffer().HasContext());
  const TGLContext* first = viewer.Buffer().RenderingContext();
  // Changing the depth precision drops the context immediately, and only the next paint creates
  // one again.
  viewer.Buffer().SetDepthPrecision(dp16bits);
  EXPECT_FALSE(viewer.Buffer().HasContext()) << "dropped at once";
  const int64_t frames = viewer.Buffer().FrameCount();
  Pump(2000, [&] { return viewer.Buffer().FrameCount() > frames; });
  EXPECT_TRUE(viewer.Buffer().HasContext()) << "made again by the next paint";
  EXPECT_NE(viewer.Buffer().RenderingContext(), nullptr);
  (void)first;

  EXPECT_GT(viewer.FieldOfView(), 0);
  // Worked check: half the smaller side is 15 px and tan(45°) is 1, so the focal length is 15.
  // With no camera, the field of view reads 0.
  viewer.SetFieldOfView(90);
  EXPECT_NEAR(s.camera->FocalLength(), 15, 1e-4) << "30 px, the smaller side, over 90 degrees";
  EXPECT_NEAR(viewer.FieldOfView(), 90, 1e-3);
  viewer.SetCamera(nullptr);
  EXPECT_EQ(viewer.FieldOfView(), 0);
}

// A view whose check refuses the context makes none, writes the reason on its background and asks
// again at each paint: once the check lets it, the next paint makes the context.
TEST(StageViewer, ARefusedContextIsNotMadeAndTheReasonIsShown) {
  SKIP_WITHOUT_EGL();
  ViewerScene s;
  TGLStageViewer viewer;
  viewer.SetCamera(s.camera);
  viewer.Buffer().SetBackgroundColor(0x000000);
  std::string reason = "no room for the 3D view";
  int asked = 0;
  // A non-empty answer refuses the context. The black background makes any other pixel proof that
  // the reason was drawn on it.
  viewer.CheckBeforeContext = [&] {
    ++asked;
    return reason;
  };
  viewer.resize(300, 200);
  EXPECT_FALSE(viewer.RenderFrame());
  EXPECT_FALSE(viewer.Buffer().HasContext());
  EXPECT_EQ(viewer.ContextRefusal(), reason);
  EXPECT_EQ(viewer.Buffer().FrameCount(), 0);
  const QImage shown = viewer.grab().toImage();
  bool written = false;
  for (int y = 0; y < shown.height() && !written; ++y)
    for (int x = 0; x < shown.width() && !written; ++x) written = shown.pixelColor(x, y) != QColor(0, 0, 0);
  EXPECT_TRUE(written) << "the reason is written on the background";

  // Once the answer is empty, the next frame makes the context. After that the check is never
  // called again, as the unchanged count shows.
  reason.clear();
  EXPECT_TRUE(viewer.RenderFrame());
  EXPECT_TRUE(viewer.Buffer().HasContext()) << "let again: made at the next paint";
  EXPECT_TRUE(viewer.ContextRefusal().empty());
  const int before = asked;
  EXPECT_TRUE(viewer.RenderFrame());
  EXPECT_EQ(asked, before) << "asked only while there is no context";
}

TEST(StageViewer, MouseHandlersEndQuietlyOnASilentAbortAndShowOtherErrors) {
  TGLStageViewer viewer;
  platform::RecordingDialogs dialogs;
  // Dialogs are routed to the recorder for this scope, so a shown error becomes an entry in
  // `messages`.
  platform::ScopedDialogs scope(&dialogs);
  int downs = 0;
  viewer.OnMouseDown = [&](QMouseEvent*) {
    ++downs;
    SilentAbort();
  };
  viewer.OnMouseMove = [&](QMouseEvent*) { throw platform::Exception("moved too far"); };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Neither handler's exception leaves the event handler. The silent abort shows nothing, while
  // platform::Exception shows exactly one message containing its text.
  EXPECT_NO_THROW(QApplication::sendEvent(&viewer, &press));
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(dialogs.messages.empty()) << "a silent abort shows nothing";
  EXPECT_NO_THROW(QApplication::sendEvent(&viewer, &move));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].text.find("moved too far"), std::string::npos);
}
