/*
 * Qt versions of the program's dialogs: message boxes with button words from the language file,
 * file dialogs over Windows-style filters, and colour and input boxes. It also opens files or
 * addresses through an opener program, sends mail through xdg-email, turns exceptions into text
 * for the user, and runs every event's delivery guarded. QtDialogs keeps the opener's name and a
 * clock started at construction. Each dialog takes the active window as parent. Most calls return
 * only once the user has answered; ShellOpen with a callback returns at once and answers later
 * from the event loop.
 */
#include "platform/qt_dialogs.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/texts.h"
#include "platform/canvas.h"

namespace platform {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The program's texts break lines with CR LF; Qt's labels want a bare LF.
QString BoxText(const std::string& text) { return Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// How long the program waits for xdg-email. Some composers keep it running until the message is sent
// or dropped; the message is then on the user's screen, which is all the program asks.
constexpr int kMailWaitMs = 10000;
// How long SendMail waits for xdg-email to start before it reports that mail is not supported.
constexpr int kMailStartMs = 5000;

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
  }
  // Reached only by a value outside the four named kinds, which then gets a box without an icon.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::SaveDiscardCancel: return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
  }
  // A value outside the named sets falls back to a lone OK button.
  return QMessageBox::Ok;
}

// The buttons' words are the language's, not the toolkit's.
void NameButtons(QMessageBox& box) {
  // Each number is the key passed to Text, and the English words are its fallback; "&" marks the
  // button's keyboard accelerator.
  const struct {
    QMessageBox::StandardButton button;
    const char* number;
    const char* english;
  } names[] = {{QMessageBox::Ok, "1300", "OK"},          {QMessageBox::Cancel, "1301", "Cancel"},
               {QMessageBox::Yes, "1302", "&Yes"},       {QMessageBox::No, "1303", "&No"},
               {QMessageBox::Save, "1304", "&Save"},     {QMessageBox::Discard, "1305", "&Discard"}};
  // button() gives null for a button the box does not show, so only the shown buttons are renamed.
  for (const auto& name : names)
    if (QAbstractButton* button = box.button(name.button)) button->setText(Q(Text(name.number, name.english)));
}

// Closing the box with its title bar counts as the gentlest answer the box offers.
Answer AnswerOf(int pressed, Buttons buttons) {
  // Save reads as Yes and Discard as No, so a SaveDiscardCancel box answers in the same three
  // words as YesNoCancel.
  switch (pressed) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes:
    case QMessageBox::Save: return Answer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
  }
  // Reached when the value matches none of the buttons: an Ok box then answers Ok, YesNo answers
  // No, and the other sets answer Cancel.
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
  }
}

}  // namespace

// TickCount counts milliseconds from this start.
QtDialogs::QtDialogs(std::string opener) : opener_(std::move(opener)) { clock_.start(); }

Answer QtDialogs::Message(const std::string& text, const std::string& caption, MessageKind kind,
                          Buttons buttons) {
  QMessageBox box(IconOf(kind), Q(MessageCaption(caption, kind, buttons)), BoxText(text),
                  ButtonsOf(buttons), QApplication::activeWindow());
  NameButtons(box);
  // exec blocks in a nested event loop until the box is answered or closed.
  return AnswerOf(box.exec(), buttons);
}

std::string QtDialogs::OpenFileName(const std::string& caption, const std::string& dir,
                                    const std::string& filter) {
  // Qt gives an empty path when the user cancels, so callers get an empty string.
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), Q(caption), Q(dir), Q(filter)).toStdString();
}

std::string QtDialogs::SaveFileName(const std::string& caption, const std::string& dir,
                                    const std::string& filter) {
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), Q(caption), Q(dir), Q(filter)).toStdString();
}

