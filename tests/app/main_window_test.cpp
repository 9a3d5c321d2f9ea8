// The main window in a program folder of its own (a test language file, pst/Fanuc_mm.pst, a one-tool
// Tool.db, a generated 40 x 30 BMP), driven by objectName with the dialogs scripted.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <clocale>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "app/cursors.h"
#include "app/main_routine.h"
#include "app/main_scene.h"
#include "app/page_control.h"
#include "app/save_target.h"
#include "app/settings.h"
#include "app/splash_screen.h"
#include "app/tool_window.h"
#include "lang/lang.h"
#include "machining/tool_database.h"
#include "platform/bmp.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "scene3d/hud_objects.h"
#include "scene3d/rendering_log.h"
#include "cad/chained_library.h"
#include "cad/drawing_test_support.h"
#include "main_window_fixture.h"
#include "named_pipe.h"
#include "scratch_dir.h"

namespace {

using app::TfrmMain;
using testing_support::FileText;
using testing_support::NonEmptyLines;
using testing_support::MainWindowTest;
using testing_support::RecordingMain;

// No velkora.ini is written before Start, so every field below must show its built-in default. The
// only file prepared is a Library.blk with one block, "Door", holding a single line. The test
// checks two things: loading that file is the window's first recorded call, and its block ends up
// in the local drawing.
TEST_F(MainWindowTest, StartUpWithoutSettingsShowsTheDefaults) {
  {
    // The library lives only in this inner scope. The window can learn of "Door" only through the
    // Library.blk file written from it.
    cad::TKQCmp2D library;
    cad::TSourceBlock2D* door = cad::AddBlock(library, "Door");
    door->AddChild(cad::Line(0, 0, 1, 0));
    door->UpdateAndNotify();
    dir_.Write("Library.blk", cad::LibraryOf({door}));
  }
  RecordingMain& w = Start();
  // gtest evaluates the streamed text only when the expectation fails, which means the list is
  // non-empty. So front() is never called on an empty list here; the same pattern recurs below.
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().text;
  EXPECT_EQ(w.calls.front(), "library " + dir_.File("Library.blk"));
  EXPECT_EQ(w.LocalCad().FindSourceBlock("Door")->Objects().Count(), 1) << "the library's block is in the drawing";

  EXPECT_EQ(Get<QLineEdit>("txtFeedPlane")->text(), "2");
  EXPECT_EQ(Get<QLineEdit>("txtIncXY")->text(), "1");
  EXPECT_EQ(Get<QLineEdit>("txtStock")->text(), "0");
  EXPECT_EQ(Get<QSpinBox>("sedPass_Z")->value(), 1);
  EXPECT_EQ(Get<QLineEdit>("txtAspor_Z")->text(), "0");
  EXPECT_EQ(Get<QLineEdit>("txtFilter")->text(), "0.025");
  EXPECT_EQ(Get<QLineEdit>("txtFiltroZNC")->text(), "0.1");
  EXPECT_EQ(Get<QLineEdit>("txtWhiteD")->text(), "0");
  EXPECT_EQ(Get<QLineEdit>("txtBlackD")->text(), "-5");
  EXPECT_TRUE(Get<QCheckBox>("chkOrizzontale")->isChecked());
  EXPECT_FALSE(Get<QCheckBox>("chkVerticale")->isChecked());
  EXPECT_EQ(Get<QComboBox>("cboUnits")->currentIndex(), 0);
  // Without settings the unit is millimetres, so lengths show with three decimals; the inch case
  // in SettingsFromTheFile shows four.
  EXPECT_EQ(Get<QLineEdit>("txtOriginX")->text(), "0.000");
  EXPECT_FALSE(Get<QWidget>("sbtSave")->isEnabled());
  EXPECT_TRUE(Get<QWidget>("PageControl1")->isHidden());
  // Page 3 is tabFont, which stays out of the page control from the start.
  EXPECT_FALSE(w.PageControl()->Page(3)->PageVisible()) << "tabFont is hidden";
  EXPECT_EQ(Status(), "open a picture");
  EXPECT_EQ(Get<QPushButton>("btnZNC")->text(), "Pick...");
  // The test language file translates this button by its component name, so a German text proves
  // the translation reached it; the stored text is "Next Pg (2)".
  EXPECT_EQ(Get<QPushButton>("sbtNextB1")->text(), "Weiter (2)") << "translated by component name";
  EXPECT_EQ(w.PageControl()->Page(app::kPageDimension)->Caption(), "Size");
  EXPECT_EQ(w.windowTitle().left(9), "Velkora v");
  // The whole title must equal StartCaption, and its first nine characters are fixed, so the
  // caption begins with the program name and a "v".
  EXPECT_EQ(w.windowTitle(), w.StartCaption().c_str());
  EXPECT_EQ(w.TutorialPath(), dir_.Dir() + "/hlp/Velkora-Tutor1.pdf");
  // seqStart is read from pst/Fanuc_mm.pst, the post-processor named by default. This proves the
  // settings' post-processor was loaded and not just named.
  EXPECT_EQ(w.Writer().settings.seqStart, 10) << "the post-processor of the settings is read";
  EXPECT_EQ(w.View2D().windowX1, -10.0);
  EXPECT_EQ(w.View2D().windowX2, 290.0);
  EXPECT_FALSE(w.View2D().usePaintingThread);
  EXPECT_FALSE(w.Prg2D().snapToGrid);
  // The loop is inclusive of both ends, so every cursor slot from pan to crop point must have been
  // loaded into the screen cursors.
  for (int slot = app::kCursorPan; slot <= app::kCursorCropPoint; ++slot)
    EXPECT_TRUE(app::ScreenCursors().Has(slot)) << "cursor " << slot;
}

// The program's start and stop around the rendering log, as the main routine has them: the log starts
// before the windows, in the current directory, and ends with its counts after the last window.
TEST_F(MainWindowTest, TheRenderingLogRunsFromBeforeTheWindowsToAfterThem) {
  // The log is written to the current directory. The test therefore moves into the scratch folder
  // and moves back before reading the file, so later tests start where they began.
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Dir());
  std::vector<std::string> opened;
  // The log file is named after the running program: its base name without extension, plus ".log".
  // A program file "tests" would give "tests.log".
  const std::string name = platform::BaseNameWithoutExtension(platform::ProgramFile()) + ".log";
  {
    // Objects in this block are destroyed in reverse order, so the windows go before the log
    // scope. That makes the shutdown lines come after the last window. The callback collects any
    // file the log would open for display.
    scene3d::TRenderingLogScope log([&](const std::string& file) { opened.push_back(file); });
    app::ProgramWindows windows = app::CreateWindows();
    windows.main->show();
    QApplication::processEvents();
    windows.main->hide();
  }
  std::filesystem::current_path(started);
  // Each log line begins with a number and a tab. The stamp regex strips that prefix so the rest
  // can be compared exactly.
  const std::vector<std::string> lines = NonEmptyLines(FileText(dir_.File(name)));
  ASSERT_GE(lines.size(), 3u);
  const std::regex stamp(R"(^\d+\t)");
  EXPECT_TRUE(std::regex_search(lines.front(), stamp)) << lines.front();
  EXPECT_EQ(std::regex_replace(lines.front(), stamp, ""), " (I)  Log subsystem started in elapsed time mode.");
  // The counts line must report zero fatal errors and zero errors, while the warning, title, info
  // and debug counts may be any number.
  EXPECT_TRUE(std::regex_match(std::regex_replace(lines[lines.size() - 2], stamp, ""),
                               std::regex(R"( \(i\)  Logged fatal errors: 0, errors: 0, warnings: \d+, titles: \d+, infos: \d+, debug info: \d+)")))
      << lines[lines.size() - 2];
  EXPECT_EQ(std::regex_replace(lines.back(), stamp, ""), " (i)  Log session shutdown");
  EXPECT_TRUE(opened.empty()) << "no errors: the log is not shown";
}

