/*
 * Draws menus, menu bars and toolbar grips in a flat look by routing Qt's style calls through
 * FlatMenuStyle, which reads its colours, font, icon-column width and switches back from the
 * owning TFlatMenu on every call. TFlatMenu holds that state and, while active, puts the style on
 * the window's menu bars, menus and toolbars. It also watches them so that submenus attached later
 * get the style when their parent paints. The style's metrics and painting work as a pair:
 * sizeFromContents reserves the same margins that DrawMenuItem paints into. Deactivating,
 * including in the destructor, hands every still-styled widget back to the application style.
 */
#include "app/flat_menu.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <algorithm>

#include "platform/numbers.h"

namespace app {
namespace {

// The colour goes through platform::ColorToRGB before its channels are read, so only the converted
// value's red, green and blue reach Qt.
QColor Q(TColor color) {
  const TColor c = platform::ColorToRGB(color);
  return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// Every pixel of an image passed through `map`, transparency kept. A conversion memory cannot hold
// comes back null, with no rows to walk: the item is then drawn without its image (these run while
// the menu paints, where an error told would come back with every paint).
template <class F>
QImage MapPixels(const QImage& source, F map) {
  // The copy is converted to 32-bit ARGB, so each scan line can be walked as QRgb words whatever
  // the source format was.
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QColor mapped = Q(map(platform::RGBColor(qRed(line[x]), qGreen(line[x]), qBlue(line[x]))));
      line[x] = qRgba(mapped.red(), mapped.green(), mapped.blue(), qAlpha(line[x]));
    }
  }
  return image;
}

// The image's shape in one colour.
QImage Silhouette(const QImage& source, QColor color) {
  // Only the alpha channel of each pixel survives, so anti-aliased edges keep their softness in
  // the flat colour.
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgba(color.red(), color.green(), color.blue(), qAlpha(line[x]));
  }
  return image;
}

// A tick of five strokes: the short leg two pixels thick, the long one three, in a box 7 x 7.
void DrawTick(QPainter* painter, QPoint origin) {
  // The pen is left black for the caller, which wraps this call in save and restore.
  painter->setPen(QPen(Qt::black, 1));
  // Each stroke is the one above moved down one pixel: (0,2)-(2,4) and (0,3)-(2,5) for the short
  // leg, then (2,4)-(6,0) down to (2,6)-(6,2) for the long one, so rows 0 to 6 and columns 0 to 6
  // are used.
  for (int i = 0; i < 2; ++i) painter->drawLine(origin + QPoint(0, 2 + i), origin + QPoint(2, 4 + i));
  for (int i = 0; i < 3; ++i) painter->drawLine(origin + QPoint(2, 4 + i), origin + QPoint(6, i));
}

void DrawSubmenuArrow(QPainter* painter, const QRect& item, bool rightToLeft, QColor color) {
  // The triangle is 8 pixels tall and 4 wide, with its tip 6 pixels in from the item's outer edge,
  // mirrored for right-to-left layouts.
  const int size = 4, midY = item.top() + item.height() / 2;
  QPainterPath arrow;
  if (rightToLeft) {
    const int x = item.left() + 6;
    arrow.moveTo(x, midY);
    arrow.lineTo(x + size, midY - size);
    arrow.lineTo(x + size, midY + size);
  } else {
    const int x = item.right() - 6;
    arrow.moveTo(x, midY);
    arrow.lineTo(x - size, midY - size);
    arrow.lineTo(x - size, midY + size);
  }
  arrow.closeSubpath();
  painter->fillPath(arrow, color);
}

// Caption and shortcut of a menu item's text.
std::pair<QString, QString> SplitItemText(const QString& text) {
  // Only the first tab splits the text, so any later tabs stay in the shortcut. For example,
  // "Open\tCtrl+O" gives "Open" and "Ctrl+O", and text with no tab gives an empty shortcut.
  const int tab = text.indexOf(QLatin1Char('\t'));
  if (tab < 0) return {text, QString()};
  return {text.left(tab), text.mid(tab + 1)};
}

}  // namespace

