#pragma once
// The readable dump of an image that `korvelctl show` prints.
#include <ostream>
#include <string>

#include "DevConfig.h"
#include "KeyFunction.h"
#include "KeyLabels.h"

namespace korvel::ctl {

// What a key or keylock record does, in words: its key sequence, layer shift,
// keyboard lock, OPOS key number or OPOS keylock position.
std::string DescribeRecordFunction(const KeyRecord& record, RecordKind kind, int language);

// Keys and keylock positions with a label show it, escaped, after their function.
void WriteImageReport(const CDevConfig& image, const KeyLabels& labels, std::ostream& out);

}  // namespace korvel::ctl
