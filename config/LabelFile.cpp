#include "LabelFile.h"

#include <cstring>

#include "BoundedJson.h"
#include "ConfigFile.h"
#include "Crc32.h"
#include "EscapedText.h"
#include "FileIO.h"
#include "PathText.h"
#include "TextUtf16.h"

namespace korvel {

namespace {

using Json = text::Document;

constexpr std::string_view kFormatName = "korvel-labels";
// Version 2 names the configuration it was saved with by its CRC-32; files
// of version 1 have no such field and are read as before.
constexpr int kFormatVersion = 2;
constexpr int kUncheckedVersion = 1;
constexpr const char* kConfigurationField = "configurationCrc32";
// A file of every key and keylock position labelled is about 60 KiB.
constexpr std::uintmax_t kMaxLabelFileBytes = 1024 * 1024;
// A labels file nests four levels deep (the file, its labels, a list, an
// entry), its objects have at most six fields, and one of every place
// labelled has about 2200 values.
constexpr JsonBounds kLabelFileBounds{8, 16, 8192};

// Describes how one kind of label is spelled in the file, so that one reader and one writer serve
// both kinds. indexBase is what the file adds to the index in memory: slot 0 stays 0, while
// keylock index 0 is written as position 1.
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

// The CRC-32 of the configuration file's 23858 bytes, as 8 lower-case hex digits.
std::string ConfigurationCrc(const DevConfigData& image) {
    const auto bytes = BytesOf(image);
    const std::uint32_t crc = Crc32(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int digit = 0; digit < 8; ++digit) text[7 - digit] = kHex[(crc >> (4 * digit)) & 0x0F];
    return text;
}

// Reads the members of the file; the first fault ends it with its place.
class LabelFileParser {
public:
    explicit LabelFileParser(const DevConfigData& image) : image_(image) {}

    // Set by Fail or Mismatch just before Parse returns false. Fail names the place of a malformed
    // member; Mismatch reports a well-formed header that belongs to another model or key count.
    std::string fault;

    bool Parse(const Json& root, KeyLabels& labels) {
        if (!root.is_object()) return Fail("", "expected an object");
        for (const auto& member : root.items()) {
            static constexpr std::string_view kKnown[] = {"format", "version",           "model",
                                                          "keys",   kConfigurationField, "labels"};
            if (std::find(std::begin(kKnown), std::end(kKnown), member.key()) == std::end(kKnown)) {
                return Fail("/" + member.key(), "unknown field");
            }
        }
        if (root.value("format", Json()) != kFormatName) return Fail("/format", "expected \"korvel-labels\"");
        const Json version = root.value("version", Json());
        if (version != kFormatVersion && version != kUncheckedVersion) return Fail("/version", "expected 1 or 2");
        const bool checked = version == kFormatVersion;
        const Json crc = root.value(kConfigurationField, Json());
        if (checked != root.contains(kConfigurationField)) {
            return Fail(std::string("/") + kConfigurationField, checked ? "missing" : "unknown field in version 1");
        }
        if (checked && (!crc.is_string() || crc.get_ref<const std::string&>().size() != 8 ||
                        crc.get_ref<const std::string&>().find_first_not_of("0123456789abcdef") != std::string::npos)) {
            return Fail(std::string("/") + kConfigurationField, "expected 8 lower-case hex digits");
        }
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
        // A save of the two that did not finish, or a configuration replaced
        // without its labels: the labels may be those of other keys.
        if (checked && crc != ConfigurationCrc(image_)) {
            return Mismatch("it was saved with another version of the configuration (CRC-32 " + crc.get<std::string>() +
                            ", the configuration has " + ConfigurationCrc(image_) + ")");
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
            // Three members in all, with the three expected names among them, leaves no room for
            // an unknown field.
            if (!entry.is_object() || entry.size() != 3 || !entry.value(fields.group, Json()).is_number_integer() ||
                !entry.value(fields.index, Json()).is_number_integer() || !entry.value("label", Json()).is_string()) {
                return Fail(at,
                            std::string("expected \"") + fields.group + "\", \"" + fields.index + "\" and \"label\"");
            }
            // Read wide, so that a number past int's range cannot wrap into one.
            const auto group = entry[fields.group].get<std::int64_t>() - 1;
            const auto index = entry[fields.index].get<std::int64_t>() - fields.indexBase;
            // The range is checked before the casts to int below. For example, set 1 and position
            // 5 give group 0 and index 4, while position 0 gives index -1 and is refused.
            if (group < 0 || group >= kLayerCount || index < 0 || index >= kSlotsPerLayer) {
                return Fail(at, "no such place");
            }
            const LabelPlace place{fields.kind, static_cast<int>(group), static_cast<int>(index)};
            if (!IsLabelPlace(place)) return Fail(at, "no such place");
            std::string label = entry["label"].get<std::string>();
            if (const std::string why = CheckLabel(label); !why.empty()) return Fail(at + "/label", why);
            if (label.empty()) return Fail(at + "/label", "an empty label");
            // Get is empty for a place not yet set. That works as the test for duplicates because
            // an empty label has been refused one step earlier.
            if (!labels.Get(place).empty()) return Fail(at, "a place given twice");
            labels.Set(place, std::move(label));
        }
        return true;
    }

