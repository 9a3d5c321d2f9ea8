// The main window's view handlers, the grid and STL-choice dialogs and the help menu.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "app/about_window.h"
#include "app/camera_fit.h"
#include "app/flat_menu.h"
#include "app/lurn_url_label.h"
#include "app/menu_speed_buttons.h"
#include "app/help_manager.h"
#include "app/help_topics.h"
#include "app/html_help_viewer.h"
#include "app/page_control.h"
#include "app/real_spin.h"
#include "scene3d/stage_viewer.h"
#include "cad/primitives2d.h"
#include "platform/bitmap_qimage.h"
#include "main_window_fixture.h"
#include "platform/html_help.h"
#include "platform/ini_file.h"
#include "platform/numbers.h"

namespace {

using testing_support::MainWindowTest;
using testing_support::RecordingMain;

// Adds three helpers to the main-window fixture: running code inside a modal dialog's event loop,
// typing into a combo box, and reading the 2D view's window corners as one tuple.
class ViewHandlersTest : public MainWindowTest {
 protected:
  // Runs `inside` once the modal dialog `dialog` is shown, then lets `open` return.
  void WhileShown(QDialog* dialog, const std::function<void()>& open, const std::function<void()>& inside) {
    // Records whether the dialog was already visible when the queued code ran. This is checked
    // only after `open` returns.
    bool ran = false;
    // A zero-delay timer runs at the next pass of an event loop. When `open` starts the dialog's
    // modal loop, that pass happens inside it. The lambda captures locals by reference, so it must
    // run before WhileShown returns.
    QTimer::singleShot(0, [&] {
      ran = dialog->isVisible();
      inside();
      // If `inside` left the dialog open, rejecting it ends the modal loop so that `open` can
      // return instead of blocking the test.
      if (dialog->isVisible()) dialog->reject();
    });
    open();
    // Fails if the queued code found the dialog hidden, for example because `open` never displayed
    // it.
    EXPECT_TRUE(ran) << "the dialog was shown";
  }
  // Sets the typed text rather than choosing a list item, so values that are not in the list can
  // be entered. This only has an effect on an editable box.
  static void Choose(QComboBox* box, const QString& text) { box->setEditText(text); }
  // Returns (x1, y1, x2, y2) of the 2D view's window, so whole windows can be compared with one
  // EXPECT_EQ.
  std::tuple<double, double, double, double> Window() const {
    const app::View2DState& v = main_->View2D();
    return {v.windowX1, v.windowY1, v.windowX2, v.windowY2};
  }
};

TEST_F(ViewHandlersTest, ZoomPanAndAutozoomByViewMode) {
  RecordingMain& w = Start();
  // 2D: each side moves by a quarter of the window.
  auto quarters = [&](const char* button, double sign) {
    const auto [x1, y1, x2, y2] = Window();
    const double qx = (x2 - x1) / 4 * sign, qy = (y2 - y1) / 4 * sign;
    Click(button);
    const auto [a1, b1, a2, b2] = Window();
    EXPECT_NEAR(a1, x1 + qx, 1e-9) << button;
    EXPECT_NEAR(b1, y1 + qy, 1e-9) << button;
    EXPECT_NEAR(a2, x2 - qx, 1e-9) << button;
    EXPECT_NEAR(b2, y2 - qy, 1e-9) << button;
  };
  // The start window's left edge, before any zoom.
  EXPECT_EQ(std::get<0>(Window()), -10.0);
  quarters("sbtZoomIn", 1.0);
  // After zooming in, -10 + width / 4 = 65, so the start window is 300 units wide.
  EXPECT_EQ(std::get<0>(Window()), 65.0);
  // Zooming back from the 150-wide window moves each side out by 37.5, so x1 becomes 27.5, not
  // -10. Zooming back widens the current window; it does not undo the zoom in.
  quarters("sbtZoomBack", -1.0);
  // Autozoom of an empty drawing has no extent to fit.
  Click("sbtAutozoom");
  EXPECT_FALSE(w.Called("zoom extent"));
  Open(picture_);
  // Clears the record so that only the next click's calls are compared.
  w.calls.clear();
  Click("sbtAutozoom");
  EXPECT_EQ(w.calls, std::vector<std::string>{"zoom extent"});

  // Zoom window and pan nest their operations; their end puts the buttons up.
  Click("sbtZoomWin");
  // The mode a zoom window sets. An end of the operation brings the mode back to 999, as the pan
  // below shows.
  EXPECT_EQ(w.InteractionMode(), 52);
  EXPECT_TRUE(Get<QToolButton>("sbtZoomWin")->isChecked());
  w.LocalPrgEndOperation();
  EXPECT_FALSE(Get<QToolButton>("sbtZoomWin")->isChecked());
  EXPECT_EQ(Get<QLineEdit>("txtDistY1")->text(), "") << "an end leaves no mark in the distance fields";
  Click("sbtPan");
  EXPECT_TRUE(w.PanMode());
  EXPECT_EQ(w.InteractionMode(), 51);
  w.LocalPrgEndOperation();
  EXPECT_FALSE(w.PanMode());
  EXPECT_FALSE(Get<QToolButton>("sbtPan")->isChecked());
  EXPECT_EQ(w.InteractionMode(), 999);
  // One recorded call for each of the two operations started, however they ended.
  EXPECT_EQ(w.Count("zoom area") + w.Count("pan"), 2);

  // 3D: the camera's scene scale, whatever the 2D view's zoom; the zoom window stays up.
  Click("sbtNextB1");
  Click("sbtNextB2");
  w.calls.clear();
  const auto window = Window();
  // The handlers are called directly, not through their buttons.
  w.sbtZoomInClick();
  w.sbtZoomBackClick();
  w.sbtZoomWinClick();
  w.sbtAutozoomClick();
  // Four handlers give three calls: in 3D the zoom window records nothing and its button is not
  // pressed. Zoom in scales the camera by 1.5 and zoom back by 0.5.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"camera x1.500000", "camera x0.500000", "3D autozoom"}));
  // The 3D zooms leave the 2D window exactly as it was.
  EXPECT_EQ(Window(), window);
  EXPECT_FALSE(Get<QToolButton>("sbtZoomWin")->isChecked());

  // The NC backplot in 2D fits its extent widened by a twentieth of its width; none, no change.
  w.modo3d(false, true);
  // With no NC extent set yet, autozoom keeps the window.
  w.sbtAutozoomClick();
  EXPECT_EQ(Window(), window);
  // An extent 100 wide and 50 high.
  w.SetNcExtent(0.0, 0.0, 100.0, 50.0);
  w.sbtAutozoomClick();
  // Widened to the view's shape (the view is taller than wide).
  const QWidget* view = Get<QWidget>("VistaGrafica");
  ASSERT_GT(view->height(), view->width());
  const auto [x1, y1, x2, y2] = Window();
  // The width of 100 is widened by 5 on each side, giving -5 to 105, a span of 110. The bottom is
  // widened the same way, to -5.
  EXPECT_EQ(std::tuple(x1, y1, x2), std::tuple(-5.0, -5.0, 105.0));
  // The height is not 60 but 110 times the view's height-to-width ratio, so the window keeps the
  // view's shape. Because the view is taller than wide, this is more than the 60 that the widened
  // extent needs.
  EXPECT_NEAR(y2, -5.0 + 110.0 * view->height() / view->width(), 1e-9);
}

TEST_F(ViewHandlersTest, PointerReadoutAndDrags) {
  RecordingMain& w = Start();
  Open(picture_);
  auto* status = Get<QLabel>("nol_pnlStatus1");
  // The first two values are the drawing coordinates that the readout shows. The next two are the
  // pixel position that the drags below measure from.
  w.VistaGraficaMouseMove2D({12.3456, -7.5, 0, 0, false, false, false});
  // Three decimals: 12.3456 is rounded to 12.346.
  EXPECT_EQ(status->text(), "X: 12.346 Y: -7.500");
  w.VistaGraficaMouseMove2D({3.0, 400.0, 0, 0, false, false, false});
  // Each number fills six characters: 3.000 gets a leading space, while 400.000 is longer and gets
  // none.
  EXPECT_EQ(status->text(), "X:  3.000 Y: 400.000") << "six places wide";

  // Ctrl with the left button: a step of zoom after more than 20 pixels, in when moving left.
  w.VistaGraficaMouseDown2D({0, 0, 100, 100, true, false, false});
  const auto start = Window();
  // 100 to 85 is 15 pixels, within the 20-pixel dead zone, so nothing changes.
  w.VistaGraficaMouseMove2D({0, 0, 85, 100, true, false, true});
  EXPECT_EQ(Window(), start) << "15 pixels";
  // 21 pixels to the left gives one zoom step in, and 79 becomes the new reference.
  w.VistaGraficaMouseMove2D({0, 0, 79, 100, true, false, true});
  const auto in = Window();
  EXPECT_LT(std::get<2>(in) - std::get<0>(in), std::get<2>(start) - std::get<0>(start)) << "21 pixels left: in";
  // 95 is only 16 pixels from the new reference of 79, so there is no step.
  w.VistaGraficaMouseMove2D({0, 0, 95, 100, true, false, true});
  EXPECT_EQ(Window(), in) << "16 pixels from the new reference";
  // 101 is 22 pixels right of 79, which gives one step out.
  w.VistaGraficaMouseMove2D({0, 0, 101, 100, true, false, true});
  EXPECT_GT(std::get<2>(Window()) - std::get<0>(Window()), std::get<2>(in) - std::get<0>(in)) << "22 pixels right: out";

  // Shift with the left button drags the picture along.
  w.resize(800, 600);
  w.VistaGraficaMouseDown2D({0, 0, 50, 50, true, true, false});
  EXPECT_TRUE(w.DragPan());
  EXPECT_TRUE(Get<QToolButton>("sbtPan")->isChecked());
  const auto before = Window();
  // Ten pixels to the right on the same row. The left edge moves back and the Y values stay
  // unchanged.
  w.VistaGraficaMouseMove2D({0, 0, 60, 50, true, true, false});
  const auto after = Window();
  EXPECT_LT(std::get<0>(after), std::get<0>(before)) << "moving right shows what lies left";
  EXPECT_DOUBLE_EQ(std::get<1>(after), std::get<1>(before));
  // Releasing the button ends the drag and puts the pan button up again.
  w.VistaGraficaMouseUp2D();
  EXPECT_FALSE(w.DragPan());
  EXPECT_FALSE(Get<QToolButton>("sbtPan")->isChecked());

  // Inches: four places.
  Get<QComboBox>("cboUnits")->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, because Qt emits it only for a user's choice. The
  // test emits it itself to run the handler.
  emit Get<QComboBox>("cboUnits")->activated(1);
  w.VistaGraficaMouseMove2D({1.5, 2.0, 0, 0, false, false, false});
  // In inches the readout keeps the six-character field, but with four decimals.
  EXPECT_EQ(status->text(), "X: 1.5000 Y: 2.0000");

  // New and Open show another view: the old one's coordinates go until the pointer moves on it.
  const struct {
    const char* what;
    // Whether the job is asked to discard the picture already shown. New asks because a picture is
    // open; the first Open follows New, so it has nothing to discard.
    bool asks;  // to discard the picture shown: Yes
    std::function<void()> run;
  } jobs[] = {{"New", true, [&] { Click("sbtNew"); }},
              {"Open", false, [&] { Open(picture_); }},
              {"Open over a picture", true, [&] { Open(picture_); }}};
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.what);
    w.VistaGraficaMouseMove2D({7.0, 8.0, 0, 0, false, false, false});
    // Each job starts with a readout that is showing coordinates, so clearing it is observable.
    ASSERT_EQ(status->text(), "X: 7.0000 Y: 8.0000");
    // Queues the Yes answer for the discard question before the job asks it.
    if (job.asks) dialogs_.answers = {platform::Answer::Yes};
    job.run();
    // Both the label and the stored readout are emptied by the switch of view, not just the label.
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(w.PointerReadout(), "");
    w.VistaGraficaMouseMove2D({7.0, 8.0, 0, 0, false, false, false});
    // The next move over the new view fills the readout again.
    EXPECT_EQ(status->text(), "X: 7.0000 Y: 8.0000");
  }
}