// ---- FlatMenuStyle ----

FlatMenuStyle::FlatMenuStyle(const TFlatMenu* owner) : QProxyStyle(), owner_(owner) {}

// A panel width of 2 matches the two one-pixel rings that PE_FrameMenu draws when borders are
// flat. With no horizontal margin, the item backgrounds and icon column reach the frame.
int FlatMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_MenuPanelWidth: return owner_->FlatBorders() ? 2 : QProxyStyle::pixelMetric(metric, option, widget);
    case PM_MenuHMargin: return 0;
    case PM_MenuVMargin: return 1;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

// With an icon column of 24, a 100-pixel caption and no shortcut or image, the width is 100 + 24 +
// 15 = 139. With a 13-pixel text height, the height is 13 + Round(9.75) = 23, and a 16-pixel image
// only raises that to max(23, 20) = 23.
QSize FlatMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (type != CT_MenuItem || !item) return QProxyStyle::sizeFromContents(type, option, size, widget);
  const int iconWidth = owner_->IconWidth();
  // A separator is 4 pixels tall, with just enough width for the column and the 8-pixel gap before
  // its line.
  if (item->menuItemType == QStyleOptionMenuItem::Separator) return QSize(iconWidth + 10, 4);
  const QFontMetrics metrics(owner_->Font());
  const auto [caption, shortcut] = SplitItemText(item->text);
  // Adding "WWW" between caption and shortcut keeps a gap of that width when the shortcut is
  // right-aligned in the same rectangle.
  const QString text = shortcut.isEmpty() ? caption : caption + QStringLiteral("WWW") + shortcut;
  const int iconSize = pixelMetric(PM_SmallIconSize, option, widget);
  const QSize image = item->icon.isNull() ? QSize() : item->icon.actualSize(QSize(iconSize, iconSize));
  // The caption is painted 5 pixels past the icon column and ends 10 before the edge: measure that
  // room, or the last letter of the longest caption is cut off.
  int width = metrics.horizontalAdvance(text) + std::max(image.width(), iconWidth) + 15;
  // One ampersand marks the mnemonic and is not drawn under Qt::TextShowMnemonic, so its advance
  // is taken back.
  if (text.contains(QLatin1Char('&'))) width -= metrics.horizontalAdvance(QLatin1Char('&'));
  // Room for the submenu arrow, which the system would reserve.
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) width += 12;
  const int textHeight = metrics.height();
  int height = textHeight + static_cast<int>(platform::Round(0.75 * textHeight));
  if (!image.isEmpty()) height = std::max(height, image.height() + 4);
  return QSize(width, height);
}

// Both paths paint the icon column on the leading side, mirrored in right-to-left layouts. The
// gradient path needs Gradient() and a Deep palette; otherwise the flat fill is used.
void FlatMenuStyle::FillItemBackground(QPainter* painter, const QRect& rect, bool rightToLeft,
                                       const FlatMenuColors& colors) const {
  const int iconWidth = owner_->IconWidth();
  if (owner_->Gradient() && colors.Deep) {
    for (int column = 0; column < rect.width(); ++column) {
      // The column count starts at the icon-column edge on either side, so the gradient always
      // starts from the column.
      const int x = rightToLeft ? rect.right() - column : rect.left() + column;
      const TColor shade = NearestColor(Lighten(colors.IconColumn, GradientStep(column, iconWidth)),
                                        owner_->DisplayDepth());
      painter->fillRect(x, rect.top(), 1, rect.height(), Q(shade));
    }
    return;
  }
  // The column strip is clipped to the rectangle's width, so a rectangle narrower than the icon
  // column is filled once without spilling over.
  painter->fillRect(rect, Q(colors.Item));
  const int columnLeft = rightToLeft ? rect.right() - iconWidth + 1 : rect.left();
  painter->fillRect(columnLeft, rect.top(), std::min(iconWidth, rect.width()), rect.height(), Q(colors.IconColumn));
}

void FlatMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  switch (element) {
    case PE_PanelMenu: {
      const FlatMenuColors colors = owner_->WorkingColors();
      const int frame = pixelMetric(PM_MenuPanelWidth, option, widget);
      // The icon column runs on under the items, from the frame's inner edge.
      const bool rtl = option->direction == Qt::RightToLeft;
      QRect inner = option->rect.adjusted(frame, 0, -frame, 0);
      // The whole panel gets the item colour first, so the frame strip around the inner area has a
      // defined colour.
      painter->fillRect(option->rect, Q(colors.Item));
      FillItemBackground(painter, inner, rtl, colors);
      return;
    }
    case PE_FrameMenu: {
      // Without flat borders the call falls through to the base style's frame.
      if (!owner_->FlatBorders()) break;
      const FlatMenuColors colors = owner_->WorkingColors();
      const QRect r = option->rect;
      painter->save();
      painter->setPen(Q(colors.MenuBorder));
      painter->drawRect(r.adjusted(0, 0, -1, -1));
      // The inner ring hides the system's 3D edge: icon-column colour beside the column, item colour elsewhere.
      const QRect ring = r.adjusted(1, 1, -2, -2);
      painter->setPen(Q(colors.Item));
      // The inner ring is drawn whole in the item colour, then the column-side edge and the part
      // of the top and bottom edges over the column are redrawn in the column colour.
      painter->drawRect(ring);
      painter->setPen(Q(colors.IconColumn));
      const bool rtl = option->direction == Qt::RightToLeft;
      const int columnEnd = std::min(owner_->IconWidth(), ring.width());
      if (rtl) {
        painter->drawLine(ring.right(), ring.top(), ring.right(), ring.bottom());
        painter->drawLine(ring.right() - columnEnd, ring.top(), ring.right(), ring.top());
        painter->drawLine(ring.right() - columnEnd, ring.bottom(), ring.right(), ring.bottom());
      } else {
        painter->drawLine(ring.left(), ring.top(), ring.left(), ring.bottom());
        painter->drawLine(ring.left(), ring.top(), ring.left() + columnEnd, ring.top());
        painter->drawLine(ring.left(), ring.bottom(), ring.left() + columnEnd, ring.bottom());
      }
      painter->restore();
      return;
    }
    case PE_PanelMenuBar:
      painter->fillRect(option->rect, Q(owner_->WorkingColors().MenuBar));
      return;
    case PE_IndicatorToolBarHandle: {
      // The grip: every other row of a three-pixel strip, over fifteen rows.
      const QRect r = option->rect;
      painter->fillRect(r, Q(platform::SysColor(15)));
      const QColor separator = Q(owner_->WorkingColors().Separator);
      // Marks fall at 5, 7, ..., 19 pixels below the top and stop once they reach 5 pixels from
      // the bottom. A handle with top 0 and bottom 19 gets marks at 5, 7, 9, 11 and 13 only.
      for (int row = 0; row < 15; row += 2) {
        const int y = r.top() + 5 + row;
        if (y >= r.bottom() - 5) break;
        painter->fillRect(r.left() + 5, y, 3, 1, separator);
      }
      return;
    }
    default: break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FlatMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  switch (element) {
    case CE_MenuItem: DrawMenuItem(option, painter, widget); return;
    case CE_MenuBarItem: DrawMenuBarItem(option, painter, widget); return;
    case CE_MenuBarEmptyArea: painter->fillRect(option->rect, Q(owner_->WorkingColors().MenuBar)); return;
    // Empty menu space gets the same background as an item, so the icon column and gradient
    // continue to the bottom.
    case CE_MenuEmptyArea:
      FillItemBackground(painter, option->rect, option->direction == Qt::RightToLeft, owner_->WorkingColors());
      return;
    default: QProxyStyle::drawControl(element, option, painter, widget);
  }
}

