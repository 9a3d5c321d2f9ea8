// Qt's drawing threads. Qt's raster engine splits large fills, image draws, conversions and smooth
// scalings over its global thread pool and waits for the parts; a pool thread that cannot be started
// (no address space left for its stack) leaves its part unrun and the window waiting for ever. So the
// pool's threads are started once, while there is memory for them, and kept for the whole run: the
// drawing then never needs a new one.
#pragma once

namespace platform {

// The stack of each drawing thread: many times what a part of a drawing takes (Qt would give each the
// process's stack limit, 8 MB).
inline constexpr int kDrawingThreadStackBytes = 1 << 20;

// Starts every thread of Qt's global pool with a stack of kDrawingThreadStackBytes and keeps them for
// the rest of the run. Called once, after the application object exists and before the first window
// paints. False when some could not be started (the memory is short already): the drawing then makes
// do with those that run.
bool StartDrawingThreads();

}  // namespace platform
