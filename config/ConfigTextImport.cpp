// The text form back to an image, strictly: every field is known, every value
// in its range, every key name and place one the image can hold.
#include <algorithm>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ConfigFile.h"
#include "ConfigTextDocument.h"
#include "ConfigTextDraft.h"
#include "KeyArrangement.h"
#include "KeyCodes.h"
#include "KeyNames.h"
#include "ModelCatalogue.h"
#include "TextUtf16.h"

namespace korvel::text {

namespace {

// These are the option bits that an entry's own fields decide: the sound word and the flags in
// kKeyOptionNames. EntryFields passes them as the mask to Give, so a bit outside the mask is not
// claimed by those fields.
constexpr std::uint8_t kGivenOptionBits = OPT_AUTO_REPEAT | OPT_PROTECT | OPT_LOW_SPEED_REPEAT | OPT_SOUND_MASK;
// Layout 1 reader settings: bits 4, 5 and 7 are always 1 and bit 3 always 0.
constexpr std::uint8_t kLayout1FixedBits = 0xB8;
// With the mask 0xB8 (1011 1000) this value 0xB0 (1011 0000) sets bits 7, 5 and 4 and clears bit
// 3. Bits 6, 2, 1 and 0 are outside the mask and keep whatever else is put there, such as the
// track bits from Track.
constexpr std::uint8_t kLayout1FixedValue = 0xB0;
// Layout 2 reader options: reading sequence, reverse reading and sound level.
constexpr std::uint8_t kGivenReaderOptionBits = kReadingSequenceBits | kReverseReading | (3 << kReaderSoundShift);
// The text states these three flags directly for a layout 2 track, as "present", "read" and
// "enter".
constexpr std::uint8_t kGivenTrackFlags = MSR_TRACK_PRESENT | MSR_TRACK_ENABLED | MSR_TRACK_ENTER;
// No field states these two. Track works them out from whether the prefix and suffix lists are
// empty, and hands them over with Imply instead of Give.
constexpr std::uint8_t kDerivedTrackFlags = MSR_TRACK_HAS_PREFIX | MSR_TRACK_HAS_SUFFIX;

// Places are made for every value read, so each one takes a single allocation.
std::string MemberPath(std::string_view at, std::string_view name) {
    std::string path;
    path.reserve(at.size() + 1 + name.size() + 2);
    path += at;
    path += '/';
    AppendPointerToken(name, path);
    return path;
}
std::string ElementPath(const std::string& at, std::size_t index) {
    char digits[24];
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
    std::string path;
    path.reserve(at.size() + 1 + length);
    path += at;
    path += '/';
    path.append(digits, length);
    return path;
}

// The fields of a key or keylock position besides its place.
constexpr std::array<std::string_view, 12> kRecordFields = {"sound",
                                                            "autoRepeat",
                                                            "protect",
                                                            "lowSpeedRepeat",
                                                            field::kSequence,
                                                            field::kLayerShift,
                                                            field::kKeyboardLock,
                                                            field::kOposKey,
                                                            field::kKeylockPosition,
                                                            field::kCodes,
                                                            field::kLabel,
                                                            field::kRest};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The place of a value: a JSON pointer, or a member of the object at one.
// Every value read has a place, and nearly all of them are read without a
// fault, so the text is made only for the error.
class Where {
public:
    // The constructors are implicit so that a caller can pass a string or a literal where a place
    // is wanted. Only views are kept, so the text passed in must outlive the Where; a temporary
    // such as at + "/layout" lasts to the end of the full call, which is enough for an argument
    // but not for a stored Where.
    Where(const std::string& at) : at_(at) {}
    Where(const char* at) : at_(at) {}
    Where(std::string_view at, std::string_view member) : at_(at), member_(member), isMember_(true) {}
    std::string Text() const { return isMember_ ? MemberPath(at_, member_) : std::string(at_); }

private:
    std::string_view at_;
    std::string_view member_;
    // A flag of its own is needed because a member name may be empty: the member "" of "/msr" has
    // the place "/msr/", which differs from "/msr" itself.
    bool isMember_ = false;
};

// Reads values of a document and keeps the first error with its place.
class Reader {
public:
    // The result is false in every case, so a reading method can report and leave in one return
    // statement. A later error does not replace the first one, and its place is not even built.
    bool Fail(const Where& where, const std::string& message) {
        if (!error.empty()) return false;
        const std::string at = where.Text();
        // The pointer to the whole document is the empty string, which would leave the message
        // without a visible place, so it is shown as "/". A missing layout reads "/msr/layout:
        // missing field".
        error = (at.empty() ? "/" : at) + ": " + message;
        return false;
    }
    bool Failed() const { return !error.empty(); }

    // An object whose members are all among `allowed` and `alsoAllowed`.
    bool Object(const Document& value, const std::string& at, std::initializer_list<std::string_view> allowed,
                std::span<const std::string_view> alsoAllowed = {}) {
        if (!value.is_object()) return Fail(at, "expected an object");
        // An unknown member is an error and not skipped, so a misspelt optional field cannot
        // silently lose its value. Whether the required members are present is not checked here;
        // that is left to Required.
        for (const auto& member : value.items()) {
            if (std::find(allowed.begin(), allowed.end(), member.key()) == allowed.end() &&
                std::find(alsoAllowed.begin(), alsoAllowed.end(), member.key()) == alsoAllowed.end()) {
                return Fail(Where(at, member.key()), "unknown field");
            }
        }
        return true;
    }

