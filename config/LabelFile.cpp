#include "LabelFile.h"

#include "BoundedJson.h"
#include "ConfigFile.h"
#include "EscapedText.h"
#include "FileIO.h"
#include "PathText.h"
#include "TextUtf16.h"

namespace korvel {

namespace {

using Json = text::Document;

constexpr std::string_view kFormatName = "korvel-labels";
constexpr int kFormatVersion = 1;
// A file of every key and keylock position labelled is about 60 KiB.
constexpr std::uintmax_t kMaxLabelFileBytes = 1024 * 1024;
// A labels file nests four levels deep (the file, its labels, a list, an
// entry), its objects have at most six fields, and one of every place
// labelled has about 2200 values.
constexpr JsonBounds kLabelFileBounds{8, 16, 8192};

struct PlaceFields {
    RecordKind kind;
    const char* list;   // the member that lists such labels
    const char* group;  // the field of the layer or set, 1-based
    const char* index;  // the field of the slot (0-based) or position (1-based)
    int indexBase;
};

constexpr PlaceFields kKeyFields{RecordKind::Key, "keys", "layer", "slot", 0};
constexpr PlaceFields kKeylockFields{RecordKind::Keylock, "keylock", "set", "position", 1};

std::string ModelText(int id, std::string_view name) { return std::to_string(id) + " \"" + std::string(name) + "\""; }

// Reads the members of the file; the first fault ends it with its place.
class LabelFileParser {
public:
    explicit LabelFileParser(const DevConfigData& image) : image_(image) {}

    std::string fault;

    bool Parse(const Json& root, KeyLabels& labels) {
        if (!root.is_object()) return Fail("", "expected an object");
        for (const auto& member : root.items()) {
            static constexpr std::string_view kKnown[] = {"format", "version", "model", "keys", "labels"};
            if (std::find(std::begin(kKnown), std::end(kKnown), member.key()) == std::end(kKnown)) {
                return Fail("/" + member.key(), "unknown field");
            }
        }
        if (root.value("format", Json()) != kFormatName) return Fail("/format", "expected \"korvel-labels\"");
        if (root.value("version", Json()) != kFormatVersion) return Fail("/version", "expected 1");
        const Json model = root.value("model", Json());
        if (!model.is_object() || !model.value("id", Json()).is_number_unsigned() ||
            !model.value("name", Json()).is_string()) {
            return Fail("/model", "expected the model's id and name");
        }
        const std::string name = ToUtf8(image_.ModelName());
        if (model["id"] != image_.modelId || model["name"] != name) {
            return Mismatch(
                "it was made for model " +
                ModelText(model["id"].get<int>(), EscapeControlCharacters(model["name"].get<std::string>())) +
                ", the configuration is of model " + ModelText(image_.modelId, name));
        }
        const Json keys = root.value("keys", Json());
        if (!keys.is_number_unsigned()) return Fail("/keys", "expected the key count");
        if (keys != image_.keyCount) {
            return Mismatch("it was made for " + keys.dump() + " keys, the configuration has " +
                            std::to_string(image_.keyCount));
        }
        const Json list = root.value("labels", Json::object());
        if (!list.is_object()) return Fail("/labels", "expected an object");
        for (const auto& member : list.items()) {
            if (member.key() != kKeyFields.list && member.key() != kKeylockFields.list) {
                return Fail("/labels/" + member.key(), "unknown field");
            }
        }
        return Places(list, kKeyFields, labels) && Places(list, kKeylockFields, labels);
    }

private:
    bool Fail(const std::string& at, const std::string& why) {
        fault = "damaged at " + (at.empty() ? std::string("/") : at) + ": " + why;
        return false;
    }
    bool Mismatch(const std::string& why) {
        fault = why;
        return false;
    }

    bool Places(const Json& list, const PlaceFields& fields, KeyLabels& labels) {
        if (!list.contains(fields.list)) return true;
        const std::string listAt = std::string("/labels/") + fields.list;
        const Json& entries = list[fields.list];
        if (!entries.is_array()) return Fail(listAt, "expected a list");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string at = listAt + "/" + std::to_string(i);
            const Json& entry = entries[i];
            if (!entry.is_object() || entry.size() != 3 || !entry.value(fields.group, Json()).is_number_integer() ||
                !entry.value(fields.index, Json()).is_number_integer() || !entry.value("label", Json()).is_string()) {
                return Fail(at,
                            std::string("expected \"") + fields.group + "\", \"" + fields.index + "\" and \"label\"");
            }
            // Read wide, so that a number past int's range cannot wrap into one.
            const auto group = entry[fields.group].get<std::int64_t>() - 1;
            const auto index = entry[fields.index].get<std::int64_t>() - fields.indexBase;
            if (group < 0 || group >= kLayerCount || index < 0 || index >= kSlotsPerLayer) {
                return Fail(at, "no such place");
            }
            const LabelPlace place{fields.kind, static_cast<int>(group), static_cast<int>(index)};
            if (!IsLabelPlace(place)) return Fail(at, "no such place");
            std::string label = entry["label"].get<std::string>();
            if (const std::string why = CheckLabel(label); !why.empty()) return Fail(at + "/label", why);
            if (label.empty()) return Fail(at + "/label", "an empty label");
            if (!labels.Get(place).empty()) return Fail(at, "a place given twice");
            labels.Set(place, std::move(label));
        }
        return true;
    }

