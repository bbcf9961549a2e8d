#pragma once
// Labels for the label tests: on a key a test gives a function, on keys of
// another layer and of an empty slot no button shows, on a keylock position;
// with a line break and control characters.
#include "KeyLabels.h"

namespace korvel::test {

inline KeyLabels SampleLabels() {
    KeyLabels labels;
    labels.Set({RecordKind::Key, 0, 0}, "TOTAL");
    labels.Set({RecordKind::Key, 1, 17}, "Coffee\nL\t\"x\"");
    labels.Set({RecordKind::Key, 3, 127}, "hidden");
    labels.Set({RecordKind::Keylock, 0, 1}, "Manager");
    return labels;
}

}  // namespace korvel::test