    // The pointer leads into the document itself, so it holds only as long as the document lives
    // and is not changed. Null means absent and is no error, which suits optional fields.
    static const Document* Member(const Document& object, std::string_view name) {
        const auto found = object.find(name);
        return found == object.end() ? nullptr : &*found;
    }

    // A null result has already been reported, so the caller only has to stop. Hence the usual
    // pattern of testing the pointer first and reading the value in the same condition.
    const Document* Required(const Document& object, const std::string& at, std::string_view name) {
        const Document* member = Member(object, name);
        if (!member) Fail(Where(at, name), "missing field");
        return member;
    }

    bool Integer(const Document& value, const Where& at, std::int64_t min, std::int64_t max, std::int64_t& out) {
        // The order of the tests matters. The type comes first, so 5.0 or "5" is refused before
        // any conversion. A large unsigned number is then compared as unsigned, because one above
        // the signed 64-bit range would turn negative in get<std::int64_t>. The cast of max
        // requires that max is not negative.
        const bool inRange =
            value.is_number_integer() &&
            !(value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) &&
            value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max;
        if (!inRange) {
            return Fail(at, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        }
        out = value.get<std::int64_t>();
        return true;
    }

    bool Byte(const Document& value, const Where& at, std::uint8_t& out) {
        std::int64_t number = 0;
        // The range is checked on the wide number before it is narrowed, so 256 is an error and
        // does not become 0. On failure out keeps its old value.
        if (!Integer(value, at, 0, 255, number)) return false;
        out = static_cast<std::uint8_t>(number);
        return true;
    }

    bool String(const Document& value, const Where& at, std::string& out) {
        if (!value.is_string()) return Fail(at, "expected a text");
        out = value.get<std::string>();
        return true;
    }

    bool Boolean(const Document& value, const Where& at, bool& out) {
        if (!value.is_boolean()) return Fail(at, "expected true or false");
        out = value.get<bool>();
        return true;
    }

    // Fail returns false, so the expression is true for a list and otherwise reports and yields
    // false.
    bool Array(const Document& value, const Where& at) { return value.is_array() || Fail(at, "expected a list"); }

    // One of the words, as its index.
    template <std::size_t N>
    bool Word(const Document& value, const Where& at, const std::array<std::string_view, N>& words, int& out) {
        if (!value.is_string()) return Fail(at, "expected a text");
        const std::string& text = value.get_ref<const std::string&>();
        const auto found = std::find(words.begin(), words.end(), text);
        if (found == words.end()) {
            std::string list;
            // The accepted words are listed in the message, quoted and separated by commas, so
            // that the writer of the text can correct the value from the error alone.
            for (const auto word : words) list += (list.empty() ? "" : ", ") + Quoted(word);
            return Fail(at, "unknown value " + Quoted(text) + " (" + list + ")");
        }
        // The index is more than a position: callers store it as the number in the image, so the
        // order of a word table is part of the format and must not be changed.
        out = static_cast<int>(found - words.begin());
        return true;
    }

    std::string error;
};

// A run of raw bytes waiting for its place in the image. The pointer leads into the draft's bytes,
// and the run may be shorter than the region it belongs to.
struct PendingRest {
    const std::uint8_t* first;
    std::vector<std::uint8_t> bytes;
};

class Importer {
public:
    // The draft is held by reference and pointers into its bytes are collected, so it must outlive
    // the importer and stay where it is. The catalogue and the labels may be null.
    Importer(ImageDraft& draft, const CModelCatalogue* catalogue, KeyLabels* labels)
        : draft_(draft), catalogue_(catalogue), labels_(labels) {}

    Reader reader;

    bool Root(const Document& root) {
        if (!reader.Object(root, "",
                           {"format", "version", "model", "functions", "interface", "keyNames", field::kRest,
                            "keyboard", "keylock", "msr"})) {
            return false;
        }
        std::string format;
        const Document* value = reader.Required(root, "", "format");
        if (!value || !reader.String(*value, "/format", format)) return false;
        if (format != kFormatName) return reader.Fail("/format", "expected " + Quoted(kFormatName));
        std::int64_t version = 0;
        value = reader.Required(root, "", "version");
        if (!value || !reader.Integer(*value, "/version", kFormatVersion, kFormatVersion, version)) return false;
        if (!Model(root) || !InEdition() || !Functions(root) || !Interface(root) || !Language(root)) return false;
        if (!Rest(root, "", draft_.bytes.modelId, kHeaderBytes)) return false;
        if (const Document* keyboard = Reader::Member(root, "keyboard"); keyboard && !Keyboard(*keyboard)) return false;
        if (const Document* keylock = Reader::Member(root, "keylock"); keylock && !Keylock(*keylock)) return false;
        if (const Document* msr = Reader::Member(root, "msr"); msr && !Msr(*msr)) return false;
        for (const PendingRest& rest : rests_) draft_.ApplyRest(*rest.first, rest.bytes);
        return true;
    }