// This test builds the windows with CreateWindows and uses its own lookup and click helpers rather
// than the fixture's. The click helper asserts the button is enabled, so a disabled button fails
// the test instead of being clicked to no effect.
TEST_F(MainWindowTest, WizardWalkCalculateAndCloseWritesTheSettings) {
  app::ProgramWindows windows = app::CreateWindows();
  TfrmMain& w = *windows.main;
  auto get = [&](const char* name) {
    QWidget* widget = w.Find<QWidget>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  };
  auto click = [&](const char* name) {
    auto* button = w.Find<QAbstractButton>(name);
    ASSERT_TRUE(button && button->isEnabled()) << name;
    button->click();
  };
  const std::string ncFile = dir_.File("nc/relief");
  std::filesystem::create_directories(dir_.File("nc"));
  // The scripted dialogs hand out these names in order: the picture for Open, then the NC file
  // name for the save dialog of page 47.
  dialogs_.fileNames = {picture_, ncFile};

  click("sbtOpen");
  // dialogs_.started records the folder each file dialog opened in. The first is Open's, and with
  // no earlier picture it is the sample folder.
  EXPECT_EQ(dialogs_.started.front(), dir_.File("sample")) << "no picture opened before: the sample folder";
  ASSERT_NE(w.WorkingBitmap(), nullptr);
  EXPECT_FALSE(get("PageControl1")->isHidden());
  EXPECT_EQ(w.ActivePage(), app::kPageDimension);
  // Opening a picture remembers the wizard's set, pages 44 to 49, while the page control shows no
  // tabs for them.
  EXPECT_EQ(w.RememberedPages(), (std::vector<int>{44, 45, 46, 47, 48, 49}));
  EXPECT_TRUE(w.PageControl()->TabPages().empty()) << "the wizard's tabs stay hidden";
  EXPECT_EQ(w.StatusText(), "page 44: size");
  EXPECT_EQ(qobject_cast<QLineEdit*>(get("txtVecLarg"))->text(), "39.000");
  EXPECT_EQ(qobject_cast<QLineEdit*>(get("txtVecAlt"))->text(), "29.000");
  auto* tree = qobject_cast<QTreeWidget*>(get("treInfoRas"));
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Picture");
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "File: relief.bmp");
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "Width: 40");
  EXPECT_EQ(w.windowTitle().toStdString(), picture_ + " - " + w.StartCaption());

  // Next and Prev with their status texts.
  const struct {
    const char* button;
    int page;
    const char* status;
  } steps[] = {
      {"sbtNextB1", 45, "page 45: reference"}, {"sbtPrevB2", 44, "page 44: size"},
      {"sbtNextB1", 45, "page 45: reference"}, {"sbtNextB2", 46, "page 46: depth"},
      {"sbtPrevB3", 45, "page 45: reference"}, {"sbtNextB2", 46, "page 46: depth"},
      {"sbtNextB3", 47, "page 47: nc file"},   {"sbtPrevB4", 46, "page 46: depth"},
      {"sbtNextB3", 47, "page 47: nc file"},   {"sbtNextB4", 48, "page 48: tool"},
      {"sbtPrevB5", 47, "page 47: nc file"},   {"sbtNextB4", 48, "page 48: tool"},
      {"sbtNextB5", 49, "page 49: cutting"},   {"sbtPrevB6", 48, "page 48: tool"},
      {"sbtNextB5", 49, "page 49: cutting"},
  };
  // Each step clicks one wizard button and checks the page, its status text and the view. From
  // page 46 on the 3D viewport is shown and the 2D view hidden, and below 46 the other way round.
  for (const auto& step : steps) {
    click(step.button);
    EXPECT_EQ(w.ActivePage(), step.page) << step.button;
    EXPECT_EQ(w.StatusText(), step.status) << step.button;
    EXPECT_EQ(w.Mode3D(), step.page >= 46) << step.button << ": 3D from the depth page on";
    EXPECT_EQ(get("GLViewPort")->isHidden(), step.page < 46) << step.button;
    EXPECT_EQ(get("VistaGrafica")->isHidden(), step.page >= 46) << step.button;
  }
  // The relief grid has 40 columns, one per column of the 40 x 30 picture. This shows the relief
  // was built on the way through page 46.
  EXPECT_EQ(w.Relief().grid.Columns(), 40) << "the relief was built";
  // Page 47 was entered three times, but only the first opened the NC save dialog, because by then
  // the job had a file name. Two started entries means Open plus that one dialog.
  EXPECT_EQ(dialogs_.started.size(), 2u) << "the NC file dialog opened once: page 47 again did not reopen it";
  // With no NC folder remembered, the save dialog starts in the user's documents folder, with the
  // picture's base name as the suggested file name.
  EXPECT_EQ(dialogs_.started[1], app::UserDocumentsFolder() + "relief") << "no NC folder yet: the documents, its name";
  EXPECT_EQ(dialogs_.fileRequests[1].filter, "NC programs (*.nc)|*.nc") << "the post-processor's own extension";
  EXPECT_EQ(w.Job().ncFileName, ncFile + ".nc");
  // NcFolder keeps the chosen file's folder with a trailing slash. The same value is later written
  // as NcPath in the settings.
  EXPECT_EQ(w.NcFolder(), dir_.File("nc") + "/");
  auto* posts = qobject_cast<QComboBox*>(get("cboPostName"));
  EXPECT_EQ(posts->count(), 1);
  EXPECT_EQ(posts->currentText(), "Fanuc_mm");
  EXPECT_NE(qobject_cast<QLabel*>(get("stxPstCommento"))->text().indexOf("ISO G-code"), -1);
  EXPECT_EQ(qobject_cast<QLabel*>(get("nol_lblUtName"))->text(), "Flat 3");
  EXPECT_EQ(qobject_cast<QLabel*>(get("nol_lblToolN"))->text(), "Tool no.: 3");
  EXPECT_EQ(qobject_cast<QLabel*>(get("nol_lblToolDia"))->text(), "Diameter: 3 mm") << "the job's unit";
  EXPECT_FLOAT_EQ(w.ToolRadius(), 1.5f);
  EXPECT_TRUE(get("sbtNcCalc")->isEnabled());
  EXPECT_FALSE(get("sbtNextB6")->isEnabled());

  // The cutting fields, then Calculate.
  qobject_cast<QLineEdit*>(get("txtFeedPlane"))->setText("3");
  qobject_cast<QLineEdit*>(get("txtIncXY"))->setText("2");
  qobject_cast<QSpinBox*>(get("sedPass_Z"))->setValue(2);
  qobject_cast<QLineEdit*>(get("txtAspor_Z"))->setText("1");
  qobject_cast<QCheckBox*>(get("chkVerticale"))->setChecked(true);
  EXPECT_EQ(w.CutPicture(), 108) << "both angles";
  click("sbtNcCalc");
  ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().text;
  const std::string nc = FileText(ncFile + ".nc");
  // rfind from position 0 can only match at the very start, so this is a starts-with check on the
  // post-processor's header.
  EXPECT_EQ(nc.rfind("%\r\n(RELIEF.NC)\r\n", 0), 0u) << "the post-processor's start: " << nc.substr(0, 40);
  EXPECT_NE(nc.find("G21 G90"), std::string::npos);
  EXPECT_NE(nc.find("T3 M6"), std::string::npos);
  // The size guard keeps the substr below from starting before the text. The expected tail
  // "M30\r\n%\r\n" is exactly 8 bytes: 3 + 2 + 1 + 2.
  ASSERT_GT(nc.size(), 8u);
  EXPECT_EQ(nc.substr(nc.size() - 8), "M30\r\n%\r\n");
  EXPECT_TRUE(get("sbtNextB6")->isEnabled());
  EXPECT_FALSE(get("sbtNcCalc")->isEnabled());
  EXPECT_FALSE(w.Relief().parametersChanged) << "Calculate clears the parameters-changed flag";
  // The listing shows LF line ends where the file has CR LF. Its first 13 characters are "%", a
  // newline and the 11 characters of "(RELIEF.NC)".
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(get("ricIso"))->toPlainText().left(13), "%\n(RELIEF.NC)");
  EXPECT_FALSE(w.ToolpathNodes().empty());
  EXPECT_TRUE(get("ProgressBar1")->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
  const scene3d::TGLHUDText& hud = w.Scene().Text();
  EXPECT_TRUE(hud.Visible());
  EXPECT_EQ(hud.Text().rfind("Time: ", 0), 0u) << hud.Text();

  // Any parameter change makes the program stale again.
  qobject_cast<QLineEdit*>(get("txtIncXY"))->setText("1.5");
  EXPECT_FALSE(get("sbtNextB6")->isEnabled());
  EXPECT_TRUE(get("sbtNcCalc")->isEnabled());
  EXPECT_TRUE(w.ToolpathNodes().empty()) << "the drawn toolpath goes";
  EXPECT_TRUE(w.Relief().parametersChanged);

  // Calculating again makes the program current before the round trip below. The test can then
  // show that an unchanged round trip keeps it.
  click("sbtNcCalc");
  // Back to page 2 and forward again without a change: the relief is not rebuilt, the program stays.
  for (const char* b : {"sbtPrevB6", "sbtPrevB5", "sbtPrevB4", "sbtPrevB3", "sbtNextB2", "sbtNextB3", "sbtNextB4",
                        "sbtNextB5"})
    click(b);
  EXPECT_TRUE(get("sbtNextB6")->isEnabled());
  // A depth changed on page 3: the way back and forth rebuilds the relief and the program is stale.
  for (const char* b : {"sbtPrevB6", "sbtPrevB5", "sbtPrevB4"}) click(b);
  // Column 39 is the last of the 40 and, per the message below, the black one. Its height is saved
  // so the rebuild can be seen to change it.
  const float before = w.Relief().grid.At(39, 0);
  qobject_cast<QLineEdit*>(get("txtBlackD"))->setText("-4");
  // After the depth edit, Next of page 46 stays disabled until the relief is rebuilt. Going back
  // and forward again rebuilds it.
  EXPECT_FALSE(get("sbtNextB3")->isEnabled()) << "Apply or a new relief first";
  click("sbtPrevB3");
  click("sbtNextB2");
  EXPECT_NE(w.Relief().grid.At(39, 0), before);
  EXPECT_FLOAT_EQ(w.Relief().grid.At(39, 0), -4.0f) << "the black column lies at the new black depth";
  for (const char* b : {"sbtNextB3", "sbtNextB4", "sbtNextB5"}) click(b);
  EXPECT_FALSE(get("sbtNextB6")->isEnabled());
  click("sbtNcCalc");
  click("sbtNextB6");
  EXPECT_EQ(w.ActivePage(), app::kPageListing);
  EXPECT_EQ(w.StatusText(), "page 50: listing");
  click("sbtPrevB7");
  EXPECT_EQ(w.ActivePage(), app::kPageCutting);
  // Prev from the listing returns to the cutting page without setting a status text, so the
  // listing's own text remains.
  EXPECT_EQ(w.StatusText(), "page 50: listing") << "Prev of the listing keeps the status line";

  // The walked job (its NC file, its fields) was never saved: closing offers it for saving first; Discard
  // closes and writes the settings, in their order.
  dialogs_.messages.clear();
  // The close question offers Save, Discard and Cancel, and the scripted No answers it as Discard.
  // close() then succeeds and the settings are still written.
  dialogs_.answers = {platform::Answer::No};
  EXPECT_TRUE(w.close());
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::Buttons::SaveDiscardCancel);
  EXPECT_EQ(dialogs_.messages[0].caption, "Question");
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MessageKind::Warning);
  // The settings are compared line by line and in order. The job values left at their defaults,
  // such as ZWhite, do not appear, and NcPath keeps its trailing slash.
  const std::vector<std::string> expected = {
      "[Color]", "Form=-16777211", "BackGround=8421504", "DefLayers=8421504", "Grid=8388608", "[Default]", "Unit=0",
      "SGrid=1", "SAxis=1", "GridX=10", "GridY=10", "SnapX=10", "SnapY=10", "FOpen=" + picture_,
      "NcPath=" + dir_.File("nc") + "/", "Language=english", "Pst=Fanuc_mm", "Tool=0"};
  EXPECT_EQ(NonEmptyLines(FileText(dir_.File("velkora.ini"))), expected);
  // Closing the main window frees the language file and drops the working picture.
  EXPECT_EQ(language_.LangIni, nullptr) << "the language file is freed";
  EXPECT_EQ(w.WorkingBitmap(), nullptr);
}

