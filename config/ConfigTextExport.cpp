// An image as its text form: named fields for everything the editor shows,
// and for each record a rest with whatever they do not give.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "ConfigTextDocument.h"
#include "ConfigTextDraft.h"
#include "KeyArrangement.h"
#include "KeyCodes.h"
#include "KeyNames.h"
#include "TextUtf16.h"

namespace korvel::text {

namespace {

// Whether any byte of the image from `begin` up to `end` (not included) is set.
bool AnyByteSet(const DevConfigData& data, std::size_t begin, std::size_t end) {
    const auto bytes = BytesOf(data).subspan(begin, end - begin);
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte != 0; });
}

// The parts follow one another as keys, MSR, keylock, and each ends where the next begins. That is
// why the next part's begin serves as the end in AnyByteSet; reordering the fields of
// DevConfigData would break these ranges.
constexpr std::size_t kKeyPartBegin = offsetof(DevConfigData, keyCount);
constexpr std::size_t kMsrPartBegin = offsetof(DevConfigData, msrLayout);
constexpr std::size_t kKeylockPartBegin = offsetof(DevConfigData, keylockCount);

// Looks at the whole entry, reserved bytes and options included, not just its codes. It relies on
// reserved0 being the entry's first byte.
bool AnyByteSet(const KeyEntry& entry) {
    const auto* bytes = &entry.reserved0;
    return std::any_of(bytes, bytes + sizeof(KeyEntry), [](std::uint8_t byte) { return byte != 0; });
}

// The codes up to the first zero.
std::vector<std::uint8_t> SequenceOf(std::span<const std::uint8_t> codes) {
    // Codes 4, 5, 0, 6 give 4, 5; without a zero the whole span is taken. What stands behind the
    // zero is left to the rest of the record.
    return {codes.begin(), std::find(codes.begin(), codes.end(), std::uint8_t{0})};
}

// Room for the fields of the whole document and of each object in it (at
// most a key with a place, a sound, three options, a function, a label and a
// rest).
constexpr std::size_t kRootFields = 12;
// A place takes up to three fields (row, column, slot), which with the seven others makes ten.
constexpr std::size_t kEntryFields = 10;

// A place whose rest the export fills in once the whole document is drafted.
struct RestPlace {
    // Points into the image being exported, not into the draft, because AddRests subtracts the
    // start of that image to get the offset.
    const std::uint8_t* first;
    std::size_t size;
    Document::json_pointer object;
    const char* name;
};

class Exporter {
public:
    Exporter(const DevConfigData& data, const KeyLabels& labels) : data_(data), labels_(labels) {
        // All 256 names are converted once here, because the same few codes recur across thousands
        // of key sequences.
        for (int code = 0; code < 256; ++code) {
            names_[code] = ToUtf8(KeyNameToken(static_cast<std::uint8_t>(code), data.keyNameLanguage));
        }
    }

    Document Named() {
        Document root = ObjectWithRoom(kRootFields);
        root["format"] = kFormatName;
        root["version"] = kFormatVersion;
        root["model"] = {{"id", data_.modelId}, {"name", ToUtf8(data_.ModelName())}};
        root["functions"] = Document::array();
        for (const NamedBit& function : kFunctionNames) {
            if (data_.functions & function.bit) root["functions"].push_back(function.name);
        }
        root["interface"] = NamedOrNumber(data_.interfaceType);
        const std::string language = KeyNameLanguageName(data_.keyNameLanguage);
        root["keyNames"] = language.empty() ? Document(data_.keyNameLanguage) : Document(language);
        // The empty pointer means the root object itself, so this rest first lands behind the
        // other sections and AddRests moves it up.
        places_.push_back({&data_.modelId, kHeaderBytes, Document::json_pointer(""), field::kRest});
        // A section is written when its function is on or when its part holds any nonzero byte, so
        // leftover key data of an image without the keyboard function is not lost. The same rule
        // holds for the two sections below.
        if ((data_.functions & FN_KEYBOARD) || AnyByteSet(data_, kKeyPartBegin, kMsrPartBegin)) {
            root["keyboard"] = Keyboard();
        }
        if ((data_.functions & FN_KEYLOCK) || AnyByteSet(data_, kKeylockPartBegin, kDevConfigSize)) {
            root["keylock"] = Keylock();
        }
        if ((data_.functions & FN_MSR) || AnyByteSet(data_, kMsrPartBegin, kKeylockPartBegin)) {
            root["msr"] = Msr();
        }
        return root;
    }