    const DevConfigData& image_;
};

// The reverse of Places: group 0 and index 4 of a keylock label become set 1 and position 5, while
// index 4 of a key label stays slot 4.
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

// Appends to the whole name rather than replacing the extension: a.cfg gives a.cfg.labels.json, so
// files that differ only in extension keep separate labels.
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
    root[kConfigurationField] = ConfigurationCrc(image);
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
        result.note = PathText(path) + ": " + result.note + "; the configuration opens without labels";
    }
    return result;
}

namespace {

// Far above any configuration file: the file a save replaces is kept in
// memory until the save is done, to be put back when it cannot finish.
constexpr std::uintmax_t kMaxRestoredBytes = 16 * 1024 * 1024;

std::span<const std::uint8_t> BytesOfText(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whether the labels file beside `path` would be ignored with the
// configuration that stands there now (`previous`): its labels are not the
// ones being saved, and it may hold the only copy of them.
bool LabelFileIsForeign(const std::filesystem::path& path, const ReadResult& previous, const DevConfigData& image) {
    if (previous.status == ReadStatus::Ok && previous.bytes.size() == kDevConfigSize) {
        DevConfigData record{};
        std::memcpy(&record, previous.bytes.data(), kDevConfigSize);
        return ReadLabelFile(path, record).status == LabelFileStatus::Ignored;
    }
    return ReadLabelFile(path, image).status != LabelFileStatus::Absent;
}

// Puts the configuration file back as it was before the save, where it can
// be; where not, the labels file's CRC-32 tells the next open.
void PutBack(const std::filesystem::path& path, const ReadResult& previous, bool existed) {
    std::error_code ignored;
    if (!existed) {
        // What the save made, at the end of a link that led nowhere before.
        const std::filesystem::path made = std::filesystem::canonical(path, ignored);
        std::filesystem::remove(made.empty() ? path : made, ignored);
    } else if (previous.status == ReadStatus::Ok) {
        WriteFileAtomically(path, previous.bytes, ignored);
    }
}

}  // namespace

bool SaveConfigurationWithLabels(CDevConfig& image, const KeyLabels& labels, const std::filesystem::path& path,
                                 std::error_code& error) {
    error.clear();
    const std::filesystem::path labelPath = LabelFilePath(path);
    std::filesystem::path asidePath = labelPath;
    asidePath += ".old";
    std::error_code ignored;
    const bool existed = std::filesystem::exists(path, ignored);
    const ReadResult previous = ReadWholeFile(path, kMaxRestoredBytes);
    // A name too long for a labels file beside it: there is none to replace.
    const bool labelFileExists = std::filesystem::exists(labelPath, ignored);
    const bool keepAside = labelFileExists && LabelFileIsForeign(path, previous, image.Data());
    // Temporaries of labels saves that were killed go with any save.
    if (labels.Empty()) RemoveStaleTemporaries(labelPath);

    // Everything that can fail before a file is replaced comes first, the
    // writing of both files (a full disk) included.
    const std::vector<std::uint8_t> configBytes = ConfigurationFileBytes(image);
    const std::string labelText = labels.Empty() ? std::string() : LabelFileText(image.Data(), labels);
    PendingFile configFile;
    PendingFile labelFile;
    if (!configFile.Open(path, error)) return false;
    if (!labels.Empty() && !labelFile.Open(labelPath, error)) return false;
    if (!configFile.Write(configBytes, error)) return false;
    if (!labels.Empty() && !labelFile.Write(BytesOfText(labelText), error)) return false;

    // Then the replacements, the configuration first. When a later one
    // fails, the configuration is put back; a process killed between them
    // leaves a labels file whose CRC-32 does not match, which the next open
    // refuses with a note.
    if (!configFile.Commit(error)) return false;
    const ReadResult written = ReadWholeFile(path, configBytes.size());
    bool done = written.status == ReadStatus::Ok && written.bytes == configBytes;
    if (!done) error = written.error ? written.error : std::make_error_code(std::errc::io_error);
    if (done && keepAside) {
        std::filesystem::rename(labelPath, asidePath, error);
        done = !error;
    }
    if (done && !labels.Empty()) {
        done = labelFile.Commit(error);
        if (!done && keepAside) std::filesystem::rename(asidePath, labelPath, ignored);
    } else if (done && labelFileExists && !keepAside) {
        // A labels file of an earlier save would give the keys labels they no longer have.
        done = std::filesystem::remove(labelPath, error);
    }
    if (!done) {
        PutBack(path, previous, existed);
        return false;
    }
    image.modified = false;
    return true;
}

}  // namespace korvel