// Any stored Unit other than 0 is read as inches and written back as Unit=1. ZWhite is only read,
// and it is written back only when the file had it.
TEST_F(MainWindowTest, SettingsFromTheFile) {
  const struct {
    const char* ini;
    bool inches;
    const char* origin;
    double windowX1;
    const char* white;
    const char* writtenUnit;
  } cases[] = {
      {"[Default]\nUnit=1\n", true, "0.0000", -0.4, "0", "Unit=1"},
      {"[Default]\nUnit=7\n", true, "0.0000", -0.4, "0", "Unit=1"},  // any unit but 0 is inches
      {"[Default]\nUnit=-1\nZWhite=-1\n", true, "0.0000", -0.4, "-1", "Unit=1"},
      {"[Default]\nZWhite=-1\nUnit=0\n", false, "0.000", -10.0, "-1", "Unit=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    dir_.Write("velkora.ini", c.ini);
    // Each case starts a fresh window over its own velkora.ini. The resets at the end of the loop
    // drop the tool window, the main window and the language file, so the next Start builds and
    // reads them anew.
    RecordingMain& w = Start();
    EXPECT_EQ(w.Inches(), c.inches);
    // The length format follows the unit: four decimals for inches, three for millimetres. The
    // origin text of each case shows the same formats.
    EXPECT_STREQ(w.LengthFormat(), c.inches ? "%0.4f" : "%0.3f");
    EXPECT_EQ(Get<QComboBox>("cboUnits")->currentIndex(), c.inches ? 1 : 0);
    EXPECT_EQ(Get<QLabel>("nlblDimb")->text(), c.inches ? "Inch" : "mm");
    EXPECT_EQ(Get<QLineEdit>("txtOriginX")->text(), c.origin);
    EXPECT_EQ(w.View2D().windowX1, c.windowX1);
    EXPECT_EQ(w.View2D().gridDeltaX, 10.0);
    EXPECT_EQ(w.View2D().gridDeltaY, 10.0);
    EXPECT_EQ(Get<QLineEdit>("txtWhiteD")->text(), c.white);
    EXPECT_EQ(w.Writer().inches, c.inches);
    // Yes on close saves the settings, so the written file shows how the unit and ZWhite were
    // stored.
    dialogs_.answers = {platform::Answer::Yes};
    ASSERT_TRUE(w.close());
    const std::string written = FileText(dir_.File("velkora.ini"));
    EXPECT_NE(written.find(c.writtenUnit), std::string::npos) << written;
    if (std::string(c.ini).find("ZWhite") != std::string::npos)
      EXPECT_NE(written.find(std::string("ZWhite=") + c.white), std::string::npos) << "only read, kept as it was";
    else
      EXPECT_EQ(written.find("ZWhite"), std::string::npos) << "default job values are never written";
    tool_.reset();
    main_.reset();
    language_.LangIni.reset();
  }
}

// The first part checks that No on the close question keeps the window open and writes nothing.
// Then a folder is put where velkora.ini belongs, so the write must fail; the window still closes,
// emits SettingsWriteFailed and reports the failure.
TEST_F(MainWindowTest, CloseWithNoKeepsEverythingAndAFailedWriteStillCloses) {
  RecordingMain& w = Start();
  dialogs_.fileNames = {picture_};
  Click("sbtOpen");
  dialogs_.answers = {platform::Answer::No};
  EXPECT_FALSE(w.close());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("velkora.ini")));
  EXPECT_NE(w.WorkingBitmap(), nullptr);
  EXPECT_NE(language_.LangIni, nullptr);
  EXPECT_EQ(Page(), app::kPageDimension);

  // The settings cannot be written (here a folder stands in the file's place): said, and closed anyway.
  std::filesystem::create_directories(dir_.File("velkora.ini"));
  bool failed = false;
  QObject::connect(&w, &TfrmMain::SettingsWriteFailed, [&] { failed = true; });
  dialogs_.messages.clear();
  dialogs_.answers = {platform::Answer::Yes};
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(failed);
  // Two messages come from the second close: first the close question, answered Yes, then the
  // error about the write.
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].kind, platform::MessageKind::Error);
  EXPECT_NE(dialogs_.messages[1].text.find("could not be written"), std::string::npos);
}