    // Sound, options, function, label and rest of a key or keylock entry; the
    // caller checks which members the entry may have.
    bool EntryFields(const Document& entry, const std::string& at, KeyEntry& target, const LabelPlace& place) {
        const RecordKind kind = place.kind;
        KeyRecord& record = target.record;
        int sound = 0;
        const Document* value = reader.Required(entry, at, "sound");
        if (!value || !reader.Word(*value, Where(at, "sound"), kSoundLevelNames, sound)) return false;
        // The index of the sound word goes into the option byte unshifted, so the sound level
        // takes the lowest bits. The MSR options shift theirs by kReaderSoundShift instead.
        std::uint8_t options = static_cast<std::uint8_t>(sound);
        for (const NamedBit& option : kKeyOptionNames) {
            const Document* flag = Reader::Member(entry, option.name);
            // The variable starts as false for each option, so a flag left out means off, the same
            // as a flag written as false. Only the sound is required.
            bool on = false;
            if (flag && !reader.Boolean(*flag, Where(at, option.name), on)) return false;
            if (on) options |= option.bit;
        }
        // The whole mask is given, including the bits that are off, so an option switched off
        // counts as stated just as one switched on.
        draft_.Give(record.options, options, kGivenOptionBits);
        // The rest region covers the complete KeyEntry from its first reserved byte, so it
        // overlaps the options and codes given just before.
        return Function(entry, at, record, kind) && Label(entry, at, place) &&
               Rest(entry, at, target.reserved0, sizeof(KeyEntry));
    }

    // Set by Language from the document, or directly by EntryRecord, which reads a single entry
    // without a root. It must be set before the first key name is looked up and then stay the
    // same, because codesOfNames_ remembers codes by name alone.
    int language = 0;

private:
    bool Model(const Document& root) {
        const Document* model = reader.Required(root, "", "model");
        if (!model || !reader.Object(*model, "/model", {"id", "name"})) return false;
        const Document* id = reader.Required(*model, "/model", "id");
        std::uint8_t modelId = 0;
        if (!id || !reader.Byte(*id, "/model/id", modelId)) return false;
        draft_.Give(draft_.bytes.modelId, modelId);
        std::string name;
        const Document* nameValue = reader.Required(*model, "/model", "name");
        if (!nameValue || !reader.String(*nameValue, "/model/name", name)) return false;
        const std::u16string units = FromUtf8(name);
        // The limit counts UTF-16 units, not characters as a reader sees them: a character outside
        // the basic plane takes two units.
        if (units.size() > static_cast<std::size_t>(kModelNameUnits)) {
            return reader.Fail("/model/name", "a model name holds at most 30 characters");
        }
        // A zero unit marks the end of a name shorter than the field, so one inside the name would
        // cut it off there.
        if (units.find(u'\0') != std::u16string::npos)
            return reader.Fail("/model/name", "a model name cannot hold U+0000");
        // The loop goes one step past the last unit to write the terminator, if there is room. A
        // name of 3 units gives units 0 to 3, so 8 bytes; a name that fills the field gets no
        // terminator. Units behind the terminator are not given.
        for (std::size_t i = 0; i < static_cast<std::size_t>(kModelNameUnits) && i <= units.size(); ++i) {
            const char16_t unit = i < units.size() ? units[i] : u'\0';
            // Each unit is stored low byte first, whatever the byte order of the machine: u'A'
            // (0x0041) becomes 0x41, 0x00.
            draft_.Give(draft_.bytes.modelName[2 * i], static_cast<std::uint8_t>(unit & 0xFF));
            draft_.Give(draft_.bytes.modelName[2 * i + 1], static_cast<std::uint8_t>(unit >> 8));
        }
        return true;
    }

    // The model must be one the catalogue accepts in a file, as Open checks it.
    bool InEdition() {
        // EntryRecord passes no catalogue, and DraftFromDocument accepts null too; the model is
        // then taken as written.
        if (!catalogue_) return true;
        const DevConfigData& data = draft_.bytes;
        if (CheckConfigurationFile(BytesOf(data), *catalogue_).Usable()) return true;
        const std::string model = "model " + std::to_string(data.modelId) + " " + Quoted(ToUtf8(data.ModelName()));
        // The catalogue is asked again only to choose the message: if it knows the id, the
        // complaint is about the name, otherwise about the model as a whole.
        if (const ModelInfo* byId = catalogue_->FindById(data.modelId)) {
            return reader.Fail("/model/name", model + " is named " + Quoted(ToUtf8(byId->name)) + " in this edition");
        }
        return reader.Fail("/model", model + " is not in this edition");
    }

    bool Functions(const Document& root) {
        const Document* list = reader.Required(root, "", "functions");
        if (!list || !reader.Array(*list, "/functions")) return false;
        std::uint8_t bits = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string at = ElementPath("/functions", i);
            std::string name;
            if (!reader.String((*list)[i], at, name)) return false;
            const auto found = std::find_if(kFunctionNames.begin(), kFunctionNames.end(),
                                            [&](const NamedBit& named) { return named.name == name; });
            if (found == kFunctionNames.end()) {
                return reader.Fail(
                    at, "unknown function " + Quoted(name) + " (\"MSR\", \"keyboard\", \"keylock\", \"tone\")");
            }
            if (bits & found->bit) return reader.Fail(at, "function " + Quoted(name) + " given twice");
            bits |= found->bit;
        }
        draft_.Give(draft_.bytes.functions, bits, FN_MSR | FN_KEYBOARD | FN_KEYLOCK | FN_TONE);
        return true;
    }

