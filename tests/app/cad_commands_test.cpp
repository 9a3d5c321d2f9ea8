// The CAD commands of the main window: the drop-down buttons' menu entries, the operations they
// start, delete small, mirror all, the transform pages and the user codes of the pages' fields.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

#include "app/drawing_edits.h"
#include "app/glyphs.h"
#include "app/page_control.h"
#include "cad/bitmap2d.h"
#include "cad/blocks2d.h"
#include "cad/break2d.h"
#include "cad/construction.h"
#include "cad/construction_commands.h"
#include "cad/corner2d.h"
#include "cad/drawing_test_support.h"
#include "cad/perpendicular2d.h"
#include "cad/viewport2d.h"
#include "ezdxf_reader.h"
#include "lang/page_messages.h"
#include "main_window_fixture.h"
#include "platform/bitmap_qimage.h"
#include "platform/qt_dialogs.h"

namespace {

using testing_support::MainWindowTest;
using Op = app::TfrmMain::CadOperation;
using Points = std::vector<std::pair<double, double>>;

// Records the operations started and the interaction mode each was started in.
class CadMain : public testing_support::RecordingMain {
 public:
  std::vector<Op> operations;

 protected:
  void Prg2DStartCadOperation(Op operation) override { operations.push_back(operation); }
};

// The hint texts (appended to the test language's last section, "String"), so a wrong number shows.
const char kHints[] =
    "200=h200\n201=h201\n202=h202\n203=h203\n206=h206\n207=h207\n208=h208\n209=h209\n210=h210\n"
    "212=h212\n213=h213\n214=h214\n215=h215\n216=h216\n217=h217\n222=h222\n223=h223\n243=h243\n"
    "244=h244\n245=h245\n246=h246\n247=h247\n248=h248\n310=Factor\n311=Factor X\n411=Deleted:\n";

class CadCommandsTest : public MainWindowTest {
 protected:
  CadMain& StartCad() {
    std::string text = testing_support::kLanguage;
    text.replace(text.find("[frmMain]\n"), 10, "[frmMain]\nlsbDelete.Hint=Delete: pick\nlsbPoint.Hint=Point\n");
    text += kHints;
    dir_.Write("language/english.lng", text);
    return Start<CadMain>();
  }
  cad::TKQCmp2D& Cad() { return main_->LocalCad(); }
  int32_t AddLine(double x1, double y1, double x2, double y2) {
    return Cad().AddObject(-1, std::make_unique<cad::TLine2D>(-1, cad::Point2D(x1, y1), cad::Point2D(x2, y2)))->ID;
  }
  // The first point of a primitive in drawing coordinates.
  cad::TPoint2D FirstPoint(int32_t id) {
    auto* primitive = dynamic_cast<cad::TPrimitive2D*>(Cad().GetObject(id));
    EXPECT_NE(primitive, nullptr);
    return primitive ? cad::CartesianPoint2D(cad::DrawingPoint2D(*primitive, 0)) : cad::Point2D(1e9, 1e9);
  }
  // The object added last, none in an empty drawing.
  cad::TGraphicObject* LastObject() {
    cad::TGraphicObject* last = nullptr;
    auto it = Cad().ObjectsIterator();
    for (cad::TGraphicObject* o = it->First(); o; o = it->Next()) last = o;
    return last;
  }
  // "1 entity + center point" of the tangent arc page.
  void StartTouchingCircle() {
    Get<QAction>("mnuArcTangent")->trigger();
    Click("rbtTanTo1");
  }
  bool HasBitmap() { return dynamic_cast<cad::TBitmap2D*>(Cad().GetObject(0)) != nullptr; }
  // A command from its menu entry: the picks on the drawing, its page's fields typed, its buttons clicked.
  void RunPage(const char* entry, const Points& picks, const std::vector<std::pair<const char*, const char*>>& fields,
               const std::vector<const char*>& buttons) {
    Get<QAction>(entry)->trigger();
    ClickDrawing(picks);
    for (const auto& [name, text] : fields) Get<QLineEdit>(name)->setText(text);
    for (const char* button : buttons) Click(button);
    QCoreApplication::processEvents();
  }
  // The 2D view shows `colour` at a drawing point or one of its neighbours (curves are drawn as chords).
  bool Inked(double x, double y, platform::TColor colour) const {
    const QImage& image = main_->VistaGrafica().BufferImage();
    const QPoint p = Pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((image.pixel(p.x() + dx, p.y() + dy) & 0xFFFFFF) == (platform::ToQColor(colour).rgb() & 0xFFFFFF)) return true;
    return false;
  }
  static QImage Image(const QIcon& icon) {
    return icon.pixmap(QSize(app::kGlyphSize, app::kGlyphSize)).toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

TEST_F(CadCommandsTest, EachMenuEntrySetsItsButtonAndStartsItsOperation) {
  CadMain& w = StartCad();
  Open(picture_);  // the drawing buttons wait for a picture
  struct Row {
    const char* entry;
    const char* button;
    int glyph;
    const char* hint;
    std::optional<Op> operation;
    int mode;  // 999: unchanged
  };
  const Row rows[] = {
      {"mnuCircleCtPt", "lsbArc", 33, "h200", {}, 999},
      {"mnuArcCtPtSaEa", "lsbArc", 2, "h202", {}, 999},      {"mnuArcTangent", "lsbArc", 32, "h247", Op::ArcTangent2, 999},
      {"mnuFillet", "lsbModify", 6, "h206", Op::Fillet, 14},
      {"mnuTrim", "lsbModify", 7, "h207", Op::Trim, 15},     {"mnuBreak", "lsbModify", 12, "h208", Op::Break, 16},
      {"mnuExtend", "lsbModify", 8, "h209", Op::Extend, 17},
      {"mnuChangeLayer", "lsbModify", 9, "h210", Op::ChangeLayerObjects, 19},
      {"mnuMoveNode", "lsbModify", 11, "h212", Op::MoveNode, 18},
      {"mnuTranslate", "lsbXform", 13, "h213", Op::PickObjects, 999},
      {"mnuRotate", "lsbXform", 14, "h214", Op::PickObjects, 999},
      // The mirror page's "All entities" takes every object: it starts no pick.
      {"mnuMirror", "lsbXform", 15, "h215", {}, 999},
      {"mnuScale", "lsbXform", 16, "h216", Op::PickObjects, 999},
      {"mnuOffset", "lsbXform", 17, "h217", Op::Offset, 20},
      {"mnuDelete", "lsbDelete", 19, "Delete: pick", Op::DeleteObjects, 21},
      {"mnuDeleteSmall", "lsbDelete", 26, "h222", {}, 999},  {"mnuUndelete", "lsbDelete", 21, "h223", {}, 999},
      {"mnuLineTangent2Arc", "lsbLine", 29, "h244", Op::LineTangent2Arcs, 31},
      {"mnuLinePerp", "lsbLine", 31, "h246", Op::LinePerpendicular, 33},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    w.operations.clear();
    w.calls.clear();
    Get<QAction>(row.entry)->trigger();
    auto* button = Get<QToolButton>(row.button);
    EXPECT_EQ(Image(button->icon()), Image(QIcon(app::CommandGlyph(row.glyph))));
    EXPECT_EQ(button->toolTip().toStdString(), row.hint);
    if (row.operation) {
      EXPECT_EQ(w.operations, std::vector<Op>{*row.operation});
    } else {
      EXPECT_TRUE(w.operations.empty());
    }
    if (row.mode != 999) {
      EXPECT_EQ(w.InteractionMode(), row.mode);
    }
    // The button's own click runs the command again.
    w.operations.clear();
    button->click();
    EXPECT_EQ(w.operations.size(), row.operation ? 1u : 0u);
  }
  // Move Ctrl Pt stops the running operation before it starts its own.
  EXPECT_FALSE(w.Called("stop"));
  Get<QAction>("mnuMoveNode")->trigger();
  EXPECT_TRUE(w.Called("stop"));
}

// The entries with no construction behind them are disabled and leave their buttons alone; a
// drop-down button with none left shows no hint, also after the language is read again.
TEST_F(CadCommandsTest, UnboundCommandsAreDisabled) {
  CadMain& w = StartCad();
  Open(picture_);
  const char* const unbound[] = {"mnuCircleCtDia", "mnuArcPolar", "mnuLinePolar", "mnuLineTangentAngle",
                                 "mnuPointGrid", "mnuEllipseOpen", "mnuPolySemplify", "mnuWindowDelete"};
  std::vector<std::pair<QImage, QString>> before;
  for (const char* button : {"lsbArc", "lsbLine", "lsbModify", "lsbDelete"})
    before.push_back({Image(Get<QToolButton>(button)->icon()), Get<QToolButton>(button)->toolTip()});
  for (const char* entry : unbound) {
    EXPECT_FALSE(Get<QAction>(entry)->isEnabled()) << entry;
    Get<QAction>(entry)->trigger();
  }
  EXPECT_TRUE(w.operations.empty());
  EXPECT_FALSE(w.CommandActive());
  std::vector<std::pair<QImage, QString>> after;
  for (const char* button : {"lsbArc", "lsbLine", "lsbModify", "lsbDelete"})
    after.push_back({Image(Get<QToolButton>(button)->icon()), Get<QToolButton>(button)->toolTip()});
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Get<QWidget>("rbtTanTo1")->isEnabled()) << "the touching circle round a centre point";
  EXPECT_TRUE(Get<QWidget>("rbtTanTo2")->isEnabled());
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_FALSE(Get<QWidget>("lsbPoint")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("lsbPoint")->toolTip().isEmpty());
    EXPECT_FALSE(Get<QAction>("mnuPointGrid")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("lsbLine")->isEnabled()) << "its tangent line works";
    w.nol_cboLangChange();
  }
  // The bound entries stay enabled.
  for (const char* entry : {"mnuFillet", "mnuExtend", "mnuChangeLayer", "mnuOffset", "mnuTrim", "mnuArcTangent", "mnuLinePerp"})
    EXPECT_TRUE(Get<QAction>(entry)->isEnabled()) << entry;
}

TEST_F(CadCommandsTest, TrimHandsTheFilletStateRadiusZeroAndTheTangentArcFollowsItsPage) {
  CadMain& w = StartCad();
  Get<QLineEdit>("txtRaccordo")->setText("2.5");
  EXPECT_DOUBLE_EQ(w.Construction().FilletRadius, 2.5);
  Get<QAction>("mnuTrim")->trigger();
  EXPECT_DOUBLE_EQ(w.Construction().FilletRadius, 0.0);
  EXPECT_TRUE(main_->PageControl()->isHidden());
  Get<QLineEdit>("txtArcTanRadius")->setText("4");
  Get<QCheckBox>("chkArcTanTrim")->setChecked(false);
  EXPECT_DOUBLE_EQ(w.Construction().TangentArcRadius, 4.0);
  EXPECT_FALSE(w.Construction().TangentArcTrim);
  // A radius that is no number leaves the last good one.
  Get<QLineEdit>("txtArcTanRadius")->setText("-");
  EXPECT_DOUBLE_EQ(w.Construction().TangentArcRadius, 4.0);
  Click("rbtTanTo2");
  EXPECT_EQ(w.operations, (std::vector<Op>{Op::Trim, Op::ArcTangent2}));
}

TEST_F(CadCommandsTest, DeleteSmallRemovesOnlyObjectsUnderTheSizeAndNeverThePicture) {
  StartCad();
  Open(picture_);
  ASSERT_TRUE(HasBitmap());
  const int32_t small = AddLine(1, 1, 6, 6);      // 5 x 5
  const int32_t flat = AddLine(0, 0, 20, 2);      // 20 x 2: wide
  const int32_t big = AddLine(0, 0, 15, 15);      // 15 x 15
  Cad().AddObject(-1, std::make_unique<cad::TPunto2D>(-1, cad::Point2D(3, 3)));
  const int objects = Cad().NumObjects();
  struct Row {
    const char* size;
    int removed;
  };
  for (const Row& row : {Row{"0", 0}, Row{"10", 1}, Row{"10", 0}, Row{"1000", 2}}) {
    SCOPED_TRACE(row.size);
    Get<QLineEdit>("txtSmallX")->setText(row.size);
    Click("sbtDelSmall");
    EXPECT_EQ(Get<QLabel>("stxReportSmall")->text().toStdString(), "Deleted: " + std::to_string(row.removed));
    EXPECT_TRUE(HasBitmap());
  }
  EXPECT_EQ(Cad().GetObject(small), nullptr);
  EXPECT_EQ(Cad().GetObject(flat), nullptr);
  EXPECT_EQ(Cad().GetObject(big), nullptr);
  EXPECT_EQ(Cad().NumObjects(), objects - 3);  // the picture and the point stay
}

TEST_F(CadCommandsTest, MirrorAllMirrorsEverythingButThePicture) {
  CadMain& w = StartCad();
  Open(picture_);
  const cad::TPoint2D corner = FirstPoint(0);
  const int32_t line = AddLine(1, 2, 3, 4);
  Get<platform::RadioGroup>("gprMirrorAxis")->SetItemIndex(2);
  Click("sbtMirrorAll");
  EXPECT_DOUBLE_EQ(FirstPoint(line).X, -1.0);
  EXPECT_DOUBLE_EQ(FirstPoint(line).Y, -2.0);
  EXPECT_DOUBLE_EQ(FirstPoint(0).X, corner.X);
  EXPECT_DOUBLE_EQ(FirstPoint(0).Y, corner.Y);
  EXPECT_TRUE(w.Called("code 1"));
}

// Whatever the number of objects and copies, the drawing is shown once, under the hourglass.
TEST_F(CadCommandsTest, TransformPagesMoveOrCopyThePickedObjectsTheGivenNumberOfTimes) {
  struct Row {
    const char* entry;
    std::vector<std::pair<const char*, const char*>> fields;
    const char* choice;  // Copy or Move radio button
    const char* done;
    std::vector<std::pair<double, double>> firstPoints;  // of the sources, then of each one's copies
    int lines = 1;                                       // picked: (1, 1)-(2, 1), then (1, 3)-(2, 3)
  };
  const Row rows[] = {
      {"mnuTranslate", {{"txtTransDx", "10"}, {"txtTransDy", "-5"}, {"txtTransRepeat", "3"}}, "rbtTransCopy",
       "sbtTranslateOk", {{1, 1}, {11, -4}, {21, -9}, {31, -14}}},
      {"mnuTranslate", {{"txtTransDx", "10"}, {"txtTransDy", "-5"}, {"txtTransRepeat", "2"}}, "rbtTransCopy",
       "sbtTranslateOk", {{1, 1}, {1, 3}, {11, -4}, {21, -9}, {11, -2}, {21, -7}}, 2},
      {"mnuTranslate", {{"txtTransDx", "10"}, {"txtTransDy", "0"}, {"txtTransRepeat", "2"}}, "rbtTransMove",
       "sbtTranslateOk", {{21, 1}}},
      {"mnuRotate", {{"txtRotateAngle", "90"}, {"txtRotateRepeat", "2"}}, "rbtRotateCopy", "sbtRotateOk",
       {{1, 1}, {-1, 1}, {-1, -1}}},
      {"mnuScale", {{"txtScaleX", "2"}, {"txtScaleRepeat", "1"}}, "rbtScaleMove", "SpeedButton3", {{2, 2}}},
      {"mnuScale", {{"txtScaleX", "2"}, {"txtScaleRepeat", "2"}}, "rbtScaleMove", "SpeedButton3", {{4, 4}, {4, 12}}, 2},
      // A repeat count beyond any use moves the object no further than 1000 steps.
      {"mnuTranslate", {{"txtTransDx", "1"}, {"txtTransDy", "0"}, {"txtTransRepeat", "1e300"}}, "rbtTransMove",
       "sbtTranslateOk", {{1001, 1}}},
  };
  struct View : cad::FakeViewport {
    int underHourglass = 0;
    void Repaint() override {
      FakeViewport::Repaint();
      underHourglass += QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.entry) + " " + row.choice + " of " + std::to_string(row.lines));
    CadMain& w = StartCad();
    View view;
    Cad().AddViewport(&view);
    const std::vector<int32_t> lines = {AddLine(1, 1, 2, 1), AddLine(1, 3, 2, 3)};
    if (row.lines == 1) Cad().DeleteObject(lines[1]);
    Get<QAction>(row.entry)->trigger();
    ASSERT_EQ(w.operations.back(), Op::PickObjects);
    w.SetPickedObjects({lines.begin(), lines.begin() + row.lines});
    for (const auto& [name, text] : row.fields) Get<QLineEdit>(name)->setText(text);
    Click(row.choice);
    Click(row.done);
    EXPECT_TRUE(w.Called("code 1"));
    EXPECT_EQ(view.repaints, 1);
    EXPECT_EQ(view.underHourglass, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    Cad().RemoveViewport(&view);
    ASSERT_EQ(Cad().NumObjects(), static_cast<int>(row.firstPoints.size()));
    auto objects = Cad().ObjectsIterator();
    size_t i = 0;
    for (cad::TGraphicObject* o = objects->First(); o; o = objects->Next(), ++i) {
      // The sources keep their IDs; the copies take the next ones in the order they are made.
      EXPECT_EQ(o->ID, static_cast<int32_t>(i < size_t(row.lines) ? i : i + 2 - row.lines)) << i;
      const cad::TPoint2D p = FirstPoint(o->ID);
      EXPECT_NEAR(p.X, row.firstPoints[i].first, 1e-9) << i;
      EXPECT_NEAR(p.Y, row.firstPoints[i].second, 1e-9) << i;
    }
  }
}

TEST_F(CadCommandsTest, MirrorPageAndPictureAreSafeFromPickedTransforms) {
  StartCad();
  Open(picture_);
  const cad::TPoint2D corner = FirstPoint(0);
  const int32_t line = AddLine(1, 2, 3, 2);
  main_->SetPickedObjects({0, line, 12345});
  Get<platform::RadioGroup>("gprMirrorAxis")->SetItemIndex(0);
  main_->TransformPageDone(9);
  EXPECT_DOUBLE_EQ(FirstPoint(line).Y, -2.0);
  EXPECT_DOUBLE_EQ(FirstPoint(0).Y, corner.Y);
}

TEST_F(CadCommandsTest, PageFieldsSendTheirUserCodesWhileTypingNumbers) {
  CadMain& w = StartCad();
  w.show();
  QApplication::setActiveWindow(&w);
  // The entry's page with the edit emptied and focused, nothing recorded yet.
  auto typeInto = [&](const char* entry, const char* name) {
    Get<QAction>(entry)->trigger();
    QLineEdit* edit = Get<QLineEdit>(name);
    edit->clear();
    edit->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); })) << name;
    w.calls.clear();
    return edit;
  };
  QLineEdit* angle = typeInto("mnuRotate", "txtRotateAngle");
  QTest::keyClicks(angle, "1.5");
  EXPECT_EQ(w.Count("code 4"), 3);
  QTest::keyClick(angle, Qt::Key_Return);
  EXPECT_EQ(w.Count("code 1"), 1);
  // Typed without the focus, nothing is sent.
  w.calls.clear();
  Get<QLineEdit>("txtTransDx")->setText("5");
  EXPECT_EQ(w.Count("code 6"), 0);
  QLineEdit* dx = typeInto("mnuTranslate", "txtTransDx");
  QTest::keyClicks(dx, "-");
  EXPECT_EQ(w.Count("code 6"), 0);
  QTest::keyClicks(dx, "2");
  EXPECT_EQ(w.Count("code 6"), 1);
  // Uniform scale: Y follows X and hides; XY shows it with its own label text.
  Get<QAction>("mnuScale")->trigger();
  EXPECT_TRUE(Get<QRadioButton>("rbtScaleUniform")->isChecked());
  EXPECT_FALSE(Get<QLineEdit>("txtScaleY")->isVisible());
  EXPECT_FALSE(Get<QLabel>("lblScaleY")->isVisible());
  Get<QLineEdit>("txtScaleX")->setText("3");
  EXPECT_EQ(Get<QLineEdit>("txtScaleY")->text(), "3");
  Click("rbtScaleXy");
  EXPECT_EQ(Get<QLabel>("lblScaleX")->text(), "Factor X");
  EXPECT_TRUE(Get<QLineEdit>("txtScaleY")->isVisible());
  Click("rbtScaleUniform");
  EXPECT_EQ(Get<QLabel>("lblScaleX")->text(), "Factor");
  EXPECT_FALSE(Get<QLineEdit>("txtScaleY")->isVisible());
  // Copy / Move and the repeat count are program-wide.
  Click("rbtScaleCopy");
  EXPECT_EQ(w.CopyFlag(), 1);
  Get<QLineEdit>("txtScaleRepeat")->setText("4");
  EXPECT_EQ(w.RepeatCount(), 4);
  Get<QLineEdit>("txtOffsetDist")->setText("1.25");
  EXPECT_FLOAT_EQ(w.OffsetDistance(), 1.25f);
  // The page-close buttons cancel; "Closed" closes the figure.
  w.calls.clear();
  Click("sbtClosePoly");
  EXPECT_TRUE(w.Called("code 3"));
  Get<QAction>("mnuCircleCtDia")->trigger();
  Click("SpeedButton6");
  EXPECT_TRUE(w.Called("code 2"));
}