TEST_F(MainWindowTest, NcFileNameFromThePictureAndZNoCutBeforeAPick) {
  RecordingMain& w = Start();
  // The picture's name contains ':' and '?'. The NC save dialog below starts with "mypic", so both
  // characters are dropped from the suggested name.
  const std::string odd = WritePicture("pictures/my:pic?.bmp");
  dialogs_.fileNames = {odd, dir_.File("mypic")};
  std::vector<std::string> whileOpen;
  dialogs_.whileSaveDialogOpen = [&] { whileOpen.push_back(w.StatusText()); };
  Click("sbtOpen");
  EXPECT_TRUE(w.Called("place 40x30 at 0.000000"));
  // The origin is placed at zero and must show as "0", never "-0".
  EXPECT_EQ(Get<QLineEdit>("txtOriginX")->text(), "0") << "never \"-0\"";
  for (const char* next : {"sbtNextB1", "sbtNextB2", "sbtNextB3"}) Click(next);
  ASSERT_EQ(dialogs_.started.size(), 2u);
  EXPECT_EQ(std::filesystem::path(dialogs_.started[1]).filename(), "mypic");
  EXPECT_EQ(w.Job().ncFileName, dir_.File("mypic.nc")) << "with the post-processor's extension";
  EXPECT_EQ(w.StatusText(), "page 47: nc file");
  // While the NC file's dialog is open the NC-file page's own text shows; slot 41 is the point grid's.
  EXPECT_EQ(whileOpen, std::vector<std::string>{"page 47: nc file"});
  dialogs_.whileSaveDialogOpen = nullptr;

  // "Z no cut" switched on before any height was picked.
  Click("sbtNextB4");
  Click("sbtNextB5");
  auto* cutColor = Get<QCheckBox>("chkCutColor");
  cutColor->setChecked(true);
  // Turning the cut-colour box on enables the pick but does not switch "Z no cut" on. That only
  // happens once a height has been picked.
  EXPECT_FALSE(w.ZNoCutOn());
  EXPECT_EQ(Get<QPushButton>("btnZNC")->text(), "Pick...");
  EXPECT_TRUE(Get<QWidget>("btnZNC")->isEnabled());
  EXPECT_TRUE(Get<QWidget>("txtFiltroZNC")->isEnabled());
  Click("btnZNC");
  // Pick starts the recorded pick call and the 2D interaction, with its own prompt in the status
  // line.
  EXPECT_EQ(w.calls.back(), "pick");
  EXPECT_EQ(w.InteractionMode(), 58);
  EXPECT_FALSE(w.Mode3D()) << "the pick runs in the 2D view";
  EXPECT_EQ(w.StatusText(), "pick the height to leave") << "the pick's own prompt, not the Translate page's";
  // Unchecking the box disables the pick button again and leaves "Z no cut" off.
  cutColor->setChecked(false);
  EXPECT_FALSE(Get<QWidget>("btnZNC")->isEnabled());
  EXPECT_FALSE(w.ZNoCutOn());
}

