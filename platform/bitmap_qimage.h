// Our bitmaps shown on screen: a QImage copy for painting (the 2D view's picture, the image pages).
// Only for display; pictures are never read through Qt's image plugins, which change pixel formats.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace platform {

// A copy for painting: an 8-bit picture as 8-bit indexed pixels with its palette (a byte a pixel), any
// other pixel format as 32-bit RGB (the fourth byte of a 32-bit bitmap is not alpha). std::bad_alloc
// when the copy cannot be had.
QImage ToQImage(const Bitmap& bitmap);

// The bytes ToQImage's copy of a picture of this size and pixel format takes.
uint64_t ToQImageBytes(int width, int height, int bitsPerPixel);

// Images made and converted with a check: Qt answers pixels it cannot allocate with a null image, which
// the first scan line written would turn into a crash. These raise std::bad_alloc instead; an image
// with no pixels (a side of 0 or less, a null source) is the null image, as Qt makes it.
QImage NewImage(int width, int height, QImage::Format format);
QImage ConvertedImage(const QImage& source, QImage::Format format);

// A colour on screen; system colours take their RGB value.
QColor ToQColor(TColor color);

}  // namespace platform
