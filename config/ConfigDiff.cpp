#include "ConfigDiff.h"

#include <cstring>
#include <map>
#include <string_view>

#include "ConfigTextDocument.h"
#include "EscapedText.h"
#include "KeyFunction.h"
#include "TextUtf16.h"

namespace korvel {

namespace {

using text::Document;

// Stands for a place that one side lacks, whereas kNone is the value of a place that exists but is
// empty.
constexpr std::string_view kAbsent = "(absent)";
constexpr std::string_view kNone = "none";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The settings as "place: value" in document order.
class Facts {
public:
    explicit Facts(int language) : language_(language) {}

    // A vector, not a map, because its order becomes the order of the reported differences.
    std::vector<std::pair<std::string, std::string>> list;

    void Add(std::string place, std::string value) { list.emplace_back(std::move(place), std::move(value)); }

    // Keyboard, keylock and MSR are optional. A section found on one side only yields places the
    // other list lacks, which DiffImages reports as absent.
    void Read(const text::Document& root) {
        const text::Document& model = root["model"];
        Add("model", model["id"].dump() + " " + Quoted(model["name"].get<std::string>()));
        std::string functions;
        for (const auto& name : root["functions"])
            functions += (functions.empty() ? "" : ", ") + name.get<std::string>();
        Add("functions", functions.empty() ? std::string(kNone) : functions);
        Add("interface", Text(root["interface"]));
        Add("other header bytes", RestText(root));
        if (const auto keyboard = root.find("keyboard"); keyboard != root.end()) Keyboard(*keyboard);
        if (const auto keylock = root.find("keylock"); keylock != root.end()) Keylock(*keylock);
        if (const auto msr = root.find("msr"); msr != root.end()) Msr(*msr);
    }

private:
    // Strings are returned bare, while an array of names is joined with spaces and quoted: ["A",
    // "B"] becomes "A B" in quotes, and an empty array an empty pair of quotes. Numbers fall
    // through to dump().
    static std::string Text(const text::Document& value) {
        if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
        if (value.is_string()) return value.get<std::string>();
        if (value.is_array()) {
            std::string names;
            for (const auto& name : value) names += (names.empty() ? "" : " ") + name.get<std::string>();
            return Quoted(names);
        }
        return value.dump();
    }

    static std::string RestText(const text::Document& object) {
        const auto rest = object.find(text::field::kRest);
        return rest == object.end() ? std::string(kNone) : rest->get<std::string>();
    }

    // What the key does, as the editor's tooltip says it.
    std::string FunctionText(const text::Document& entry, RecordKind kind) const {
        // A sequence wins over codes, and codes over the record; the record is built only when the
        // entry has neither.
        if (const auto sequence = entry.find(text::field::kSequence); sequence != entry.end()) return Text(*sequence);
        if (const auto codes = entry.find(text::field::kCodes); codes != entry.end()) {
            return "codes " + codes->get<std::string>();
        }
        KeyRecord record{};
        // Wording goes through a binary record, so the key texts come from KeyText or KeylockText
        // and not from the document's own names.
        if (!text::EntryRecord(entry, kind, language_, record)) return "?";
        const std::u16string words = kind == RecordKind::Key ? KeyText(record, KeyTextForm::Long, language_)
                                                             : KeylockText(record, KeyTextForm::Long, language_);
        const std::u16string_view trimmed = TrimWhiteSpace(words);
        return trimmed.empty() ? std::string(kNone) : Quoted(ToUtf8(trimmed));
    }

    // Adds five facts for each key or keylock position, so a change of sound or label is reported
    // apart from the function.
    void Entry(const std::string& place, const text::Document& entry, RecordKind kind) {
        Add(place, FunctionText(entry, kind));
        Add(place + " sound", entry["sound"].get<std::string>());
        std::string options;
        // Walks the option table, not the entry, so the options are listed in the same order on
        // both sides. Only the presence of a field counts, not its value.
        for (const text::NamedBit& option : text::kKeyOptionNames) {
            if (entry.contains(option.name)) options += (options.empty() ? "" : ", ") + std::string(option.name);
        }
        Add(place + " options", options.empty() ? std::string(kNone) : options);
        const auto label = entry.find(text::field::kLabel);
        // A missing label and an empty one both read as empty quotes and so compare equal. Control
        // characters are escaped to keep a label with a line break on one line.
        Add(place + " label", Quoted(label == entry.end() ? "" : EscapeControlCharacters(label->get<std::string>())));
        Add(place + " other bytes", RestText(entry));
    }

    void Keyboard(const text::Document& keyboard) {
        for (const char* name : {"keys", "rows", "columns"}) Add(std::string("keyboard ") + name, Text(keyboard[name]));
        for (const auto& layer : keyboard["layers"]) {
            const std::string layerText = "layer " + layer["layer"].dump();
            for (const auto& entry : layer["keys"]) {
                std::string place = layerText;
                // The most specific naming available is used: key name, then row and column, then
                // slot number. An entry with row 2 and column 3 in layer 1 gets the place "layer
                // 1, row 2, column 3".
                if (entry.contains("key")) {
                    place += ", key " + entry["key"].get<std::string>();
                } else if (entry.contains("row")) {
                    place += ", row " + entry["row"].dump() + ", column " + entry["column"].dump();
                } else {
                    place += ", slot " + entry["slot"].dump();
                }
                Entry(place, entry, RecordKind::Key);
            }
        }
    }