TEST_F(ViewHandlersTest, ZNoCutPickReadsEachPickOnceAndEscapeLeavesNoPoint) {
  RecordingMain& w = Start();
  // Opens a picture and steps through the pages up to the cutting page.
  OpenAndWalkToCutting(dir_.File("znc"));
  Get<QCheckBox>("chkCutColor")->setChecked(true);
  // One pick of the "Z no cut" height. An empty `point` acts out a pick that leaves no point
  // behind.
  auto pick = [&](std::optional<std::pair<double, double>> point) {
    Click("btnZNC");
    // The pick runs in interaction mode 58, in the 2D view.
    EXPECT_EQ(w.InteractionMode(), 58);
    EXPECT_FALSE(w.Mode3D());
    w.VistaGraficaMouseMove2D({10.0, 5.0, 0, 0, false, false, false});
    // While picking, the readout adds the relief height at the pointer, read from the relief grid
    // at the same X and Y and shown with three decimals.
    EXPECT_EQ(Get<QLabel>("nol_pnlStatus1")->text().toStdString(),
              "X: 10.000 Y:  5.000 Z: " + platform::FormatPrintf("%0.3f", w.Relief().grid.At(10, 5)))
        << "the height under the pointer";
    // What the interaction program leaves: the point, here beside a drawn object of the same ID.
    cad::TKQCmp2D& drawing = w.LocalCad();
    // A line with the point's ID is added first. This lets the checks below show that only the
    // point is removed, not everything with that ID.
    drawing.AddObject(app::kZNoCutPointId, std::make_unique<cad::TLine2D>(app::kZNoCutPointId, cad::Point2D(0, 0),
                                                                         cad::Point2D(1, 1)));
    if (point)
      drawing.AddObject(app::kZNoCutPointId,
                        std::make_unique<cad::TPunto2D>(app::kZNoCutPointId, cad::Point2D(point->first, point->second)));
    const int objects = drawing.NumObjects();
    // Ending the operation reads the point's height, removes the point and returns to the 3D
    // relief.
    w.LocalPrgEndOperation();
    EXPECT_EQ(w.InteractionMode(), 999);
    EXPECT_TRUE(w.Mode3D()) << "back to the relief";
    // The count drops by one only when a point was added.
    EXPECT_EQ(drawing.NumObjects(), objects - (point ? 1 : 0)) << "the point, and only it, was taken out";
    // The line with the same ID is still found after the point has been removed.
    EXPECT_TRUE(dynamic_cast<cad::TLine2D*>(drawing.GetObject(app::kZNoCutPointId)));
  };
  pick(std::pair{4.0, 3.0});
  // The expected height is read from the grid at the picked coordinates.
  const float first = w.Relief().grid.At(4, 3);
  EXPECT_EQ(w.ZNoCutHeight(), first);
  pick(std::pair{30.0, 3.0});
  const float second = w.Relief().grid.At(30, 3);
  // The two heights must differ, or the test could not tell which pick was kept.
  ASSERT_NE(first, second);
  EXPECT_EQ(w.ZNoCutHeight(), second) << "the second pick, not the first";
  // The button shows the kept height with three decimals after " Z: ".
  EXPECT_EQ(Get<QPushButton>("btnZNC")->text().toStdString(), " Z: " + platform::FormatPrintf("%0.3f", second));
  EXPECT_TRUE(w.ZNoCutOn());
  // One recorded take for each of the two picks that left a point.
  EXPECT_EQ(w.Count("take 777"), 2);

  // Esc during the pick: the operation ends without a point; the height stays, nothing breaks.
  Click("btnZNC");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Escape is sent to the window itself, as a key press during the pick.
  QApplication::sendEvent(&w, &escape);
  // The end still arrives, with no point in the drawing, and must leave the last height alone.
  w.LocalPrgEndOperation();
  EXPECT_EQ(w.InteractionMode(), 999);
  EXPECT_EQ(w.ZNoCutHeight(), second);
  EXPECT_TRUE(w.Mode3D());
  // A pick outside the relief: 7777, "Z no cut" off.
  pick(std::pair{500.0, 3.0});
  EXPECT_EQ(w.ZNoCutHeight(), 7777.0f);
  EXPECT_FALSE(w.ZNoCutOn());
  EXPECT_EQ(Get<QPushButton>("btnZNC")->text(), " outside");
  // Stopped by the program instead: the same end.
  Click("btnZNC");
  // A stop from the interaction program instead of an end: the mode still returns to 999.
  w.LocalPrgStopOperation();
  EXPECT_EQ(w.InteractionMode(), 999);
  EXPECT_EQ(Get<QLineEdit>("txtDistY1")->text(), "") << "a stop leaves no mark in the distance fields";
}

