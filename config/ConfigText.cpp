#include "ConfigText.h"

#include <algorithm>
#include <charconv>
#include <vector>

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
constexpr std::size_t kMaxDepth = 16;
constexpr std::size_t kMaxFields = 64;
constexpr std::size_t kMaxValues = 200000;

// Reads the text into a document in one pass, checking what the library lets
// pass. A syntax error comes with the library's line and column; a field given
// twice in one object (the library would keep only one of them), nesting
// deeper than kMaxDepth, objects wider than kMaxFields and more than
// kMaxValues values with the JSON pointer of the place. It builds the
// document itself rather than through the library's builder, so that an
// object makes room for its fields by moving them (text::MakeRoomForField).
class DocumentReader : public nlohmann::json_sax<Document> {
public:
    explicit DocumentReader(Document& document) : document_(document) {}

    std::string error;

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(value); }
    bool binary(binary_t& value) override { return Put(Document::binary(value)); }
    bool start_object(std::size_t) override { return Open(Document::object(), true); }
    bool key(string_t& name) override {
        Frame& frame = frames_.back();
        if (namesUsed_ - frame.firstName == kMaxFields) {
            error = Place() + ": more than " + std::to_string(kMaxFields) + " fields";
            return false;
        }
        frame.current = name;
        const auto given = names_.begin() + static_cast<std::ptrdiff_t>(frame.firstName);
        const auto end = names_.begin() + static_cast<std::ptrdiff_t>(namesUsed_);
        if (std::find(given, end, name) != end) {
            error = Pointer() + ": field given twice";
            return false;
        }
        if (namesUsed_ == names_.size()) {
            names_.push_back(name);
        } else {
            names_[namesUsed_] = name;
        }
        ++namesUsed_;
        text::MakeRoomForField(*frame.container);
        frame.field = &(*frame.container)[name];
        return true;
    }
    bool end_object() override {
        namesUsed_ = frames_.back().firstName;
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(Document::array(), false); }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        std::string message = failure.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..."
        if (const auto at = message.find("] "); at != std::string::npos) message.erase(0, at + 2);
        if (message.rfind("parse error at ", 0) == 0) message.erase(0, 15);
        error = message;
        return false;
    }

private:
    struct Frame {
        bool isObject;
        Document* container;
        Document* field;        // of an object: the value of the field just named
        std::size_t firstName;  // in names_
        std::string current;    // the field, or the index in a list
        std::size_t nextIndex;
    };

    // Counts an element of the enclosing list, and the values of the text.
    bool Value() {
        if (!frames_.empty() && !frames_.back().isObject)
            frames_.back().current = std::to_string(frames_.back().nextIndex++);
        if (++values_ <= kMaxValues) return true;
        error = (frames_.empty() ? "/" : Pointer()) + ": more than " + std::to_string(kMaxValues) + " values";
        return false;
    }
    // Where the next value goes: the document, the field just named, or the
    // end of the list. Only the innermost container grows, so the pointers
    // to the open ones stay valid.
    Document& Slot() {
        if (frames_.empty()) return document_;
        Frame& frame = frames_.back();
        if (frame.isObject) return *frame.field;
        frame.container->push_back(nullptr);
        return frame.container->back();
    }
    bool Put(Document value) {
        if (!Value()) return false;
        Slot() = std::move(value);
        return true;
    }
    bool Open(Document container, bool isObject) {
        if (!Value() || !Nest()) return false;
        Document& slot = Slot();
        slot = std::move(container);
        frames_.push_back({isObject, &slot, nullptr, namesUsed_, {}, 0});
        return true;
    }
    std::string Pointer() const {
        std::string pointer;
        for (const Frame& frame : frames_) pointer += "/" + text::PointerToken(frame.current);
        return pointer;
    }
    // The pointer of the value being read, "/" for the whole document.
    std::string Place() const {
        std::string pointer;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) pointer += "/" + text::PointerToken(frames_[i].current);
        return pointer.empty() ? "/" : pointer;
    }
    bool Nest() {
        if (frames_.size() < kMaxDepth) return true;
        error = Pointer() + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }

    Document& document_;
    std::vector<Frame> frames_;
    // The field names of the open objects, innermost last. The strings stay
    // when an object ends and are overwritten by the next ones, so that a
    // document's thousands of objects do not allocate a name each.
    std::vector<std::string> names_;
    std::size_t namesUsed_ = 0;
    std::size_t values_ = 0;
};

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
    DocumentReader reader(document);
    if (!Document::sax_parse(text, &reader)) {
        result.error = reader.error;
        return result;
    }
    result.ok = text::DocumentToImage(document, catalogue, result.data, result.labels, result.error);
    return result;
}

}  // namespace korvel