TEST_F(MainWindowTest, ToolPageChoosesThroughTheToolWindow) {
  RecordingMain& w = Start();
  OpenAndWalkToCutting(dir_.File("tool"));
  Click("sbtNcCalc");
  Click("sbtPrevB6");
  // Edit: the tool window opens compact; a field changed and Ok refresh the summary.
  bool compactShown = false;
  // Click waits until the tool window closes. This zero-delay timer fires from inside the event
  // loop that runs meanwhile, so the lambda can inspect the open window and close it with Ok.
  QTimer::singleShot(0, [&] {
    compactShown = tool_->Find<QWidget>("grpToolList")->isHidden();
    tool_->Find<QLineEdit>("txtUtName")->setText("Ball 6");
    tool_->Find<QLineEdit>("txtDiametro")->setText("6");
    tool_->Find<QComboBox>("cboTipoUt")->setCurrentIndex(machining::kToolSpherical);
    tool_->Find<QPushButton>("sbtOk")->click();
  });
  Click("sbtEditTool");
  EXPECT_TRUE(compactShown);
  // Compact mode holds only while Edit has the window open; it is cleared again after the window
  // closes.
  EXPECT_FALSE(tool_->CompactMode()) << "cleared after the window closed";
  EXPECT_EQ(Get<QLabel>("nol_lblUtName")->text(), "Ball 6");
  // The new diameter of 6 gives a tool radius of 3.
  EXPECT_FLOAT_EQ(w.ToolRadius(), 3.0f);
  EXPECT_FALSE(Get<QLabel>("nol_lblVariaUt")->isHidden()) << "a spherical tool shows its corner radius";
  EXPECT_TRUE(Get<QLabel>("nol_lblFlat")->isHidden());
  EXPECT_FALSE(Get<QLabel>("imgTool")->pixmap().isNull());
  // Any tool change marks the program stale, so after going forward again Next of the cutting page
  // stays disabled.
  EXPECT_TRUE(w.Relief().parametersChanged) << "a tool change makes the program stale";
  Click("sbtNextB5");
  EXPECT_FALSE(Get<QWidget>("sbtNextB6")->isEnabled());

  // Select, then Cancel: nothing changes.
  QTimer::singleShot(0, [&] {
    compactShown = tool_->Find<QWidget>("grpToolList")->isHidden();
    tool_->Find<QLineEdit>("txtUtName")->setText("never");
    // Cancel closes the window without applying "never", so the summary keeps "Ball 6".
    tool_->Find<QPushButton>("bntCancel")->click();
  });
  Click("sbtPrevB6");
  Click("sbtSelecTool");
  EXPECT_FALSE(compactShown) << "Select shows the whole tool window";
  EXPECT_EQ(Get<QLabel>("nol_lblUtName")->text(), "Ball 6");
}

// Tool.db keeps no unit and Calculate reads the tool's numbers in the job's unit: the tool page's
// summary and the tool window say that unit beside every length and feed, in the unit the job starts
// in and after the settings tab changes it.
TEST_F(MainWindowTest, TheToolsLengthsAndFeedsSayTheJobsUnit) {
  // Each row starts a job in one unit, may switch the unit on the settings tab, and then compares
  // the tool page's summary labels with the expected texts.
  const struct {
    const char* what;
    int unit;       // the settings file's
    int changedTo;  // the settings tab's choice afterwards; -1 for none
    int type;
    const char* diameter;
    std::vector<std::pair<const char*, const char*>> summary;  // after any change
  } rows[] = {
      {"a millimetre job", 0, -1, machining::kToolBullNose, "3",
       {{"nol_lblFeedrate", "Feed rate: 1500 mm/min"}, {"nol_lblToolDia", "Diameter: 3 mm"},
        {"nol_lblVariaUt", "Corner radius: 0.5 mm"}}},
      {"an inch job", 1, -1, machining::kToolConicalFlat, "3",
       {{"nol_lblFeedrate", "Feed rate: 1500 inch/min"}, {"nol_lblToolDia", "Diameter: 3 inch"},
        {"nol_lblVariaUt", "Taper angle: 30"}, {"nol_lblFlat", "Flat diameter: 0.5 inch"}}},
      // An empty field shows no unit alone.
      {"a millimetre job changed to inches", 0, 1, machining::kToolSpherical, "",
       {{"nol_lblFeedrate", "Feed rate: 1500 inch/min"}, {"nol_lblToolDia", "Diameter: "},
        {"nol_lblVariaUt", "Corner radius: 0.5 inch"}}},
      {"an inch job changed to millimetres", 1, 0, machining::kToolConicalSpherical, "6",
       {{"nol_lblFeedrate", "Feed rate: 1500 mm/min"}, {"nol_lblToolDia", "Diameter: 6 mm"},
        {"nol_lblFlat", "Corner radius: 0.5 mm"}}},
  };
  // Each length and feed field (txtX) has its unit (nol_lblXUnit) beside it, whole, clear of the picture.
  auto expectToolWindowUnits = [&](bool inches) {
    const QRect picture = tool_->Find<QWidget>("imgTool")->geometry();
    for (const std::string name : {"Feedrate", "PlungeRate", "Diametro", "C_Raggio", "DiamFlat", "UtLen"}) {
      SCOPED_TRACE(name);
      const auto* field = tool_->Find<QLineEdit>("txt" + name);
      const auto* label = tool_->Find<QLabel>("nol_lbl" + name + "Unit");
      ASSERT_TRUE(field && label);
      const bool feed = name == "Feedrate" || name == "PlungeRate";
      EXPECT_EQ(label->text().toStdString(), std::string(inches ? "inch" : "mm") + (feed ? "/min" : ""));
      EXPECT_EQ(label->isHidden(), field->isHidden()) << "the unit shows and hides with its field";
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
      EXPECT_FALSE(label->geometry().intersects(picture));
      EXPECT_FALSE(label->geometry().intersects(field->geometry()));
    }
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("velkora.ini", "[Default]\nUnit=" + std::to_string(row.unit) + "\n");
    Start();
    OpenAndWalkToCutting(dir_.File("units"));
    Click("sbtPrevB6");
    bool shown = false;
    QTimer::singleShot(0, [&] {
      shown = tool_->isVisible();
      tool_->Find<QComboBox>("cboTipoUt")->setCurrentIndex(row.type);
      // The diameter comes from the row, and one row leaves it empty. That summary must then read
      // "Diameter: " with no unit after it.
      const std::pair<const char*, const char*> typed[] = {{"txtFeedrate", "1500"}, {"txtC_Raggio", "0.5"},
          {"txtAngolo", "30"}, {"txtDiamFlat", "0.5"}, {"txtDiametro", row.diameter}};
      for (const auto& [name, text] : typed) tool_->Find<QLineEdit>(name)->setText(text);
      expectToolWindowUnits(row.unit == 1);
      tool_->Find<QPushButton>("sbtOk")->click();
    });
    Click("sbtEditTool");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(Get<QLabel>("nol_lblFeedrate")->text().endsWith(row.unit == 1 ? " inch/min" : " mm/min"))
        << "the unit the job starts in: " << Get<QLabel>("nol_lblFeedrate")->text().toStdString();
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. The
    // signal is emitted by hand so the window handles the change as if the user picked it.
    if (row.changedTo >= 0) {
      Get<QComboBox>("cboUnits")->setCurrentIndex(row.changedTo);
      emit Get<QComboBox>("cboUnits")->activated(row.changedTo);
    }
    for (const auto& [name, text] : row.summary) {
      EXPECT_EQ(Get<QLabel>(name)->text().toStdString(), text) << name;
      EXPECT_FALSE(Get<QLabel>(name)->isHidden()) << name;
    }
    expectToolWindowUnits(main_->Inches());
    // After an optional change the window's unit is the new choice; without one it is the unit
    // from the settings file.
    EXPECT_EQ(main_->Inches(), (row.changedTo >= 0 ? row.changedTo : row.unit) == 1);
  }
}

