#pragma once
// Images for the text-form tests and benchmark: the fullest one the editor
// can make, and ones with random record bytes.
#include <random>

#include "DevConfig.h"

namespace korvel::test {

// Every key of every layer with 29 codes, every keylock position with a
// sequence, every MSR prefix and suffix as long as its field allows.
void FillFullest(CDevConfig& image);

// Random bytes in every key, keylock and MSR record and in the header bytes a
// file check does not look at; model id and name stay, so the image is accepted.
void FillRandomRecords(DevConfigData& data, std::mt19937& random);

}  // namespace korvel::test
