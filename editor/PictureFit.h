// Where a picture goes in its frame: as large as the frame allows without
// changing its shape, centred, so that it grows with the display scale.
#pragma once

namespace korvel::editor {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PictureRect&) const = default;
};

// Empty for a picture or frame without area.
PictureRect FitPicture(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight);

}  // namespace korvel::editor