TEST_F(ViewHandlersTest, PopUpMenuFollowsTheRunningOperation) {
  RecordingMain& w = Start();
  const struct {
    bool running, busy;
  } cases[] = {{false, false}, {true, false}, {true, true}};
  // Each case sets the flags and then emits aboutToShow, which is when the menu's handler enables
  // entries. Done and Cancel follow `running`; the zoom and pan entries follow the opposite of
  // `busy`.
  for (const auto& c : cases) {
    w.operationRunning = c.running;
    w.busy = c.busy;
    emit Get<QMenu>("PopupDestro")->aboutToShow();
    EXPECT_EQ(Get<QAction>("mnuDone")->isEnabled(), c.running);
    EXPECT_EQ(Get<QAction>("btnCancel")->isEnabled(), c.running);
    for (const char* name : {"mnuZoomWindow", "mnuZoomIn", "mnuZoomOut", "mnuAutozoom", "mnuPan"})
      EXPECT_EQ(Get<QAction>(name)->isEnabled(), !c.busy) << name;
  }
  // While busy, a pan is refused and its button stays up.
  w.calls.clear();
  Click("sbtPan");
  EXPECT_FALSE(w.PanMode());
  EXPECT_FALSE(Get<QToolButton>("sbtPan")->isChecked());
  // A refused pan records no call at all.
  EXPECT_TRUE(w.calls.empty());
  w.busy = false;
  // With `busy` off, Done, a pan and Cancel follow each other. Their four recorded calls appear in
  // that order.
  Get<QAction>("mnuDone")->trigger();
  Click("sbtPan");
  Get<QAction>("btnCancel")->trigger();
  EXPECT_EQ(w.calls, (std::vector<std::string>{"code 1", "pan", "code 2", "stop"}));
  EXPECT_FALSE(w.PanMode());
  // Cancel leaves interaction mode 12, not the 999 that an end of an operation gives.
  EXPECT_EQ(w.InteractionMode(), 12);
}