TEST_F(CadCommandsTest, TrimFromTheMenuTrimsTwoLinesWhateverTheFilletRadius) {
  testing_support::RecordingMain& w = StartShown();
  Get<QLineEdit>("txtRaccordo")->setText("3");
  const int32_t a = AddLine(0, 0, 100, 0), b = AddLine(50, -50, 50, 50);
  Get<QAction>("mnuTrim")->trigger();
  ClickDrawing({{20.0, 0.0}, {50.0, 30.0}});
  EXPECT_FALSE(w.LocalPrg().IsBusy());
  auto end = [&](int32_t id, int index) {
    return cad::CartesianPoint2D(cad::DrawingPoint2D(*dynamic_cast<cad::TPrimitive2D*>(Cad().GetObject(id)), index));
  };
  EXPECT_NEAR(end(a, 1).X, 50, 1e-9);
  EXPECT_NEAR(end(a, 1).Y, 0, 1e-9);
  EXPECT_NEAR(end(b, 0).X, 50, 1e-9);
  EXPECT_NEAR(end(b, 0).Y, 0, 1e-9);
  // The fillet radius of the page is the program's again for the next fillet.
  Get<QLineEdit>("txtRaccordo")->setText("2");
  EXPECT_DOUBLE_EQ(w.Construction().FilletRadius, 2.0);
}