    // Adds the rests to the document of the named fields.
    bool AddRests(Document& root, std::string& error) {
        ImageDraft draft;
        // The draft comes from the import's own reading of the named fields, so implied values are
        // already in it and only true deviations become rests. No catalogue is passed, so the
        // model is not checked against one here.
        if (!DraftFromDocument(root, nullptr, draft, nullptr, error)) return false;
        // A rest cannot correct bits that a named field gives, since ApplyRest masks them out. A
        // difference there would be lost on import, so the export fails instead.
        if (const std::size_t at = draft.FirstGivenDifference(data_); at != kNoDifference) {
            error = "byte " + std::to_string(at) + " of the image cannot be given as text";
            return false;
        }
        for (const RestPlace& place : places_) {
            const auto offset = static_cast<std::size_t>(place.first - BytesOf(data_).data());
            const std::vector<std::uint8_t> rest = draft.RestOf(data_, offset, place.size);
            // The pointers were noted while the document was being built and are resolved only
            // now, so entries must not be reordered in between. An empty rest adds no field.
            if (!rest.empty()) root[place.object][place.name] = HexText(rest);
        }
        // The rest of the header stands with the header fields. The fields
        // move: a copy would double the allocations of the whole export.
        if (root.contains(field::kRest)) {
            Document withRests = ObjectWithRoom(root.size());
            for (auto& [name, value] : root.items()) {
                // The rest is placed right after "keyNames", which Named always writes, so it is
                // skipped at its old position.
                if (name == field::kRest) continue;
                withRests[name] = std::move(value);
                if (name == "keyNames") withRests[field::kRest] = std::move(root[field::kRest]);
            }
            root = std::move(withRests);
        }
        return true;
    }

private:
    // Compares the whole value rather than testing single bits; a value that equals no named
    // interface is written as its number.
    static Document NamedOrNumber(std::uint8_t interfaceType) {
        for (const NamedBit& named : kInterfaceNames) {
            if (named.bit == interfaceType) return named.name;
        }
        return interfaceType;
    }

    Document Names(std::span<const std::uint8_t> codes) const {
        Document names = Document::array();
        for (const std::uint8_t code : codes) names.push_back(names_[code]);
        return names;
    }

    // The function of a record: decoded, when the shared encoder writes its
    // code bytes back unchanged; else the code bytes themselves.
    void PutFunction(Document& entry, const KeyRecord& record, RecordKind kind) const {
        // Decoding alone could hide odd code bytes, so the result is encoded again and compared
        // over the bytes the function gives. For two keys and a zero these are three bytes; a
        // stray byte behind them does not count as a mismatch and goes into the rest.
        const KeyFunction function = DecodeKeyFunction(record);
        KeyRecord encoded{};
        const bool exact = EncodeKeyFunction(function, kind, encoded) == KeyFunctionError::None &&
                           std::equal(record.codes, record.codes + GivenCodeBytes(function), encoded.codes);
        if (!exact) {
            // Zeros between codes stay; only those at the end are dropped, which keeps the hex
            // short.
            std::vector<std::uint8_t> codes(record.codes, record.codes + kKeyCodeBytes);
            while (!codes.empty() && codes.back() == 0) codes.pop_back();
            entry[field::kCodes] = HexText(codes);
            return;
        }
        switch (function.type) {
        // No field is written for a record without a function.
        case KeyFunctionType::None: break;
        case KeyFunctionType::Sequence: entry[field::kSequence] = Names(function.sequence); break;
        // Layers and keylock positions count from 0 in the function and from 1 in the text.
        case KeyFunctionType::LayerShift: entry[field::kLayerShift] = function.layer + 1; break;
        case KeyFunctionType::KeyboardLock: entry[field::kKeyboardLock] = true; break;
        case KeyFunctionType::OposKey: entry[field::kOposKey] = function.oposKey; break;
        case KeyFunctionType::KeylockPosition: entry[field::kKeylockPosition] = function.keylockPosition + 1; break;
        }
    }

