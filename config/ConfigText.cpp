#include "ConfigText.h"

#include <algorithm>
#include <charconv>

#include "BoundedJson.h"
#include "ConfigTextDocument.h"

namespace korvel {

namespace {

using text::Document;

// Containers that hold no object and no list of containers stand on one line.
bool StandsOnOneLine(const Document& value) {
    for (const Document& child : value) {
        if (child.is_object()) return false;
        if (child.is_array() &&
            std::any_of(child.begin(), child.end(), [](const Document& item) { return item.is_structured(); })) {
            return false;
        }
    }
    return true;
}

// JSON text of a string: quotes, backslashes and control characters escaped,
// everything else (UTF-8) as it is.
void WriteString(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto unit = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";  // the line break of a two-line label, as people write it
        } else if (unit < 0x20) {
            out += "\\u00";
            out += kHex[unit >> 4];
            out += kHex[unit & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
}

void WriteScalar(const Document& value, std::string& out) {
    char digits[24];
    if (value.is_string()) {
        WriteString(value.get_ref<const std::string&>(), out);
    } else if (value.is_number_unsigned()) {
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>()).ptr);
    } else if (value.is_number_integer()) {
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>()).ptr);
    } else if (value.is_boolean()) {
        out += value.get<bool>() ? "true" : "false";
    } else {
        out += value.dump();  // null; the text form holds no other values
    }
}

void WriteValue(const Document& value, std::string& out, int indent) {
    if (!value.is_structured()) return WriteScalar(value, out);
    const bool isObject = value.is_object();
    out += isObject ? '{' : '[';
    if (value.empty()) {
        out += isObject ? '}' : ']';
        return;
    }
    const bool oneLine = StandsOnOneLine(value);
    const std::string inner(oneLine ? 0 : indent + 2, ' ');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += oneLine ? ", " : ",";
        first = false;
        if (!oneLine) out += "\n" + inner;
        if (isObject) {
            WriteString(it.key(), out);
            out += ": ";
        }
        WriteValue(*it, out, indent + 2);
    }
    if (!oneLine) out += "\n" + std::string(indent, ' ');
    out += isObject ? '}' : ']';
}

// The text form nests seven levels deep, none of its objects has twenty
// fields, and the fullest image's text has about 22000 values (4 layers of
// 128 keys with 29 key names and their fields). Text beyond these bounds is
// refused as it is read, before the document grows: 16 MiB of "[" would take
// gigabytes, an object of a million fields minutes (an object of the document
// keeps its fields in order and walks them to find one), and 16 MiB of
// numbers seconds and half a gigabyte.
constexpr JsonBounds kTextBounds{16, 64, 200000};

}  // namespace

ConfigTextExport ExportConfigText(const DevConfigData& data, const KeyLabels& labels) {
    ConfigTextExport result;
    Document document;
    if (!text::ImageToDocument(data, labels, document, result.error)) return result;
    WriteValue(document, result.text, 0);
    result.text += '\n';
    result.ok = true;
    return result;
}

ConfigTextImport ImportConfigText(std::string_view text, const CModelCatalogue& catalogue) {
    ConfigTextImport result;
    Document document;
    const JsonRead read = ReadBoundedJson(text, kTextBounds, document);
    if (read.status != JsonReadStatus::Read) {
        result.error = read.error;
        return result;
    }
    result.ok = text::DocumentToImage(document, catalogue, result.data, result.labels, result.error);
    return result;
}

}  // namespace korvel