    // A named value or its number.
    bool NamedByte(const Document& root, std::string_view name, std::uint8_t& target,
                   const std::function<int(std::string_view)>& valueOfName) {
        const std::string at = MemberPath("", name);
        const Document* value = reader.Required(root, "", name);
        if (!value) return false;
        std::uint8_t byte = 0;
        if (value->is_string()) {
            const std::string text = value->get<std::string>();
            // The callback must return a number from 0 to 255, or a negative one for an unknown
            // name; that is why it returns int and not a byte.
            const int found = valueOfName(text);
            if (found < 0) return reader.Fail(at, "unknown value " + Quoted(text));
            byte = static_cast<std::uint8_t>(found);
        } else if (!reader.Byte(*value, at, byte)) {
            return false;
        }
        draft_.Give(target, byte);
        return true;
    }

    bool Interface(const Document& root) {
        return NamedByte(root, "interface", draft_.bytes.interfaceType, [](std::string_view text) {
            for (const NamedBit& named : kInterfaceNames) {
                // The bit is widened to int so that every byte value stays distinct from the -1
                // for an unknown name.
                if (named.name == text) return int{named.bit};
            }
            return -1;
        });
    }

    bool Language(const Document& root) {
        if (!NamedByte(root, "keyNames", draft_.bytes.keyNameLanguage, [](std::string_view text) {
                // The id of a language is its index here, from 0 to kKeyNameLanguageCount - 1, and
                // the name is compared exactly.
                for (int id = 0; id < kKeyNameLanguageCount; ++id) {
                    if (KeyNameLanguageName(id) == text) return id;
                }
                return -1;
            })) {
            return false;
        }
        // Read back from the image, so the name and the number form end in the same value.
        language = draft_.bytes.keyNameLanguage;
        return true;
    }

    // The rest member of an object, if any, for the region of `size` bytes at `first`.
    bool Rest(const Document& object, const std::string& at, const std::uint8_t& first, std::size_t size,
              std::string_view name = field::kRest) {
        // The member is looked up under `name` because a keylock set calls it "settingsRest",
        // while the other objects use the default.
        const Document* value = Reader::Member(object, name);
        if (!value) return true;
        const Where restAt(at, name);
        if (!value->is_string()) return reader.Fail(restAt, "expected a text");
        const std::string& hex = value->get_ref<const std::string&>();
        std::vector<std::uint8_t> bytes;
        if (!ParseHexText(hex, bytes)) return reader.Fail(restAt, "expected pairs of hexadecimal digits");
        // Fewer bytes than the region are accepted; only a run that would reach past its end is
        // refused.
        if (bytes.size() > size) {
            return reader.Fail(
                restAt, "holds " + std::to_string(bytes.size()) + " bytes, the place only " + std::to_string(size));
        }
        // The address is taken from a reference, so `first` must be a byte of the draft itself and
        // never a local copy. The bytes are only stored here and reach the image at the end of
        // Root.
        rests_.push_back({&first, std::move(bytes)});
        return true;
    }

    bool Label(const Document& entry, const std::string& at, const LabelPlace& place) {
        const Document* value = Reader::Member(entry, field::kLabel);
        if (!value) return true;
        const std::string labelAt = MemberPath(at, field::kLabel);
        std::string label;
        if (!reader.String(*value, labelAt, label)) return false;
        // CheckLabel returns the reason for a refusal as text, and an empty text means the label
        // is accepted. The check runs even when no labels are kept, so a bad label fails in both
        // cases.
        if (const std::string why = CheckLabel(label); !why.empty()) return reader.Fail(labelAt, why);
        if (labels_) labels_->Set(place, std::move(label));
        return true;
    }

    // Key names, at most `limit` of them, as codes.
    bool Names(const Document& list, const std::string& at, std::size_t limit, std::vector<std::uint8_t>& codes) {
        if (!reader.Array(list, at)) return false;
        // The length is tested before any name is looked up, so a list that is too long is
        // reported as such and not by an unknown name within it.
        if (list.size() > limit) {
            return reader.Fail(at,
                               std::to_string(list.size()) + " keys, the place holds at most " + std::to_string(limit));
        }
        codes.clear();
        codes.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string()) return reader.Fail(ElementPath(at, i), "expected a text");
            const std::string& name = list[i].get_ref<const std::string&>();
            const int code = CodeOfName(name);
            // Code 0 is refused together with negative results, because 0 ends a sequence in the
            // image and would cut off the keys behind it.
            if (code < 1) return reader.Fail(ElementPath(at, i), "unknown key name " + Quoted(name));
            codes.push_back(static_cast<std::uint8_t>(code));
        }
        return true;
    }

