#include "PictureFit.h"

#include <cstdint>

namespace korvel::editor {

PictureRect FitPicture(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
    // The side that limits the scale fills the frame; 64-bit products, as a
    // frame's pixels times a picture's may pass 2^31.
    const bool widthLimits = std::int64_t{frameWidth} * pictureHeight <= std::int64_t{frameHeight} * pictureWidth;
    const int width =
        widthLimits ? frameWidth : static_cast<int>(std::int64_t{frameHeight} * pictureWidth / pictureHeight);
    const int height =
        widthLimits ? static_cast<int>(std::int64_t{frameWidth} * pictureHeight / pictureWidth) : frameHeight;
    return {(frameWidth - width) / 2, (frameHeight - height) / 2, width, height};
}

}  // namespace korvel::editor
