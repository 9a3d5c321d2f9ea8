/*
 * A modal tool database dialog. On the left, a list shows the records that database_ holds in file
 * order. On the right, a frame shows the fields of one record. Records go from the file into the
 * fields through agg_form_da_record and back through agg_record_da_form, which throws when a field
 * cannot be read or a value is out of range. Add, Modify, Delete and the up-down arrows write
 * through database_, mostly inside platform::RunGuarded, and then change the matching list rows so
 * the list stays in step with the file. In compact mode the list and the Add and Modify buttons
 * are hidden, and the data frame moves to the left edge. The type box decides which shape fields
 * show, and any edit emits ParametersChanged.
 */
#include "app/tool_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <charconv>
#include <climits>

#include "app/key_filters.h"
#include "app/tool_pictures.h"
#include "lang/lang.h"
#include "machining/nc_words.h"
#include "platform/exception.h"
#include "platform/numbers.h"
#include "platform/qt_dialogs.h"

namespace app {
namespace {

// Positions and widths of the two layouts.
constexpr int kCompactWidth = 268;
// Each full position is the compact one moved right past the tool list. For example, the frame
// starts at 230 instead of 5, and the full window is 230 + 258 + 6 = 494 wide where the compact
// one is 5 + 258 + 5 = 268.
constexpr int kFullWidth = 494;
constexpr int kInfoLeftCompact = 5;
constexpr int kInfoLeftFull = 230;
constexpr int kOkLeftCompact = 78;
constexpr int kOkLeftFull = 304;
constexpr int kCancelLeftCompact = 178;
constexpr int kCancelLeftFull = 404;

constexpr int kGroupTop = 5;
constexpr int kGroupHeight = 316;
constexpr int kInfoWidth = 258;
constexpr int kListWidth = 220;
// The buttons sit 8 below the frames: 5 + 316 + 8 = 329. The window is then 329 + 28 + 8 = 365
// high.
constexpr int kButtonTop = kGroupTop + kGroupHeight + 8;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kWindowHeight = kButtonTop + kButtonHeight + 8;

// Field rows inside the tool data frame.
constexpr int kLabelLeft = 8;
constexpr int kFieldLeft = 100;
constexpr int kRowTop = 20;
constexpr int kRowStep = 24;
constexpr int kRowHeight = 22;
constexpr int kNumberWidth = 60;
// The unit words start 3 pixels after a number field: 100 + 60 + 3 = 163.
constexpr int kUnitLeft = kFieldLeft + kNumberWidth + 3;

// The tool stands in the middle third of its picture: the window shows that strip only, so that the
// unit words of the rows beside it ("inch/min") have room.
constexpr int kPictureWidth = 32;
// This is 258 − 32 − 5 = 221, so the picture ends 5 pixels inside the frame's right edge.
constexpr int kPictureLeft = kInfoWidth - kPictureWidth - 5;

// The combo box index is stored as the record's toolType, and ToolPicture is asked with the same
// number. This order therefore has to follow the machining type numbers.
const char* const kTypeNames[machining::kToolTypeCount] = {
    "Flat", "Bull-nose", "Spherical", "Conical flat", "Drill", "Conical spherical", "Undefined"};

// Shortest decimal text of a number (at most 15 significant digits), '.' as separator.
std::string ShortestText(double value) {
  char buffer[64];
  // General form with precision 15 gives at most 15 significant digits; the 64-byte buffer holds
  // any such text, exponent included.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  // to_chars keeps trailing zeros of the fraction in general form only when asked; strip any left.
  if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

QString Message(lang::MessageNumber number, const char* fallback) { return lang::LangQStringOr(number, fallback); }

// `what` names the field for the reader, which is given the field's raw text.
float FieldFloat(const QLineEdit* field, const std::string& what) {
  return platform::ReadSingleField(field->text().toStdString(), what);
}

// The pair of arrows beside the list that moves the selected tool: its value is the row the tool
// goes to, never shown (a number there reads as a field to fill in), and the up arrow moves the
// tool up the list, towards row 0.
class ToolUpDown : public QSpinBox {
 public:
  // The line edit is read-only and its text always empty, so only the arrows change the value.
  explicit ToolUpDown(QWidget* parent) : QSpinBox(parent) { lineEdit()->setReadOnly(true); }
  // The up arrow calls stepBy(+1): negated, it lowers the value. For example, a tool at row 3 goes
  // to row 2, towards the top of the list.
  void stepBy(int steps) override { QSpinBox::stepBy(-steps); }

 protected:
  QString textFromValue(int) const override { return {}; }
  // Whatever text there is, it maps back to the current value, so no text can move a tool.
  int valueFromText(const QString&) const override { return value(); }
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
  // The flags are swapped to follow the negated steps: up greys out at row 0, down at the last
  // row.
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (value() > minimum()) enabled |= StepUpEnabled;
    if (value() < maximum()) enabled |= StepDownEnabled;
    return enabled;
  }
};

}  // namespace

TfrmTool::TfrmTool(const std::string& toolFilePath, int currentToolIndex, QWidget* parent)
    : platform::DialogForm("frmTool", parent), database_(toolFilePath), currentToolIndex_(currentToolIndex) {
  setWindowTitle(QStringLiteral("Tool database"));
  setModal(true);
  resize(kFullWidth, kWindowHeight);

  // Both filters are parented to the dialog, which owns them; each is shared by every field it is
  // installed on below.
  auto* integers = new KeyFilter(this, SoloNumeriInteri);
  auto* positives = new KeyFilter(this, SoloNumeriPos);

  // Tool list.
  auto* listGroup = Add(new QGroupBox(QStringLiteral("Tools"), this), "grpToolList");
  grpToolList_ = listGroup;
  listGroup->setGeometry(5, kGroupTop, kListWidth, kGroupHeight);
  ListView1_ = Add(new QListWidget(listGroup), "ListView1");
  ListView1_->setGeometry(8, 20, 170, 250);
  ListView1_->setIconSize(QSize(32, 32));
  ListView1_->setSelectionMode(QAbstractItemView::SingleSelection);
  UpDown1_ = Add(new ToolUpDown(listGroup), "UpDown1");
  UpDown1_->setGeometry(184, 20, 30, 40);
  UpDown1_->setToolTip(QStringLiteral("Move the selected tool up or down the list"));
  UpDown1_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  UpDown1_->setMinimum(0);
  // The range stays 0..0 until SetUpDownMaximum sizes it to the filled list.
  UpDown1_->setMaximum(0);
  btnDelRecord_ = Add(new QPushButton(QStringLiteral("Delete"), listGroup), "btnDelRecord");
  btnDelRecord_->setGeometry(8, 278, kButtonWidth, kButtonHeight);

  // Tool data.
  auto* infoGroup = Add(new QGroupBox(QStringLiteral("Tool data"), this), "grpToolInfo");
  grpToolInfo_ = infoGroup;
  infoGroup->setGeometry(kInfoLeftFull, kGroupTop, kInfoWidth, kGroupHeight);
  // label() leaves row as it is and edit() advances it, so each label lands on the row of the
  // field made after it. The spin box, check box and combo box advance it by hand.
  int row = 0;
  auto label = [&](const char* name, const char* text) {
    auto* l = Add(new QLabel(QString::fromUtf8(text), infoGroup), name);
    l->setGeometry(kLabelLeft, kRowTop + row * kRowStep, kFieldLeft - kLabelLeft - 4, kRowHeight);
    return platform::NoteDesignedGeometry(l);
  };
  auto edit = [&](const char* name, int width, QObject* filter) {
    auto* e = Add(new QLineEdit(infoGroup), name);
    e->setGeometry(kFieldLeft, kRowTop + row * kRowStep, width, kRowHeight);
    platform::NoteDesignedGeometry(e);
    if (filter) e->installEventFilter(filter);
    // Every text field reports its edits, so any change emits ParametersChanged.
    connect(e, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
    ++row;
    return e;
  };
  // The unit word after a length or feed field, as wide as its row leaves it beside the picture.
  auto unit = [&](QLineEdit* field, const char* name, bool feed) {
    auto* l = Add(new QLabel(infoGroup), name);
    const int top = field->y();
    // Rows whose top lies above the picture's bottom edge stop one pixel short of the picture: 221
    // − 1 − 163 = 57 wide. The rows below it run to 5 pixels inside the frame: 258 − 5 − 163 = 90
    // wide.
    const bool besidePicture = top < kRowTop + kToolPictureSize;
    l->setGeometry(kUnitLeft, top, (besidePicture ? kPictureLeft - 1 : kInfoWidth - 5) - kUnitLeft, kRowHeight);
    platform::NoteDesignedGeometry(l);
    // ShowUnitWords, Mostra_Nasconde and FitTranslatedTexts all find a field's unit word through
    // this list.
    units_.push_back({field, l, feed});
    return field;
  };
  constexpr int kWideWidth = kInfoWidth - kFieldLeft - 8;

  label("lblToolNum", "Tool number");
  sedToolNum_ = Add(new QSpinBox(infoGroup), "sedToolNum");
  sedToolNum_->setGeometry(kFieldLeft, kRowTop + row * kRowStep, kNumberWidth, kRowHeight);
  platform::NoteDesignedGeometry(sedToolNum_);
  // Any int a record holds can be shown without the spin box clamping it.
  sedToolNum_->setRange(INT_MIN, INT_MAX);
  connect(sedToolNum_, &QSpinBox::valueChanged, this, [this] { FieldChanged(); });
  ++row;
  label("lblGiri", "Speed (rpm)");
  txtGiri_ = edit("txtGiri", kNumberWidth, integers);
  label("lblFeedrate", "Feed rate");
  txtFeedrate_ = unit(edit("txtFeedrate", kNumberWidth, positives), "nol_lblFeedrateUnit", true);
  label("lblPlungeRate", "Plunge rate");
  txtPlungeRate_ = unit(edit("txtPlungeRate", kNumberWidth, positives), "nol_lblPlungeRateUnit", true);
  chkCoolant_ = Add(new QCheckBox(QStringLiteral("Coolant"), infoGroup), "chkCoolant");
  chkCoolant_->setGeometry(kLabelLeft, kRowTop + row * kRowStep, 150, kRowHeight);
  connect(chkCoolant_, &QCheckBox::toggled, this, [this] { FieldChanged(); });
  ++row;
  label("lblUtName", "Name");
  txtUtName_ = edit("txtUtName", kWideWidth, nullptr);
  lblTipoUt_ = label("lblTipoUt", "Type");
  cboTipoUt_ = Add(new QComboBox(infoGroup), "cboTipoUt");
  cboTipoUt_->setGeometry(kFieldLeft, kRowTop + row * kRowStep, kWideWidth, kRowHeight);
  platform::NoteDesignedGeometry(cboTipoUt_);
  for (int t = 0; t < machining::kToolTypeCount; ++t)
    cboTipoUt_->addItem(QIcon(ToolPicture(t)), QString::fromUtf8(kTypeNames[t]));
  connect(cboTipoUt_, &QComboBox::currentIndexChanged, this, [this] { cboTipoUtChange(); });
  ++row;
  label("lblDiametro", "Diameter");
  txtDiametro_ = unit(edit("txtDiametro", kNumberWidth, positives), "nol_lblDiametroUnit", false);
  // This is the diameter's second connection; FieldChanged, connected in edit(), runs before it.
  connect(txtDiametro_, &QLineEdit::textChanged, this, [this] { txtDiametroChange(); });
  lblC_Raggio_ = label("lblC_Raggio", "Corner radius");
  txtC_Raggio_ = unit(edit("txtC_Raggio", kNumberWidth, positives), "nol_lblC_RaggioUnit", false);
  lblAngolo_ = label("lblAngolo", "Taper angle");
  // The taper angle has no unit word.
  txtAngolo_ = edit("txtAngolo", kNumberWidth, positives);
  lblDiamFlat_ = label("lblDiamFlat", "Flat diameter");
  txtDiamFlat_ = unit(edit("txtDiamFlat", kNumberWidth, positives), "nol_lblDiamFlatUnit", false);
  label("lblUtLen", "Pass depth");
  txtUtLen_ = unit(edit("txtUtLen", kNumberWidth, positives), "nol_lblUtLenUnit", false);
  imgTool_ = Add(new QLabel(infoGroup), "imgTool");
  imgTool_->setGeometry(kPictureLeft, kRowTop, kPictureWidth, kToolPictureSize);

  // Buttons.
  sbtAddTool_ = Add(new QPushButton(QStringLiteral("Add"), this), "sbtAddTool");
  sbtAddTool_->setGeometry(5, kButtonTop, kButtonWidth, kButtonHeight);
  sbtModify_ = Add(new QPushButton(QStringLiteral("Modify"), this), "sbtModify");
  sbtModify_->setGeometry(105, kButtonTop, kButtonWidth, kButtonHeight);
  sbtOk_ = Add(new QPushButton(QStringLiteral("Ok"), this), "sbtOk");
  sbtOk_->setGeometry(kOkLeftFull, kButtonTop, kButtonWidth, kButtonHeight);
  bntCancel_ = Add(new QPushButton(QStringLiteral("Cancel"), this), "bntCancel");
  bntCancel_->setGeometry(kCancelLeftFull, kButtonTop, kButtonWidth, kButtonHeight);
  // No button is auto-default, so Enter pressed in a field presses none of them.
  for (QPushButton* b : {sbtAddTool_, sbtModify_, sbtOk_, bntCancel_, btnDelRecord_}) b->setAutoDefault(false);

  connect(ListView1_, &QListWidget::itemClicked, this, [this] { ListView1Click(); });
  connect(UpDown1_, &QSpinBox::valueChanged, this, [this] {
    // Code that sets the value or the maximum raises this flag, so only the user's arrows move a
    // tool.
    if (!updatingUpDown_) UpDown1Click();
  });
  connect(btnDelRecord_, &QPushButton::clicked, this, [this] { btnDelRecordClick(); });
  connect(sbtAddTool_, &QPushButton::clicked, this, [this] { sbtAddToolClick(); });
  connect(sbtModify_, &QPushButton::clicked, this, [this] { sbtModifyClick(); });
  connect(sbtOk_, &QPushButton::clicked, this, [this] { sbtOkClick(); });
  connect(bntCancel_, &QPushButton::clicked, this, [this] { bntCancelClick(); });

  // Defaults of a new window.
  sedToolNum_->setValue(1);
  txtGiri_->setText(QStringLiteral("1000"));
  txtFeedrate_->setText(QStringLiteral("1000"));
  txtPlungeRate_->setText(QStringLiteral("1000"));
  txtDiametro_->setText(QStringLiteral("5"));
  for (QLineEdit* e : {txtC_Raggio_, txtAngolo_, txtDiamFlat_, txtUtLen_}) e->setText(QStringLiteral("0"));
  // Setting an index the box already has emits no change, so the type's picture and fields are set
  // up by the direct call below.
  cboTipoUt_->setCurrentIndex(machining::kToolFlat);
  cboTipoUtChange();

  // This runs last, because translating and fitting need every widget above.
  FormCreate();
}

void TfrmTool::FieldChanged() { emit ParametersChanged(); }

void TfrmTool::ShowPicture(int type) {
  const QPixmap picture = ToolPicture(type);
  // A null picture (no picture for the type) is shown as it is. Otherwise the middle strip is cut
  // out, starting at (kToolPictureSize − 32) / 2.
  imgTool_->setPixmap(picture.isNull() ? picture
                                       : picture.copy((kToolPictureSize - kPictureWidth) / 2, 0, kPictureWidth,
                                                      kToolPictureSize));
}

void TfrmTool::SetInches(bool inches) {
  inches_ = inches;
  ShowUnitWords();
}

void TfrmTool::ShowUnitWords() {
  const QString length = QString::fromStdString(machining::ToolLengthUnit(inches_));
  const QString feed = QString::fromStdString(machining::ToolFeedUnit(inches_));
  // Feed and plunge rate get the feed unit; the length fields get the length unit.
  for (const UnitLabel& u : units_) u.label->setText(u.feed ? feed : length);
  // "inch/min" is wider than "mm/min": the rows take their room again.
  FitTranslatedTexts();
}

void TfrmTool::SetRow(int row, const machining::TToolRecord& record) {
  QListWidgetItem* item = ListView1_->item(row);
  // A row past the list's end is ignored.
  if (!item) return;
  item->setText(QString::fromStdString(machining::ToolNameText(record)));
  item->setIcon(QIcon(ToolPicture(record.toolType)));
}

void TfrmTool::FillList() {
  ListView1_->clear();
  const auto records = database_.ReadAll();
  // There is one row per record, in file order, so a row number is also the record index used by
  // Read, Modify, Delete and Swap.
  for (size_t i = 0; i < records.size(); ++i) {
    ListView1_->addItem(QString());
    SetRow(static_cast<int>(i), records[i]);
  }
}

int TfrmTool::SelectedRow() const {
  const auto selected = ListView1_->selectedItems();
  // -1 means no selection; the callers return early on it.
  return selected.isEmpty() ? -1 : ListView1_->row(selected.front());
}

void TfrmTool::SetUpDownMaximum() {
  // Lowering the maximum can clamp the value and emit valueChanged; the flag keeps that from
  // swapping records. An empty list gives maximum 0.
  updatingUpDown_ = true;
  UpDown1_->setMaximum(std::max(0, ListView1_->count() - 1));
  updatingUpDown_ = false;
}

void TfrmTool::FitTranslatedTexts() {
  constexpr int kMinNumberWidth = 44;
  constexpr int kMinNameWidth = 100;
  // The fields move right for their labels, lined up: beside the picture they give way down to a
  // width that still shows a speed of five digits, below it the name's field gives way too. The unit
  // word, where a field has one, is the row's third column and moves with its field.
  QLabel* labels[] = {Find<QLabel>("lblToolNum"), Find<QLabel>("lblGiri"),     Find<QLabel>("lblFeedrate"),
                      Find<QLabel>("lblPlungeRate"), Find<QLabel>("lblUtName"), Find<QLabel>("lblDiametro"),
                      lblC_Raggio_, lblAngolo_, lblDiamFlat_, Find<QLabel>("lblUtLen")};
  QWidget* fields[] = {sedToolNum_, txtGiri_,     txtFeedrate_, txtPlungeRate_, txtUtName_,
                       txtDiametro_, txtC_Raggio_, txtAngolo_,   txtDiamFlat_,   txtUtLen_};
  // The first four rows (number, speed, feed, plunge) sit beside the picture; the other six sit
  // below it.
  constexpr size_t kBesidePicture = 4;
  platform::ControlRows beside, below;
  for (size_t i = 0; i < std::size(labels); ++i) {
    auto& row = (i < kBesidePicture ? beside : below).emplace_back();
    row.push_back({labels[i]});
    // Each row is built as label, field with the least width it may shrink to, and then the unit
    // word where the field has one.
    row.push_back({fields[i], fields[i] == txtUtName_ ? kMinNameWidth : kMinNumberWidth});
    const auto unit = std::find_if(units_.begin(), units_.end(), [&](const UnitLabel& u) { return u.field == fields[i]; });
    if (unit != units_.end()) row.push_back({unit->label});
  }
  // Where a longer language needs more room beside the picture than the rows have, the group and the
  // window widen and the picture moves right.
  extraWidth_ = std::max(0, platform::ColumnsLeastRight(beside) - (kPictureLeft - 2));
  grpToolInfo_->resize(kInfoWidth + extraWidth_, grpToolInfo_->height());
  imgTool_->move(kPictureLeft + extraWidth_, imgTool_->y());
  // A hidden window is sized by FormShow, which adds the same extraWidth_.
  if (isVisible()) resize((compactMode_ ? kCompactWidth : kFullWidth) + extraWidth_, height());
  // The type's label gives way to the type box, whose longest name ("Conical spherical") needs more
  // than the field's width in a longer language.
  const platform::RowControl typeRow[] = {{lblTipoUt_}, {cboTipoUt_}};
  platform::FitRowToText(typeRow, grpToolInfo_->width() - 4);
  platform::FitColumnsToText(beside, imgTool_->x() - 2);
  platform::FitColumnsToText(below, grpToolInfo_->width() - 4);
}

void TfrmTool::FormCreate() {
  lang::TranslateForms({static_cast<platform::FormBase*>(this)});
  // Translation comes first, so the unit words and the fitting see the translated label texts.
  ShowUnitWords();  // and fits the translated texts to them
  // A failing database leaves the list as far as it was filled, and the maximum below is still
  // set.
  platform::RunGuarded([&] {
    database_.EnsureExists();
    FillList();
    // The starting tool is loaded only when its index falls inside the list.
    if (currentToolIndex_ >= 0 && currentToolIndex_ < ListView1_->count()) {
      const machining::TToolRecord record = database_.Read(currentToolIndex_);
      agg_form_da_record(record);
      ShowPicture(record.toolType);
    }
  });
  SetUpDownMaximum();
}

void TfrmTool::showEvent(QShowEvent* event) {
  FormShow();
  platform::DialogForm::showEvent(event);
}

void TfrmTool::FormShow() {
  // Each showing starts unconfirmed; only Ok sets it.
  confirmed_ = false;
  const bool compact = compactMode_;
  setWindowTitle(compact ? Message("750", "Tool") : Message("751", "Tool database"));
  grpToolList_->setVisible(!compact);
  grpToolInfo_->move(compact ? kInfoLeftCompact : kInfoLeftFull, kGroupTop);
  resize((compact ? kCompactWidth : kFullWidth) + extraWidth_, height());
  sbtOk_->move(compact ? kOkLeftCompact : kOkLeftFull, kButtonTop);
  bntCancel_->move(compact ? kCancelLeftCompact : kCancelLeftFull, kButtonTop);
  sbtAddTool_->setVisible(!compact);
  sbtModify_->setVisible(!compact);
  // The list takes focus and selects the current tool only on the first showing that follows a
  // request for it.
  if (!compact && focusListOnShow_) {
    ListView1_->setFocus();
    if (currentToolIndex_ >= 0 && currentToolIndex_ < ListView1_->count())
      ListView1_->setCurrentRow(currentToolIndex_);
    focusListOnShow_ = false;
  }
}

void TfrmTool::ListView1Click() {
  const int index = SelectedRow();
  updatingUpDown_ = true;
  // With no selection, -1 is clamped to the minimum 0, and the return below leaves the fields as
  // they are.
  UpDown1_->setValue(index);
  updatingUpDown_ = false;
  if (index < 0) return;
  platform::RunGuarded([&] {
    const machining::TToolRecord record = database_.Read(index);
    agg_form_da_record(record);
    ShowPicture(record.toolType);
    // This is changed only once the record has been read and shown.
    currentToolIndex_ = index;
  });
}

void TfrmTool::sbtAddToolClick() {
  platform::RunGuarded([&] {
    // The record is built from the fields first, so a refused field throws before the file or the
    // list changes.
    const machining::TToolRecord record = agg_record_da_form();
    database_.Add(record);
    ListView1_->addItem(QString());
    // The record is appended, so it takes the last row, and the arrows may then reach it.
    SetRow(ListView1_->count() - 1, record);
    SetUpDownMaximum();
  });
}

void TfrmTool::sbtModifyClick() {
  platform::RunGuarded([&] {
    // The fields are read, and may be refused, even when no row is selected.
    const machining::TToolRecord record = agg_record_da_form();
    const int index = SelectedRow();
    if (index < 0) return;
    database_.Modify(index, record);
    SetRow(index, record);
  });
}

void TfrmTool::btnDelRecordClick() {
  const int index = SelectedRow();
  if (index < 0) return;
  platform::RunGuarded([&] {
    database_.Delete(index);
    // The list is rebuilt from the file, so every later row moves up by one, as the records did.
    FillList();
    txtUtName_->clear();
    txtGiri_->clear();
  });
  // The up-down must not point past the shorter list.
  SetUpDownMaximum();
}

void TfrmTool::UpDown1Click() {
  // The arrows' value is the target row: ListView1Click put the selected row there, and one arrow
  // step moved it by one.
  const int index = SelectedRow();
  const int position = UpDown1_->value();
  // Without a selection (or with a position off the list) there is nothing to move.
  if (index < 0 || position < 0 || position >= ListView1_->count() || position == index) return;
  platform::RunGuarded([&] {
    // The list rows then swap text and icon to match the swapped records. For example, selected
    // row 3 with up gives position 2: records 3 and 2 trade places, and row 2 becomes current.
    database_.Swap(index, position);
    QListWidgetItem* a = ListView1_->item(index);
    QListWidgetItem* b = ListView1_->item(position);
    const QString text = a->text();
    const QIcon icon = a->icon();
    a->setText(b->text());
    a->setIcon(b->icon());
    b->setText(text);
    b->setIcon(icon);
    ListView1_->setCurrentRow(position);
  });
}

void TfrmTool::cboTipoUtChange() {
  const int type = cboTipoUt_->currentIndex();
  ShowPicture(type);
  Mostra_Nasconde(type);
  // Switching the type also counts as a parameter change.
  FieldChanged();
}

void TfrmTool::txtDiametroChange() {
  // A spherical tool's radius follows its diameter: "5" gives "2.5". A diameter that is no number
  // leaves the radius as it was.
  if (cboTipoUt_->currentIndex() == machining::kToolSpherical) {
    if (auto d = platform::ParseDouble(txtDiametro_->text().toStdString()))
      txtC_Raggio_->setText(QString::fromStdString(ShortestText(*d / 2.0)));
  }
  // The field's own change signal has already marked the parameters changed.
}

void TfrmTool::sbtOkClick() {
  confirmed_ = true;
  accept();
}

void TfrmTool::bntCancelClick() {
  confirmed_ = false;
  reject();
}

void TfrmTool::Mostra_Nasconde(int type) {
  auto show = [](QWidget* label, QWidget* field, bool on) {
    label->setVisible(on);
    field->setVisible(on);
  };
  switch (type) {
    case machining::kToolBullNose:
      show(lblC_Raggio_, txtC_Raggio_, true);
      txtC_Raggio_->setEnabled(true);
      show(lblAngolo_, txtAngolo_, false);
      show(lblDiamFlat_, txtDiamFlat_, false);
      break;
    case machining::kToolSpherical:
      show(lblC_Raggio_, txtC_Raggio_, true);
      // The radius can be seen but not typed; it is derived from the diameter with three decimals,
      // so 5 gives 2.500.
      txtC_Raggio_->setEnabled(false);
      if (auto d = platform::ParseDouble(txtDiametro_->text().toStdString()))
        txtC_Raggio_->setText(QString::fromStdString(platform::FormatFixed(*d / 2.0, 3)));
      show(lblAngolo_, txtAngolo_, false);
      show(lblDiamFlat_, txtDiamFlat_, false);
      break;
    case machining::kToolConicalFlat:
    case machining::kToolConicalSpherical:
      show(lblC_Raggio_, txtC_Raggio_, false);
      show(lblAngolo_, txtAngolo_, true);
      show(lblDiamFlat_, txtDiamFlat_, true);
      // The one field serves both conical types; only its label changes.
      lblDiamFlat_->setText(type == machining::kToolConicalFlat ? Message("719", "Flat diameter")
                                                                 : Message("718", "Ball diameter"));
      break;
    case machining::kToolFlat:
    case machining::kToolDrill:
      show(lblC_Raggio_, txtC_Raggio_, false);
      show(lblAngolo_, txtAngolo_, false);
      show(lblDiamFlat_, txtDiamFlat_, false);
      break;
    default:
      break;  // undefined and unknown types keep what is shown
  }
  for (const UnitLabel& u : units_) {
    // isHidden rather than isVisible, so this also holds before the dialog has been shown. A
    // disabled field, such as the spherical radius, greys out its unit word too.
    u.label->setHidden(u.field->isHidden());
    u.label->setEnabled(u.field->isEnabled());
  }
}

machining::TToolRecord TfrmTool::agg_record_da_form() const {
  machining::TToolRecord r;
  r.toolNumber = sedToolNum_->value();
  // The speed is read as 64 bits and then checked against the 32-bit field, so a value that is too
  // large gets its own message and is not cut down.
  const int64_t speed = platform::StrToInt(txtGiri_->text().toStdString(), lang::LangStringOr("1090", "spindle speed"));
  if (speed < INT32_MIN || speed > INT32_MAX)
    throw platform::FormatError(lang::LangFormatOr("1098", "The spindle speed %1 is too large.", {std::to_string(speed)}));
  r.spindleSpeed = static_cast<int32_t>(speed);
  // Every field is read, even the ones hidden for the type, so each of them must still hold a
  // number.
  r.feedRate = FieldFloat(txtFeedrate_, lang::LangStringOr("1091", "feed rate"));
  r.plungeRate = FieldFloat(txtPlungeRate_, lang::LangStringOr("1092", "plunge rate"));
  r.coolant = chkCoolant_->isChecked();
  machining::SetToolNameText(r, txtUtName_->text().toStdString());
  r.toolType = cboTipoUt_->currentIndex();
  r.diameter = FieldFloat(txtDiametro_, lang::LangStringOr("1093", "diameter"));
  r.cornerRadius = FieldFloat(txtC_Raggio_, lang::LangStringOr("1094", "corner radius"));
  r.taperAngle = FieldFloat(txtAngolo_, lang::LangStringOr("1095", "taper angle"));
  r.flatDiameter = FieldFloat(txtDiamFlat_, lang::LangStringOr("1096", "flat diameter"));
  r.passDepth = FieldFloat(txtUtLen_, lang::LangStringOr("1097", "pass depth"));
  // The record is refused as a whole when the size check reports a problem.
  if (const std::string problem = machining::ToolRecordSizeProblem(r); !problem.empty())
    throw platform::FormatError(problem);
  return r;
}

void TfrmTool::agg_form_da_record(const machining::TToolRecord& record) {
  // Lengths and feeds are written as FormatPlainNumber gives them for the current unit.
  auto number = [this](double v) { return QString::fromStdString(machining::FormatPlainNumber(v, inches_)); };
  sedToolNum_->setValue(record.toolNumber);
  txtGiri_->setText(QString::number(record.spindleSpeed));
  txtFeedrate_->setText(number(record.feedRate));
  txtPlungeRate_->setText(number(record.plungeRate));
  chkCoolant_->setChecked(record.coolant);
  txtUtName_->setText(QString::fromStdString(machining::ToolNameText(record)));
  txtDiametro_->setText(number(record.diameter));
  txtC_Raggio_->setText(number(record.cornerRadius));
  txtAngolo_->setText(number(record.taperAngle));
  txtDiamFlat_->setText(number(record.flatDiameter));
  txtUtLen_->setText(number(record.passDepth));
  const bool known = record.toolType >= 0 && record.toolType < machining::kToolTypeCount;
  // A type outside the table leaves the box blank, and Mostra_Nasconde then keeps the fields as
  // they are. For a spherical record, the type change rewrites the radius from the diameter, so
  // the file's radius is not the one shown.
  cboTipoUt_->setCurrentIndex(known ? record.toolType : -1);
  Mostra_Nasconde(record.toolType);
}

// This is the public way to read the fields into a record; it throws as agg_record_da_form does.
machining::TToolRecord TfrmTool::ToolRecordFromFields() const { return agg_record_da_form(); }

machining::ToolShape TfrmTool::ToolShapeFromFields() const {
  // Read as the probes read them: full precision, and only the fields the type uses.
  auto value = [](const QLineEdit* field, const std::string& what) {
    // This uses StrToFloat rather than FieldFloat. Fields the type does not use keep the defaults
    // of ToolShape.
    return platform::StrToFloat(field->text().toStdString(), what);
  };
  machining::ToolShape shape;
  shape.toolType = cboTipoUt_->currentIndex();
  shape.diameter = value(txtDiametro_, lang::LangStringOr("1093", "diameter"));
  if (shape.toolType == machining::kToolBullNose) shape.cornerRadius = value(txtC_Raggio_, lang::LangStringOr("1094", "corner radius"));
  if (shape.toolType == machining::kToolConicalFlat || shape.toolType == machining::kToolConicalSpherical) {
    shape.taperAngle = value(txtAngolo_, lang::LangStringOr("1095", "taper angle"));
    shape.flatDiameter = value(txtDiamFlat_, lang::LangStringOr("1096", "flat diameter"));
  }
  return shape;
}

}  // namespace app
