/*
 * Scales a picture's height to the page width and holds the result within the page limits.
 */
#include "document/BackgroundPageHeight.h"

#include <algorithm>

std::int32_t PageHeightForPicture(std::int32_t width, std::int32_t pictureWidth,
                                  std::int32_t pictureHeight, std::int32_t height) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return height;
    // A width of 8500 and an 800 x 600 picture give 6375. Clamping before the cast keeps an
    // extreme ratio within 32 bits.
    const double fitted = static_cast<double>(width) / pictureWidth * pictureHeight;
    const double held = std::clamp(fitted, static_cast<double>(kMinPageHeight),
                                   static_cast<double>(kMaxPageHeight));
    return static_cast<std::int32_t>(held);
}
