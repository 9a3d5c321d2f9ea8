// Opening a document or an address through the desktop's opener, here a script in its place: the
// opener runs on its own while the event loop goes on, and its exit status says whether anything
// opened the target.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/qt_dialogs.h"
#include "scratch_dir.h"

namespace {

// Runs the event loop until `done` holds or a generous deadline passes; how many times a 10 ms timer
// fired meanwhile.
template <class Done>
int RunEventLoopUntil(Done done) {
  int ticks = 0;
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    ++ticks;
    if (done()) loop.quit();
  });
  tick.start(10);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return ticks;
}

TEST(ShellOpen, TheOpenersExitStatusIsHeardWhileTheEventLoopGoesOn) {
  testing_support::ScratchDir dir("shell");
  const std::string document = dir.Write("hlp/Velkora Tutor #1.pdf", "%PDF");
  const std::string told = dir.File("told.txt");
  // The opener takes a moment, as a viewer that starts does, and notes what it was handed.
  auto opener = [&](const std::string& name, int exitCode) {
    const std::string path = dir.Write(name, "#!/bin/sh\nsleep 0.3\nprintf '%s' \"$1\" > \"" + told +
                                                 "\"\nexit " + std::to_string(exitCode) + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  };
  const std::string address = "http://www.velkora.example/";
  const struct {
    const char* what;
    std::string opener;
    std::string target;
    bool ran;                    // the opener was handed the target
    std::optional<bool> opened;  // what the caller hears; none: nobody waits (the rendering log at the end)
  } rows[] = {
      {"a document opened", opener("opens.sh", 0), document, true, true},
      {"an address opened", opener("opens.sh", 0), address, true, true},
      {"no viewer for the document (xdg-open's 3)", opener("none.sh", 3), document, true, false},
      {"no browser for the address", opener("fails.sh", 4), address, true, false},
      {"no opener installed", dir.File("missing/xdg-open"), document, false, false},
      {"nothing to open", opener("opens.sh", 0), "", false, false},
      {"an opener nobody waits for still runs", opener("alone.sh", 0), dir.Write("velkora.log", "(EE)   x\n"), true,
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(told);
    platform::QtDialogs dialogs(row.opener);
    if (!row.opened) {
      dialogs.ShellOpen(row.target);
      RunEventLoopUntil([&] { return std::filesystem::exists(told) && !testing_support::FileText(told).empty(); });
      EXPECT_EQ(testing_support::FileText(told), row.target);
      continue;
    }
    std::optional<bool> answer;
    int answers = 0;
    dialogs.ShellOpen(row.target, [&](bool opened) {
      answer = opened;
      ++answers;
    });
    EXPECT_FALSE(row.ran && answer.has_value()) << "the call does not wait for the opener";
    const int ticks = RunEventLoopUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value()) << "the opener's end was never heard";
    EXPECT_EQ(*answer, *row.opened);
    if (row.ran) {
      EXPECT_GT(ticks, 0) << "the event loop went on while the opener ran";
      EXPECT_EQ(testing_support::FileText(told), row.target);
    } else {
      EXPECT_FALSE(std::filesystem::exists(told));
    }
    // Nothing more comes once the opener's process is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);
  }
}

}  // namespace