// The first part checks which key presses the window records. Escape sent to a field and Return
// and A sent to the window give the three recorded calls below, in that order.
TEST_F(MainWindowTest, KeysPagesAndLayoutAt800x600) {
  RecordingMain& w = Start();
  w.calls.clear();
  auto press = [&](QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  press(Get<QWidget>("txtFeedPlane"), Qt::Key_Escape);
  press(&w, Qt::Key_Return);
  press(&w, Qt::Key_A);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"code 2", "stop", "code 1"}));

  // 998 before any set was remembered: hidden, the status line as it was.
  w.VisPagine({app::kPageRestoreSet});
  EXPECT_TRUE(Get<QWidget>("PageControl1")->isHidden());
  EXPECT_EQ(Status(), "open a picture");
  // One page with its tab (the settings page), then the set again.
  w.VisPagine({44, 45});
  // A single page shown alone gets a tab. Restore then brings back the remembered set at its first
  // page, 44, with that page's status.
  w.VisPagina(app::kPageSettings);
  EXPECT_EQ(w.PageControl()->TabPages(), std::vector<int>{app::kPageSettings});
  EXPECT_EQ(Page(), app::kPageSettings);
  w.VisPagine({app::kPageRestoreSet});
  EXPECT_EQ(Page(), 44);
  EXPECT_EQ(Status(), "page 44: size");
  // Hide-all forgets the remembered set and clears the status line.
  w.VisPagine({app::kPageHideAll});
  EXPECT_TRUE(w.RememberedPages().empty());
  EXPECT_EQ(Status(), "");

  // The user moves to page 47 with the keyboard: no NC file yet, so its dialog opens.
  w.VisPagine({46, 47});
  // The empty file name answers the dialog as if cancelled. Page 47 is still shown, and the dialog
  // opened once because the job had no NC file.
  dialogs_.fileNames = {""};
  QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
  QApplication::sendEvent(w.PageControl(), &ctrlTab);
  EXPECT_EQ(Page(), 47);
  EXPECT_EQ(dialogs_.started.size(), 1u);

  w.show();
  w.resize(800, 600);
  QApplication::processEvents();
  // In an 800-pixel window the command column starts at 800 - 234 = 566. That is also the x of the
  // page control, which is 229 wide and 600 - 177 = 423 high.
  EXPECT_EQ(Get<QWidget>("pnlCmd")->x(), 800 - 234) << "the command column keeps 234 pixels from the right";
  EXPECT_EQ(Get<QWidget>("PageControl1")->geometry(), QRect(566, 143, 229, 600 - 177));
  EXPECT_EQ(Get<QWidget>("pnlVistaGrafica")->size(), QSize(800 - 245, 600 - 37));
  EXPECT_EQ(Get<QWidget>("VistaGrafica")->size(), QSize(800 - 245, 600 - 37));
  EXPECT_EQ(Get<QWidget>("pnlStatus2")->y(), 600 - 28);
  EXPECT_TRUE(Get<QRadioButton>("rbtScaleUniform")->isChecked() && Get<QRadioButton>("rbtScaleMove")->isChecked())
      << "copy or move is a choice of its own";
  // Every component of every page lies inside its page at the smallest size.
  for (int i = 0; i < w.PageControl()->PageCount(); ++i) {
    QWidget* page = w.PageControl()->Page(i);
    w.PageControl()->SetActivePageIndex(i);
    ASSERT_TRUE(page->width() <= 229 && page->width() > 220 && page->height() <= 600 - 177 && page->height() > 410)
        << app::kPageNames[i] << ": the page fills the control, " << page->width() << " x " << page->height();
    for (QWidget* child : page->findChildren<QWidget*>()) {
      // Hidden children, and children whose parent is not visible within the page, are skipped;
      // only what the page actually shows must fit inside it.
      if (child->isHidden() || !child->parentWidget()->isVisibleTo(page)) continue;
      const QRect r(child->mapTo(page, QPoint(0, 0)), child->size());
      EXPECT_TRUE(page->rect().contains(r)) << app::kPageNames[i] << ": " << child->objectName().toStdString()
                                            << " lies outside the page";
    }
  }
}

