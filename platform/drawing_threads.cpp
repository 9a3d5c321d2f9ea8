#include "platform/drawing_threads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <memory>

namespace platform {

namespace {

// Thread creation fails at once or the thread runs within moments, so this is only ever waited out
// when some could not start.
constexpr int kStartWaitMs = 2000;

}  // namespace

bool StartDrawingThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setStackSize(kDrawingThreadStackBytes);
  pool->setExpiryTimeout(-1);
  // Each task holds its thread until all have started, so that every one of them needs a thread of
  // its own. A thread that could not start keeps its task unrun: the semaphores are shared with the
  // tasks, not borrowed.
  const int count = pool->maxThreadCount();
  auto started = std::make_shared<QSemaphore>();
  auto go = std::make_shared<QSemaphore>();
  for (int i = 0; i < count; ++i)
    pool->start([started, go] {
      started->release();
      go->acquire();
    });
  const bool all = started->tryAcquire(count, kStartWaitMs);
  go->release(count);
  return all;
}

}  // namespace platform
