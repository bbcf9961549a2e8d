#pragma once
// A strict little XML reader for the tests: elements, attributes, character
// data and the five entities plus numeric references. Anything malformed (a
// bare '&' or '<', an unknown entity, a mismatched end tag) is refused, so a
// sheet that a browser would refuse fails here too.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::legends::testing {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // character data directly inside, entities decoded
    std::vector<XmlElement> children;

    bool Has(const std::string& attribute) const { return attributes.count(attribute) != 0; }
    std::string Attribute(const std::string& attribute) const;
    double Number(const std::string& attribute) const;
    bool HasClass(std::string_view name) const;
    // The character data of this element and all inside it, in order.
    std::string AllText() const;
};

bool ParseXml(std::string_view document, XmlElement& root, std::string& error);

// Every element below `root` (depth first) for which `match` holds.
std::vector<const XmlElement*> FindAll(const XmlElement& root, const std::function<bool(const XmlElement&)>& match);

}  // namespace korvel::legends::testing