TEST_F(ViewHandlersTest, GridDialogAppliesAtOnceAndRestoresUnlessOk) {
  RecordingMain& w = Start();
  // Finds a combo box inside the grid dialog by its object name.
  auto box = [&](const char* name) { return grid_->Find<QComboBox>(name); };
  // A right-button press sent straight to the grid on/off button opens the grid dialog.
  auto rightClick = [&] {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Get<QToolButton>("sbtGridOnOff"), &press);
  };
  // Cancel, then closing the window: the spacing comes back.
  for (const char* how : {"cancel", "close"}) {
    WhileShown(grid_.get(), rightClick, [&] {
      // The dialog opens with the current spacing, with three decimals, and the snap step as a
      // plain number.
      EXPECT_EQ(box("nol_cboGridX")->currentText(), "10.000");
      EXPECT_EQ(box("nol_cboXSnap")->currentText(), "10");
      // A typed spacing is applied at once. With the spacings linked, the Y spacing and its box
      // follow the X one.
      Choose(box("nol_cboGridX"), "2.5");
      EXPECT_EQ(w.View2D().gridDeltaX, 2.5) << "at once";
      EXPECT_EQ(w.View2D().gridDeltaY, 2.5) << "linked";
      EXPECT_EQ(box("nol_cboGridY")->currentText(), "2.5");
      // Snap X is typed, and snap Y follows it.
      Choose(box("nol_cboXSnap"), "0.5");
      EXPECT_EQ(w.Prg2D().snapY, 0.5);
      grid_->Find<QCheckBox>("chkSnap2Grid")->click();
      EXPECT_TRUE(w.Prg2D().snapToGrid);
      // The snap button's glyph index is 8 while snapping to the grid and 7 otherwise.
      EXPECT_EQ(w.SnapGlyphIndex(), 8);
      grid_->Find<QCheckBox>("chkShowGrid")->click();
      // Hiding the grid in the dialog also puts up the main window's grid button.
      EXPECT_FALSE(Get<QToolButton>("sbtGridOnOff")->isChecked());
      EXPECT_FALSE(w.View2D().showGrid);
      // Cancel and a plain close must both undo every change made while the dialog was open.
      if (std::string(how) == "cancel") grid_->Find<QPushButton>("btnCancel")->click();
      else grid_->close();
    });
    // The trace is set after the dialog has closed and covers only the checks on the restored
    // values.
    SCOPED_TRACE(how);
    EXPECT_EQ(w.View2D().gridDeltaX, 10.0);
    EXPECT_EQ(w.View2D().gridDeltaY, 10.0);
    EXPECT_EQ(w.Prg2D().snapX, 10.0);
    EXPECT_FALSE(w.Prg2D().snapToGrid);
    EXPECT_EQ(w.SnapGlyphIndex(), 7);
    EXPECT_TRUE(w.View2D().showGrid);
    EXPECT_TRUE(Get<QToolButton>("sbtGridOnOff")->isChecked());
  }
  // Ok keeps; an unlinked Y stays; what is no step changes nothing.
  WhileShown(grid_.get(), [&] { w.ShowGridDialog(); }, [&] {
    // Unlinks Y, so the X spacing no longer carries it.
    grid_->Find<QCheckBox>("chkUnisceGrid")->setChecked(false);
    Choose(box("nol_cboGridX"), "25");
    // Zero is not taken as a spacing; Y keeps its 10.
    Choose(box("nol_cboGridY"), "0");
    Choose(box("nol_cboGridSubX"), "5");
    // Both snap steps are below 1e-6 (1e-320 and 9e-7), so both are ignored and snap stays at 10.
    Choose(box("nol_cboXSnap"), "1e-320");
    Choose(box("nol_cboYSnap"), "0.0000009");
    grid_->Find<QPushButton>("btnOk")->click();
  });
  EXPECT_EQ(w.View2D().gridDeltaX, 25.0);
  EXPECT_EQ(w.View2D().gridDeltaY, 10.0);
  EXPECT_EQ(w.View2D().gridSubX, 5);
  EXPECT_EQ(w.View2D().gridSubY, 5);
  EXPECT_EQ(w.Prg2D().snapX, 10.0) << "a step finer than 1e-6 is no step";
  EXPECT_EQ(w.Prg2D().snapY, 10.0);
  // The snap button toggles snapping, and the dialog's box follows.
  Click("sbmSnap");
  EXPECT_TRUE(w.Prg2D().snapToGrid);
  EXPECT_TRUE(grid_->Find<QCheckBox>("chkSnap2Grid")->isChecked());
  EXPECT_EQ(w.SnapGlyphIndex(), 8);
}