TEST_F(MainWindowTest, ViewPlaceToolBarSetsAndPageChanges) {
  RecordingMain& w = Start();
  dialogs_.fileNames = {picture_};
  Click("sbtOpen");
  EXPECT_TRUE(Get<QWidget>("pnlTbr2")->isEnabled()) << "both tool bars once a picture is open";
  EXPECT_FALSE(Get<QWidget>("sbtSave")->isEnabled());
  // 2D: zoom window yes, the 3D view buttons no; 3D the other way round.
  EXPECT_TRUE(Get<QWidget>("sbtZoomWin")->isEnabled());
  EXPECT_FALSE(Get<QWidget>("sbtIsoView")->isEnabled());
  EXPECT_FALSE(Get<QWidget>("sbtShow")->isEnabled());
  Click("sbtNextB1");
  Click("sbtNextB2");
  EXPECT_FALSE(Get<QWidget>("sbtZoomWin")->isEnabled());
  EXPECT_TRUE(Get<QWidget>("sbtIsoView")->isEnabled());
  EXPECT_TRUE(Get<QWidget>("sbtShow")->isEnabled());
  EXPECT_TRUE(Get<QWidget>("sbtSave")->isEnabled()) << "a built relief can be saved";
  // The "3D" box shows the view.
  auto* threeD = Get<QCheckBox>("chk3dview");
  EXPECT_TRUE(threeD->isChecked());

  // The user moves to page 45 with the keyboard: the view goes back to 2D.
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(w.PageControl(), &back);
  EXPECT_EQ(Page(), app::kPageReference);
  EXPECT_EQ(Status(), "page 45: reference");
  EXPECT_FALSE(w.Mode3D());
  EXPECT_FALSE(Get<QWidget>("VistaGrafica")->isHidden());
  EXPECT_FALSE(threeD->isChecked());

  // The NC listing's 2D mode leaves 79 pixels for its side panel.
  w.resize(800, 600);
  // NC 2D mode narrows the 2D view by 79 pixels and shows the listing's side panel: 800 - 245 - 79
  // = 476 wide. Leaving the mode restores 555.
  w.modo3d(false, true);
  EXPECT_TRUE(w.NcMode2D());
  EXPECT_EQ(Get<QWidget>("VistaGrafica")->width(), 800 - 245 - 79);
  EXPECT_FALSE(Get<QWidget>("pnlIso")->isHidden());
  w.modo3d(false, false);
  EXPECT_EQ(Get<QWidget>("VistaGrafica")->width(), 800 - 245);

  // Next of the image-edit page cancels the running 2D operation and shows page 44 alone.
  w.calls.clear();
  w.VisPagine({app::kPageImageEdit});
  Click("sbtNextB0");
  EXPECT_EQ(w.calls, std::vector<std::string>{"code 2"});
  EXPECT_EQ(w.RememberedPages(), std::vector<int>{app::kPageDimension});
  EXPECT_EQ(Page(), app::kPageDimension);
  // A set holds at most ten pages.
  w.VisPagine({0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(w.RememberedPages().size(), 10u);
  EXPECT_FALSE(w.PageControl()->Page(11)->PageVisible());

  // The main tool bar off and on again (the play of the NC listing does this).
  w.AbilitaPnl(false, false);
  EXPECT_FALSE(Get<QWidget>("sbtOpen")->isEnabled());
  EXPECT_FALSE(Get<QWidget>("pnlTbr2")->isEnabled());
  // Re-enabling the main bar enables Save even though the relief state alone decided it before.
  // The second argument keeps the second bar disabled.
  w.AbilitaPnl(true, false);
  EXPECT_TRUE(Get<QWidget>("sbtOpen")->isEnabled());
  EXPECT_TRUE(Get<QWidget>("sbtSave")->isEnabled()) << "the buttons follow the flag, not what they were";
  EXPECT_FALSE(Get<QWidget>("pnlTbr2")->isEnabled());
}

// Without a language file that can be used, start-up tells it once and why, however many windows
// translate after the main window; the windows keep their stored texts, widened where the style cuts
// them as it would a translation's (the tool type box opens wide enough for "Conical spherical").
TEST_F(MainWindowTest, StartUpWithoutAUsableLanguageFileTellsItOnceWithTheReason) {
  const std::string file = dir_.File("language/english.lng");
  const std::string noRegularFile =
      "Cannot open \"" + file + "\": it is no regular file (a named pipe, a device or a folder).";
  // A row whose make returns false could not set up its case on this system, and is skipped rather
  // than failed.
  const struct Row {
    const char* what;
    std::function<bool()> make;  // false: not possible here
    std::string told;
  } rows[] = {
      {"no file", [] { return true; }, "Language file not found!\r\n" + file},
      {"a folder", [&] { return std::filesystem::create_directory(file); }, noRegularFile},
      {"a named pipe", [&] { return testing_support::MakeNamedPipe(file); }, noRegularFile},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The previous row's file, folder or pipe is removed first, so each row starts from a missing
    // language file.
    std::filesystem::remove_all(file);
    if (!row.make()) continue;
    dialogs_.messages.clear();
    Start();
    // Showing and hiding the grid window makes it translate too. The single message proves later
    // windows do not report the missing file again.
    grid_->show();
    grid_->hide();
    ASSERT_EQ(dialogs_.messages.size(), 1u) << dialogs_.messages.back().text;
    EXPECT_EQ(dialogs_.messages[0].text, row.told);
    EXPECT_EQ(Get<QPushButton>("sbtNextB1")->text(), "Next Pg (2)") << "the stored text";

    auto* type = tool_->Find<QComboBox>("cboTipoUt");
    ASSERT_EQ(type->itemText(machining::kToolConicalSpherical), "Conical spherical");
    // The open list draws its items as menu items: after an icon column of at least 20 pixels, with
    // the item's margins on either side, cut in the middle where that does not fit.
    const int item = type->fontMetrics().horizontalAdvance(type->itemText(machining::kToolConicalSpherical)) +
                     std::max(type->iconSize().width() + 4, 20) + 36;
    type->showPopup();
    EXPECT_GE(type->view()->viewport()->width(), item) << "the list cuts \"Conical spherical\"";
    type->hidePopup();
  }
}

// A Library.blk whose 41 blocks each place the one before twice (2^40 lines in the last) loads at
// start with one message, and a placement of its last block is fitted and painted without end.
TEST_F(MainWindowTest, StartUpSurvivesALibraryWhoseBlocksFanOut) {
  // Each of the 41 blocks places the one before twice, so the block counts double at each step and
  // the last holds 2^40 lines.
  dir_.Write("Library.blk", cad::ChainedLibrary(41, 2));
  RecordingMain& w = StartShown();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text.rfind("Block too large to draw", 0), 0u) << dialogs_.messages[0].text;
  cad::TSourceBlock2D* last = w.LocalCad().FindSourceBlock(cad::ChainedBlockName(40));
  ASSERT_NE(last, nullptr);
  // The last block is placed into the drawing, zoomed to and painted by processing events. The
  // test expects this to finish, with no message beyond the single one from loading.
  w.LocalCad().AddObject(-1, std::make_unique<cad::TBlock2D>(-1, *last));
  w.VistaGrafica().ZoomToExtension();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs_.messages.size(), 1u) << "drawing it says nothing more";
  EXPECT_EQ(Status(), "open a picture");
}

TEST_F(MainWindowTest, ErrorsInHandlersAreShownAndTheProgramGoesOn) {
  // A damaged block library is reported and start-up goes on.
  dir_.Write("Library.blk", "KQ-002");
  RecordingMain& w = Start();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            "The block library \"" + dir_.File("Library.blk") + "\" is damaged: Stream read error");
  EXPECT_EQ(Status(), "open a picture");
  dialogs_.messages.clear();
  OpenAndWalkToCutting(dir_.File("job"));
  // The non-numeric feed plane makes Calculate fail with an error naming the field. The bar is
  // hidden again, the hourglass removed and no NC file written.
  Get<QLineEdit>("txtFeedPlane")->setText("abc");
  Click("sbtNcCalc");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MessageKind::Error);
  EXPECT_NE(dialogs_.messages[0].text.find("Feed plane"), std::string::npos);
  EXPECT_FALSE(Get<QWidget>("sbtNextB6")->isEnabled());
  EXPECT_TRUE(Get<QWidget>("ProgressBar1")->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("job.nc"))) << "nothing written";

  // A file that is no picture leaves the picture the user had.
  dir_.Write("broken.bmp", "BM this is no picture");
  dialogs_.fileNames = {dir_.File("broken.bmp")};
  // A file with a BMP header but no picture fails to open with an error. The 40-pixel picture
  // already open stays, and the page does not change.
  Click("sbtOpen");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].kind, platform::MessageKind::Error);
  ASSERT_NE(w.WorkingBitmap(), nullptr);
  EXPECT_EQ(w.WorkingBitmap()->Width(), 40);
  EXPECT_EQ(Page(), app::kPageCutting);

  // An unknown type is refused with "401".
  dialogs_.fileNames = {dir_.File("x.gif")};
  Click("sbtOpen");
  EXPECT_EQ(dialogs_.messages.back().kind, platform::MessageKind::Warning);

  // With a good feed plane the same window calculates.
  Get<QLineEdit>("txtFeedPlane")->setText("2");
  // The count stays at three: the feed error, the broken picture and the refused type. A
  // successful Calculate adds no message and writes job.nc.
  Click("sbtNcCalc");
  EXPECT_EQ(dialogs_.messages.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("job.nc")));
}

TEST_F(MainWindowTest, GermanLocaleKeepsTheDotInTheNcProgram) {
  // The process locale is saved so it can be restored. Restoring it before the first assertion
  // means a failed ASSERT does not leave later tests in the German locale.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // What Qt does at start when LANG=de_DE.UTF-8 (scripts/deps.sh makes the locale).
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing: run scripts/deps.sh";
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // InitialiseLocale must bring the decimal point back to '.' for both the C library and Qt, even
  // though the default QLocale was set to German.
  app::InitialiseLocale();
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  EXPECT_EQ(QLocale().decimalPoint(), ".");

  Start();
  OpenAndWalkToCutting(dir_.File("de"));
  Get<QLineEdit>("txtFeedPlane")->setText("2.5");
  Get<QLineEdit>("txtIncXY")->setText("0.75");
  Click("sbtNcCalc");
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().text;
  const std::string nc = FileText(dir_.File("de.nc"));
  // The feed plane of 2.5 appears as Z2.500, with a dot and three decimals. No comma may appear
  // anywhere in the NC text.
  EXPECT_NE(nc.find("Z2.500"), std::string::npos);
  EXPECT_EQ(nc.find(','), std::string::npos) << "no ',' in any number";
}