// Fillet rounds the corner with the page's radius, even after a Trim set the program's to 0, and
// waits for the next corner until its page is closed.
TEST_F(CadCommandsTest, FilletRoundsTwoCrossingLinesWithThePageRadius) {
  testing_support::RecordingMain& w = StartShown();
  Get<QLineEdit>("txtRaccordo")->setText("2");
  const int32_t a = AddLine(0, 0, 100, 0), b = AddLine(50, -50, 50, 50);
  Get<QAction>("mnuTrim")->trigger();
  w.FormKeyPress(Qt::Key_Escape);
  ASSERT_DOUBLE_EQ(w.Construction().FilletRadius, 0.0);
  Get<QAction>("mnuFillet")->trigger();
  EXPECT_EQ(w.InteractionMode(), 14);
  ClickDrawing({{20.0, 0.0}, {50.0, 30.0}});
  auto end = [&](int32_t id, int index) {
    return cad::CartesianPoint2D(cad::DrawingPoint2D(*dynamic_cast<cad::TPrimitive2D*>(Cad().GetObject(id)), index));
  };
  EXPECT_NEAR(end(a, 1).X, 48, 1e-9);
  EXPECT_NEAR(end(a, 1).Y, 0, 1e-9);
  EXPECT_NEAR(end(b, 0).X, 50, 1e-9);
  EXPECT_NEAR(end(b, 0).Y, 2, 1e-9);
  std::vector<cad::TArcPoints> arcs;
  auto objects = Cad().ObjectsIterator();
  for (cad::TGraphicObject* o = objects->First(); o; o = objects->Next())
    if (cad::TArcPoints arc; cad::ReadArc2D(*static_cast<cad::TObject2D*>(o), arc)) arcs.push_back(arc);
  objects.reset();
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].Radius, 2, 1e-9);
  EXPECT_NEAR(arcs[0].Centre.X, 48, 1e-9);
  EXPECT_NEAR(arcs[0].Centre.Y, 2, 1e-9);
  // Tangent: each end of the arc is an end of a line, the radius there square to the line.
  EXPECT_NEAR(cad::PointDistance2D(arcs[0].StartPoint, end(a, 1)), 0, 1e-9);
  EXPECT_NEAR(cad::PointDistance2D(arcs[0].EndPoint, end(b, 0)), 0, 1e-9);
  EXPECT_NEAR(arcs[0].StartPoint.X - arcs[0].Centre.X, 0, 1e-9) << "radius square to the horizontal line";
  EXPECT_NEAR(arcs[0].EndPoint.Y - arcs[0].Centre.Y, 0, 1e-9) << "radius square to the vertical line";
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.LocalPrg().IsBusy()) << "waiting for the next corner";
  EXPECT_TRUE(w.CommandActive());
  Click("sbtCloseFillet");
  EXPECT_FALSE(w.LocalPrg().IsBusy());
}