TEST_F(ViewHandlersTest, LayerPageAndCurrentLayer) {
  RecordingMain& w = Start();
  auto* list = Get<QListWidget>("LayersList");
  // One entry for each of the 256 layers, 0 to 255, each shown as "number - name".
  ASSERT_EQ(list->count(), 256);
  EXPECT_EQ(list->item(255)->text(), "255 - Layer_255");
  EXPECT_EQ(Get<QComboBox>("cboCurrentLayer")->count(), 256);
  list->setCurrentRow(3);
  EXPECT_EQ(Get<QLineEdit>("txtLayerNome")->text(), "Layer_3");
  Get<QLineEdit>("txtLayerNome")->setText("Walls and a very long name beyond thirty-one");
  // The name is cut to 31 characters: "Walls and a very long name beyo" is exactly 31.
  EXPECT_EQ(list->item(3)->text(), "3 - Walls and a very long name beyo") << "31 characters at most";
  // The current-layer box shows the same text as the layers list for that row.
  EXPECT_EQ(Get<QComboBox>("cboCurrentLayer")->itemText(3), list->item(3)->text());
  Get<QSpinBox>("PenSizeEdt")->setValue(4);
  Get<QCheckBox>("chkLayerVis")->click();
  auto* colour = Get<QComboBox>("cboLayerColor");
  // Selects red by the colour stored as item data, then emits activated to run the handler, as for
  // the units box.
  colour->setCurrentIndex(colour->findData(QVariant::fromValue(platform::clRed)));
  emit colour->activated(colour->currentIndex());
  // The page writes into the layer; layer 4 is untouched.
  list->setCurrentRow(4);
  // Layer 4 still has its defaults: pen size 1 and visible.
  EXPECT_EQ(Get<QSpinBox>("PenSizeEdt")->value(), 1);
  EXPECT_TRUE(Get<QCheckBox>("chkLayerVis")->isChecked());
  list->setCurrentRow(3);
  // Coming back to layer 3 reloads the pen, visibility and colour it was given.
  EXPECT_EQ(Get<QSpinBox>("PenSizeEdt")->value(), 4);
  EXPECT_FALSE(Get<QCheckBox>("chkLayerVis")->isChecked());
  EXPECT_EQ(colour->currentData().value<platform::TColor>(), platform::clRed);
  // No activated signal is emitted here, so the current layer follows the index change itself.
  Get<QComboBox>("cboCurrentLayer")->setCurrentIndex(5);
  EXPECT_EQ(w.CurrentLayer(), 5);
}

TEST_F(ViewHandlersTest, SettingsTabColoursUnitsAndReset) {
  // A second language file, so the language list holds it beside english.
  dir_.Write("language/deutsch.lng", "[String]\n");
  RecordingMain& w = Start();
  Click("sbtSetting");
  EXPECT_EQ(Page(), app::kPageSettings);
  // The settings page is the only tab shown.
  EXPECT_EQ(w.PageControl()->TabPages(), std::vector<int>{app::kPageSettings});
  EXPECT_EQ(Status(), "page 13: settings");
  auto* languages = Get<QComboBox>("nol_cboLang");
  EXPECT_EQ(languages->count(), 2);
  EXPECT_EQ(languages->currentText(), "english") << "the current language, kept";
  // Each box shows its colour as a framed swatch beside the code, a colour of its own (the window's
  // system colour) as well as a standard one.
  for (const char* name : {"ColorBoxForm", "ColorBoxBackground", "ColorBoxDefLayers", "ColorBoxGrid"}) {
    SCOPED_TRACE(name);
    auto* box = Get<QComboBox>(name);
    const auto color = box->currentData().value<platform::TColor>();
    // "$" followed by the code in hexadecimal, padded to at least six digits. A longer code keeps
    // all its digits, as the eight of the form box's "$ff000005" show.
    EXPECT_EQ(box->currentText(), QStringLiteral("$%1").arg(color, 6, 16, QLatin1Char('0')));
    // A 14 by 14 swatch: its centre is the colour itself and its corner pixel is the grey frame.
    const QImage swatch = box->itemIcon(box->currentIndex()).pixmap(14, 14).toImage();
    ASSERT_FALSE(swatch.isNull());
    // The centre pixel matches ToQColor of the code, so a system-colour code also resolves to a
    // real colour.
    EXPECT_EQ(swatch.pixelColor(7, 7), platform::ToQColor(color));
    EXPECT_EQ(swatch.pixelColor(0, 0), QColor(64, 64, 64)) << "the frame";
  }
  EXPECT_EQ(Get<QComboBox>("ColorBoxForm")->currentText(), "$ff000005") << "the window colour of a first start";
  auto* background = Get<QComboBox>("ColorBoxBackground");
  EXPECT_EQ(background->currentData().value<platform::TColor>(), 0x808080u);
  background->setCurrentIndex(background->findData(QVariant::fromValue(platform::clNavy)));
  emit background->activated(background->currentIndex());
  // A chosen background is applied to the 2D view at once.
  EXPECT_EQ(w.View2D().background, platform::clNavy);

  auto* units = Get<QComboBox>("cboUnits");
  units->setCurrentIndex(1);
  emit units->activated(1);
  EXPECT_TRUE(w.Inches());
  EXPECT_EQ(Get<QLabel>("nlblDimb")->text(), "Inch");
  // In inches, Formatta gives four decimals.
  EXPECT_EQ(w.Formatta(2.0), "2.0000");
  EXPECT_FALSE(w.View2D().isMM);

  // Reset brings back the stock colours, among them 0x00FF00 for new layers and 0xFFC0C0 for the
  // window.
  Click("sbtReset");
  EXPECT_EQ(Get<QComboBox>("ColorBoxDefLayers")->currentData().value<platform::TColor>(), 0x00FF00u);
  EXPECT_EQ(Get<QComboBox>("ColorBoxForm")->currentData().value<platform::TColor>(), 0xFFC0C0u);
  // Queues Yes for the question asked while the window closes.
  dialogs_.answers = {platform::Answer::Yes};
  ASSERT_TRUE(w.close());
  // The settings are read back from the ini file that the close wrote.
  platform::IniFile ini(dir_.File("velkora.ini"));
  // 65280 is 0x00FF00 in decimal.
  EXPECT_EQ(ini.ReadInteger("Color", "DefLayers", 0), 65280);
  EXPECT_EQ(ini.ReadInteger("Color", "Form", 0), 0xFFC0C0);
  EXPECT_EQ(ini.ReadInteger("Color", "BackGround", 0), 0x808080);
  EXPECT_EQ(ini.ReadInteger("Color", "Grid", 0), 0x800000);
  // Unit 1 is the inch unit chosen earlier in this test.
  EXPECT_EQ(ini.ReadInteger("Default", "Unit", 0), 1);
}