TEST_F(MainWindowTest, EveryComponentTheLanguageFileNamesExists) {
  Start();
  EXPECT_EQ(main_->PageControl()->PageCount(), 51);
  for (int i = 0; i < 51; ++i)
    EXPECT_EQ(main_->PageControl()->Page(i)->objectName(), app::kPageNames[i]) << i;
  platform::IniFile english(std::string(VELKORA_SOURCE_DIR) + "/language/english.lng");
  const std::vector<std::string> keys = english.ReadSection("frmMain");
  ASSERT_GT(keys.size(), 100u);
  for (const std::string& key : keys) {
    const size_t dot = key.find('.');
    // Keys in the frmMain section have the form "Component.Property". Those with no dot, or whose
    // component part is frmMain itself, are skipped; every other component named must exist in the
    // window.
    if (dot == std::string::npos || key.substr(0, dot) == "frmMain") continue;  // numbered window texts
    EXPECT_NE(main_->FindComponent(key.substr(0, dot)), nullptr) << key;
  }
  // Components the window's handlers and the coming views reach by name.
  for (const char* name :
       {"VistaGrafica", "LocalCad", "LocalPrg", "GLViewPort", "pnlVistaGrafica", "pnlCmd", "pnlTbr1",
        "pnlTbr2", "pnlTbr3", "pnlTbr4", "pnlTbr5", "nol_pnlStatus1", "pnlStatus2", "pnlStatus3", "pnlIso",
        "pnlTbr1Iso", "pnlTbrIsoView", "pnlLimits", "ProgressBar1", "PopupDestro", "ImageListGlyph", "ImageList2",
        "treInfoRas", "imgCutPar", "imgTool", "ricIso", "grpZNC", "lblZNC", "stxNcFileName", "lblNomeNcFile",
        "nol_lblNomeNcFile1", "nol_IsoStatus1", "nol_IsoStatus2", "stxLimXmin", "LayersList", "cboCurrentLayer",
        "ColorBoxForm", "ColorBoxBackground", "ColorBoxDefLayers", "ColorBoxGrid", "nol_cboLang", "gprMirrorAxis",
        "rbtShResCoarse", "rbtShResMedium", "rbtShResFine", "grpOrigin", "grpDxfRotate", "txtCutDx", "txtPixelH",
        "txtDistAngle", "SpeedButton3", "SpeedButton5", "SpeedButton6", "SpeedButton9", "SpeedButton11",
        "SpeedButton12", "SpeedButton19", "SpeedButton20", "SpeedButton23", "SpeedButton29", "sedApprFont"})
    EXPECT_NE(main_->FindComponent(name), nullptr) << name;
}

// The window at its smallest size on every wizard page of a calculated job, saved as PNG files in
// "screenshots" beside the test program so a person can look at them. The tool page shows its numbers
// whole there, a five-digit spindle speed and a long corner radius among them.
TEST_F(MainWindowTest, ScreenshotsOfTheWizardAt800x600) {
  // The shipped texts, so the pictures show what a user reads.
  dir_.Write("language/english.lng", testing_support::FileText(std::string(VELKORA_SOURCE_DIR) + "/language/english.lng"));
  RecordingMain& w = Start();
  w.show();
  w.resize(800, 600);
  OpenAndWalkToCutting(dir_.File("shot"));
  // The tool fields are set straight in the tool window, and aggTabDatiUt is called before
  // Calculate. The labels checked at the end must then show these numbers.
  tool_->Find<QLineEdit>("txtGiri")->setText("18000");
  tool_->Find<QComboBox>("cboTipoUt")->setCurrentIndex(machining::kToolBullNose);
  tool_->Find<QLineEdit>("txtC_Raggio")->setText("1.23456789");
  w.aggTabDatiUt();
  Click("sbtNcCalc");
  QDir().mkpath(QStringLiteral("screenshots"));
  // The pages to capture: the image-edit page, the wizard pages 44 to 50, the settings page and
  // four other pages by index.
  const int pages[] = {app::kPageImageEdit, 44, 45, 46, 47, 48, 49, 50, app::kPageSettings, 7, 10, 11, 38};
  for (int page : pages) {
    // The settings come through their button, which selects the current colours.
    if (page == app::kPageSettings)
      Click("sbtSetting");
    else
      w.VisPagine({page});
    QApplication::processEvents();
    const QString file = QStringLiteral("screenshots/frmMain_%1.png").arg(app::kPageNames[page]);
    const QImage shot = w.grab().toImage();
    // Each grab must be the full 800 x 600 window. The file name takes the page's name from
    // kPageNames.
    EXPECT_EQ(shot.size(), QSize(800, 600));
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
  }
  const QRect picture = Get<QWidget>("imgTool")->geometry();
  // The labels must not lie under the tool picture and must hold their whole text. A five-digit
  // speed and the long corner radius must still fit.
  for (const char* name : {"nol_lblSpeed", "nol_lblVariaUt", "nol_lblFeedrate", "nol_lblToolDia"}) {
    auto* label = Get<QLabel>(name);
    EXPECT_FALSE(label->geometry().intersects(picture)) << name << " lies under the tool's picture";
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
  }
  EXPECT_EQ(Get<QLabel>("nol_lblSpeed")->text(), "Spindle speed: 18000");
  EXPECT_TRUE(Get<QLabel>("nol_lblVariaUt")->text().startsWith("Corner radius: 1.23456789"))
      << Get<QLabel>("nol_lblVariaUt")->text().toStdString();
}

TEST(SplashScreen, SizeLogoPlaceAndOpacity) {
  app::TSplashScreen splash;
  splash.show();
  EXPECT_EQ(splash.size(), QSize(700, 178));
  auto* logo = splash.Find<QLabel>("imgLogo");
  ASSERT_NE(logo, nullptr);
  // The logo is inset two pixels on each side of the 700 x 178 splash: 700 - 4 = 696 and 178 - 4 =
  // 174.
  EXPECT_EQ(logo->geometry(), QRect(2, 2, 696, 174));
  EXPECT_EQ(splash.Find<QWidget>("pnlImage")->geometry(), QRect(0, 0, 700, 178));
  EXPECT_FALSE(logo->pixmap().isNull());
  // The requested opacity is 120 of 255, about 0.47. A tolerance is allowed because the window
  // system reports the value back.
  EXPECT_NEAR(splash.windowOpacity(), 120.0 / 255.0, 0.01) << "asked of the window system";
  // The GIF logo is drawn, not the plain background left when it cannot be read.
  const QImage shown = logo->pixmap().toImage();
  std::set<QRgb> colours;
  // Every seventh pixel in both directions is sampled. More than 50 distinct colours tells a drawn
  // logo apart from a plain background.
  for (int y = 0; y < shown.height(); y += 7)
    for (int x = 0; x < shown.width(); x += 7) colours.insert(shown.pixel(x, y));
  EXPECT_GT(colours.size(), 50u);
  QDir().mkpath(QStringLiteral("screenshots"));
  EXPECT_TRUE(splash.grab().save(QStringLiteral("screenshots/splash.png")));
}

}  // namespace