    // `pointer` must name the place the entry will have in the finished document, although the
    // entry is not in it yet. AddRests looks the entry up there much later.
    void PutEntry(Document& entry, const KeyEntry& source, const LabelPlace& place, const std::string& pointer) {
        const KeyRecord& record = source.record;
        entry["sound"] = kSoundLevelNames[record.options & OPT_SOUND_MASK];
        for (const NamedBit& option : kKeyOptionNames) {
            if (record.options & option.bit) entry[option.name] = true;
        }
        PutFunction(entry, record, place.kind);
        if (const std::string& label = labels_.Get(place); !label.empty()) entry[field::kLabel] = label;
        // The rest spans the whole entry from its first byte, so reserved bytes around the record
        // are covered too.
        places_.push_back({&source.reserved0, sizeof(KeyEntry), Document::json_pointer(pointer), field::kRest});
    }

    Document Keyboard() {
        Document keyboard = ObjectWithRoom(kEntryFields);
        keyboard["keys"] = data_.keyCount;
        keyboard["rows"] = data_.keyRows;
        keyboard["columns"] = data_.keyColumns;
        keyboard["layers"] = Document::array();
        const std::vector<KeyGridPlace> places = KeyGridPlaces(data_);
        for (int layer = 0; layer < kLayerCount; ++layer) {
            Document keys = Document::array();
            std::vector<bool> onGrid(kSlotsPerLayer);
            const std::string layerPointer = "/keyboard/layers/" + std::to_string(layer) + "/keys/";
            for (const KeyGridPlace& place : places) {
                Document entry = ObjectWithRoom(kEntryFields);
                if (place.keyName.empty()) {
                    entry["row"] = place.row;
                    entry["column"] = place.column;
                } else {
                    entry["key"] = ToUtf8(place.keyName);
                }
                entry["slot"] = place.slot;
                PutEntry(entry, data_.keys[layer][place.slot], {RecordKind::Key, layer, place.slot},
                         layerPointer + std::to_string(keys.size()));
                keys.push_back(std::move(entry));
                onGrid[place.slot] = true;
            }
            // Slots without a button are listed when they hold anything.
            for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
                const LabelPlace labelPlace{RecordKind::Key, layer, slot};
                if (onGrid[slot] || (!AnyByteSet(data_.keys[layer][slot]) && labels_.Get(labelPlace).empty())) {
                    continue;
                }
                Document entry = ObjectWithRoom(kEntryFields);
                entry["slot"] = slot;
                PutEntry(entry, data_.keys[layer][slot], labelPlace, layerPointer + std::to_string(keys.size()));
                keys.push_back(std::move(entry));
            }
            Document layerEntry = ObjectWithRoom(kEntryFields);
            layerEntry["layer"] = layer + 1;
            layerEntry["keys"] = std::move(keys);
            keyboard["layers"].push_back(std::move(layerEntry));
        }
        return keyboard;
    }

    Document Keylock() {
        Document keylock = ObjectWithRoom(kEntryFields);
        keylock["positions"] = data_.keylockCount;
        const std::uint8_t notify = data_.keylocks[0][kKeylockSettingsPosition].record.codes[1];
        keylock["notifyOnReset"] = notify <= 1 ? Document(notify == 1) : Document(notify);
        places_.push_back(
            {&data_.reserved3[0], sizeof(data_.reserved3), Document::json_pointer("/keylock"), field::kRest});
        keylock["sets"] = Document::array();
        for (int set = 0; set < kKeylockSetCount; ++set) {
            const std::string setPointer = "/keylock/sets/" + std::to_string(set);
            Document positions = Document::array();
            for (int position = 0; position < kKeylockPositionCount; ++position) {
                Document entry = ObjectWithRoom(kEntryFields);
                entry["position"] = position + 1;
                PutEntry(entry, data_.keylocks[set][position], {RecordKind::Keylock, set, position},
                         setPointer + "/positions/" + std::to_string(position));
                positions.push_back(std::move(entry));
            }
            Document setEntry = ObjectWithRoom(kEntryFields);
            setEntry["set"] = set + 1;
            setEntry["positions"] = std::move(positions);
            keylock["sets"].push_back(std::move(setEntry));
            places_.push_back({&data_.keylocks[set][kKeylockSettingsPosition].reserved0, sizeof(KeyEntry),
                               Document::json_pointer(setPointer), "settingsRest"});
        }
        return keylock;
    }

    Document Msr() {
        Document msr = ObjectWithRoom(kEntryFields);
        msr["layout"] = data_.msrLayout;
        const bool layout1 = data_.msrLayout == MSR_LAYOUT_1;
        if (layout1) {
            msr["readerSound"] = (data_.tracks[0].readerSettings & kLayout1SoundOn) != 0;
        } else {
            const std::uint8_t options = data_.tracks[kMsrTrackCount - 1].prefixBlock[1];
            msr["readingSequence"] = kReadingSequenceNames[options & kReadingSequenceBits];
            msr["reverseReading"] = (options & kReverseReading) != 0;
            msr["sound"] = kSoundLevelNames[options >> kReaderSoundShift];
        }
        msr["tracks"] = Document::array();
        for (int t = 0; t < kMsrTrackCount; ++t) {
            msr["tracks"].push_back(layout1 ? Layout1Track(t) : Layout2Track(t));
            places_.push_back({&data_.tracks[t].readerSettings, sizeof(MsrTrackSettings),
                               Document::json_pointer("/msr/tracks/" + std::to_string(t)), field::kRest});
        }
        return msr;
    }

    Document Layout1Track(int t) const {
        const MsrTrackSettings& track = data_.tracks[t];
        const MsrTrackSettings& common = data_.tracks[0];
        std::vector<std::uint8_t> suffix = SequenceOf(track.suffixBlock);
        // Enter after the track is the Enter code ending a suffix within the
        // first six codes; an Enter elsewhere stays a key of the suffix.
        const std::size_t count = suffix.size();
        // Suffix 9, 40 gives enter with 9 alone as the suffix. In 9, 40, 0, 40 a second Enter code
        // stands within the first six, so enter is false and the 40 stays a key. Testing the count
        // first also keeps the search range from running backwards when the suffix is longer than
        // six.
        const bool enter = count >= 1 && count <= kLayout1EnterReach && suffix.back() == kEnterCode &&
                           std::find(track.suffixBlock + count, track.suffixBlock + kLayout1EnterReach, kEnterCode) ==
                               track.suffixBlock + kLayout1EnterReach;
        if (enter) suffix.pop_back();
        Document entry = ObjectWithRoom(kEntryFields);
        entry["track"] = t + 1;
        // In layout 1 the first track holds these flags for every track, one bit each: a
        // trackEnable of 2 has only bit 1 set, so only track 2 is read.
        entry["present"] = ((common.readerSettings >> t) & 1) != 0;
        entry["read"] = ((common.trackEnable >> t) & 1) != 0;
        entry["enter"] = enter;
        entry["prefix"] = Names(SequenceOf(track.prefixBlock));
        entry["suffix"] = Names(suffix);
        entry["start"] = track.readStart;
        entry["length"] = track.readLength;
        return entry;
    }

    Document Layout2Track(int t) const {
        const MsrTrackSettings& track = data_.tracks[t];
        // Here each track carries its own flags, in the first byte of its prefix block.
        const std::uint8_t flags = track.prefixBlock[0];
        Document entry = ObjectWithRoom(kEntryFields);
        entry["track"] = t + 1;
        entry["present"] = (flags & MSR_TRACK_PRESENT) != 0;
        entry["read"] = (flags & MSR_TRACK_ENABLED) != 0;
        entry["enter"] = (flags & MSR_TRACK_ENTER) != 0;
        // The first two bytes of the block are flags and options, so the prefix codes start at the
        // third.
        entry["prefix"] = Names(SequenceOf(std::span(track.prefixBlock).subspan(2)));
        entry["suffix"] = Names(SequenceOf(track.suffixBlock));
        entry["start"] = track.readStart;
        entry["length"] = track.readLength;
        return entry;
    }

    const DevConfigData& data_;
    const KeyLabels& labels_;
    std::array<std::string, 256> names_;  // of every code, in the image's language
    // Filled while Named runs and used up by AddRests; it would be empty if the rests were added
    // first.
    std::vector<RestPlace> places_;
};

}  // namespace

// The document is filled before the rests are worked out, so after a failure it holds an
// incomplete text form and only `error` is of use.
bool ImageToDocument(const DevConfigData& data, const KeyLabels& labels, Document& document, std::string& error) {
    Exporter exporter(data, labels);
    document = exporter.Named();
    return exporter.AddRests(document, error);
}

}  // namespace korvel::text