TEST_F(ViewHandlersTest, ColourButtonRunsTheColourDialogAndChangesNothing) {
  RecordingMain& w = Start();
  const struct {
    const char* what;
    // The colours the dialog answers with. An empty list acts out a cancelled dialog.
    std::vector<uint32_t> answer;  // none: cancelled
  } cases[] = {{"cancelled", {}}, {"red chosen", {platform::clRed}}, {"navy chosen", {platform::clNavy}}};
  for (const auto& c : cases) {
    const platform::TColor background = w.View2D().background, grid = w.View2D().gridColor;
    const platform::TColor background3d = w.Viewer3D().Buffer().BackgroundColor();
    const QColor window = w.palette().color(QPalette::Window);
    // Queues this case's answer and clears the captions, so each click's dialog is counted on its
    // own.
    dialogs_.colors = c.answer;
    dialogs_.colorCaptions.clear();
    Click("sbtColor");
    // Exactly one colour dialog, with the caption "Colour".
    EXPECT_EQ(dialogs_.colorCaptions, std::vector<std::string>{"Colour"}) << c.what << ": the colour dialog shows";
    // The queued answer was used up by that dialog.
    EXPECT_TRUE(dialogs_.colors.empty()) << c.what;
    // Whatever was chosen, no colour of the 2D view, the 3D buffer or the window palette changes,
    // and no message appears.
    EXPECT_EQ(w.View2D().background, background) << c.what;
    EXPECT_EQ(w.View2D().gridColor, grid) << c.what;
    EXPECT_EQ(w.Viewer3D().Buffer().BackgroundColor(), background3d) << c.what;
    EXPECT_EQ(w.palette().color(QPalette::Window), window) << c.what;
    EXPECT_TRUE(dialogs_.messages.empty()) << c.what;
  }
}

TEST_F(ViewHandlersTest, HelpMenuCommands) {
  // Records HTML help calls instead of opening help, for as long as `scoped` lives.
  platform::RecordingHtmlHelp entry;
  platform::ScopedHtmlHelp scoped(&entry);
  app::HelpManager& help = app::ProgramHelpManager();
  help.SetApplicationHelpFile("Velkora.chm");
  app::HtmlHelpUnit unit(help);
  RecordingMain& w = Start();
  // The help menu opens the table of contents of the help file in the "hlp" folder.
  Get<QAction>("mnuHelp")->trigger();
  ASSERT_EQ(entry.calls.size(), 1u);
  EXPECT_EQ(entry.calls[0].file, dir_.File("hlp/Velkora.chm"));
  EXPECT_EQ(entry.calls[0].command, platform::kHhDisplayToc);
  // The tutorial, the web page and the About window's link where nothing opens them (no PDF viewer,
  // no browser): the opener's failure is said once it comes, at once or while the window goes on.
  app::TfrmAbout about(&w);
  // Each failure in the words of a text of its own, the target after them.
  for (const char* text : {"1026", "1850", "1851"})
    language_.LangIni->WriteString("String", text, text + std::string(" %1"));
  using Outcome = platform::RecordingDialogs::ShellOutcome;
  const struct {
    const char* what;
    std::function<void()> open;
    std::string target;
    const char* text;  // its failure's
  } commands[] = {
      {"Tutorial", [&] { Get<QAction>("mnuTutor")->trigger(); }, w.TutorialPath(), "1026"},
      {"Web Page", [&] { Get<QAction>("mnuWeb")->trigger(); }, "http://www.velkora.example/", "1850"},
      {"the About window's web link", [&] { about.Find<app::TLurnUrlLabel>("nol_LurnUrlLblwww")->Click(); },
       "http://www.velkora.example", "1851"},
  };
  for (const auto& command : commands) {
    // For each command: an opener that succeeds, one that fails at once, and one that fails later.
    for (const Outcome outcome : {Outcome::Opens, Outcome::Fails, Outcome::FailsLater}) {
      SCOPED_TRACE(std::string(command.what) + " " + std::to_string(static_cast<int>(outcome)));
      dialogs_.opened.clear();
      dialogs_.messages.clear();
      dialogs_.shellOutcomes = {outcome};
      command.open();
      // Each command asks the opener exactly once, for its own target.
      EXPECT_EQ(dialogs_.opened, std::vector<std::string>{command.target});
      if (outcome == Outcome::FailsLater) {
        // Nothing is said until the opener answers; meanwhile the window takes its events.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs_.messages.empty());
        // Completes the one pending open as a failure, which must bring its warning.
        EXPECT_EQ(dialogs_.FinishShellOpens(), 1u);
      }
      // No message after a successful open, and exactly one after a failure.
      ASSERT_EQ(dialogs_.messages.size(), outcome == Outcome::Opens ? 0u : 1u);
      if (outcome == Outcome::Opens) continue;
      // The placeholder is replaced by the target, for example "1026 " followed by the tutorial
      // path.
      EXPECT_EQ(dialogs_.messages[0].text, command.text + (" " + command.target));
      EXPECT_EQ(dialogs_.messages[0].kind, platform::MessageKind::Warning);
    }
  }
  // F1 opens the topic of the page in view.
  Open(picture_);
  entry.calls.clear();
  // F1 is handled, and it opens one help context.
  EXPECT_TRUE(w.FormKeyPress(Qt::Key_F1));
  ASSERT_EQ(entry.calls.size(), 1u);
  EXPECT_EQ(entry.calls[0].command, platform::kHhHelpContext);
  EXPECT_EQ(entry.calls[0].data.context, static_cast<uint32_t>(app::HelpContextOfPage(app::kPageDimension)));
  // The page's context differs from the one for page -1, so this proves the page in view chose the
  // topic.
  EXPECT_NE(app::HelpContextOfPage(app::kPageDimension), app::HelpContextOfPage(-1));
  // Clears the help file name again, so later tests start without one.
  help.SetApplicationHelpFile("");
}

