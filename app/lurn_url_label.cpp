/*
 * Makes a label act as a hyperlink. Each URL setter stores its part in target_ and calls
 * TargetChanged, which refreshes the tooltip from the full URL. Entering and leaving change the
 * colour and the underline only while DetectMouse is on, and a left-button release inside the
 * label opens the full URL through the desktop.
 */
#include "app/lurn_url_label.h"

#include <QFontDatabase>
#include <QMouseEvent>

#include "lang/lang.h"
#include "platform/dialogs.h"

namespace app {
namespace {

QColor Q(platform::TColor color) {
  // The colour is first passed through ColorToRGB, then split into its red, green and blue parts.
  const platform::TColor c = platform::ColorToRGB(color);
  return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

TLurnUrlLabel::TLurnUrlLabel(QWidget* parent) : QLabel(parent) {
  QFont f = font();
  // Tahoma where it is installed, otherwise Arial.
  f.setFamily(QFontDatabase::families().contains(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                                            : QStringLiteral("Arial"));
  setFont(f);
  // The label starts in the inactive colour, and TargetChanged sets the first tooltip.
  SetFontColor(inactiveColor_);
  setCursor(Qt::PointingHandCursor);
  TargetChanged();
}

// Read back from the palette, so it is whichever of the two colours was set last.
platform::TColor TLurnUrlLabel::FontColor() const {
  const QColor c = palette().color(QPalette::WindowText);
  return platform::RGBColor(c.red(), c.green(), c.blue());
}

void TLurnUrlLabel::SetFontColor(platform::TColor color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Q(color));
  setPalette(p);
}

void TLurnUrlLabel::SetUnderline(bool on) {
  QFont f = font();
  f.setUnderline(on);
  setFont(f);
}

void TLurnUrlLabel::SetPlainStyle(bool underline) {
  QFont f = font();
  f.setBold(false);
  f.setItalic(false);
  f.setStrikeOut(false);
  f.setUnderline(underline);
  setFont(f);
}

void TLurnUrlLabel::SetBcc(const QString& bcc) {
  target_.Bcc = S(bcc);
  TargetChanged();
}

void TLurnUrlLabel::SetCc(const QString& cc) {
  target_.Cc = S(cc);
  TargetChanged();
}

void TLurnUrlLabel::SetCustomURLType(const QString& prefix) {
  target_.CustomUrlType = S(prefix);
  TargetChanged();
}

QStringList TLurnUrlLabel::MailBody() const {
  QStringList lines;
  for (const std::string& line : target_.MailBody) lines << QString::fromStdString(line);
  return lines;
}

void TLurnUrlLabel::SetMailBody(const QStringList& lines) {
  target_.MailBody.clear();
  for (const QString& line : lines) target_.MailBody.push_back(S(line));
  TargetChanged();
}

void TLurnUrlLabel::SetMailSubject(const QString& subject) {
  target_.MailSubject = S(subject);
  TargetChanged();
}

void TLurnUrlLabel::SetURLType(TUrlType type) {
  target_.UrlType = type;
  TargetChanged();
}

void TLurnUrlLabel::SetURL(const QString& url) {
  target_.Url = S(url);
  TargetChanged();
}

void TLurnUrlLabel::TargetChanged() {
  // With hints off, a tooltip set by other code is left alone.
  if (showUrlHint_) setToolTip(GetFullURL());
}

void TLurnUrlLabel::SetDetectMouse(bool on) {
  detectMouse_ = on;
  // With mouse detection off the underline stays on for good; with it on, the label is underlined
  // only while the mouse is over it.
  SetUnderline(!on);
}

void TLurnUrlLabel::SetShowUrlHint(bool on) {
  showUrlHint_ = on;
  // Turning hints off clears the tooltip only if it still shows the URL, so a custom tooltip
  // survives.
  if (on)
    setToolTip(GetFullURL());
  else if (toolTip() == GetFullURL())
    setToolTip(QString());
}

void TLurnUrlLabel::Click() {
  const std::string url = target_.FullUrl();
  platform::ShellOpenOrWarn(url, lang::LangFormatOr("1851", "The link %1 could not be opened.", {url}));
}

void TLurnUrlLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  if (detectMouse_) {
    SetFontColor(activeColor_);
    // On leave, SetPlainStyle(false) takes off the underline together with any bold, italic or
    // strikeout style.
    if (underlineOnEnter_) SetPlainStyle(true);
  }
  emit MouseEnter();
}

void TLurnUrlLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  if (detectMouse_) {
    SetFontColor(inactiveColor_);
    SetPlainStyle(false);
  }
  emit MouseLeave();
}

void TLurnUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The click opens the URL only if the release happens over the label, so moving off before
  // releasing cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

}  // namespace app
