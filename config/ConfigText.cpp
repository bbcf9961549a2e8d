#include "ConfigText.h"

#include <algorithm>
#include <set>
#include <vector>

#include "ConfigTextDocument.h"

namespace korvel {

namespace {

using text::Document;

// Containers that hold no object and no list of containers stand on one line.
bool StandsOnOneLine(const Document& value) {
    for (const Document& child : value) {
        if (child.is_object()) return false;
        if (child.is_array() && std::any_of(child.begin(), child.end(), [](const Document& item) {
                return item.is_structured();
            })) {
            return false;
        }
    }
    return true;
}

void WriteScalar(const Document& value, std::string& out) {
    out += value.dump(-1, ' ', false, Document::error_handler_t::replace);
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
            WriteScalar(Document(it.key()), out);
            out += ": ";
        }
        WriteValue(*it, out, indent + 2);
    }
    if (!oneLine) out += "\n" + std::string(indent, ' ');
    out += isObject ? '}' : ']';
}

// Checks the text as JSON before it is read: the library's message with line
// and column for a syntax error, and a field given twice in one object (the
// library would keep only one of them).
class SyntaxCheck : public nlohmann::json_sax<Document> {
public:
    std::string error;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        Value();
        frames_.push_back({true, {}, {}, 0});
        return true;
    }
    bool key(string_t& name) override {
        Frame& frame = frames_.back();
        if (!frame.names.insert(name).second) {
            frame.current = name;
            error = Pointer() + ": field given twice";
            return false;
        }
        frame.current = name;
        return true;
    }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override {
        Value();
        frames_.push_back({false, {}, {}, 0});
        return true;
    }
    bool end_array() override { return End(); }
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
        std::set<std::string> names;
        std::string current;
        std::size_t nextIndex;
    };

    // Counts an element of the enclosing list.
    bool Value() {
        if (!frames_.empty() && !frames_.back().isObject) frames_.back().current = std::to_string(frames_.back().nextIndex++);
        return true;
    }
    bool End() {
        frames_.pop_back();
        return true;
    }
    std::string Pointer() const {
        std::string pointer;
        for (const Frame& frame : frames_) pointer += "/" + text::PointerToken(frame.current);
        return pointer;
    }

    std::vector<Frame> frames_;
};

}  // namespace

ConfigTextExport ExportConfigText(const DevConfigData& data) {
    ConfigTextExport result;
    Document document;
    if (!text::ImageToDocument(data, document, result.error)) return result;
    WriteValue(document, result.text, 0);
    result.text += '\n';
    result.ok = true;
    return result;
}

ConfigTextImport ImportConfigText(std::string_view text, const CModelCatalogue& catalogue) {
    ConfigTextImport result;
    SyntaxCheck check;
    if (!Document::sax_parse(text, &check)) {
        result.error = check.error;
        return result;
    }
    const Document document = Document::parse(text, nullptr, false);
    result.ok = text::DocumentToImage(document, catalogue, result.data, result.error);
    return result;
}

}  // namespace korvel