TEST_F(ViewHandlersTest, AboutWindowCreditAndLinks) {
  // The credit capitalises the language name. An empty author gives no credit at all.
  EXPECT_EQ(app::TranslationCredit("deutsch", "Anna"), "Deutsch language translated by Anna");
  EXPECT_EQ(app::TranslationCredit("english", ""), "");
  RecordingMain& w = Start();
  app::TfrmAbout about(&w);
  // Connects this window to the About menu entry.
  w.SetAboutWindow(&about);
  Get<QAction>("mnuAbout1")->trigger();
  EXPECT_TRUE(about.isVisible());
  // The About window is shown without blocking the main window.
  EXPECT_FALSE(about.isModal());
  EXPECT_EQ(about.Find<QLabel>("nol_lbltTranslation")->text(), "") << "no \"Autor\" in the language file";
  EXPECT_EQ(about.Find<QLabel>("nol_lblProduct")->text(), "Velkora");
  about.Find<QPushButton>("btnOk")->click();
  EXPECT_FALSE(about.isVisible());
  // With an author now in the language file, reopening fills in the credit and also stores it.
  language_.LangIni->WriteString("String", "Autor", "Anna");
  w.mnuAbout1Click();
  EXPECT_EQ(about.Find<QLabel>("nol_lbltTranslation")->text(), "English language translated by Anna");
  EXPECT_EQ(language_.AboutCredit, "English language translated by Anna");
  auto* www = about.Find<app::TLurnUrlLabel>("nol_LurnUrlLblwww");
  auto* mail = about.Find<app::TLurnUrlLabel>("nol_LurnUrlLblmailto");
  EXPECT_EQ(www->GetFullURL(), "http://www.velkora.example");
  EXPECT_EQ(mail->GetFullURL(), "mailto:support@velkora.example?Subject=Velkora");
  // The mail link is opened through the same opener as the web links.
  mail->Click();
  EXPECT_EQ(dialogs_.opened.back(), "mailto:support@velkora.example?Subject=Velkora");
  // The logo animates while the window shows; it is saved for a person to look at.
  QTest::qWait(150);
  QDir().mkpath(QStringLiteral("screenshots"));
  EXPECT_TRUE(about.grab().save(QStringLiteral("screenshots/frmAbout.png")));
  about.close();
}

TEST(CameraFit, TheStockBoxFillsTheViewAndAnEmptyBoxChangesNothing) {
  machining::StockBox box;
  box.cubeHeight = 40.0f;  // along X
  box.cubeWidth = 30.0f;
  box.cubeDepth = 0.0f;
  box.positionX = 20.0f;
  box.positionY = 15.0f;
  box.positionZ = -2.0f;
  // d = 50, C = (20, 15, -2); the camera at distance 10 keeps its direction at twice d / |P| = 10.
  auto fit = app::FitCameraToStockBox(box, {0.0, -6.0, 8.0}, {0.0, 0.0, 0.0});
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->target, (app::Vec3{20.0, 15.0, -2.0}));
  EXPECT_NEAR(fit->camera[1], 15.0 - 60.0, 1e-9);
  EXPECT_NEAR(fit->camera[2], -2.0 + 80.0, 1e-9);
  EXPECT_NEAR(fit->sceneScale, 100.0 / (25.0 * 4.3), 1e-9);
  EXPECT_NEAR(fit->depthOfView, 5000.0, 1e-9);
  // Straight above: lowered a little in Y.
  fit = app::FitCameraToStockBox(box, {0.0, 0.0, 10.0}, {0.0, 0.0, 0.0});
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->camera[1], 15.0 - 0.0001, 1e-12);
  // No extent, or a camera at the origin: nothing to fit.
  EXPECT_FALSE(app::FitCameraToStockBox(machining::StockBox{}, {0.0, -6.0, 8.0}, {0.0, 0.0, 0.0}));
  EXPECT_FALSE(app::FitCameraToStockBox(box, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}));
}

TEST_F(ViewHandlersTest, StlChoiceDialog) {
  Start();
  QString caption;
  // Choose returns true for Ok and puts the file name in the title.
  WhileShown(stl_.get(), [&] { EXPECT_TRUE(stl_->Choose("/tmp/job.stl")); }, [&] {
    caption = stl_->windowTitle();
    EXPECT_TRUE(stl_->Find<QRadioButton>("rbtOutSh")->isChecked()) << "surface by default";
    stl_->Find<QRadioButton>("rbtOutSo")->click();
    stl_->Find<QPushButton>("sbtOk")->click();
  });
  EXPECT_EQ(caption, "/tmp/job.stl");
  // After Ok the chosen "Solid" is kept.
  EXPECT_TRUE(stl_->Solid());
  EXPECT_EQ(stl_->Find<QRadioButton>("rbtOutSo")->text(), "Solid");
  // Cancel and a plain close both make Choose return false.
  for (const char* how : {"cancel", "close"}) {
    WhileShown(stl_.get(), [&] { EXPECT_FALSE(stl_->Choose("x")) << how; }, [&] {
      if (std::string(how) == "cancel") stl_->Find<QPushButton>("bntCancel")->click();
      else stl_->close();
    });
  }
}

