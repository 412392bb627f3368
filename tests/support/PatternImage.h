// A test image whose every pixel differs from its neighbours, so that no pen colour drawn on it
// through a raster operation leaves a pixel unchanged by chance.
#pragma once

#include <QImage>

inline QImage PatternImage(int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xff));
    return image;
}