    // Each entry of a numbered list ("layers": [{"layer": 1, ...}, ...]): an
    // object of the allowed fields whose number (1..count) comes at most once.
    // `read` gets the entry, its place and its index (number - 1).
    template <typename Read>
    bool NumberedList(const Document& object, const std::string& at, const char* listName, const char* numberName,
                      int count, std::initializer_list<std::string_view> allowed,
                      std::span<const std::string_view> alsoAllowed, Read read) {
        const Document* list = reader.Required(object, at, listName);
        const std::string listAt = MemberPath(at, listName);
        if (!list || !reader.Array(*list, listAt)) return false;
        // One mark per possible number. The entries may come in any order and numbers may be left
        // out, but each number is accepted once.
        std::vector<bool> seen(count);
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string entryAt = ElementPath(listAt, i);
            const Document& entry = (*list)[i];
            if (!reader.Object(entry, entryAt, allowed, alsoAllowed)) return false;
            const std::string numberAt = MemberPath(entryAt, numberName);
            const Document* value = reader.Required(entry, entryAt, numberName);
            std::int64_t number = 0;
            // The range check makes number - 1 a valid index into `seen` and into the arrays the
            // callers use.
            if (!value || !reader.Integer(*value, numberAt, 1, count, number)) return false;
            if (seen[number - 1]) {
                return reader.Fail(numberAt, std::string(numberName) + " " + std::to_string(number) + " given twice");
            }
            seen[number - 1] = true;
            // The text counts from 1 and the image from 0: an entry with "layer": 2 is read with
            // index 1. `read` must have reported its own error before it returns false.
            if (!read(entry, entryAt, static_cast<int>(number) - 1)) return false;
        }
        return true;
    }

    // Names repeat across a document; each is looked up once.
    int CodeOfName(const std::string& name) {
        if (const auto known = codesOfNames_.find(name); known != codesOfNames_.end()) return known->second;
        // The lookup uses the language of the moment, but the cache below does not store it, so
        // changing the language later would bring back codes of the old one.
        const int code = FindKeyByName(FromUtf8(name), language);
        codesOfNames_.emplace(name, code);
        return code;
    }

    bool Function(const Document& entry, const std::string& at, KeyRecord& record, RecordKind kind) {
        const char* given = nullptr;
        for (const char* name : {field::kSequence, field::kLayerShift, field::kKeyboardLock, field::kOposKey,
                                 field::kKeylockPosition, field::kCodes}) {
            if (!Reader::Member(entry, name)) continue;
            if (given)
                return reader.Fail(Where(at, name), std::string("a key has one function; ") + given + " is given too");
            given = name;
        }
        KeyFunction function;
        if (given) {
            const Document& value = entry[given];
            const std::string valueAt = MemberPath(at, given);
            const std::string_view name = given;
            std::int64_t number = 0;
            if (name == field::kCodes) return RawCodes(value, valueAt, record);
            if (name == field::kSequence) {
                std::vector<std::uint8_t> codes;
                if (!Names(value, valueAt, kMaxSequenceLength, codes)) return false;
                function = KeyFunction::Keys(std::move(codes));
            } else if (name == field::kLayerShift) {
                if (!reader.Integer(value, valueAt, 1, kLayerCount, number)) return false;
                function = KeyFunction::Layer(static_cast<int>(number) - 1);
            } else if (name == field::kKeyboardLock) {
                bool on = false;
                if (!reader.Boolean(value, valueAt, on)) return false;
                if (!on) return reader.Fail(valueAt, "leave the field out for no function");
                function = KeyFunction::Lock();
            } else if (name == field::kOposKey) {
                if (!reader.Integer(value, valueAt, 0, std::numeric_limits<std::uint32_t>::max(), number)) return false;
                function = KeyFunction::Opos(static_cast<std::uint32_t>(number));
            } else {
                if (!reader.Integer(value, valueAt, 1, kKeylockPositionCount, number)) return false;
                function = KeyFunction::Position(static_cast<int>(number) - 1);
            }
            if (const KeyFunctionError error = ValidateKeyFunction(function, kind); error != KeyFunctionError::None) {
                return reader.Fail(valueAt, KeyFunctionErrorText(error));
            }
        }
        KeyRecord encoded{};
        EncodeKeyFunction(function, kind, encoded);
        for (int i = 0; i < GivenCodeBytes(function); ++i) draft_.Give(record.codes[i], encoded.codes[i]);
        return true;
    }

    bool RawCodes(const Document& value, const std::string& at, KeyRecord& record) {
        std::string hex;
        std::vector<std::uint8_t> bytes;
        if (!reader.String(value, at, hex)) return false;
        if (!ParseHexText(hex, bytes)) return reader.Fail(at, "expected pairs of hexadecimal digits");
        if (bytes.size() > static_cast<std::size_t>(kKeyCodeBytes)) {
            return reader.Fail(at, "a record holds at most 30 code bytes");
        }
        // Shorter input is filled up with zeros, and then every code byte is given, unlike in
        // Function. "0102" gives 1 and 2, and zeros for all the other code bytes.
        bytes.resize(kKeyCodeBytes);
        for (int i = 0; i < kKeyCodeBytes; ++i) draft_.Give(record.codes[i], bytes[i]);
        return true;
    }

    bool Keyboard(const Document& keyboard) {
        const std::string at = "/keyboard";
        if (!reader.Object(keyboard, at, {"keys", "rows", "columns", "layers"})) return false;
        DevConfigData& data = draft_.bytes;
        for (const auto& [name, target] : {std::pair<const char*, std::uint8_t*>{"keys", &data.keyCount},
                                           {"rows", &data.keyRows},
                                           {"columns", &data.keyColumns}}) {
            const Document* value = reader.Required(keyboard, at, name);
            std::uint8_t byte = 0;
            if (!value || !reader.Byte(*value, Where(at, name), byte)) return false;
            draft_.Give(*target, byte);
        }
        places_ = KeyGridPlaces(data);
        return NumberedList(keyboard, at, "layers", "layer", kLayerCount, {"layer", "keys"}, {},
                            [&](const Document& layer, const std::string& layerAt, int index) {
                                const Document* keys = reader.Required(layer, layerAt, "keys");
                                return keys && reader.Array(*keys, layerAt + "/keys") &&
                                       Keys(*keys, layerAt + "/keys", index);
                            });
    }

    std::string GridText() const {
        const DevConfigData& data = draft_.bytes;
        return std::to_string(data.keyCount) + " keys in " + std::to_string(data.keyRows) + " rows";
    }

    // The slot an entry names by row and column, function-key name or slot alone; -1 after an error.
    int SlotOf(const Document& entry, const std::string& at) {
        const Document* row = Reader::Member(entry, "row");
        const Document* column = Reader::Member(entry, "column");
        const Document* key = Reader::Member(entry, "key");
        const Document* slot = Reader::Member(entry, "slot");
        std::int64_t slotNumber = -1;
        if (slot && !reader.Integer(*slot, Where(at, "slot"), 0, kSlotsPerLayer - 1, slotNumber)) return -1;
        const KeyGridPlace* place = nullptr;
        if (key) {
            if (row || column) return reader.Fail(Where(at, "key"), "give either a key name or a row and column"), -1;
            std::string name;
            if (!reader.String(*key, Where(at, "key"), name)) return -1;
            const std::u16string units = FromUtf8(name);
            const auto found = std::find_if(places_.begin(), places_.end(), [&](const KeyGridPlace& p) {
                return !p.keyName.empty() && p.keyName == units;
            });
            if (found == places_.end())
                return reader.Fail(Where(at, "key"), "no key " + Quoted(name) + " on this model"), -1;
            place = &*found;
        } else if (row || column) {
            if (!row || !column) return reader.Fail(Where(at, row ? "column" : "row"), "missing field"), -1;
            std::int64_t r = 0;
            std::int64_t c = 0;
            if (!reader.Integer(*row, Where(at, "row"), 1, 255, r) ||
                !reader.Integer(*column, Where(at, "column"), 1, 255, c)) {
                return -1;
            }
            const auto found = std::find_if(places_.begin(), places_.end(), [&](const KeyGridPlace& p) {
                return p.keyName.empty() && p.row == r && p.column == c;
            });
            if (found == places_.end()) {
                return reader.Fail(at, "row " + std::to_string(r) + ", column " + std::to_string(c) +
                                           " is not a key of this model (" + GridText() + ")"),
                       -1;
            }
            place = &*found;
        } else if (!slot) {
            return reader.Fail(at, "a key needs a row and column, a key name or a slot"), -1;
        }
        if (!place) return static_cast<int>(slotNumber);
        if (slot && slotNumber != place->slot) {
            return reader.Fail(Where(at, "slot"), "this key has slot " + std::to_string(place->slot)), -1;
        }
        return place->slot;
    }

    bool Keys(const Document& keys, const std::string& at, int layer) {
        // Marks are kept by slot and not by the way a key was named, so an entry with a row and
        // column and another with only the slot of the same key count as a repeat.
        bool seen[kSlotsPerLayer] = {};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string keyAt = ElementPath(at, i);
            const Document& entry = keys[i];
            if (!reader.Object(entry, keyAt, {"row", "column", "key", "slot"}, kRecordFields)) return false;
            const int slot = SlotOf(entry, keyAt);
            if (slot < 0) return false;
            if (seen[slot])
                return reader.Fail(
                    keyAt, "slot " + std::to_string(slot) + " of layer " + std::to_string(layer + 1) + " given twice");
            seen[slot] = true;
            // The layer and slot are used twice: as the address of the record in the image and as
            // the place under which the label is kept.
            if (!EntryFields(entry, keyAt, draft_.bytes.keys[layer][slot], {RecordKind::Key, layer, slot}))
                return false;
        }
        return true;
    }

    bool Keylock(const Document& keylock) {
        const std::string at = "/keylock";
        if (!reader.Object(keylock, at, {"positions", "notifyOnReset", "sets", field::kRest})) return false;
        DevConfigData& data = draft_.bytes;
        const Document* value = reader.Required(keylock, at, "positions");
        std::uint8_t count = 0;
        if (!value || !reader.Byte(*value, at + "/positions", count)) return false;
        draft_.Give(data.keylockCount, count);
        // Byte 3 of the settings record of set 1: 1 = report the position on a reset.
        value = reader.Required(keylock, at, "notifyOnReset");
        if (!value) return false;
        std::uint8_t notify = 0;
        if (value->is_boolean()) {
            notify = value->get<bool>() ? 1 : 0;
        } else if (!reader.Byte(*value, at + "/notifyOnReset", notify)) {
            return false;
        }
        draft_.Give(data.keylocks[0][kKeylockSettingsPosition].record.codes[1], notify);
        if (!Rest(keylock, at, data.reserved3[0], sizeof(data.reserved3))) return false;
        return NumberedList(keylock, at, "sets", "set", kKeylockSetCount, {"set", "positions", "settingsRest"}, {},
                            [&](const Document& set, const std::string& setAt, int index) {
                                auto& records = data.keylocks[index];
                                return Rest(set, setAt, records[kKeylockSettingsPosition].reserved0, sizeof(KeyEntry),
                                            "settingsRest") &&
                                       Positions(set, setAt, index, records);
                            });
    }

    bool Positions(const Document& set, const std::string& at, int setIndex,
                   KeyEntry (&records)[kKeylockRecordsPerSet]) {
        return NumberedList(
            set, at, "positions", "position", kKeylockPositionCount, {"position"}, kRecordFields,
            [&](const Document& entry, const std::string& entryAt, int index) {
                return EntryFields(entry, entryAt, records[index], {RecordKind::Keylock, setIndex, index});
            });
    }

    bool Msr(const Document& msr) {
        const std::string at = "/msr";
        if (!reader.Object(msr, at,
                           {"layout", "readerSound", "readingSequence", "reverseReading", "sound", "tracks"})) {
            return false;
        }
        DevConfigData& data = draft_.bytes;
        const Document* value = reader.Required(msr, at, "layout");
        if (!value || !reader.Byte(*value, at + "/layout", data.msrLayout)) return false;
        draft_.Give(data.msrLayout, data.msrLayout);
        layout1_ = data.msrLayout == MSR_LAYOUT_1;
        if (!(layout1_ ? Layout1Common(msr, at) : Layout2Common(msr, at))) return false;
        if (!NumberedList(msr, at, "tracks", "track", kMsrTrackCount,
                          {"track", "present", "read", "enter", "prefix", "suffix", "start", "length", field::kRest},
                          {}, [&](const Document& track, const std::string& trackAt, int index) {
                              return Track(track, trackAt, index);
                          })) {
            return false;
        }
        // The common settings stand alike in every track record.
        MsrTrackSettings* tracksOf = data.tracks;
        const int source = layout1_ ? 0 : kMsrTrackCount - 1;
        for (int t = 0; t < kMsrTrackCount; ++t) {
            if (t == source) continue;
            if (layout1_) {
                draft_.Imply(tracksOf[t].readerSettings, tracksOf[source].readerSettings);
                draft_.Imply(tracksOf[t].trackEnable, tracksOf[source].trackEnable);
            } else {
                draft_.Imply(tracksOf[t].prefixBlock[1], tracksOf[source].prefixBlock[1]);
            }
        }
        return true;
    }

    bool Layout1Common(const Document& msr, const std::string& at) {
        // Msr accepts the common fields of both layouts as known, so the ones that do not fit are
        // refused here, with a message that names the layout they belong to.
        for (const char* name : {"readingSequence", "reverseReading", "sound"}) {
            if (Reader::Member(msr, name)) return reader.Fail(Where(at, name), "belongs to layout 2");
        }
        bool soundOn = false;
        const Document* value = reader.Required(msr, at, "readerSound");
        if (!value || !reader.Boolean(*value, at + "/readerSound", soundOn)) return false;
        std::uint8_t& settings = draft_.bytes.tracks[0].readerSettings;
        // Only the sound bit is given. The track bits of this byte follow in Track, and the fixed
        // bits are implied in the next step because no field states them.
        draft_.Give(settings, soundOn ? kLayout1SoundOn : 0, kLayout1SoundOn);
        draft_.Imply(settings, kLayout1FixedValue, kLayout1FixedBits);
        return true;
    }

    bool Layout2Common(const Document& msr, const std::string& at) {
        if (Reader::Member(msr, "readerSound")) return reader.Fail(at + "/readerSound", "belongs to layout 1");
        int sequence = 0;
        int sound = 0;
        bool reverse = false;
        const Document* value = reader.Required(msr, at, "readingSequence");
        if (!value || !reader.Word(*value, at + "/readingSequence", kReadingSequenceNames, sequence)) return false;
        value = reader.Required(msr, at, "reverseReading");
        if (!value || !reader.Boolean(*value, at + "/reverseReading", reverse)) return false;
        value = reader.Required(msr, at, "sound");
        if (!value || !reader.Word(*value, at + "/sound", kSoundLevelNames, sound)) return false;
        // The parts share one byte without overlapping: the index of the reading sequence lies in
        // the lowest bits, the reverse bit has its own place and the sound level is shifted up to
        // its own.
        const auto options =
            static_cast<std::uint8_t>(sequence | (reverse ? kReverseReading : 0) | (sound << kReaderSoundShift));
        draft_.Give(draft_.bytes.tracks[kMsrTrackCount - 1].prefixBlock[1], options, kGivenReaderOptionBits);
        return true;
    }

    bool Flag(const Document& track, const std::string& at, const char* name, bool& out) {
        // Unlike the options of a key, a track flag must be written out; leaving it out is an
        // error and does not mean off.
        const Document* value = reader.Required(track, at, name);
        return value && reader.Boolean(*value, Where(at, name), out);
    }

    // Writes a sequence and its terminator (when there is room) as given.
    void GiveSequence(std::uint8_t* first, std::size_t size, const std::vector<std::uint8_t>& codes) {
        // The condition i <= codes.size() allows one more step for the zero at the end. Codes 5, 6
        // in a block of 4 write 5, 6, 0 and leave the fourth byte alone; 4 codes fill the block
        // without a terminator. Codes beyond the size would be dropped, so the caller must have
        // limited them.
        for (std::size_t i = 0; i < size && i <= codes.size(); ++i)
            draft_.Give(first[i], i < codes.size() ? codes[i] : 0);
    }

    bool Track(const Document& track, const std::string& at, int t) {
        MsrTrackSettings& target = draft_.bytes.tracks[t];
        bool present = false;
        bool read = false;
        bool enter = false;
        if (!Flag(track, at, "present", present) || !Flag(track, at, "read", read) ||
            !Flag(track, at, "enter", enter)) {
            return false;
        }
        // In layout 2 the first two bytes of the block hold the track flags and the common reader
        // options, so the prefix starts at byte 2 and has two bytes less.
        std::uint8_t* prefix = layout1_ ? target.prefixBlock : target.prefixBlock + 2;
        const std::size_t prefixSize = layout1_ ? sizeof(target.prefixBlock) : sizeof(target.prefixBlock) - 2;
        std::vector<std::uint8_t> prefixCodes;
        std::vector<std::uint8_t> suffixCodes;
        const Document* value = reader.Required(track, at, "prefix");
        if (!value || !Names(*value, at + "/prefix", prefixSize, prefixCodes)) return false;
        value = reader.Required(track, at, "suffix");
        // With Enter in layout 1 the suffix may hold one key less than the reach, which keeps a
        // place for the marker added below. In layout 2 Enter is a flag and takes no room in the
        // suffix.
        const std::size_t suffixLimit = layout1_ && enter ? kLayout1EnterReach - 1 : sizeof(target.suffixBlock);
        if (!value || !Names(*value, at + "/suffix", suffixLimit, suffixCodes)) return false;
        GiveSequence(prefix, prefixSize, prefixCodes);
        if (layout1_ && enter) suffixCodes.push_back(kEnterCode);  // the Enter marker ends the suffix
        GiveSequence(target.suffixBlock, sizeof(target.suffixBlock), suffixCodes);
        for (const auto& [name, field] :
             {std::pair<const char*, std::uint8_t*>{"start", &target.readStart}, {"length", &target.readLength}}) {
            std::uint8_t byte = 0;
            value = reader.Required(track, at, name);
            if (!value || !reader.Byte(*value, Where(at, name), byte)) return false;
            draft_.Give(*field, byte);
        }
        // Each track has its own bit: track 1 (t = 0) has 1, track 2 has 2 and track 3 has 4.
        const auto bit = static_cast<std::uint8_t>(1 << t);
        if (layout1_) {
            // These bits go into the first track record whichever track is being read. The one-bit
            // mask keeps an entry from touching the bits of the others.
            MsrTrackSettings& common = draft_.bytes.tracks[0];
            draft_.Give(common.readerSettings, present ? bit : 0, bit);
            draft_.Give(common.trackEnable, read ? bit : 0, bit);
        } else {
            const auto flags = static_cast<std::uint8_t>(
                (present ? MSR_TRACK_PRESENT : 0) | (read ? MSR_TRACK_ENABLED : 0) | (enter ? MSR_TRACK_ENTER : 0));
            // No Enter marker is added in layout 2, so the suffix flag depends only on the keys
            // listed in the text.
            const auto derived = static_cast<std::uint8_t>((prefixCodes.empty() ? 0 : MSR_TRACK_HAS_PREFIX) |
                                                           (suffixCodes.empty() ? 0 : MSR_TRACK_HAS_SUFFIX));
            draft_.Give(target.prefixBlock[0], flags, kGivenTrackFlags);
            draft_.Imply(target.prefixBlock[0], derived, kDerivedTrackFlags);
        }
        // The region runs over the whole track record from its reader settings, so it includes
        // bytes given above and, for the first track, bytes shared by all of them.
        return Rest(track, at, target.readerSettings, sizeof(MsrTrackSettings));
    }

    ImageDraft& draft_;
    const CModelCatalogue* catalogue_;  // none: the model is not checked
    KeyLabels* labels_;                 // none: labels are checked, not kept
    bool layout1_ = false;
    // Filled by Keyboard once the key counts are in the image, and empty before that.
    std::vector<KeyGridPlace> places_;
    std::vector<PendingRest> rests_;
    std::unordered_map<std::string, int> codesOfNames_;
};

}  // namespace