// A construction's failure text goes once the next action succeeds or another command starts; until
// then it stands, also while the fillet waits for its next corner.
TEST_F(CadCommandsTest, AFailureTextGoesWithTheNextSuccessOrCommand) {
  const struct {
    const char* what;
    std::function<void()> next;
  } rows[] = {
      {"a fillet that succeeds", [this] { ClickDrawing({{20.0, 0.0}, {50.0, 30.0}}); }},
      {"another command", [this] { Get<QAction>("mnuTrim")->trigger(); }},
      {"the fillet page closed", [this] { Click("sbtCloseFillet"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    StartShown();
    Get<QLineEdit>("txtRaccordo")->setText("2");
    AddLine(0, 0, 100, 0);
    AddLine(50, -50, 50, 50);
    // Two circles too far apart for the radius.
    Cad().AddObject(-1, std::make_unique<cad::TCerchio2D>(-1, cad::Point2D(20, 60), cad::Point2D(25, 60)));
    Cad().AddObject(-1, std::make_unique<cad::TCerchio2D>(-1, cad::Point2D(80, 60), cad::Point2D(85, 60)));
    Get<QAction>("mnuFillet")->trigger();
    ClickDrawing({{25.0, 60.0}, {85.0, 60.0}});
    QCoreApplication::processEvents();
    ASSERT_EQ(Status(), cad::NoTangentArcText());
    EXPECT_TRUE(main_->CommandActive()) << "the fillet waits for the next corner";
    row.next();
    QCoreApplication::processEvents();
    EXPECT_NE(Status(), cad::NoTangentArcText());
  }
}

// Offset: the picked line's copy at the page's distance, on its left; Flip puts it on the right, and
// a distance typed while it shows moves it there.
TEST_F(CadCommandsTest, OffsetCopiesAPickedLineAtTheDistance) {
  testing_support::RecordingMain& w = StartShown();
  const int32_t line = AddLine(0, 0, 100, 0);
  Cad().GetObject(line)->Layer = 2;
  struct Row {
    const char* distance;
    bool flip;
    const char* typedAfterPick;  // none: nullptr
    double y;
  };
  const Row rows[] = {{"2", false, nullptr, 2}, {"2", true, nullptr, -2}, {"1", false, "3", 3}, {"1", false, "1e39", 1}};
  int objects = Cad().NumObjects();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    Get<QLineEdit>("txtOffsetDist")->setText(row.distance);
    Get<QAction>("mnuOffset")->trigger();
    EXPECT_EQ(w.InteractionMode(), 20);
    ClickDrawing({{50.0, 0.0}});
    EXPECT_EQ(Cad().NumObjects(), objects) << "only shown until Done";
    if (row.flip) Click("sbtFlipOffset");
    if (row.typedAfterPick) Get<QLineEdit>("txtOffsetDist")->setText(row.typedAfterPick);
    Click("sbtOffsetOk");
    QCoreApplication::processEvents();
    ASSERT_EQ(Cad().NumObjects(), ++objects);
    EXPECT_FALSE(w.CommandActive()) << "Done ends the offset";
    EXPECT_FALSE(w.LocalPrg().IsBusy());
    cad::TGraphicObject* last = LastObject();
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(FirstPoint(last->ID).X, 0, 1e-9);
    EXPECT_NEAR(FirstPoint(last->ID).Y, row.y, 1e-6);
    EXPECT_EQ(last->Layer, 2) << "on the source's layer";
  }
  EXPECT_NEAR(FirstPoint(line).Y, 0, 1e-9) << "the source stays";
}

// A circle too small for an inward distance shows no copy and says so, and Done adds nothing; the
// side flipped back shows the copy again without the message, and Done adds it.
TEST_F(CadCommandsTest, OffsetOfACircleInwardBeyondItsRadius) {
  testing_support::RecordingMain& w = StartShown();
  const int32_t circle = Cad().AddObject(-1, std::make_unique<cad::TCerchio2D>(-1, cad::Point2D(50, 50), cad::Point2D(60, 50)))->ID;
  const int objects = Cad().NumObjects();
  Get<QLineEdit>("txtOffsetDist")->setText("-15");
  Get<QAction>("mnuOffset")->trigger();
  ClickDrawing({{60.0, 50.0}});
  EXPECT_EQ(Status(), cad::OffsetTooLargeText());
  Click("sbtOffsetOk");
  EXPECT_EQ(Cad().NumObjects(), objects);
  EXPECT_TRUE(w.CommandActive()) << "waits for another distance";
  Click("sbtFlipOffset");
  EXPECT_NE(Status(), cad::OffsetTooLargeText()) << "the copy shows again";
  Click("sbtOffsetOk");
  QCoreApplication::processEvents();
  ASSERT_EQ(Cad().NumObjects(), objects + 1);
  EXPECT_FALSE(w.CommandActive());
  cad::TArcPoints copy;
  cad::TGraphicObject* last = LastObject();
  ASSERT_TRUE(last && last->ID != circle && cad::ReadCircle2D(*dynamic_cast<cad::TObject2D*>(last), copy));
  EXPECT_NEAR(copy.Radius, 25, 1e-6);
}

// Extend lengthens the first line picked up to the second; Change Layer puts each picked object on
// the current layer until Esc.
TEST_F(CadCommandsTest, ExtendAndChangeLayerWorkOnPickedObjects) {
  testing_support::RecordingMain& w = StartShown();
  const int32_t a = AddLine(0, 0, 40, 0), wall = AddLine(60, -30, 60, 30);
  Get<QAction>("mnuExtend")->trigger();
  EXPECT_EQ(w.InteractionMode(), 17);
  ClickDrawing({{20.0, 0.0}, {60.0, 20.0}});
  QCoreApplication::processEvents();
  auto end = [&](int32_t id, int index) {
    return cad::CartesianPoint2D(cad::DrawingPoint2D(*dynamic_cast<cad::TPrimitive2D*>(Cad().GetObject(id)), index));
  };
  EXPECT_NEAR(end(a, 1).X, 60, 1e-9);
  EXPECT_NEAR(end(a, 1).Y, 0, 1e-9);
  EXPECT_NEAR(end(wall, 0).Y, -30, 1e-9) << "the line reached stays whole";
  EXPECT_FALSE(w.CommandActive()) << "one extend is the whole command";

  const int32_t other = AddLine(0, 60, 40, 60);
  Get<QComboBox>("cboCurrentLayer")->setCurrentIndex(5);
  ASSERT_EQ(w.CurrentLayer(), 5);
  Get<QAction>("mnuChangeLayer")->trigger();
  EXPECT_EQ(w.InteractionMode(), 19);
  ClickDrawing({{20.0, 0.0}});
  QCoreApplication::processEvents();
  ClickDrawing({{60.0, 20.0}});
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.LocalPrg().IsBusy()) << "waiting for the next pick";
  w.FormKeyPress(Qt::Key_Escape);
  EXPECT_EQ(Cad().GetObject(a)->Layer, 5);
  EXPECT_EQ(Cad().GetObject(wall)->Layer, 5);
  EXPECT_NE(Cad().GetObject(other)->Layer, 5);
}

// Whatever way a command ends, the column shows the pages it found, and a command page never takes
// their place in the remembered set.
TEST_F(CadCommandsTest, EveryCommandEndsWithThePagesItFound) {
  testing_support::RecordingMain& w = StartShown();
  Open(picture_);
  const std::vector<int> wizard = w.RememberedPages();
  ASSERT_EQ(wizard.size(), 6u);
  const std::vector<int> before = ShownPages();
  ASSERT_EQ(before, wizard);
  // The user has gone on to the second page: every end comes back to it, not to the first.
  main_->PageControl()->SetActivePageIndex(wizard[1]);
  // Lines away from the picture, for the commands that end on picks of their own.
  AddLine(100, 100, 140, 100);
  AddLine(160, 80, 160, 140);
  w.VistaGrafica().ShowWindowRect(cad::Rect2D(-10, -10, 200, 200));
  Get<QLineEdit>("txtOffsetDist")->setText("2");
  enum class End { Esc, Cancel, Close, Done, Picks };
  struct Row {
    const char* start;  // a menu entry or a button
    End end;
    const char* button;  // Close or Done
    std::vector<std::pair<double, double>> picks;  // clicked on the drawing before the end
  };
  const std::vector<std::pair<double, double>> onLine = {{120, 100}}, onBoth = {{120, 100}, {160, 120}};
  const Row rows[] = {
      {"mnuTrim", End::Esc, nullptr, {}},          {"mnuBreak", End::Cancel, nullptr, {}},
      {"mnuMoveNode", End::Esc, nullptr, {}},      {"mnuLineTangent2Arc", End::Cancel, nullptr, {}},
      {"mnuArcTangent", End::Close, "SpeedButton20", {}},
      {"mnuFillet", End::Close, "sbtCloseFillet", {}}, {"mnuMirror", End::Close, "sbtCloseMirror", {}},
      {"mnuScale", End::Done, "SpeedButton3", {}}, {"mnuRotate", End::Close, "sbtCloseRotate", {}},
      {"mnuTranslate", End::Done, "sbtTranslateOk", {}}, {"mnuOffset", End::Close, "sbtCloseOffset", {}},
      {"mnuDeleteSmall", End::Close, "sbtCloseDelSmall", {}},
      {"sbtSetting", End::Close, "sbtCloseSettings", {}}, {"mnuTranslate", End::Esc, nullptr, {}},
      {"mnuFillet", End::Esc, nullptr, {}},        {"mnuFillet", End::Cancel, nullptr, onLine},
      {"mnuFillet", End::Close, "sbtCloseFillet", onBoth},
      {"mnuExtend", End::Esc, nullptr, {}},        {"mnuExtend", End::Cancel, nullptr, onLine},
      {"mnuExtend", End::Picks, nullptr, onBoth},  {"mnuChangeLayer", End::Esc, nullptr, onLine},
      {"mnuChangeLayer", End::Cancel, nullptr, {}}, {"mnuOffset", End::Esc, nullptr, onLine},
      {"mnuOffset", End::Cancel, nullptr, {}},     {"mnuOffset", End::Done, "sbtOffsetOk", onLine},
      {"mnuLinePerp", End::Esc, nullptr, onLine},  {"mnuLinePerp", End::Cancel, nullptr, {}},
      {"mnuLinePerp", End::Picks, nullptr, {{120, 100}, {130, 120}}},
      // Last: it mirrors the lines away.
      {"mnuMirror", End::Done, "sbtMirrorAll", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.start) + " " + std::to_string(static_cast<int>(row.end)));
    if (row.start[0] == 'm') {
      Get<QAction>(row.start)->trigger();
    } else {
      Click(row.start);
    }
    // Change Layer and Line Perpend. leave the pages as they are; the others show their own page or none.
    if (std::string(row.start) != "mnuChangeLayer" && std::string(row.start) != "mnuLinePerp") {
      EXPECT_NE(ShownPages(), before);
    }
    EXPECT_EQ(w.RememberedPages(), wizard);
    ClickDrawing(row.picks);
    QCoreApplication::processEvents();
    if (row.end != End::Picks) {
      EXPECT_TRUE(w.CommandActive()) << "the picks do not end it";
    }
    switch (row.end) {
      case End::Picks:
        break;
      case End::Esc:
        w.FormKeyPress(Qt::Key_Escape);
        break;
      case End::Cancel:
        Get<QAction>("btnCancel")->trigger();
        break;
      case End::Close:
      case End::Done:
        Click(row.button);
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownPages(), before);
    EXPECT_EQ(main_->ActivePage(), wizard[1]);
    EXPECT_FALSE(w.LocalPrg().IsBusy());
    EXPECT_FALSE(w.CommandActive());
    EXPECT_TRUE(Get<QWidget>("pnlTbr2")->isEnabled());
  }
  // Every command page offers its way out.
  for (int page : {4, 9, 10, 13, 18, 22, 25, 28, 36, 37, 38, 39, 40, 41}) {
    bool closes = false;
    for (QPushButton* b : main_->PageControl()->Page(page)->findChildren<QPushButton*>())
      closes = closes || b->text() == "Close";
    EXPECT_TRUE(closes) << "page " << page;
  }
}

