/*
 * Tests for the platform form layer. They cover the component registry each form keeps, the
 * process-wide list of live forms, the mapping of Caption and Hint onto the matching Qt property
 * for each widget kind, and item access on radio groups and combo boxes. They also cover how rows
 * and columns of controls widen to fit their texts, and how guarded calls report exceptions. Each
 * test builds its own named platform::Form and registers children through Form::Add, which the
 * tests show sets each child's objectName. The layout tests record each control's designed
 * geometry before fitting, so that fitting again starts from that design.
 */
#include "platform/form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include "platform/dialogs.h"
#include "platform/qt_dialogs.h"

namespace {

using platform::FormBase;

// A widget of our own that publishes its caption as a property, which wins over the Qt mapping.
class CaptionedPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

 public:
  using QWidget::QWidget;
  // Read accessor named by the Q_PROPERTY; StringProperty reaches the caption through it rather
  // than through any Qt mapping.
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption) { caption_ = caption; }

 private:
  // Stays empty until SetCaption is called, whether directly or through SetStringProperty.
  QString caption_;
};

// Components() lists children in the order Add was called, and Find<T> also checks the child's
// type, so a name match of the wrong kind gives null.
TEST(Form, RegistryKeepsCreationOrderAndNames) {
  platform::Form form("frmProbe");
  auto* label = form.Add(new QLabel(&form), "lblOne");
  auto* edit = form.Add(new QLineEdit(&form), "txtTwo");
  auto* action = form.Add(new QAction(&form), "actThree");
  // Added last so that deleting it leaves the indices of the first three unchanged.
  auto* doomed = form.Add(new QPushButton(&form), "sbtFour");

  EXPECT_EQ(form.objectName(), "frmProbe");
  EXPECT_EQ(form.Name(), "frmProbe");
  EXPECT_EQ(label->objectName(), "lblOne");
  ASSERT_EQ(form.Components().size(), 4u);
  EXPECT_EQ(form.Components()[0], label);
  EXPECT_EQ(form.Components()[1], edit);
  EXPECT_EQ(form.Components()[2], action);
  EXPECT_EQ(form.Find<QLineEdit>("txtTwo"), edit);
  EXPECT_EQ(form.Find<QLabel>("txtTwo"), nullptr) << "wrong kind answers null";
  EXPECT_EQ(form.FindComponent("nothing"), nullptr);

  // The registry has to notice QObject destruction; otherwise Components() would still hold a
  // dangling pointer here.
  delete doomed;
  EXPECT_EQ(form.Components().size(), 3u) << "a deleted component leaves the registry";
}

TEST(Form, LiveFormsInCreationOrder) {
  // Forms created elsewhere may still be alive, so every count and index below is taken relative
  // to this baseline.
  size_t before = FormBase::AllForms().size();
  auto first = std::make_unique<platform::MainForm>("frmFirst");
  auto second = std::make_unique<platform::DialogForm>("frmSecond");
  {
    // Lives only in the inner block, so its destructor alone must remove it from AllForms.
    platform::Form third("frmThird");
    auto all = FormBase::AllForms();
    ASSERT_EQ(all.size(), before + 3);
    EXPECT_EQ(all[before], first.get());
    EXPECT_EQ(all[before + 1], second.get());
    EXPECT_EQ(all[before + 2], &third);
    EXPECT_EQ(FormBase::FindForm("frmThird"), &third);
  }
  EXPECT_EQ(FormBase::AllForms().size(), before + 2) << "a destroyed window leaves the list";
  EXPECT_EQ(FormBase::FindForm("frmThird"), nullptr);
  // Removing the oldest form shifts the next one into its index, which shows that order is kept
  // after a removal from the front.
  first.reset();
  EXPECT_EQ(FormBase::AllForms().size(), before + 1);
  EXPECT_EQ(FormBase::AllForms()[before], second.get());
}