void FlatMenuStyle::DrawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (!item) return QProxyStyle::drawControl(CE_MenuItem, option, painter, widget);
  const FlatMenuColors colors = owner_->WorkingColors();
  const int depth = owner_->DisplayDepth();
  const bool rtl = item->direction == Qt::RightToLeft;
  const bool enabled = item->state & State_Enabled;
  // Highlighting is shown only when the owner's DrawSelect() allows it; otherwise a hovered item
  // draws like an unhovered one.
  const bool selected = (item->state & State_Selected) && owner_->DrawSelect();
  const bool flat = owner_->FlatBorders();
  const int iconWidth = owner_->IconWidth();
  const QRect r = item->rect;
  const QRect column(rtl ? r.right() - iconWidth + 1 : r.left(), r.top(), iconWidth, r.height());

  painter->save();
  // The background is painted before anything else, so selection, check box, image and text all
  // lie on top of it.
  FillItemBackground(painter, r, rtl, colors);

  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    // The separator line starts 8 pixels past the icon column and runs to the far edge, and the
    // method returns before any text or image work.
    const int y = r.top() + r.height() / 2;
    painter->setPen(Q(colors.Separator));
    if (rtl)
      painter->drawLine(r.left(), y, column.left() - 8, y);
    else
      painter->drawLine(column.right() + 8, y, r.right(), y);
    painter->restore();
    return;
  }

  if (selected && enabled) {
    painter->fillRect(r, Q(colors.Selection));
    painter->setPen(Q(colors.SelectionFrame));
    painter->setBrush(Qt::NoBrush);
    // With flat borders the frame's right edge is pulled in one more pixel.
    painter->drawRect(r.adjusted(0, 0, flat ? -2 : -1, -1));
  }

  // The image and where it goes: centred in the column when narrower, 4 pixels below the top.
  const int iconSize = pixelMetric(PM_SmallIconSize, option, widget);
  const bool hasImage = !item->icon.isNull();
  const QSize imageSize = hasImage ? item->icon.actualSize(QSize(iconSize, iconSize)) : QSize();
  // An icon column of 24 with a 16-pixel image gives an offset of (24 - 16) / 2 = 4. An image as
  // wide as the column or wider sits 2 pixels in from the column's outer edge.
  const int imageX = imageSize.width() < iconWidth ? column.left() + (iconWidth - imageSize.width()) / 2
                     : rtl                         ? column.right() - 1 - imageSize.width()
                                                   : column.left() + 2;
  const QPoint imageAt(imageX, r.top() + 4);

  const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
  if (checked) {
    const QColor area = Q(selected ? colors.CheckedAreaSelected : colors.CheckedArea);
    // The box side is the smaller of column width and item height less 6, but never below 6; a
    // 24-pixel column in a 23-pixel item gives 17.
    const int side = std::max(std::min(iconWidth, r.height()) - 6, 6);
    // With an image, the box surrounds it with 2 pixels of margin on top and left and 1 on right
    // and bottom. Without one, it is centred in the column.
    QRect box = hasImage ? QRect(imageAt, imageSize).adjusted(-2, -2, 1, 1)
                         : QRect(column.left() + (iconWidth - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    // Antialiasing is switched off so the box edges fall on whole pixels; the painter's restore at
    // the end brings the earlier hint back.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(area);
    if (item->checkType == QStyleOptionMenuItem::Exclusive) {
      painter->setPen(Q(colors.SelectionFrame));
      // Exclusive items get a rounded frame around an image, or a filled circle when there is no
      // image.
      if (hasImage)
        painter->drawRoundedRect(box, 6, 6);
      else
        painter->drawEllipse(box);
    } else {
      painter->setPen(Q(hasImage ? colors.SelectionFrame : colors.Checked));
      painter->drawRect(box);
      // The 7 x 7 tick is centred in the box: a side of 17 puts it (17 - 7) / 2 + 1 = 6 pixels in
      // from the box's corner.
      if (!hasImage) DrawTick(painter, box.topLeft() + QPoint((side - 7) / 2 + 1, (side - 7) / 2 + 1));
    }
    painter->setBrush(Qt::NoBrush);
  }

  if (hasImage) {
    const QImage image = item->icon.pixmap(imageSize).toImage();
    // Disabled items show a greyed copy, and selected unchecked ones a dark silhouette below and
    // right of the image. Unselected items in a Deep palette show a lightened copy. In every other
    // case the image is drawn unchanged.
    if (!enabled) {
      painter->drawImage(imageAt, MapPixels(image, [depth](TColor c) { return NearestColor(Grey(c, 50), depth); }));
    } else if (selected && !checked) {
      painter->drawImage(imageAt + QPoint(1, 1), Silhouette(image, Q(NearestColor(Darken(colors.Selection, 50), depth))));
      // The silhouette and image are 2 pixels apart diagonally, and the image is drawn last so it
      // sits on its own shadow.
      painter->drawImage(imageAt - QPoint(1, 1), image);
    } else if (!selected && colors.Deep) {
      painter->drawImage(imageAt, MapPixels(image, [depth](TColor c) { return NearestColor(Lighten(c, 30), depth); }));
    } else {
      painter->drawImage(imageAt, image);
    }
  }

  // Caption and shortcut, vertically centred on the height of a line of text.
  const QFont font = owner_->Font();
  painter->setFont(font);
  const QFontMetrics metrics(font);
  const auto [caption, shortcut] = SplitItemText(item->text);
  const TColor textColor = !enabled ? colors.Disabled : selected ? colors.SelectionText : colors.Font;
  const int textTop = r.top() + (r.height() - metrics.height()) / 2;
  // The text rectangle begins 5 pixels past the icon column and ends 10 before the outer edge, the
  // margins sizeFromContents reserves.
  const QRect textRect = rtl ? QRect(r.left() + 10, textTop, column.left() - 5 - (r.left() + 10), metrics.height())
                             : QRect(column.right() + 1 + 5, textTop, r.right() - 10 - (column.right() + 5), metrics.height());
  const int align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
  if (enabled && item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
    // A soft halo in the colours under the caption.
    const TColor under = selected ? colors.Selection
                         : (owner_->Gradient() && colors.Deep)
                             ? NearestColor(Lighten(colors.IconColumn, GradientStep(textRect.left() - r.left(), iconWidth)), depth)
                             : colors.Item;
    painter->setPen(Q(under));
    // Drawing the caption at four one-pixel offsets before the real caption leaves a one-pixel
    // outline around it.
    for (QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
      painter->drawText(textRect.translated(offset), align, caption);
  }
  painter->setPen(Q(textColor));
  painter->drawText(textRect, align, caption);
  if (!shortcut.isEmpty()) {
    painter->setPen(Q(colors.Deep ? NearestColor(Lighten(textColor, 40), depth) : textColor));
    // The shortcut shares the caption's rectangle but is aligned to the opposite side, without
    // mnemonic handling.
    painter->drawText(textRect, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
  }
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) DrawSubmenuArrow(painter, r, rtl, Q(textColor));
  painter->restore();
}

void FlatMenuStyle::DrawMenuBarItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (!item) return QProxyStyle::drawControl(CE_MenuBarItem, option, painter, widget);
  const FlatMenuColors colors = owner_->WorkingColors();
  const QRect r = item->rect;
  const bool enabled = item->state & State_Enabled;
  // A pressed (sunken) bar item counts as selected too, but only when enabled and when the owner
  // allows highlighting.
  const bool selected = (item->state & (State_Selected | State_Sunken)) && owner_->DrawSelect() && enabled;
  painter->save();
  painter->fillRect(r, Q(colors.MenuBar));
  if (selected) {
    // A raised box in the icon-column colour with a shadow edge.
    const QRect box = r.adjusted(0, 0, -2, -2);
    painter->fillRect(box, Q(colors.IconColumn));
    painter->setPen(Q(colors.MenuShadow));
    // The shadow lines start 2 pixels in from the box's top and left corners, so the shadow
    // appears offset down and right.
    painter->drawLine(box.right() + 1, box.top() + 2, box.right() + 1, box.bottom() + 1);
    painter->drawLine(box.left() + 2, box.bottom() + 1, box.right() + 1, box.bottom() + 1);
    painter->setPen(Q(colors.MenuBorder));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
  }
  painter->setFont(owner_->Font());
  painter->setPen(Q(enabled ? colors.Font : colors.Disabled));
  painter->drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
  painter->restore();
}

// ---- TFlatMenu ----

TFlatMenu::TFlatMenu(QWidget* window) : QObject(window), window_(window), style_(new FlatMenuStyle(this)) {
  // Parenting the style to this object deletes it together with the TFlatMenu, which is itself
  // owned by the window.
  style_->setParent(this);
}

// Deactivating here returns each still-styled widget to the application style before the style
// object is destroyed.
TFlatMenu::~TFlatMenu() { SetActive(false); }

QFont TFlatMenu::Font() const {
  // A font set through this object is used only while system colours are off; otherwise the
  // application's menu font is taken.
  if (fontSet_ && !properties_.UseSystemColors) return font_;
  QFont font = QApplication::font("QMenu");
  // One named family is swapped for another in the system menu font.
  if (font.family() == QLatin1String("MS Sans Serif")) font.setFamily(QStringLiteral("Tahoma"));
  return font;
}

int TFlatMenu::DisplayDepth() const {
  // A positive depth set on this object wins; otherwise the primary screen's depth is used, or 32
  // when there is no screen.
  if (depth_ > 0) return depth_;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 32;
}

FlatMenuColors TFlatMenu::WorkingColors() const { return app::WorkingColors(properties_, DisplayDepth()); }

void TFlatMenu::SetActive(bool on) {
  // Repeating the current state does nothing, so widgets are not taken twice.
  if (on == active_) return;
  active_ = on;
  if (on) {
    if (!window_) return;
    // findChildren searches all descendants, so nested menus and toolbars are taken as well as
    // top-level ones.
    for (QMenuBar* bar : window_->findChildren<QMenuBar*>()) Take(bar);
    for (QMenu* menu : window_->findChildren<QMenu*>()) Take(menu);
    for (QToolBar* bar : window_->findChildren<QToolBar*>()) Take(bar);
    return;
  }
  for (const QPointer<QWidget>& widget : taken_) {
    // Widgets already destroyed leave a null QPointer and are skipped. So is any widget whose
    // style was changed since it was taken.
    if (!widget || widget->style() != style_) continue;
    widget->removeEventFilter(this);
    // Setting a null style returns the widget to the application style.
    widget->setStyle(nullptr);
  }
  taken_.clear();
}

void TFlatMenu::Take(QWidget* widget) {
  // Returning early for widgets already styled keeps each widget to one taken_ entry and one
  // event-filter installation.
  if (widget->style() == style_) return;
  // A widget that was given a style of its own keeps it unless told otherwise.
  if (widget->testAttribute(Qt::WA_SetStyle) && !overrideOwnerDraw_) return;
  widget->setStyle(style_);
  widget->installEventFilter(this);
  taken_.emplace_back(widget);
}

void TFlatMenu::TakeSubmenus(const QWidget* menu) {
  // Only the direct submenus of this menu's actions are taken; deeper ones are taken when those
  // submenus paint.
  for (QAction* action : menu->actions())
    if (QMenu* submenu = action->menu()) Take(submenu);
}

bool TFlatMenu::eventFilter(QObject* watched, QEvent* event) {
  // Submenus added after activation are taken as soon as their parent paints.
  if (active_ && event->type() == QEvent::Paint)
    if (qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched)) TakeSubmenus(static_cast<QWidget*>(watched));
  // The paint event is passed on unchanged, so the menu still paints itself, now through the newly
  // applied style.
  return QObject::eventFilter(watched, event);
}

}  // namespace app