namespace {

// Runs a file dialog over the request's filter; the index is the chosen filter's place in it.
FileChoice RunFileDialog(const FileDialogRequest& request, bool save) {
  // filterIndex is 1-based. With filters "A;;B", index 2 preselects "B" and index 0 is clamped to
  // "A"; index 5 finds no entry, and value() then gives an empty string.
  const QStringList filters = Q(QtFilterFromWindows(request.filter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  QString selected = filters.value(std::max(0, request.filterIndex - 1));
  // Joined again so that the dialog gets the list without the empty parts that split dropped.
  const QString filter = filters.join(QStringLiteral(";;"));
  QWidget* parent = QApplication::activeWindow();
  const QString path =
      save ? QFileDialog::getSaveFileName(parent, Q(request.caption), Q(request.initialPath), filter, &selected,
                                          QFileDialog::DontConfirmOverwrite)
           : QFileDialog::getOpenFileName(parent, Q(request.caption), Q(request.initialPath), filter, &selected);
  // A cancelled dialog gives an empty choice.
  if (path.isEmpty()) return {};
  // If the user's filter is found, its 0-based place becomes 1-based (the second filter gives 2);
  // otherwise the index comes from matching the path against the request's filter, and it is at
  // least 1.
  const int index = static_cast<int>(filters.indexOf(selected));
  return {path.toStdString(), index >= 0 ? index + 1 : std::max(1, MatchingFilterIndex(request.filter, path.toStdString()))};
}

}  // namespace

FileChoice QtDialogs::OpenFile(const FileDialogRequest& request) { return RunFileDialog(request, false); }

FileChoice QtDialogs::SaveFile(const FileDialogRequest& request) { return RunFileDialog(request, true); }

// An existing file becomes its absolute path; anything else is read as user input for a URL and
// fully encoded. An empty target or an invalid URL gives an empty argument.
QString ShellOpenArgument(const std::string& target) {
  if (target.empty()) return {};
  const QFileInfo info(Q(target));
  // An absolute path: a name starting with "-" cannot pass for an option.
  if (info.exists()) return info.absoluteFilePath();
  const QUrl url = QUrl::fromUserInput(Q(target));
  return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

void QtDialogs::ShellOpen(const std::string& target, ShellDone done) {
  const QString argument = ShellOpenArgument(target);
  // Nothing to open: a waiting caller is told of the failure at once.
  if (argument.isEmpty()) {
    if (done) done(false);
    return;
  }
  const QString program = Q(opener_);
  if (!done) {
    // Without a callback the outcome is never looked at.
    QProcess::startDetached(program, {argument});
    return;
  }
  // The opener may run as long as the application it starts: its end is heard from the event loop,
  // which goes on meanwhile. Without a parent it outlives the window that asked, and deletes itself.
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments({argument});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // Shared by both connected lambdas. std::exchange empties it on the first call, so the callback
  // runs at most once.
  auto answer = std::make_shared<ShellDone>(std::move(done));
  auto tell = [process, answer](bool opened) {
    // deleteLater, not delete, because tell runs inside the process's own signal.
    process->deleteLater();
    // Once: a failed start and a crash are also told as a finish.
    if (ShellDone told = std::exchange(*answer, {})) told(opened);
  };
  // Only a normal exit with code 0 counts as opened.
  QObject::connect(process, &QProcess::finished, process, [tell](int exitCode, QProcess::ExitStatus status) {
    RunGuarded([&] { tell(status == QProcess::NormalExit && exitCode == 0); });
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [tell](QProcess::ProcessError error) {
    // A failed start brings no finished signal, so it is told here; other errors end in finished.
    if (error == QProcess::FailedToStart) RunGuarded([&] { tell(false); });
  });
  process->start();
}

bool QtDialogs::ColorDialog(const std::string& caption, uint32_t& colour) {
  const QColor chosen = QColorDialog::getColor(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)),
                                               QApplication::activeWindow(), Q(caption));
  // A cancelled dialog gives an invalid colour, and `colour` is then left as it was.
  if (!chosen.isValid()) return false;
  colour = RGBColor(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
  return true;
}

std::string QtDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                const std::string& defaultValue) {
  QInputDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(Q(caption));
  dialog.setLabelText(Q(prompt));
  dialog.setTextValue(Q(defaultValue));
  dialog.setOkButtonText(Q(Text("1300", "OK")));
  dialog.setCancelButtonText(Q(Text("1301", "Cancel")));
  // A cancelled box gives the default back, just as an accepted box whose text was not changed.
  return dialog.exec() == QDialog::Accepted ? dialog.textValue().toStdString() : defaultValue;
}

QStringList XdgEmailArguments(const MailMessage& message) {
  // Options appear only for fields that are set. The recipient comes last as the one plain
  // argument, and the body gets the same CR LF to LF change as the message boxes.
  QStringList arguments{QStringLiteral("--utf8")};
  if (!message.subject.empty()) arguments << QStringLiteral("--subject") << Q(message.subject);
  if (!message.body.empty()) arguments << QStringLiteral("--body") << BoxText(message.body);
  if (!message.attachment.empty()) arguments << QStringLiteral("--attach") << Q(message.attachment);
  if (!message.recipientAddress.empty()) arguments << Q(message.recipientAddress);
  return arguments;
}

// Maps xdg-email's exit codes onto the MAPI result codes the callers expect; any code not listed
// counts as a plain failure.
int XdgEmailResult(int exitCode) {
  switch (exitCode) {
    case 0: return kMapiSuccess;
    case 2: return kMapiAttachmentNotFound;
    case 3: return kMapiNotSupported;  // no mail program found
    case 5: return kMapiAttachmentOpenFailure;
    default: return kMapiFailure;
  }
}

int QtDialogs::SendMail(const MailMessage& message) {
  auto* process = new QProcess;
  process->setProgram(QStringLiteral("xdg-email"));
  process->setArguments(XdgEmailArguments(message));
  process->setStandardInputFile(QProcess::nullDevice());
  process->start();
  // This also fails when xdg-email cannot be found or run.
  if (!process->waitForStarted(kMailStartMs)) {
    delete process;
    return kMapiNotSupported;
  }
  // The process may already have finished; only a running one is waited for.
  if (process->state() == QProcess::Running) {
    // The window goes on painting, but takes no input until the mail program has answered.
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kMailWaitMs, &loop, &QEventLoop::quit);
    // The loop ends when the process finishes or after kMailWaitMs, whichever comes first.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // Still running after the wait: counted as sent, and the process deletes itself once it ends.
  if (process->state() != QProcess::NotRunning) {
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return kMapiSuccess;
  }
  // A crash is a failure whatever the exit code.
  const int result = process->exitStatus() == QProcess::NormalExit ? XdgEmailResult(process->exitCode()) : kMapiFailure;
  delete process;
  return result;
}

uint64_t QtDialogs::TickCount() { return static_cast<uint64_t>(clock_.elapsed()); }

std::string ExceptionText(const std::exception& error) {
  // The library's own words ("std::bad_alloc") tell a user nothing.
  if (dynamic_cast<const std::bad_alloc*>(&error))
    return Text("1780", "There is not enough memory to finish this work.");
  // A bad_alloc gets the translated out-of-memory text; any other exception gets its own what(),
  // or "Unknown error" when that is empty.
  std::string text = error.what();
  return text.empty() ? Text("1306", "Unknown error") : text;
}

void ShowException(const std::exception& error) {
  CurrentDialogs().Message(ExceptionText(error), "", MessageKind::Error, Buttons::Ok);
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  // handled is set only when QApplication::notify returns; otherwise it stays false.
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace platform
