#include "platform/drawing_threads.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "limited_child.h"

namespace platform {
namespace {

// In a child process: with the drawing threads started, an address-space limit that leaves no room
// for one more thread's stack does not stop Qt's drawing, which splits large fills and image draws
// over its thread pool and waits for the parts.
TEST(DrawingThreads, DrawingNeedsNoNewThreadOnceTheyRun) {
  EXPECT_CHILD_PASSES([] {
    if (!StartDrawingThreads()) testing_support::EndChild("the drawing threads did not start");
    QImage target(2000, 2000, QImage::Format_RGB32);
    target.fill(Qt::white);
    QImage source(2000, 2000, QImage::Format_ARGB32);
    source.fill(QColor(0, 0, 255, 255));
    if (!testing_support::LimitAddressSpace(kDrawingThreadStackBytes / 4))
      testing_support::EndChild("no limit could be set");
    std::string failures;
    {
      QPainter painter(&target);
      painter.drawImage(0, 0, source);
      painter.fillRect(0, 1000, 2000, 1000, QColor(255, 0, 0));
    }
    if (target.pixel(1999, 999) != qRgb(0, 0, 255)) failures += "the image was not drawn\n";
    if (target.pixel(0, 1999) != qRgb(255, 0, 0)) failures += "the fill was not drawn\n";
    testing_support::EndChild(failures);
  }());
}

}  // namespace
}  // namespace platform