void AppendPointerToken(std::string_view name, std::string& out) {
    // One pass over the input is enough: the '~' written for a '/' is not read again, so it is not
    // escaped twice. "a/b~c" becomes "a~1b~0c". The result is appended, and what `out` already
    // holds stays.
    for (const char c : name) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
}

std::string PointerToken(std::string_view name) {
    std::string token;
    AppendPointerToken(name, token);
    return token;
}

bool DraftFromDocument(const Document& document, const CModelCatalogue* catalogue, ImageDraft& draft, KeyLabels* labels,
                       std::string& error) {
    Importer importer(draft, catalogue, labels);
    if (importer.Root(document)) return true;
    // The error text is set only on failure. The draft may then hold the values read before the
    // error, so the caller must not use it as a complete image.
    error = importer.reader.error;
    return false;
}

bool DocumentToImage(const Document& document, const CModelCatalogue& catalogue, DevConfigData& data, KeyLabels& labels,
                     std::string& error) {
    // Everything is read into locals first. If the document is refused, the caller's data and
    // labels stay as they were, and only the error is set.
    ImageDraft draft;
    KeyLabels read;
    if (!DraftFromDocument(document, &catalogue, draft, &read, error)) return false;
    data = draft.bytes;
    labels = std::move(read);
    return true;
}

bool EntryRecord(const Document& entry, RecordKind kind, int languageId, KeyRecord& record) {
    ImageDraft draft;
    // No catalogue and no labels: a single entry has no model to check, and its label is checked
    // but not kept.
    Importer importer(draft, nullptr, nullptr);
    importer.language = languageId;
    // The first key of a blank draft serves as a workplace for either kind of record; the kind
    // passed on decides the rules, not this position.
    KeyEntry& target = draft.bytes.keys[0][0];
    // The place of the entry is the empty pointer. EntryFields does not look for unknown members,
    // so that is up to the caller. A rest member is checked here but not applied, since that is
    // the last step of Root.
    if (!importer.EntryFields(entry, "", target, {kind, 0, 0})) return false;
    // The record is copied only after success, so a refused entry leaves the caller's record
    // unchanged.
    record = target.record;
    return true;
}

}  // namespace korvel::text