// The drawing commands pick on the 2D view: while the relief shows they are out of reach, and the
// way back to the 2D pages gives them back.
TEST_F(CadCommandsTest, TheDrawingToolBarRestsWhileThe3DViewShows) {
  testing_support::RecordingMain& w = Start();
  w.real2D = true;
  Open(picture_);
  ASSERT_TRUE(Get<QWidget>("pnlTbr2")->isEnabled());
  Click("sbtNextB1");
  Click("sbtNextB2");
  ASSERT_TRUE(w.Mode3D());
  EXPECT_FALSE(Get<QWidget>("pnlTbr2")->isEnabled());
  const std::vector<int> pages = w.RememberedPages();
  Get<QAction>("mnuTrim")->trigger();
  EXPECT_FALSE(w.LocalPrg().IsBusy());
  EXPECT_FALSE(main_->PageControl()->isHidden()) << "the cutting pages stay";
  EXPECT_EQ(w.RememberedPages(), pages);
  Click("sbtPrevB3");
  EXPECT_FALSE(w.Mode3D());
  EXPECT_TRUE(Get<QWidget>("pnlTbr2")->isEnabled());
}

// What the Scale and Move pages put off the picture stays in sight: the default layer colour is the
// default background's grey, so it is drawn there in a colour that stands out, and over the picture
// in its own; Zoom extents takes it in, and the DXF file holds the curve the view draws.
TEST_F(CadCommandsTest, WhatTheScaleAndMovePagesPutOffThePictureIsShownAndSaved) {
  testing_support::RecordingMain& w = StartShown();
  Open(picture_);  // 40 x 30
  const int32_t circle = Cad().AddObject(-1, std::make_unique<cad::TCerchio2D>(-1, cad::Point2D(30, 15), cad::Point2D(35, 15)))->ID;
  const int32_t line = AddLine(5, 5, 30, 5);
  AddLine(5, 25, 20, 25);  // stays on the picture
  // Scaled 2 x 1 about the origin: an ellipse 20 x 10 round (60, 15), wholly off the picture.
  RunPage("mnuScale", {{35, 15}}, {{"txtScaleX", "2"}, {"txtScaleY", "1"}}, {"rbtScaleXy", "SpeedButton3"});
  // Moved 20 to the right: from 25 to 50, half of it off the picture.
  RunPage("mnuTranslate", {{15, 5}}, {{"txtTransDx", "20"}, {"txtTransDy", "0"}}, {"sbtTranslateOk"});
  ASSERT_NEAR(FirstPoint(line).X, 25, 1e-9);
  Click("sbtAutozoom");
  const cad::TRect2D window = w.VistaGrafica().VisibleWindow();
  EXPECT_LE(window.First.X, 0);
  EXPECT_GE(window.Second.X, 70) << "Zoom extents takes the ellipse in";

  const platform::TColor background = w.VistaGrafica().BackGroundColor();
  const platform::TColor own = Cad().Layers().Layer(Cad().GetObject(line)->Layer).Pen().Color;
  ASSERT_TRUE(cad::IsHiddenBy(own, background)) << "the colours a user meets at first";
  const platform::TColor standOut = cad::StandOutColor(background);
  // Off the picture the ellipse's four ends and the moved line; over it the moved line and the one that stayed.
  for (const auto& [x, y] : Points{{70, 15}, {60, 20}, {50, 15}, {60, 10}, {45, 5}})
    EXPECT_TRUE(Inked(x, y, standOut)) << "off the picture: " << x << " " << y;
  for (const auto& [x, y] : Points{{30, 5}, {10, 25}}) EXPECT_TRUE(Inked(x, y, own)) << x << " " << y;

  dialogs_.fileNames = {dir_.File("off")};
  dialogs_.filterIndexes = {3};
  platform::RunGuarded([&] { main_->sbtSaveClick(); });
  const std::vector<std::string> read = testing_support::ReadShapesWithEzdxf(dir_.File("off.dxf"));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1], "LINE");
  std::istringstream in(read[0]);
  std::string type;
  in >> type;
  EXPECT_EQ(type, "POLYLINE") << "no circle of one radius";
  int vertices = 0;
  for (double x, y; in >> x >> y; ++vertices)
    EXPECT_NEAR(std::pow((x - 60) / 10, 2) + std::pow((y - 15) / 5, 2), 1, 1e-5) << "on the ellipse drawn: " << x << " " << y;
  EXPECT_EQ(vertices, cad::TCurve2D::kDefaultPrecision + 1);
  EXPECT_NE(Cad().GetObject(circle), nullptr);
}