// Caption lands on a different Qt property per kind: windowTitle for the form, text for buttons,
// labels and actions, title for group boxes and menus, and the tab text for a tab page.
TEST(Form, CaptionAndHintMapOntoQt) {
  platform::Form form("frmProbe");
  auto* button = form.Add(new QPushButton(&form), "btnGo");
  auto* check = form.Add(new QCheckBox(&form), "chkOn");
  auto* radio = form.Add(new QRadioButton(&form), "rbtA");
  auto* label = form.Add(new QLabel(&form), "lblA");
  auto* group = form.Add(new QGroupBox(&form), "grpA");
  auto* radios = form.Add(new platform::RadioGroup(&form), "rgpA");
  auto* action = form.Add(new QAction(&form), "mnuA");
  auto* menu = form.Add(new QMenu(&form), "mnuFile");
  auto* edit = form.Add(new QLineEdit(&form), "txtA");
  // The tab widget is not registered; the page is created without a parent and gets one from
  // addTab.
  auto* tabs = new QTabWidget(&form);
  auto* page = form.Add(new QWidget, "tabFirst");
  // The "old" text must be replaced by the Caption set on the page, so the setter has to find the
  // QTabWidget that holds the page.
  tabs->addTab(page, "old");
  auto* timer = form.Add(new QTimer(&form), "tmrA");
  auto* panel = form.Add(new QWidget(&form), "pnlA");
  auto* own = form.Add(new CaptionedPanel(&form), "pnlOwn");

  EXPECT_TRUE(platform::SetStringProperty(&form, "Caption", "Window"));
  EXPECT_EQ(form.windowTitle(), "Window");
  EXPECT_TRUE(platform::SetStringProperty(button, "Caption", "Go"));
  EXPECT_EQ(button->text(), "Go");
  EXPECT_TRUE(platform::SetStringProperty(check, "Caption", "On"));
  EXPECT_EQ(check->text(), "On");
  EXPECT_TRUE(platform::SetStringProperty(radio, "Caption", "A"));
  EXPECT_EQ(radio->text(), "A");
  EXPECT_TRUE(platform::SetStringProperty(label, "Caption", "Label"));
  EXPECT_EQ(label->text(), "Label");
  EXPECT_TRUE(platform::SetStringProperty(group, "Caption", "Group"));
  EXPECT_EQ(group->title(), "Group");
  EXPECT_TRUE(platform::SetStringProperty(radios, "Caption", "Radios"));
  EXPECT_EQ(radios->title(), "Radios");
  EXPECT_TRUE(platform::SetStringProperty(action, "Caption", "&Open"));
  EXPECT_EQ(action->text(), "&Open");
  EXPECT_TRUE(platform::SetStringProperty(menu, "Caption", "&File"));
  EXPECT_EQ(menu->title(), "&File");
  EXPECT_TRUE(platform::SetStringProperty(page, "Caption", "Dimension"));
  EXPECT_EQ(tabs->tabText(0), "Dimension");
  EXPECT_EQ(platform::StringProperty(page, "Caption"), "Dimension");
  // A plain QWidget such as pnlA takes no caption, so success here comes only from the panel's
  // declared property.
  EXPECT_TRUE(platform::SetStringProperty(own, "Caption", "Own"));
  EXPECT_EQ(own->Caption(), "Own");
  EXPECT_EQ(platform::StringProperty(own, "Caption"), "Own");

  // Kinds without a caption: an edit field, a panel, a timer; nothing changes.
  EXPECT_FALSE(platform::SetStringProperty(edit, "Caption", "x"));
  EXPECT_EQ(edit->text(), "");
  EXPECT_FALSE(platform::SetStringProperty(panel, "Caption", "x"));
  EXPECT_EQ(panel->windowTitle(), "");
  EXPECT_FALSE(platform::SetStringProperty(timer, "Caption", "x"));
  // A timer is not a widget, so it has neither a caption nor a tooltip.
  EXPECT_FALSE(platform::SetStringProperty(timer, "Hint", "x"));
  EXPECT_FALSE(platform::SetStringProperty(button, "Color", "x")) << "only Caption and Hint are strings here";
  // A null QString, not an empty one, marks a kind without a caption, so callers can tell "no
  // caption" from "empty caption".
  EXPECT_TRUE(platform::StringProperty(edit, "Caption").isNull());

  // Hint maps to toolTip, so an edit field takes a hint even though it has no caption.
  EXPECT_TRUE(platform::SetStringProperty(edit, "Hint", "Type here"));
  EXPECT_EQ(edit->toolTip(), "Type here");
  EXPECT_TRUE(platform::SetStringProperty(action, "Hint", "Opens"));
  EXPECT_EQ(action->toolTip(), "Opens");
  EXPECT_EQ(platform::StringProperty(button, "Caption"), "Go");
}

