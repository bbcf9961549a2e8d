#pragma once
// JSON from outside read into a document in one pass, with bounds that are
// checked while it is read, before the document grows: the library's own
// reader would build a list nested a million deep (which every copy and
// comparison of the document then walks recursively, past the end of the
// stack), an object of a million fields (each found by walking its fields in
// order) or millions of values, and it keeps only one of two fields of the
// same name.
#include <cstddef>
#include <string>
#include <string_view>

#include "ConfigTextDocument.h"

namespace korvel {

// Each bound is what a valid file of the format never reaches.
struct JsonBounds {
    std::size_t maxDepth = 0;   // containers inside each other
    std::size_t maxFields = 0;  // fields of one object
    std::size_t maxValues = 0;  // values of the whole text, containers included
};

enum class JsonReadStatus {
    Read,
    NotJson,      // a syntax error: `error` is "line 3, column 7: ..."
    OutOfBounds,  // `error` is the JSON pointer of the place and the bound, or a field given twice
};

struct JsonRead {
    JsonReadStatus status = JsonReadStatus::NotJson;
    std::string error;
};

JsonRead ReadBoundedJson(std::string_view text, const JsonBounds& bounds, text::Document& document);

}  // namespace korvel
