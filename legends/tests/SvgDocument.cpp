/*
 * Parses text in one forward pass by recursive descent and builds a tree of XmlElement values that
 * the query methods then read. ParseXml hands the text to a Reader, whose methods share the offset
 * at_ and move it only past input they have accepted. A failing step writes its message with that
 * offset and returns false, and each caller passes the false straight up. FindAll returns pointers
 * into the tree, so the tree must outlive them and stay unchanged while they are used.
 */
#include "SvgDocument.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace korvel::legends::testing {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Accepts an optional declaration, whose content is skipped unchecked, then exactly one root
    // element with only white space around it. Comments and a DOCTYPE are refused, because Element
    // finds no name after their '<'.
    bool Document(XmlElement& root, std::string& error) {
        SkipSpace();
        if (Skip("<?xml")) {
            const auto end = text_.find("?>", at_);
            if (end == std::string_view::npos) return Fail("unterminated declaration", error);
            at_ = end + 2;
        }
        SkipSpace();
        if (!Element(root, error)) return false;
        SkipSpace();
        if (at_ != text_.size()) return Fail("content after the root element", error);
        return true;
    }

private:
    bool Fail(const std::string& what, std::string& error) const {
        error = what + " at offset " + std::to_string(at_);
        return false;
    }
    bool Skip(std::string_view token) {
        // At the end of the text substr yields an empty view, which matches no token, so callers
        // need no bounds check of their own. This relies on at_ never passing text_.size().
        if (text_.substr(at_, token.size()) != token) return false;
        at_ += token.size();
        return true;
    }
    void SkipSpace() {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) ++at_;
    }
    std::string Name() {
        const auto start = at_;
        // The cast matters because isalnum is undefined for negative char values, which bytes
        // above 0x7F can be. The result may be empty, and callers have to refuse that themselves.
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                      std::string_view(":-_.").find(text_[at_]) != std::string_view::npos)) {
            ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }

    // Decodes character data up to `stop`; refuses '<' and bare '&'.
    bool CharacterData(char stop, std::string& out, std::string& error) {
        // Stops in front of `stop` without consuming it, and also returns true at the end of the
        // text. The caller finds out which of the two happened.
        while (at_ < text_.size() && text_[at_] != stop) {
            const char c = text_[at_];
            // Only reachable for attribute values, since for element text '<' is the stop
            // character and ends the loop first.
            if (c == '<') return Fail("'<' in character data", error);
            if (c != '&') {
                out += c;
                ++at_;
                continue;
            }
            const auto end = text_.find(';', at_);
            if (end == std::string_view::npos) return Fail("bare '&'", error);
            // For "&amp;" at offset 5 the ';' is at 9, so this takes 3 characters from offset 6,
            // and at_ later moves on to 10.
            const std::string_view entity = text_.substr(at_ + 1, end - at_ - 1);
            static const std::map<std::string_view, char> kNamed = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            if (const auto named = kNamed.find(entity); named != kNamed.end()) {
                out += named->second;
            } else if (entity.size() > 1 && entity[0] == '#') {
                // Both "&#x41;" and "&#65;" give 65, the letter A. The size check above guarantees
                // that entity[1] exists.
                const unsigned long code = entity[1] == 'x'
                                               ? std::strtoul(std::string(entity.substr(2)).c_str(), nullptr, 16)
                                               : std::strtoul(std::string(entity.substr(1)).c_str(), nullptr, 10);
                // strtoul returns 0 when it finds no digits, so "&#x;" is refused here too. The
                // upper limit keeps each reference to a single char.
                if (code == 0 || code > 0x7F) return Fail("numeric reference outside ASCII", error);
                out += static_cast<char>(code);
            } else {
                return Fail("unknown entity &" + std::string(entity) + ";", error);
            }
            at_ = end + 1;
        }
        return true;
    }

    bool Element(XmlElement& element, std::string& error) {
        if (!Skip("<")) return Fail("expected an element", error);
        element.name = Name();
        if (element.name.empty()) return Fail("element without a name", error);
        for (;;) {
            SkipSpace();
            if (Skip("/>")) return true;
            if (Skip(">")) break;
            const std::string attribute = Name();
            // The equals sign and the double quote must follow the name directly, so single quotes
            // are refused.
            if (attribute.empty() || !Skip("=\"")) return Fail("malformed attribute", error);
            std::string value;
            if (!CharacterData('"', value, error)) return false;
            if (!Skip("\"")) return Fail("unterminated attribute", error);
            // emplace leaves an existing entry alone and reports false, which is how a repeated
            // name is noticed.
            if (!element.attributes.emplace(attribute, value).second) return Fail("attribute given twice", error);
        }
        for (;;) {
            // Called again after each child, it keeps appending to the same string: "a<b>c</b>d"
            // leaves "ad" here and "c" in the child.
            if (!CharacterData('<', element.text, error)) return false;
            if (at_ >= text_.size()) return Fail("unterminated element " + element.name, error);
            if (Skip("</")) {
                if (Name() != element.name || !Skip(">")) return Fail("mismatched end tag of " + element.name, error);
                return true;
            }
            // The reference into the vector stays valid during the call, because the recursion
            // only grows the child's own list, not this one.
            if (!Element(element.children.emplace_back(), error)) return false;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

void Collect(const XmlElement& element, const std::function<bool(const XmlElement&)>& match,
             std::vector<const XmlElement*>& found) {
    for (const XmlElement& child : element.children) {
        // A match is recorded before its descendants are searched, and the search goes on below
        // it, so nested matches are found as well.
        if (match(child)) found.push_back(&child);
        Collect(child, match, found);
    }
}

}  // namespace

std::string XmlElement::Attribute(const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    // A missing attribute and an empty one look the same here; Has tells them apart.
    return found == attributes.end() ? std::string() : found->second;
}

double XmlElement::Number(const std::string& attribute) const {
    std::istringstream stream(Attribute(attribute));
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    stream.imbue(std::locale::classic());
    double value = 0;
    // Reads the leading number and ignores what follows, so "10%" gives 10. A missing or empty
    // attribute leaves the initial 0.
    stream >> value;
    return value;
}

bool XmlElement::HasClass(std::string_view wanted) const {
    std::istringstream classes(Attribute("class"));
    for (std::string name; classes >> name;) {
        // Compares whole words: class="bar wide" matches "bar" but not "ba".
        if (name == wanted) return true;
    }
    return false;
}

std::string XmlElement::AllText() const {
    std::string all = text;
    for (const XmlElement& child : children) all += child.AllText();
    return all;
}

bool ParseXml(std::string_view document, XmlElement& root, std::string& error) {
    // Clears what an earlier parse left in `root`. After a failure it holds whatever was read up
    // to that point.
    root = XmlElement{};
    return Reader(document).Document(root, error);
}

std::vector<const XmlElement*> FindAll(const XmlElement& root, const std::function<bool(const XmlElement&)>& match) {
    std::vector<const XmlElement*> found;
    Collect(root, match, found);
    return found;
}

}  // namespace korvel::legends::testing