// Scale, Rotate, Translate and Mirror refuse, in the status line, a step that would flatten an
// object (a circle, or one in a group; a horizontal line scaled Y 0 stays a line), take it beyond the
// largest number or out of the view's reach, and leave the drawing exactly as it was; sound steps,
// huge ones included, go through. Either way every object the step leaves can be picked after Zoom
// extents (Delete takes it).
TEST_F(CadCommandsTest, TransformPagesRefuseStepsThatLeaveAnObjectFlatHugeOrOutOfReach) {
  // The refusals' numbers read from the language file, so that a wrong one shows.
  const std::string numbered = "1702=flat\n1703=huge\n1704=far\n1705=flat %1/%2\n1706=huge %1/%2\n1707=far %1/%2\n";
  dir_.Write("language/english.lng", testing_support::kLanguage + numbered);
  enum Made { Circle, Line, GroupedCircle };
  const struct {
    const char* what;
    cad::TTransform2D before;  // put on the circle first (in a group, on the circle), as no page would
    const char* entry;
    std::vector<std::pair<const char*, const char*>> fields;
    std::vector<const char*> buttons;  // clicked in order, Done or "All entities" last
    std::string status;                // empty: the step is sound
    int objects;                       // in the drawing afterwards, the picture included
    Made made = Circle;                // what the step is taken to
  } rows[] = {
      {"Scale Y 0 of a horizontal line", {}, "mnuScale", {{"txtScaleX", "1"}, {"txtScaleY", "0"}}, {"rbtScaleXy", "SpeedButton3"}, "", 2, Line},
      {"Scale Y 0 of a group", {}, "mnuScale", {{"txtScaleX", "1"}, {"txtScaleY", "0"}}, {"rbtScaleXy", "SpeedButton3"}, "flat", 2, GroupedCircle},
      {"Scale Y 1e-7 of a group holding a circle pressed 1e-6", cad::Scale2D(1, 1e-6), "mnuScale", {{"txtScaleX", "1"}, {"txtScaleY", "1e-7"}},
       {"rbtScaleXy", "SpeedButton3"}, "flat", 2, GroupedCircle},
      {"Scale by 0", {}, "mnuScale", {{"txtScaleX", "0"}}, {"rbtScaleUniform", "rbtScaleMove", "SpeedButton3"}, "flat", 2},
      {"Scale Y 0", {}, "mnuScale", {{"txtScaleX", "1"}, {"txtScaleY", "0"}}, {"rbtScaleXy", "SpeedButton3"}, "flat", 2},
      {"Scale X 1e-13 of Y", {}, "mnuScale", {{"txtScaleX", "1e-13"}, {"txtScaleY", "1"}}, {"rbtScaleXy", "SpeedButton3"}, "flat", 2},
      {"Scale 1e-6, below the tolerance", {}, "mnuScale", {{"txtScaleX", "1e-6"}}, {"rbtScaleUniform", "SpeedButton3"}, "flat", 2},
      {"Scale 0.1, 1000 moves", {}, "mnuScale", {{"txtScaleX", "0.1"}, {"txtScaleRepeat", "1000"}},
       {"rbtScaleUniform", "rbtScaleMove", "SpeedButton3"}, "flat 6/1000", 2},
      {"Scale 10, 1000 copies", {}, "mnuScale", {{"txtScaleX", "10"}, {"txtScaleRepeat", "1000"}},
       {"rbtScaleUniform", "rbtScaleCopy", "SpeedButton3"}, "far 10/1000", 2},
      {"Scale 1e12", {}, "mnuScale", {{"txtScaleX", "1e12"}}, {"rbtScaleUniform", "SpeedButton3"}, "far", 2},
      {"Scale 1e308", {}, "mnuScale", {{"txtScaleX", "1e308"}}, {"rbtScaleUniform", "SpeedButton3"}, "huge", 2},
      {"Scale 1e9", {}, "mnuScale", {{"txtScaleX", "1e9"}, {"txtScaleRepeat", "1"}}, {"rbtScaleUniform", "rbtScaleMove", "SpeedButton3"}, "", 2},
      {"Translate 1e14", {}, "mnuTranslate", {{"txtTransDx", "1e14"}, {"txtTransDy", "0"}}, {"rbtTransMove", "sbtTranslateOk"}, "far", 2},
      {"Translate a circle 0.01 across 5e10", cad::Scale2D(1e-3, 1e-3), "mnuTranslate", {{"txtTransDx", "5e10"}, {"txtTransDy", "0"}},
       {"rbtTransMove", "sbtTranslateOk"}, "far", 2},
      {"Translate 3e9, 1000 copies", {}, "mnuTranslate", {{"txtTransDx", "3e9"}, {"txtTransDy", "0"}, {"txtTransRepeat", "1000"}},
       {"rbtTransCopy", "sbtTranslateOk"}, "far 34/1000", 2},
      {"Translate 1e10", {}, "mnuTranslate", {{"txtTransDx", "1e10"}, {"txtTransDy", "-1e10"}}, {"rbtTransMove", "sbtTranslateOk"}, "", 2},
      {"Rotate 45 at the edge", cad::Scale2D(2.8e9, 2.8e9), "mnuRotate", {{"txtRotateAngle", "45"}, {"txtRotateRepeat", "1"}},
       {"rbtRotateMove", "sbtRotateOk"}, "far", 2},
      {"Rotate 90, 3 copies", {}, "mnuRotate", {{"txtRotateAngle", "90"}, {"txtRotateRepeat", "3"}}, {"rbtRotateCopy", "sbtRotateOk"}, "", 5},
      {"Mirror all with a circle out of reach", cad::Translate2D(1e14, 0), "mnuMirror", {}, {"sbtMirrorAll"}, "far", 2},
      {"Mirror all", {}, "mnuMirror", {}, {"sbtMirrorAll"}, "", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing_support::RecordingMain& w = StartShown();
    Open(picture_);
    const std::string wizard = Status();
    std::unique_ptr<cad::TObject2D> made;
    if (row.made == Line) made = std::make_unique<cad::TLine2D>(-1, cad::Point2D(20, 15), cad::Point2D(40, 15));
    else made = std::make_unique<cad::TCerchio2D>(row.made == Circle ? -1 : 1, cad::Point2D(30, 15), cad::Point2D(35, 15));
    made->Transform(row.before);
    made->ApplyTransform();
    if (row.made == GroupedCircle) {
      auto group = std::make_unique<cad::TContainer2D>(-1);
      group->AddChild(std::move(made));
      made = std::move(group);
    }
    const int32_t circle = Cad().AddObject(-1, std::move(made))->ID;
    // A point of the outline that is none of the control points, where the object now lies.
    auto rim = [this, &row](int32_t id) {
      cad::TObject2D* object = Cad().GetObject(id);
      cad::TTransform2D m = object->GetModelTransform();
      if (auto* group = dynamic_cast<cad::TContainer2D*>(object))
        m = cad::MultiplyTransform2D(static_cast<cad::TObject2D*>(group->Objects().GetIterator()->First())->GetModelTransform(), m);
      const cad::TPoint2D p = cad::TransformPoint2D(row.made == Line ? cad::Point2D(30, 15) : cad::Point2D(30, 20), m);
      return std::pair{p.X, p.Y};
    };
    // Each object's transform, to the last bit.
    auto snapshot = [this] {
      std::vector<std::pair<int32_t, std::vector<double>>> all;
      auto it = Cad().ObjectsIterator();
      for (cad::TGraphicObject* o = it->First(); o; o = it->Next()) {
        const cad::TTransform2D m = static_cast<cad::TObject2D*>(o)->GetModelTransform();
        all.push_back({o->ID, {&m.M[0][0], &m.M[0][0] + 9}});
      }
      return all;
    };
    Click("sbtAutozoom");
    Get<platform::RadioGroup>("gprMirrorAxis")->SetItemIndex(0);  // for the mirror page, which picks nothing
    const auto before = snapshot();
    RunPage(row.entry, std::string(row.entry) == "mnuMirror" ? Points{} : Points{rim(circle)}, row.fields, row.buttons);
    EXPECT_EQ(Status(), row.status.empty() ? wizard : row.status);
    EXPECT_EQ(Cad().NumObjects(), row.objects);
    if (!row.status.empty()) {
      EXPECT_EQ(snapshot(), before) << "the drawing as it was";
      EXPECT_TRUE(w.CommandActive()) << "the page stays open to take other values";
      // What the page refuses it does not keep saying: another command takes the text away.
      w.FormKeyPress(Qt::Key_Escape);
      EXPECT_EQ(Status(), wizard);
    } else {
      EXPECT_NE(snapshot(), before);
    }
    // The one put beyond the view's reach by no page stays there.
    if (row.before.M[2][0] != 0) continue;
    const int32_t last = LastObject()->ID;
    Click("sbtAutozoom");
    RunPage("mnuDelete", {rim(last)}, {}, {});
    EXPECT_EQ(Cad().GetObject(last), nullptr) << "picked and deleted";
    w.FormKeyPress(Qt::Key_Escape);
  }
}

// A transform page picks one object after another until its Done.
TEST_F(CadCommandsTest, TranslateMovesEveryPickedObject) {
  testing_support::RecordingMain& w = StartShown();
  const int32_t a = AddLine(0, 0, 40, 0), b = AddLine(0, 30, 40, 30);
  Get<QAction>("mnuTranslate")->trigger();
  ClickDrawing({{20.0, 0.0}, {20.0, 30.0}});
  EXPECT_EQ(w.PickedObjects(), (std::vector<int32_t>{a, b}));
  Get<QLineEdit>("txtTransDx")->setText("5");
  Get<QLineEdit>("txtTransDy")->setText("1");
  Click("sbtTranslateOk");
  EXPECT_NEAR(FirstPoint(a).X, 5, 1e-9);
  EXPECT_NEAR(FirstPoint(a).Y, 1, 1e-9);
  EXPECT_NEAR(FirstPoint(b).X, 5, 1e-9);
  EXPECT_NEAR(FirstPoint(b).Y, 31, 1e-9);
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.LocalPrg().IsBusy()) << "Done ends the picking";
}

// Delete takes each picked object away until Esc; Undelete brings the last Delete's objects back.
TEST_F(CadCommandsTest, DeleteThenUndelete) {
  testing_support::RecordingMain& w = StartShown();
  const int32_t a = AddLine(0, 0, 40, 0), b = AddLine(0, 30, 40, 30), keep = AddLine(0, 60, 40, 60);
  Cad().GetObject(b)->Layer = 3;
  Get<QAction>("mnuDelete")->trigger();
  ClickDrawing({{20.0, 0.0}, {20.0, 30.0}});
  EXPECT_EQ(Cad().GetObject(a), nullptr);
  EXPECT_EQ(Cad().GetObject(b), nullptr);
  ASSERT_NE(Cad().GetObject(keep), nullptr);
  EXPECT_TRUE(w.LocalPrg().IsBusy()) << "waiting for the next pick";
  w.FormKeyPress(Qt::Key_Escape);
  EXPECT_FALSE(w.LocalPrg().IsBusy());
  Get<QAction>("mnuUndelete")->trigger();
  ASSERT_EQ(Cad().NumObjects(), 3);
  std::vector<std::pair<double, int>> back;  // first point's Y and layer of each object
  auto objects = Cad().ObjectsIterator();
  for (cad::TGraphicObject* o = objects->First(); o; o = objects->Next()) back.push_back({FirstPoint(o->ID).Y, o->Layer});
  objects.reset();
  EXPECT_EQ(back, (std::vector<std::pair<double, int>>{{60, Cad().GetObject(keep)->Layer}, {0, back[1].second}, {30, 3}}));
  // A second Undelete has nothing left to bring.
  Get<QAction>("mnuUndelete")->trigger();
  EXPECT_EQ(Cad().NumObjects(), 3);
}

// After Zoom extents, Delete clicked 2 pixels off a line takes the line, though it lies inside the box
// of a larger object added before it: that one answers "in my box" only, which never beats a real
// hit, however wide the view (1e11 across: the 2 pixels are more than its no-distance value 1e8).
TEST_F(CadCommandsTest, DeleteTakesTheLineBesideThePointerInsideALargerObjectsBox) {
  auto circle = [](double r) {
    return std::make_unique<cad::TCerchio2D>(-1, cad::Point2D(r / 2, r / 2), cad::Point2D(r, r / 2));
  };
  const struct {
    const char* what;
    double r;  // the drawing spans 0..r both ways
    std::function<std::unique_ptr<cad::TObject2D>(double)> around;
  } rows[] = {
      {"a circle", 100, circle}, {"a circle", 1e11, circle},
      {"an ellipse", 1e11, [](double r) { return std::make_unique<cad::TEllipse2D>(-1, cad::Point2D(0, 0), cad::Point2D(r, r)); }},
      {"a half circle", 1e11,
       [](double r) { return std::make_unique<cad::TArco2D>(-1, cad::Point2D(r / 2, r / 2), cad::Point2D(r, r / 2), 0, std::numbers::pi); }},
      {"an open polyline", 1e11,
       [](double r) {
         const cad::TPoint2D u[] = {cad::Point2D(0, r), cad::Point2D(0, 0), cad::Point2D(r, 0), cad::Point2D(r, r)};
         return std::make_unique<cad::TPolyline2D>(-1, u);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.what) + " " + std::to_string(row.r));
    testing_support::RecordingMain& w = StartShown();
    const int32_t around = Cad().AddObject(-1, row.around(row.r))->ID;
    const int32_t line = AddLine(0.3 * row.r, 0.6 * row.r, 0.7 * row.r, 0.6 * row.r);
    Click("sbtAutozoom");
    const QPoint off = Pixel(0.5 * row.r, 0.6 * row.r) - QPoint(0, 2);
    const cad::TPoint2D at = w.VistaGrafica().ScreenToViewport(cad::Point2D(off.x(), off.y()));
    RunPage("mnuDelete", {{at.X, at.Y}}, {}, {});
    EXPECT_EQ(Cad().GetObject(line), nullptr) << "the line taken";
    EXPECT_NE(Cad().GetObject(around), nullptr);
    EXPECT_TRUE(w.LocalPrg().IsBusy()) << "waiting for the next pick";
    w.FormKeyPress(Qt::Key_Escape);
  }
}

