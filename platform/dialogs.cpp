/*
 * Implements the dialog layer: a silent fallback that answers until an implementation is
 * installed, the conversion of the program's Windows-style filters into Qt's form, and the
 * scripted RecordingDialogs used by tests. Dialogs::OpenFile and SaveFile pass a Qt filter to the
 * implementation's OpenFileName or SaveFileName, then work out the filter index from the name that
 * comes back. The installed implementation is one pointer in a function-local static; SetDialogs
 * and ScopedDialogs replace it. RecordingDialogs records each call before answering from vectors
 * consumed at the front, with a fixed answer when a vector is empty.
 */
#include "platform/dialogs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "platform/numbers.h"
#include "platform/texts.h"

namespace platform {

namespace {

// Answers Ok only for Ok and OkCancel boxes, so a YesNo question asked before anything is
// installed comes back as Cancel. File dialogs cancel, InputBox keeps the default, ShellOpen
// reports failure, and mail reports it is not supported.
class SilentDialogs : public Dialogs {
 public:
  Answer Message(const std::string&, const std::string&, MessageKind, Buttons buttons) override {
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
  }
  std::string OpenFileName(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string SaveFileName(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string InputBox(const std::string&, const std::string&, const std::string& defaultValue) override {
    return defaultValue;
  }
  void ShellOpen(const std::string&, ShellDone done) override {
    if (done) done(false);
  }
  int SendMail(const MailMessage&) override { return kMapiNotSupported; }
  uint64_t TickCount() override { return 0; }
};

Dialogs& Silent() {
  static SilentDialogs silent;
  return silent;
}

// Returns the pointer by reference so SetDialogs can replace it; it starts at the silent instance,
// so CurrentDialogs never dereferences null.
Dialogs*& Current() {
  static Dialogs* current = &Silent();
  return current;
}

// On an empty queue this returns a value-initialised T, such as an empty string, which the file
// dialogs report as a cancel.
template <class T>
T TakeFront(std::vector<T>& queue) {
  if (queue.empty()) return {};
  T front = queue.front();
  queue.erase(queue.begin());
  return front;
}


// Always returns at least one part, and each part goes through Trim. Empty parts are kept: "a||b"
// gives "a", "", "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A file-name pattern with '*' and '?', ASCII case ignored.
bool Matches(const char* pattern, const char* name) {
  // When the pattern ends, it matches only if the name has ended too.
  if (*pattern == 0) return *name == 0;
  // A '*' first tries to match nothing, then takes one name character and tries again. For "*.qvx"
  // against "Job.QVX", the star takes "Job" and ".qvx" matches ".QVX" with case ignored.
  if (*pattern == '*') return Matches(pattern + 1, name) || (*name != 0 && Matches(pattern, name + 1));
  if (*name == 0) return false;
  const bool same = *pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                           std::tolower(static_cast<unsigned char>(*name));
  return same && Matches(pattern + 1, name + 1);
}

}  // namespace

std::vector<FileFilter> ParseWindowsFilter(const std::string& filter) {
  const std::vector<std::string> parts = Split(filter, '|');
  std::vector<FileFilter> filters;
  // Reads description and pattern list in pairs. A trailing description with no pattern part is
  // skipped: "A|*.a|B" yields only A.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f{parts[i], {}};
    for (const std::string& pattern : Split(parts[i + 1], ';'))
      if (!pattern.empty()) f.patterns.push_back(pattern);
    if (!f.patterns.empty()) filters.push_back(std::move(f));
  }
  return filters;
}

std::string QtFilterFromWindows(const std::string& filter) {
  std::string qt;
  for (const FileFilter& f : ParseWindowsFilter(filter)) {
    std::vector<std::string> patterns;
    auto add = [&](const std::string& pattern) {
      const std::string p = pattern == "*.*" ? "*" : pattern;
      if (std::find(patterns.begin(), patterns.end(), p) == patterns.end()) patterns.push_back(p);
    };
    // Lower case first: a save dialog gives a typed or proposed name the first pattern's suffix, and
    // the files we write end in lower case (job.qvx, not a second file job.QVX beside it).
    for (const std::string& p : f.patterns) add(ToLowerAscii(p));
    // Original-case patterns follow the lower-case ones and duplicates are dropped, so "*.QVX"
    // becomes "(*.qvx *.QVX)" and "*.*" becomes "(*)".
    for (const std::string& p : f.patterns) add(p);
    if (!qt.empty()) qt += ";;";
    qt += f.description + " (";
    for (size_t i = 0; i < patterns.size(); ++i) qt += (i ? " " : "") + patterns[i];
    qt += ")";
  }
  return qt;
}

int MatchingFilterIndex(const std::string& filter, const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::vector<FileFilter> filters = ParseWindowsFilter(filter);
  for (size_t i = 0; i < filters.size(); ++i)
    for (const std::string& pattern : filters[i].patterns)
      if (pattern == "*.*" || Matches(pattern.c_str(), name.c_str())) return static_cast<int>(i) + 1;
  return 0;
}

FileChoice Dialogs::OpenFile(const FileDialogRequest& request) {
  FileChoice choice{OpenFileName(request.caption, request.initialPath, QtFilterFromWindows(request.filter)), 0};
  // A chosen name that matches no filter still reports filter 1; a cancelled dialog keeps 0.
  if (!choice.path.empty()) choice.filterIndex = std::max(1, MatchingFilterIndex(request.filter, choice.path));
  return choice;
}

FileChoice Dialogs::SaveFile(const FileDialogRequest& request) {
  FileChoice choice{SaveFileName(request.caption, request.initialPath, QtFilterFromWindows(request.filter)), 0};
  if (!choice.path.empty()) {
    const int matching = MatchingFilterIndex(request.filter, choice.path);
    // A name that matches no filter, such as "job" with no suffix, keeps the index the request
    // started with, so the program can add that filter's suffix.
    choice.filterIndex = matching ? matching : request.filterIndex;
  }
  return choice;
}

Dialogs& CurrentDialogs() { return *Current(); }

// Null reinstalls the silent default instead of storing null.
void SetDialogs(Dialogs* dialogs) { Current() = dialogs ? dialogs : &Silent(); }

std::string MessageCaption(const std::string& caption, MessageKind kind, Buttons buttons) {
  if (!caption.empty()) return caption;
  // Any box with more than an OK button, or any Confirmation, gets the "Confirm" caption: a YesNo
  // error box reads "Confirm", not "Error".
  if (buttons != Buttons::Ok || kind == MessageKind::Confirmation) return Text("450", "Confirm");
  switch (kind) {
    case MessageKind::Error: return Text("1720", "Error");
    case MessageKind::Warning: return Text("1721", "Warning");
    default: return Text("1722", "Information");
  }
}

void ShowMessage(const std::string& text) {
  CurrentDialogs().Message(text, "", MessageKind::Information, Buttons::Ok);
}

void ShellOpenOrWarn(const std::string& target, const std::string& failure) {
  // The failure text is captured by value because the callback may run after this returns.
  // CurrentDialogs is looked up when the callback runs, not when the target is opened.
  CurrentDialogs().ShellOpen(target, [failure](bool opened) {
    if (!opened) CurrentDialogs().Message(failure, "", MessageKind::Warning, Buttons::Ok);
  });
}

Answer AskQuestion(const std::string& text, const std::string& caption, Buttons buttons) {
  return CurrentDialogs().Message(text, caption, MessageKind::Confirmation, buttons);
}

// The previous implementation is read before the new one is installed, so nested scopes restore in
// reverse order.
ScopedDialogs::ScopedDialogs(Dialogs* dialogs) : previous_(&CurrentDialogs()) { SetDialogs(dialogs); }
ScopedDialogs::~ScopedDialogs() { SetDialogs(previous_); }

Answer RecordingDialogs::Message(const std::string& text, const std::string& caption, MessageKind kind,
                                 Buttons buttons) {
  // Records the caption as the box would show it, so tests see the default captions too.
  messages.push_back({text, MessageCaption(caption, kind, buttons), kind, buttons});
  if (answers.empty()) return Answer::Ok;
  Answer a = answers.front();
  answers.erase(answers.begin());
  return a;
}

std::string RecordingDialogs::OpenFileName(const std::string&, const std::string&, const std::string&) {
  return TakeFront(fileNames);
}

std::string RecordingDialogs::SaveFileName(const std::string&, const std::string&, const std::string&) {
  return TakeFront(fileNames);
}

namespace {
// One index is consumed per call, even a cancelled one, which keeps the queue in step with the
// calls; a cancelled choice keeps filterIndex 0.
FileChoice Scripted(FileChoice choice, std::vector<int>& indexes) {
  if (!indexes.empty()) {
    if (!choice.path.empty()) choice.filterIndex = indexes.front();
    indexes.erase(indexes.begin());
  }
  return choice;
}
}  // namespace

FileChoice RecordingDialogs::OpenFile(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  return Scripted(Dialogs::OpenFile(request), filterIndexes);
}

FileChoice RecordingDialogs::SaveFile(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  return Scripted(Dialogs::SaveFile(request), filterIndexes);
}

bool Dialogs::ColorDialog(const std::string&, uint32_t&) { return false; }

bool RecordingDialogs::ColorDialog(const std::string& caption, uint32_t& colour) {
  colorCaptions.push_back(caption);
  if (colors.empty()) return false;
  colour = TakeFront(colors);
  return true;
}

void RecordingDialogs::ShellOpen(const std::string& target, ShellDone done) {
  opened.push_back(target);
  // A FailsLater outcome holds the callback even when it is empty; FinishShellOpens later skips
  // empty ones.
  const ShellOutcome outcome = shellOutcomes.empty() ? ShellOutcome::Opens : TakeFront(shellOutcomes);
  if (outcome == ShellOutcome::FailsLater) {
    pendingShellOpens_.push_back(std::move(done));
  } else if (done) {
    done(outcome == ShellOutcome::Opens);
  }
}

size_t RecordingDialogs::FinishShellOpens() {
  // Taken out first: an answer may open something again.
  std::vector<ShellDone> pending = std::exchange(pendingShellOpens_, {});
  // Each held callback hears false. The count returned includes empty callbacks.
  for (ShellDone& done : pending)
    if (done) done(false);
  return pending.size();
}

std::string RecordingDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                       const std::string& defaultValue) {
  // Caption and prompt are joined with "|" so a test can check both in one string.
  prompts.push_back(caption + "|" + prompt);
  return inputs.empty() ? defaultValue : TakeFront(inputs);
}

int RecordingDialogs::SendMail(const MailMessage& message) {
  mails.push_back(message);
  // With no scripted result, the mail counts as sent.
  if (mailResults.empty()) return kMapiSuccess;
  const int result = mailResults.front();
  mailResults.erase(mailResults.begin());
  return result;
}

}  // namespace platform
