#include "DecimalText.h"

#include <gtest/gtest.h>

namespace korvel::legends {
namespace {

TEST(DecimalText, RoundsToTheDecimalsAndDropsTrailingZeros) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {19.05, 2, "19.05"}, {14, 2, "14"},     {18.8769, 2, "18.88"}, {1000, 3, "1000"},
        {0.5, 3, "0.5"},     {-0.0001, 3, "0"}, {-12.5, 1, "-12.5"},   {431.8, 3, "431.8"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(DecimalText(c.value, c.decimals), c.text) << c.value;
}

}  // namespace
}  // namespace korvel::legends