// What Delete took belongs to its job: after Open, Undelete brings nothing of it into the next one.
TEST_F(CadCommandsTest, UndeleteAfterOpenBringsNothingOfTheJobBefore) {
  testing_support::RecordingMain& w = StartShown();
  Open(picture_);
  AddLine(0, 0, 40, 0);
  Get<QAction>("mnuDelete")->trigger();
  ClickDrawing({{20.0, 0.0}});
  w.FormKeyPress(Qt::Key_Escape);
  ASSERT_EQ(Cad().NumObjects(), 1) << "the picture alone";
  dialogs_.answers = {platform::Answer::Yes};
  Open(picture_);
  ASSERT_TRUE(HasBitmap());
  Get<QAction>("mnuUndelete")->trigger();
  EXPECT_EQ(Cad().NumObjects(), 1);
}

// The mouse wheel zooms the 2D view: forward in, back out.
TEST_F(CadCommandsTest, TheWheelZoomsThe2DView) {
  testing_support::RecordingMain& w = StartShown();
  cad::TKQViewport2D& view = w.VistaGrafica();
  auto width = [&] { return std::abs(view.VisibleWindow().Second.X - view.VisibleWindow().First.X); };
  auto wheel = [&](int delta) {
    const QPoint at(view.width() / 2, view.height() / 2);
    QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
  };
  const double before = width();
  wheel(120);
  EXPECT_LT(width(), before);
  wheel(-120);
  wheel(-120);
  EXPECT_GT(width(), before);
}

