#pragma once
// A labels file whose keylock list holds lists nested `depth` deep before its
// entries, as a hostile or damaged file may: valid JSON, read past every
// check but the nesting's.
#include <string>

#include "LabelFile.h"

namespace korvel::test {

inline std::string DeepLabelFileText(const DevConfigData& image, const KeyLabels& labels, std::size_t depth) {
    std::string text = LabelFileText(image, labels);
    const std::string list = "\"keylock\": [";
    const std::size_t at = text.find(list);
    if (at == std::string::npos) return text;
    const std::size_t inside = at + list.size();
    const bool empty = text.compare(inside, 1, "]") == 0;
    return text.insert(inside, std::string(depth, '[') + std::string(depth, ']') + (empty ? "" : ","));
}

}  // namespace korvel::test