    const DevConfigData& image_;
};

Json PlaceEntries(const KeyLabels& labels, const PlaceFields& fields) {
    Json entries = Json::array();
    for (const auto& [place, label] : labels.All()) {
        if (place.kind != fields.kind) continue;
        entries.push_back(
            {{fields.group, place.group + 1}, {fields.index, place.index + fields.indexBase}, {"label", label}});
    }
    return entries;
}

}  // namespace

std::filesystem::path LabelFilePath(const std::filesystem::path& configPath) {
    std::filesystem::path path = configPath;
    path += ".labels.json";
    return path;
}

std::string LabelFileText(const DevConfigData& image, const KeyLabels& labels) {
    Json root;
    root["format"] = kFormatName;
    root["version"] = kFormatVersion;
    root["model"] = {{"id", image.modelId}, {"name", ToUtf8(image.ModelName())}};
    root["keys"] = image.keyCount;
    root["labels"] = {{kKeyFields.list, PlaceEntries(labels, kKeyFields)},
                      {kKeylockFields.list, PlaceEntries(labels, kKeylockFields)}};
    // Labels are checked UTF-8; the replacement only keeps a damaged one from stopping the save.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

LabelFileRead ParseLabelFile(std::string_view text, const DevConfigData& image) {
    LabelFileRead result;
    result.status = LabelFileStatus::Ignored;
    Json root;
    const JsonRead read = ReadBoundedJson(text, kLabelFileBounds, root);
    if (read.status != JsonReadStatus::Read) {
        result.note = read.status == JsonReadStatus::NotJson ? "not JSON" : "damaged at " + read.error;
        return result;
    }
    LabelFileParser parser(image);
    KeyLabels labels;
    if (!parser.Parse(root, labels)) {
        result.note = parser.fault;
        return result;
    }
    result.status = LabelFileStatus::Read;
    result.labels = std::move(labels);
    return result;
}

LabelFileRead ReadLabelFile(const std::filesystem::path& configPath, const DevConfigData& image) {
    const std::filesystem::path path = LabelFilePath(configPath);
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return {};
    const ReadResult read = ReadWholeFile(path, kMaxLabelFileBytes);
    LabelFileRead result;
    switch (read.status) {
    case ReadStatus::Ok: {
        const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
        result = ParseLabelFile(text, image);
        break;
    }
    case ReadStatus::TooLarge:
        result.status = LabelFileStatus::Ignored;
        result.note = "larger than any labels file";
        break;
    case ReadStatus::CannotOpen:
    case ReadStatus::ShortRead:
        result.status = LabelFileStatus::Ignored;
        result.note = "cannot be read (" + read.error.message() + ")";
        break;
    }
    if (result.status == LabelFileStatus::Ignored) {
        result.note = PathText(path) + ": " + result.note +
                      "; the configuration opens without labels";
    }
    return result;
}

bool SaveConfigurationWithLabels(CDevConfig& image, const KeyLabels& labels, const std::filesystem::path& path,
                                 std::error_code& error) {
    const std::filesystem::path labelPath = LabelFilePath(path);
    PendingFile labelFile;
    if (!labels.Empty() && !labelFile.Open(labelPath, error)) return false;
    // The file that is replaced may hold the only copy of a configuration's
    // labels (made for another model, or damaged by hand): it is kept aside.
    const bool keepAside = ReadLabelFile(path, image.Data()).status == LabelFileStatus::Ignored;
    if (!SaveConfigurationFile(image, path, error)) return false;
    if (keepAside) {
        std::filesystem::path aside = labelPath;
        aside += ".old";
        std::filesystem::rename(labelPath, aside, error);
        if (error) return false;
    }
    if (labels.Empty()) {
        // A labels file of an earlier save would give the keys labels they no longer have.
        std::filesystem::remove(labelPath, error);
        return !error;
    }
    const std::string text = LabelFileText(image.Data(), labels);
    return labelFile.Commit(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace korvel
