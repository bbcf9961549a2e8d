#include "BoundedJson.h"

#include <algorithm>
#include <vector>

namespace korvel {

namespace {

using text::Document;

// The reader builds the document itself rather than through the library's
// builder, so that an object makes room for its fields by moving them
// (text::MakeRoomForField).
class DocumentReader : public nlohmann::json_sax<Document> {
public:
    DocumentReader(Document& document, const JsonBounds& bounds) : document_(document), bounds_(bounds) {}

    std::string error;
    bool syntaxError = false;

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
        if (namesUsed_ - frame.firstName == bounds_.maxFields) {
            error = Place() + ": more than " + std::to_string(bounds_.maxFields) + " fields";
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
        syntaxError = true;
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
        if (++values_ <= bounds_.maxValues) return true;
        error = (frames_.empty() ? "/" : Pointer()) + ": more than " + std::to_string(bounds_.maxValues) + " values";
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
        if (frames_.size() < bounds_.maxDepth) return true;
        error = Pointer() + ": nested deeper than " + std::to_string(bounds_.maxDepth) + " levels";
        return false;
    }

    Document& document_;
    const JsonBounds bounds_;
    std::vector<Frame> frames_;
    // The field names of the open objects, innermost last. The strings stay
    // when an object ends and are overwritten by the next ones, so that a
    // document's thousands of objects do not allocate a name each.
    std::vector<std::string> names_;
    std::size_t namesUsed_ = 0;
    std::size_t values_ = 0;
};

}  // namespace

JsonRead ReadBoundedJson(std::string_view text, const JsonBounds& bounds, Document& document) {
    DocumentReader reader(document, bounds);
    if (Document::sax_parse(text, &reader)) return {JsonReadStatus::Read, {}};
    return {reader.syntaxError ? JsonReadStatus::NotJson : JsonReadStatus::OutOfBounds, reader.error};
}

}  // namespace korvel
