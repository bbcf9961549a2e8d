#pragma once
// The differences of two images in the user's words: which key, keylock
// position or setting changed, and from what to what, for instance
//   layer 2, row 3, column 5: "a b" -> "[ Layer #3 ]"
//   MSR track 2 prefix: "F13 ;" -> ""
#include <string>
#include <vector>

#include "DevConfig.h"
#include "KeyLabels.h"

namespace korvel {

struct ConfigDifference {
    std::string place;   // "layer 2, row 3, column 5", "MSR track 2 prefix", "model"
    std::string before;  // "(absent)" when only the other image has the place
    std::string after;

    // "<place>: <before> -> <after>"
    std::string Line() const;
};

struct ConfigDiff {
    bool ok = false;
    std::vector<ConfigDifference> differences;  // empty when the images are equal
    std::string error;
};

// Key sequences of both images are named in the key-name language of the first.
// A changed label is a difference of its own ("layer 1, row 2, column 5 label").
ConfigDiff DiffImages(const DevConfigData& before, const DevConfigData& after, const KeyLabels& beforeLabels = {},
                      const KeyLabels& afterLabels = {});

}  // namespace korvel