// Line Perpend. and "1 entity + center point" on the real view: the object, then the point; the
// line ends its command, the circle's page picks the next object; a point with nothing to draw is
// said in the status line; Esc at any step leaves the drawing as it was and gives the wizard back.
TEST_F(CadCommandsTest, PerpendicularLineAndTouchingCircleFromAPickAndAPoint) {
  enum class Made { Nothing, Line, Circle };
  struct Row {
    const char* what;
    bool circle;  // "1 entity + center point", else Line Perpend.
    std::vector<std::pair<double, double>> clicks;
    bool esc;
    Made made;
    bool active;  // the command still runs at the end
    bool busy;    // and waits for a click
    std::string status;
  };
  const std::string beyond = cad::FootFailureText(cad::TFootFailure::BeyondTheEnds);
  const std::string pick = cad::FootFailureText(cad::TFootFailure::NoLineOrArc);
  const Row rows[] = {
      {"the perpendicular line", false, {{20, 0}, {30, 15}}, false, Made::Line, false, false, ""},
      {"the touching circle", true, {{20, 0}, {30, 15}}, false, Made::Circle, true, true, pick},
      {"Esc after the pick", false, {{20, 0}}, true, Made::Nothing, false, false, ""},
      {"Esc after the pick of the circle", true, {{20, 0}}, true, Made::Nothing, false, false, ""},
      {"a foot beyond the line's ends", false, {{20, 0}, {130, 15}}, false, Made::Nothing, true, true, beyond},
      {"a foot beyond, then Esc", false, {{20, 0}, {130, 15}}, true, Made::Nothing, false, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing_support::RecordingMain& w = StartShown();
    const int32_t line = AddLine(0, 0, 100, 0);
    w.VistaGrafica().ShowWindowRect(cad::Rect2D(-10, -40, 150, 60));
    const std::vector<int> pages = ShownPages();
    if (row.circle) {
      StartTouchingCircle();
    } else {
      Get<QAction>("mnuLinePerp")->trigger();
    }
    ASSERT_TRUE(w.LocalPrg().IsBusy());
    EXPECT_EQ(Status(), pick) << "the pick asks for the object";
    ClickDrawing(row.clicks);
    if (row.esc) w.FormKeyPress(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.CommandActive(), row.active);
    EXPECT_EQ(w.LocalPrg().IsBusy(), row.busy);
    EXPECT_EQ(Status(), row.status);
    if (!row.active) {
      EXPECT_EQ(ShownPages(), pages) << "the wizard back";
    }
    ASSERT_EQ(Cad().NumObjects(), row.made == Made::Nothing ? 1 : 2);
    EXPECT_NEAR(FirstPoint(line).X, 0, 1e-9) << "the picked line as it was";
    if (row.made == Made::Nothing) continue;
    auto* made = dynamic_cast<cad::TPrimitive2D*>(LastObject());
    ASSERT_NE(made, nullptr);
    const cad::TPoint2D p0 = cad::CartesianPoint2D(cad::DrawingPoint2D(*made, 0));
    const cad::TPoint2D p1 = cad::CartesianPoint2D(cad::DrawingPoint2D(*made, 1));
    // The point is the clicked one, as near as a pixel of the view takes it.
    EXPECT_NEAR(p0.X, 30, 0.5);
    EXPECT_NEAR(p0.Y, 15, 0.5);
    if (row.made == Made::Line) {
      ASSERT_NE(dynamic_cast<cad::TLine2D*>(made), nullptr);
      EXPECT_NEAR(p1.X, p0.X, 1e-9) << "perpendicular";
      EXPECT_NEAR(p1.Y, 0, 1e-9) << "ends on the line";
    } else {
      ASSERT_NE(dynamic_cast<cad::TCerchio2D*>(made), nullptr);
      EXPECT_NEAR(std::hypot(p1.X - p0.X, p1.Y - p0.Y), p0.Y, 1e-9) << "touches the line";
    }
  }
}

// Over the wizard's page, the status line after every step of the two constructions shows what is
// true then: the prompt where the command goes on (the touching circle draws one after another), a
// refusal until the next point that works, the page's own text once the command has ended.
// So for every command that waits for clicks; a refusal that ends one stands (the pages coming back,
// the pointer moving on, the window's timers) until the user's next action.
TEST_F(CadCommandsTest, TheStatusLineFollowsTheConstructionsStepByStep) {
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string status;  // the status line after the step
    bool busy;           // something waits for a click
    int made = 0;        // objects added (or removed) since the command started
    const char* ticked = nullptr;  // the tangent arc page's choice after the step
  };
  // The prompts' numbers read from the language file, so that a wrong one shows.
  std::string language = testing_support::kLanguage;
  for (int number : {1852, 1853, 1854, 1855, 1856, 1857, 1858, 1859, 1860, 1861, 1862, 1870})
    language += std::to_string(number) + "=wait " + std::to_string(number) + "\n";
  dir_.Write("language/english.lng", language + "472=the fillet page\n");
  auto waits = [](int number) { return "wait " + std::to_string(number); };
  const std::string pick = cad::FootFailureText(cad::TFootFailure::NoLineOrArc);
  const std::string onIt = cad::FootFailureText(cad::TFootFailure::OnTheObject);
  const std::string linePoint = cad::PointPromptText(cad::TPointConstruction::PerpendicularLine);
  const std::string circleCentre = cad::PointPromptText(cad::TPointConstruction::TouchingCircle);
  const std::string arcPage = lang::PageMessage(38);  // the tangent arc page's own text
  const std::string wizard = "page 44: size";
  const std::string image = "page 43: image", parallel = cad::ParallelLinesText(), across = cad::AlreadyReachesText();
  // A pixel beside the drawn line at (x, 0), above it on the screen.
  auto besideTheLine = [this](double x) {
    cad::TKQViewport2D& view = main_->VistaGrafica();
    const QPoint at = Pixel(x, 0) - QPoint(0, 1);
    QTest::mouseMove(&view, at);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  };
  auto click = [this](double x, double y) { return [this, x, y] { ClickDrawing({{x, y}}); }; };
  auto esc = [this] { main_->FormKeyPress(Qt::Key_Escape); };
  auto entry = [this](const char* name) { return [this, name] { Get<QAction>(name)->trigger(); }; };
  auto button = [this](const char* name) { return [this, name] { Click(name); }; };
  auto started = [&](const char* name, int number) { return Step{"started", entry(name), waits(number), true}; };
  auto picked = [&](int number) { return Step{"the line picked", click(20, 0), waits(number), true}; };
  const Step escaped{"Esc", esc, wizard, false};
  auto refused = [this](Points at, std::string why, bool busy) {
    return Step{"refused", [this, at] { ClickDrawing(at); }, why, busy};
  };
  // Neither the pointer moving over the view nor the window's own work is an action of the user's.
  auto moved = [this] {
    QTest::mouseMove(&main_->VistaGrafica(), Pixel(90, 50));
    QTest::qWait(20);
  };
  auto stays = [&](std::string why, bool busy) { return Step{"the pointer moved", moved, why, busy}; };
  auto press = [this] { QTest::mouseClick(&main_->VistaGrafica(), Qt::LeftButton, {}, Pixel(100, 60)); };
  auto key = [this] { QTest::keyClick(&main_->VistaGrafica(), Qt::Key_A); };
  // The drawing: the line (0, 0)-(100, 0), its parallel (0, 20)-(40, 20), an upright line at x = 120
  // clear of both and one at x = 90 across the first, circles of radius 5 about (20, -30) and (80, -30).
  const struct {
    const char* what;
    std::vector<Step> steps;
  } rows[] = {
      {"Line Perpend.",
       {{"started", entry("mnuLinePerp"), pick, true},
        {"the line picked", click(20, 0), linePoint, true},
        {"a click a pixel off the line", [&] { besideTheLine(30); }, onIt, true},
        {"a point that works", click(30, 15), wizard, false, 1}}},
      {"the touching circle, one after another, then Esc",
       {{"started", [this] { StartTouchingCircle(); }, pick, true},
        {"the line picked", click(20, 0), circleCentre, true},
        {"a click a pixel off the line", [&] { besideTheLine(40); }, onIt, true},
        {"the first circle", click(30, 15), pick, true, 1},
        {"the line picked again", click(60, 0), circleCentre, true, 1},
        {"the second circle", click(70, -10), pick, true, 2},
        {"Esc", esc, wizard, false, 2}}},
      // The page opens with the choice whose pick runs: at first "2 entities", later the one last chosen.
      {"the tangent arc page as it opens: two entities, then one entity and a centre",
       {{"opened", entry("mnuArcTangent"), waits(1854), true, 0, "rbtTanTo2"}, picked(1854),
        {"the upright line picked", click(120, 20), arcPage, false, 1},
        {"one entity + center point", button("rbtTanTo1"), pick, true, 1},
        {"two entities again", button("rbtTanTo2"), waits(1854), true, 1},
        {"closed", button("SpeedButton20"), wizard, false, 1}}},
      {"the tangent arc page opened again after the touching circle",
       {{"the touching circle", [this] { StartTouchingCircle(); }, pick, true},
        {"the line picked", click(20, 0), circleCentre, true}, {"closed", button("SpeedButton20"), wizard, false},
        {"opened again", entry("mnuArcTangent"), pick, true, 0, "rbtTanTo1"},
        {"the line picked", click(20, 0), circleCentre, true}, escaped}},
      {"Line Tangent 2 Arcs, with a pan between its picks",
       {started("mnuLineTangent2Arc", 1852), {"the first circle picked", click(20, -25), waits(1852), true},
        {"a pan", button("sbtPan"), waits(1852), true}, {"the pan done", entry("mnuDone"), waits(1852), true},
        {"the second circle picked", click(80, -25), wizard, false, 1}}},
      {"Scale", {started("mnuScale", 1853), picked(1853), {"Done", button("SpeedButton3"), wizard, false}}},
      {"Translate", {started("mnuTranslate", 1870), picked(1870), {"Done", button("sbtTranslateOk"), wizard, false}}},
      {"Rotate", {started("mnuRotate", 1859), escaped}},
      {"Move Ctrl Pt", {started("mnuMoveNode", 1858), picked(1858), escaped}},
      {"Offset", {started("mnuOffset", 1860), escaped}},
      {"Change Layer", {started("mnuChangeLayer", 1861), picked(1861), escaped}},
      {"Delete",
       {started("mnuDelete", 1862), {"a circle picked", click(80, -25), waits(1862), true, -1},
        {"Esc", esc, wizard, false, -1}}},
      {"Trim, then Trim of parallel lines, then Extend",
       {started("mnuTrim", 1855), picked(1855), {"the upright line picked", click(120, 20), wizard, false},
        started("mnuTrim", 1855), refused({{20, 0}, {20, 20}}, parallel, false), stays(parallel, false),
        started("mnuExtend", 1857)}},
      {"Break of lines that do not cross, then a click, then Esc",
       {started("mnuBreak", 1856), refused({{20, 20}, {90, -5}}, cad::NothingToBreakText(), false),
        stays(cad::NothingToBreakText(), false), {"a click", press, wizard, false}, started("mnuBreak", 1856),
        escaped}},
      {"Extend of parallel lines, then a click; of a line already across the other, then a key; Cancel",
       {started("mnuExtend", 1857), refused({{20, 0}, {20, 20}}, parallel, false), stays(parallel, false),
        {"a click", press, wizard, false}, started("mnuExtend", 1857), refused({{20, 0}, {90, 5}}, across, false),
        stays(across, false), {"a key", key, wizard, false}, started("mnuExtend", 1857),
        {"Cancel", entry("btnCancel"), wizard, false}}},
      {"Fillet of parallel lines, then its page closed",
       {{"started", entry("mnuFillet"), "the fillet page", true}, refused({{20, 0}, {20, 20}}, parallel, true),
        stays(parallel, true), {"closed", button("sbtCloseFillet"), wizard, false}}},
      // The image page picks a new crop rectangle once the command has ended.
      {"Trim of parallel lines over the image page, then a key",
       {{"the image page", button("sbtModify"), image, true}, started("mnuTrim", 1855),
        refused({{20, 0}, {20, 20}}, parallel, true), stays(parallel, true), {"a key", key, image, true}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing_support::RecordingMain& w = StartShown();
    Open(picture_);
    AddLine(0, 0, 100, 0);
    AddLine(0, 20, 40, 20);
    AddLine(120, -20, 120, 40);
    AddLine(90, -10, 90, 10);
    for (const double x : {20.0, 80.0})
      Cad().AddObject(-1, std::make_unique<cad::TCerchio2D>(-1, cad::Point2D(x, -30), cad::Point2D(x + 5, -30)));
    w.VistaGrafica().ShowWindowRect(cad::Rect2D(-10, -40, 150, 60));
    const int objects = Cad().NumObjects();
    ASSERT_EQ(Status(), wizard);
    for (const Step& step : row.steps) {
      SCOPED_TRACE(step.what);
      step.act();
      QCoreApplication::processEvents();
      EXPECT_EQ(Status(), step.status);
      EXPECT_EQ(w.LocalPrg().IsBusy(), step.busy);
      EXPECT_EQ(Cad().NumObjects() - objects, step.made);
      if (!step.ticked) continue;
      EXPECT_TRUE(Get<QRadioButton>(step.ticked)->isChecked());
      EXPECT_EQ(Get<QWidget>("grpArcTan")->isVisible(), std::string(step.ticked) == "rbtTanTo2") << "its options";
      EXPECT_EQ(Get<QLineEdit>("txtArcTanRadius")->text(), "1") << "the radius its arcs take";
    }
  }
}

// An arc or circle scaled unevenly is drawn as an ellipse: the constructions refuse it and pick
// again. A line scaled beyond what a construction on it can hold gives nothing that is not a number.
// A circle scaled so far that its radius is no number is too large, not "no line, arc or circle".
TEST_F(CadCommandsTest, EllipsesAndLinesTooLongAreRefusedWithAMessage) {
  const struct {
    const char* what;
    bool circle;  // a circle scaled 2 x 1, else a line scaled 1e300 times
    const char* command;
    std::vector<std::pair<double, double>> clicks;
    std::string status;
    double huge = 0;  // else the circle scaled so many times each way
  } rows[] = {
      {"Line Perpend. on an ellipse", true, "mnuLinePerp", {{10, 0}},
       cad::FootFailureText(cad::TFootFailure::Ellipse)},
      {"the touching circle on an ellipse", true, "rbtTanTo1", {{10, 0}},
       cad::FootFailureText(cad::TFootFailure::Ellipse)},
      {"Line Perpend. on a line too long", false, "mnuLinePerp", {{20, 0}, {30, 15}},
       cad::FootFailureText(cad::TFootFailure::NotFinite)},
      {"the touching circle on a line too long", false, "rbtTanTo1", {{20, 0}, {30, 15}},
       cad::FootFailureText(cad::TFootFailure::NotFinite)},
      {"Line Perpend. on a circle scaled 1e200 times", true, "mnuLinePerp", {{5e200, 0}},
       cad::FootFailureText(cad::TFootFailure::NotFinite), 1e200},
      {"the touching circle on a circle scaled 1e200 times", true, "rbtTanTo1", {{5e200, 0}},
       cad::FootFailureText(cad::TFootFailure::NotFinite), 1e200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing_support::RecordingMain& w = StartShown();
    const int32_t id = row.circle
                           ? Cad().AddObject(-1, std::make_unique<cad::TCerchio2D>(-1, cad::Point2D(0, 0), cad::Point2D(5, 0)))->ID
                           : AddLine(0, 0, 10, 0);
    // Beyond what the Scale page takes (it refuses the huge factors): the constructions refuse such
    // objects all the same, wherever they come from.
    const int32_t ids[] = {id};
    if (row.huge) Cad().TransformObjects(ids, cad::Scale2D(row.huge, row.huge));
    else Cad().TransformObjects(ids, row.circle ? cad::Scale2D(2, 1) : cad::Scale2D(1e300, 1e300));
    w.VistaGrafica().ShowWindowRect(cad::Rect2D(-20, -40, 140, 60));
    if (row.huge) {
      Click("sbtAutozoom");
      EXPECT_TRUE(Inked(5e200, 0, cad::StandOutColor(w.VistaGrafica().BackGroundColor()))) << "Zoom extents shows it";
    }
    if (std::string(row.command) == "rbtTanTo1") StartTouchingCircle();
    else Get<QAction>(row.command)->trigger();
    ClickDrawing(row.clicks);
    QCoreApplication::processEvents();
    EXPECT_EQ(Status(), row.status);
    EXPECT_TRUE(w.LocalPrg().IsBusy()) << "waits for another object or point";
    EXPECT_EQ(Cad().NumObjects(), 1) << "nothing added";
    w.FormKeyPress(Qt::Key_Escape);
    EXPECT_FALSE(w.LocalPrg().IsBusy());
    EXPECT_EQ(Cad().NumObjects(), 1);
  }
}

}  // namespace