TEST(Form, RadioGroupAndComboItems) {
  platform::Form form("frmProbe");
  auto* radios = form.Add(new platform::RadioGroup(&form), "rgpType");
  radios->SetItems({"Flat", "Bull-nose", "Spherical"});
  auto* combo = form.Add(new QComboBox(&form), "cboUnit");
  combo->addItems({"mm", "inch"});

  EXPECT_EQ(platform::ItemCount(radios), 3);
  EXPECT_EQ(platform::ItemCount(combo), 2);
  // -1 means the object has no items at all, as opposed to a count of zero.
  EXPECT_EQ(platform::ItemCount(&form), -1);
  // A new group has nothing checked, which reads as -1.
  EXPECT_EQ(radios->ItemIndex(), -1);

  // -2 matches neither a valid index nor the -1 for no selection, so any signal visibly overwrites
  // it.
  int reported = -2;
  QObject::connect(radios, &platform::RadioGroup::ItemIndexChanged, [&](int i) { reported = i; });
  radios->SetItemIndex(1);
  EXPECT_EQ(radios->ItemIndex(), 1);
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(radios->Button(1)->isChecked());
  // A user click must update ItemIndex and emit the same signal that SetItemIndex emits.
  radios->Button(2)->click();
  EXPECT_EQ(radios->ItemIndex(), 2);
  EXPECT_EQ(reported, 2) << "a click is reported";
  // Setting -1 unchecks every button rather than leaving the last one checked.
  radios->SetItemIndex(-1);
  EXPECT_EQ(radios->ItemIndex(), -1);
  EXPECT_FALSE(radios->Button(2)->isChecked());

  EXPECT_TRUE(platform::SetItemText(radios, 2, "Ball"));
  EXPECT_EQ(radios->Item(2), "Ball");
  // Index 3 equals Count() and is rejected; it is not treated as an append.
  EXPECT_FALSE(platform::SetItemText(radios, 3, "x"));
  EXPECT_FALSE(platform::SetItemText(radios, -1, "x"));
  EXPECT_EQ(radios->Count(), 3) << "no item is added";
  EXPECT_TRUE(platform::SetItemText(combo, 1, "Inch"));
  EXPECT_EQ(platform::ItemText(combo, 1), "Inch");
  EXPECT_FALSE(platform::SetItemText(combo, 2, "x"));
  EXPECT_EQ(combo->count(), 2);

  radios->SetColumns(2);
  EXPECT_EQ(radios->Columns(), 2);
  // Zero columns is raised to 1.
  radios->SetColumns(0);
  EXPECT_EQ(radios->Columns(), 1);
}

