#include "PictureFit.h"

#include <gtest/gtest.h>

namespace korvel::editor {
namespace {

TEST(PictureFit, ThePictureFillsItsFrameAsFarAsItsShapeAllowsAndIsCentred) {
    const struct {
        int pictureWidth, pictureHeight, frameWidth, frameHeight;
        PictureRect fitted;
    } cases[] = {
        {200, 100, 200, 100, {0, 0, 200, 100}},   // at 96 DPI as drawn
        {200, 100, 400, 200, {0, 0, 400, 200}},   // 192 DPI: twice as large
        {200, 100, 300, 300, {0, 75, 300, 150}},  // a taller frame: centred vertically
        {100, 200, 300, 300, {75, 0, 150, 300}},  // a wider frame: centred across
        {200, 100, 100, 100, {0, 25, 100, 50}},   // a smaller frame: shrunk
        {0, 100, 100, 100, {}},
        {200, 100, 0, 100, {}},
        {1, 46000, 46000, 46000, {22999, 0, 1, 46000}},  // products past 2^31
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitPicture(c.pictureWidth, c.pictureHeight, c.frameWidth, c.frameHeight), c.fitted)
            << c.pictureWidth << "x" << c.pictureHeight << " in " << c.frameWidth << "x" << c.frameHeight;
    }
}

}  // namespace
}  // namespace korvel::editor