// The pages and dialogs built here, as PNG files in "screenshots" beside the test program, so a
// person can look at them.
TEST_F(ViewHandlersTest, Screenshots) {
  RecordingMain& w = Start();
  // A shown window of a fixed size, so the grabs have real layout.
  w.show();
  w.resize(800, 600);
  Open(WritePicture("pictures/shot.bmp", 400, 300));
  QDir().mkpath(QStringLiteral("screenshots"));
  // Processes events first, so layout and painting are done before the grab.
  auto save = [](QWidget* widget, const QString& name) {
    QApplication::processEvents();
    const QImage shot = widget->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral("screenshots/%1.png").arg(name))) << name.toStdString();
  };
  for (int page : {app::kPageImageEdit, app::kPageDimension, app::kPageReference, app::kPageDepth}) {
    w.VisPagine({page});
    // Each file is named after the page's entry in kPageNames.
    save(&w, QStringLiteral("image_%1").arg(app::kPageNames[page]));
  }
  // Selects a layer so that the layer tab shows filled-in fields.
  Get<QListWidget>("LayersList")->setCurrentRow(2);
  w.VisPagine({7});
  save(&w, QStringLiteral("image_tabLayer"));
  Click("sbtSetting");
  save(&w, QStringLiteral("image_tabSettings"));
  // The dialogs are grabbed from inside their own modal loops, while they are on screen.
  WhileShown(grid_.get(), [&] { w.ShowGridDialog(); }, [&] { save(grid_.get(), "frmGrid"); });
  WhileShown(stl_.get(), [&] { stl_->Choose("relief.stl"); }, [&] { save(stl_.get(), "frmStlDxf"); });
}

// The window is made of its own controls: spin edits for the polar arc, menu speed buttons that drop
// their menus from a click on the body, and every menu painted flat in the settings' window colour.
TEST_F(ViewHandlersTest, TheWindowsOwnControls) {
  RecordingMain& w = Start();
  w.resize(800, 600);
  w.show();
  // The window must be exposed before the clicks and grabs below.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Both polar-arc edits take angles from 0 to 360.
  for (const char* name : {"rseArcoPolareSa", "rseArcoPolareEa"}) {
    auto* spin = qobject_cast<app::TRealSpinEdit*>(Get<QWidget>(name));
    ASSERT_NE(spin, nullptr) << name;
    EXPECT_DOUBLE_EQ(spin->MinValue().ToDouble(), 0.0) << name;
    EXPECT_DOUBLE_EQ(spin->MaxValue().ToDouble(), 360.0) << name;
  }
  // Each split button has its menu part.
  for (const char* name : {"lsbLine", "lsbArc", "lsbPoint", "lsbModify", "lsbXform", "lsbDelete"}) {
    auto* split = qobject_cast<app::TVexaLinkedSpeedButton*>(Get<QWidget>(name));
    ASSERT_NE(split, nullptr) << name;
    EXPECT_NE(split->MenuButton(), nullptr) << name;
  }
  // The "3D" box shows the view and nothing else: neither a click nor the keyboard changes it.
  auto* threeD = Get<QCheckBox>("chk3dview");
  EXPECT_FALSE(threeD->toolTip().isEmpty());
  for (bool shown : {false, true}) {
    threeD->setChecked(shown);
    // A click on the box and a space key press must both leave it as the code set it.
    QTest::mouseClick(threeD, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(threeD->isChecked(), shown) << "click";
    QTest::keyClick(threeD, Qt::Key_Space);
    EXPECT_EQ(threeD->isChecked(), shown) << "space";
  }
  auto* flat = w.findChild<app::TFlatMenu*>("FlatMenu1");
  ASSERT_NE(flat, nullptr);
  ASSERT_TRUE(flat->Active());
  // A window colour chosen in the settings becomes the menus' icon column.
  Click("sbtSetting");
  auto* form = Get<QComboBox>("ColorBoxForm");
  // Picks index 1 or 2, whichever is not current, so the activation is a real change.
  const int other = form->currentIndex() == 1 ? 2 : 1;
  form->setCurrentIndex(other);
  emit form->activated(other);
  const platform::TColor chosen = form->currentData().value<platform::TColor>();
  // The chosen window colour becomes the flat menu's icon background.
  EXPECT_EQ(flat->Colors().IconBackColor, chosen);
  for (const char* name : {"sbtAbout", "sbtShow"}) {
    SCOPED_TRACE(name);
    auto* button = qobject_cast<app::TVexaMenuSpeedButton*>(Get<QWidget>(name));
    ASSERT_NE(button, nullptr);
    // Enabled, so the click reaches the button.
    button->setEnabled(true);
    QMenu* menu = button->ActiveMenu();
    ASSERT_NE(menu, nullptr);
    bool dropped = false;
    QImage image;
    // The menu runs its own loop: look at it from there and close it.
    QTimer::singleShot(50, &w, [&] {
      dropped = menu->isVisible();
      image = menu->grab().toImage();
      menu->close();
    });
    // Clicks the button's body, not its arrow part.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 12));
    EXPECT_TRUE(dropped) << "a click on the body drops the menu";
    EXPECT_EQ(menu->style(), flat->Style());
    ASSERT_FALSE(image.isNull());
    const QRect first = menu->actionGeometry(menu->actions().front());
    // A pixel just inside the first entry lies in the icon column, which must have the flat menu's
    // working colour.
    const QColor c = image.pixelColor(first.left() + 2, first.top() + 2);
    EXPECT_EQ(platform::RGBColor(c.red(), c.green(), c.blue()), flat->WorkingColors().IconColumn);
  }
  // The 2D view's pop-up menu, shown where the user right-clicks, is painted the same way.
  auto* popup = Get<QMenu>("PopupDestro");
  // popup does not block, unlike the speed buttons' menus, so the test waits until it is exposed
  // before the grab.
  popup->popup(w.mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  const QImage shown = popup->grab().toImage();
  popup->close();
  const QRect entry = popup->actionGeometry(popup->actions().front());
  const QColor column = shown.pixelColor(entry.left() + 2, entry.top() + 2);
  EXPECT_EQ(popup->style(), flat->Style());
  EXPECT_EQ(platform::RGBColor(column.red(), column.green(), column.blue()), flat->WorkingColors().IconColumn);
}

}  // namespace