    void Keylock(const text::Document& keylock) {
        Add("keylock positions", Text(keylock["positions"]));
        Add("keylock notify on reset", Text(keylock["notifyOnReset"]));
        Add("keylock other bytes", RestText(keylock));
        for (const auto& set : keylock["sets"]) {
            const std::string setText = "keylock set " + set["set"].dump();
            for (const auto& entry : set["positions"]) {
                Entry(setText + ", position " + entry["position"].dump(), entry, RecordKind::Keylock);
            }
            // These bytes belong to the set as a whole, so they are added once per set, after its
            // positions.
            const auto rest = set.find("settingsRest");
            Add(setText + " settings other bytes", rest == set.end() ? std::string(kNone) : rest->get<std::string>());
        }
    }

    void Msr(const text::Document& msr) {
        static constexpr std::pair<const char*, const char*> kCommon[] = {{"layout", "layout"},
                                                                          {"readerSound", "reader sound"},
                                                                          {"readingSequence", "reading sequence"},
                                                                          {"reverseReading", "reverse reading"},
                                                                          {"sound", "sound"}};
        static constexpr std::pair<const char*, const char*> kTrack[] = {
            {"present", "present"}, {"read", "read"},   {"enter", "Enter"},  {"prefix", "prefix"},
            {"suffix", "suffix"},   {"start", "start"}, {"length", "length"}};
        for (const auto& [name, words] : kCommon) {
            if (msr.contains(name)) Add(std::string("MSR ") + words, Text(msr[name]));
        }
        for (const auto& track : msr["tracks"]) {
            const std::string trackText = "MSR track " + track["track"].dump() + " ";
            for (const auto& [name, words] : kTrack) Add(trackText + words, Text(track[name]));
            Add(trackText + "other bytes", RestText(track));
        }
    }

    int language_;
};

}  // namespace

std::string ConfigDifference::Line() const { return place + ": " + before + " -> " + after; }

// On a failed conversion this returns with `error` filled in and before `ok` is set. Otherwise the
// differences follow the first image's order, with places found only in the second at the end.
ConfigDiff DiffImages(const DevConfigData& before, const DevConfigData& after, const KeyLabels& beforeLabels,
                      const KeyLabels& afterLabels) {
    ConfigDiff diff;
    const bool sameBytes = std::memcmp(&before, &after, sizeof before) == 0;
    // Labels are kept outside the image, so equal bytes alone do not settle it. Identical input
    // returns here without being converted.
    if (sameBytes && beforeLabels == afterLabels) {
        diff.ok = true;
        return diff;
    }
    // Both sides named in the first one's language, so that equal keys read alike.
    DevConfigData afterNamed = after;
    // Changes the copy only. The real language of the second image is still compared, through the
    // "key names" fact added below from `after`.
    afterNamed.keyNameLanguage = before.keyNameLanguage;
    text::Document beforeDocument;
    text::Document afterDocument;
    if (!text::ImageToDocument(before, beforeLabels, beforeDocument, diff.error) ||
        !text::ImageToDocument(afterNamed, afterLabels, afterDocument, diff.error)) {
        return diff;
    }
    const auto language = [](int id) {
        // An id without a name is shown as its number, so two different unnamed ids still differ.
        const std::string name = KeyNameLanguageName(id);
        return name.empty() ? std::to_string(id) : name;
    };
    Facts beforeFacts(before.keyNameLanguage);
    Facts afterFacts(before.keyNameLanguage);
    beforeFacts.Add("key names", language(before.keyNameLanguage));
    afterFacts.Add("key names", language(after.keyNameLanguage));
    beforeFacts.Read(beforeDocument);
    afterFacts.Read(afterDocument);

    // Lets each place be looked up directly, so a setting that merely moved within the document is
    // not reported.
    std::map<std::string, std::string, std::less<>> afterValues(afterFacts.list.begin(), afterFacts.list.end());
    // Only the keys matter; they let the second loop pick out places the first image does not
    // have.
    std::map<std::string, bool, std::less<>> seen;
    for (const auto& [place, value] : beforeFacts.list) {
        seen[place] = true;
        const auto found = afterValues.find(place);
        const std::string afterValue = found == afterValues.end() ? std::string(kAbsent) : found->second;
        if (afterValue != value) diff.differences.push_back({place, value, afterValue});
    }
    for (const auto& [place, value] : afterFacts.list) {
        if (!seen.count(place)) diff.differences.push_back({place, std::string(kAbsent), value});
    }
    // The !sameBytes test also protects the loop below, which has no bound of its own and relies
    // on some byte differing. With equal bytes and changed labels it would run past the end. A
    // first difference at byte 12, from 0 to 5, gives "byte 12: 0 -> 5".
    if (diff.differences.empty() && !sameBytes) {
        // Every byte has a field or a rest, so this does not happen; should it,
        // the images still must not pass as equal.
        const auto a = BytesOf(before);
        const auto b = BytesOf(after);
        std::size_t at = 0;
        while (a[at] == b[at]) ++at;
        diff.differences.push_back({"byte " + std::to_string(at), std::to_string(a[at]), std::to_string(b[at])});
    }
    diff.ok = true;
    return diff;
}

}  // namespace korvel