// A row of a label, an edit and a button in a 300-pixel panel, laid out again for texts of each length.
TEST(Form, RowsWidenTheirTextsAndTheOthersGiveWay) {
  // Designed row: label 4..43, a gap of 2, edit 46..105, a gap of 4, button 110..169, so the
  // design ends at 170.
  struct Case {
    const char* what;
    const char* label;
    const char* button;
    int right;             // the row's right edge
    bool labelWhole;       // the label shows its whole text
    int editAtLeast;       // the edit keeps at least this width
    // When editAtLeast and editAtMost are equal, the edit's width is pinned exactly.
    int editAtMost;
  };
  // At right 400 there is room, so the label widens and the edit and button shift without
  // shrinking; at 205 the button yields first, then the edit between 30 and 59; at 200 with long
  // texts the edit is at its least of 30 and the label cannot show everything.
  const Case cases[] = {
      {"short texts keep the designed row", "Tol", "Go", 300, true, 60, 60},
      {"room to the right: nothing else moves", "Tolerance of the cut", "Go", 400, true, 60, 60},
      {"the button and then the edit give way", "Tolerance of the cut", "Go", 205, true, 30, 59},
      {"no room at all: nothing passes the edge", "A label much longer than its field by far", "Regenerate now", 200,
       false, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Form form("frmRow");
    form.resize(c.right, 40);
    auto* label = form.Add(new QLabel(QString::fromUtf8(c.label), &form), "lbl");
    label->setGeometry(4, 4, 40, 22);
    // Records the designed rectangle that each later fitting starts from.
    platform::NoteDesignedGeometry(label);
    auto* edit = form.Add(new QLineEdit(&form), "txt");
    edit->setGeometry(46, 4, 60, 22);
    platform::NoteDesignedGeometry(edit);
    auto* button = form.Add(new QPushButton(QString::fromUtf8(c.button), &form), "btn");
    button->setGeometry(110, 4, 60, 22);
    platform::NoteDesignedGeometry(button);
    // Twice: a second fitting starts from the designed row again, so the result is the same.
    for (int pass = 0; pass < 2; ++pass) {
      // The edit is given a least width of 30; the label and button have no least width given
      // here.
      const platform::RowControl row[] = {{label}, {edit, 30}, {button}};
      platform::FitRowToText(row, c.right);
      EXPECT_EQ(label->x(), 4);
      EXPECT_GE(label->width(), 40) << "never narrower than designed";
      EXPECT_EQ(label->width() >= label->sizeHint().width(), c.labelWhole);
      EXPECT_GE(edit->width(), c.editAtLeast);
      EXPECT_LE(edit->width(), c.editAtMost);
      EXPECT_EQ(edit->x(), label->geometry().right() + 1 + 2) << "the gap stays";
      EXPECT_EQ(button->x(), edit->geometry().right() + 1 + 4);
      // The designed end of 170 is accepted even if the right edge given is smaller.
      EXPECT_LE(button->geometry().right() + 1, std::max(c.right, 170)) << "nothing passes the row's edge";
      // The button may shrink below its designed 60 but not below the width its text needs.
      EXPECT_GE(button->width(), std::min(60, platform::TextFitWidth(button))) << "a button keeps its text";
    }
  }
}

// Two rows of a label and an edit one under another, laid out again as columns for texts of each length.
TEST(Form, ColumnsOfRowsStayLinedUp) {
  const struct {
    const char* what;
    const char* texts[2];  // the upper label's, the lower one's
    int right;
  } cases[] = {
      {"short texts keep the designed rows", {"Tol", "Go"}, 300},
      {"the longer label moves both edits", {"Go", "Tolerance of the cut"}, 300},
      {"short of room the edits give way alike", {"Tolerance of the cut", "Go"}, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Form form("frmColumns");
    form.resize(c.right, 60);
    QLabel* labels[2];
    QLineEdit* edits[2];
    for (int i = 0; i < 2; ++i) {
      labels[i] = form.Add(new QLabel(QString::fromUtf8(c.texts[i]), &form), ("lbl" + std::to_string(i)).c_str());
      labels[i]->setGeometry(4, 4 + 26 * i, 40, 22);
      platform::NoteDesignedGeometry(labels[i]);
      edits[i] = form.Add(new QLineEdit(&form), ("txt" + std::to_string(i)).c_str());
      edits[i]->setGeometry(46, 4 + 26 * i, 60, 22);
      platform::NoteDesignedGeometry(edits[i]);
    }
    // The widest label text decides where both edits start, since the columns stay aligned.
    const int widest = std::max(labels[0]->sizeHint().width(), labels[1]->sizeHint().width());
    for (int pass = 0; pass < 2; ++pass) {
      const platform::ControlRows rows = {{{labels[0]}, {edits[0], 30}}, {{labels[1]}, {edits[1], 30}}};
      // For example, a widest label of 100 pixels gives 4 + 100 + 2 + 30 = 136.
      EXPECT_EQ(platform::ColumnsLeastRight(rows), 4 + widest + 2 + 30) << "the widest label and the edit at its least";
      platform::FitColumnsToText(rows, c.right);
      EXPECT_EQ(edits[0]->geometry().left(), edits[1]->geometry().left()) << "the edits stay lined up";
      EXPECT_EQ(edits[0]->width(), edits[1]->width());
      EXPECT_EQ(labels[0]->width(), labels[1]->width());
      EXPECT_EQ(edits[0]->y(), 4);
      // 30 is the designed top of the second row, 4 + 26.
      EXPECT_EQ(edits[1]->y(), 30) << "each row keeps its place";
      EXPECT_EQ(edits[1]->x(), labels[1]->geometry().right() + 1 + 2) << "the gap stays";
      EXPECT_GE(edits[1]->width(), 30);
      // 106 is the edit's designed right edge, 46 + 60, which stays allowed.
      EXPECT_LE(edits[1]->geometry().right() + 1, std::max(c.right, 106)) << "nothing passes the row's edge";
      // Labels that fit the designed width of 40 need no change, so the whole design is kept.
      if (widest <= 40) {
        EXPECT_EQ(edits[1]->geometry(), QRect(46, 30, 60, 22)) << "as designed";
      } else {
        // The label gets the room left after the margin, the gap and the edit's least width; with
        // right 140 that is 140 - 4 - 2 - 30 = 104.
        EXPECT_GE(labels[1]->width(), std::min(widest, c.right - 4 - 2 - 30)) << "the whole text where room allows";
      }
    }
  }
}

// FitControlsToText finds the rows itself from the widgets' positions on the form instead of
// taking them as a list.
TEST(Form, ControlsWidenToTheirTextWhereTheirRowHasRoom) {
  platform::Form form("frmFit");
  form.resize(300, 100);
  auto* check = form.Add(new QCheckBox(QStringLiteral("A check box with a long text"), &form), "chk");
  check->setGeometry(4, 4, 40, 20);
  auto* button = form.Add(new QPushButton(QStringLiteral("A button with a long text"), &form), "btn");
  button->setGeometry(4, 30, 40, 24);
  auto* blocker = form.Add(new QLineEdit(&form), "txt");
  // Sits on the button's row at x 120, so the button may grow only to right edge 117, leaving the
  // gap of 2.
  blocker->setGeometry(120, 30, 60, 24);
  auto* box = form.Add(new QComboBox(&form), "cbo");
  box->addItems({QStringLiteral("Flat"), QStringLiteral("An item longer than its box")});
  box->setGeometry(4, 60, 60, 22);
  auto* shortButton = form.Add(new QPushButton(QStringLiteral("Ok"), &form), "ok");
  // Limits the combo box on its row to right edge 197 in the same way.
  shortButton->setGeometry(200, 60, 60, 22);
  platform::FitControlsToText(form);
  EXPECT_EQ(check->width(), check->sizeHint().width()) << "room to the window's edge";
  EXPECT_EQ(button->geometry().right(), 120 - 2 - 1) << "up to the widget beside it";
  EXPECT_GT(box->width(), 60);
  EXPECT_LE(box->geometry().right(), 200 - 2 - 1);
  EXPECT_EQ(shortButton->width(), 60) << "a text that shows leaves its control alone";
  // Beyond its own width, the combo box's popup list is widened to its longest item.
  EXPECT_GE(box->view()->minimumWidth(), box->fontMetrics().horizontalAdvance(box->itemText(1)))
      << "the open list shows the longest item";
}

// RunGuarded catches the exception, returns false and shows its message as an error through the
// current dialogs.
TEST(Form, GuardShowsExceptionsInsteadOfLeaking) {
  platform::RecordingDialogs dialogs;
  // Installs the recording dialogs for this scope, so messages are captured instead of shown on
  // screen.
  platform::ScopedDialogs scope(&dialogs);
  EXPECT_FALSE(platform::RunGuarded([] { throw std::runtime_error("Disk full"); }));
  // A call that throws nothing shows no message, which is why exactly one is expected.
  EXPECT_TRUE(platform::RunGuarded([] {}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Disk full");
  EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Error);
}

}  // namespace

#include "form_test.moc"
