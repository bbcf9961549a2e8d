// korvelctl set: one key or keylock position changed from the command line,
// with the encoder and the page rules the editor uses (KeyEdit.h).
#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "Command.h"
#include "ConfigArguments.h"
#include "ConfigTextDocument.h"
#include "EscapedText.h"
#include "KeyArrangement.h"
#include "KeyEdit.h"
#include "KeyNames.h"
#include "TextFiles.h"
#include "TextUtf16.h"

namespace korvel::ctl {

namespace {

constexpr OptionRule kLayerOption{"--layer"};
constexpr OptionRule kRowOption{"--row"};
constexpr OptionRule kColumnOption{"--column"};
constexpr OptionRule kSlotOption{"--slot"};
constexpr OptionRule kKeyOption{"--key"};
constexpr OptionRule kKeylockOption{"--keylock"};
constexpr OptionRule kKeysOption{"--keys"};
constexpr OptionRule kLayerShiftOption{"--layer-shift"};
constexpr OptionRule kOposKeyOption{"--opos-key"};
constexpr OptionRule kKeylockPositionOption{"--keylock-position"};
constexpr OptionRule kKeyboardLockOption{"--keyboard-lock", false, false};
constexpr OptionRule kClearOption{"--clear", false, false};
constexpr OptionRule kSoundOption{"--sound"};
constexpr OptionRule kLabelOption{"--label"};

constexpr std::array kFunctionOptions = {kKeysOption.name,         kLayerShiftOption.name,
                                         kOposKeyOption.name,      kKeylockPositionOption.name,
                                         kKeyboardLockOption.name, kClearOption.name};

// A whole number from min to max; prints why not.
bool Number(const CommandContext& context, std::string_view option, std::int64_t min, std::int64_t max,
            std::int64_t& out) {
    const std::string_view text = *context.args.Value(option);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error == std::errc() && end == text.data() + text.size() && out >= min && out <= max) return true;
    Fail(context, "set: " + std::string(option) + " takes a number from " + std::to_string(min) + " to " +
                      std::to_string(max) + ", not " + std::string(text));
    return false;
}

// `keylock` says which fields apply: `position` when it is true, `layer` and `slot` when it is
// false. All are counted from 0, while the command line counts layers and positions from 1.
struct Target {
    bool keylock = false;
    int layer = 0;     // keys: 0..3
    int slot = 0;      // keys: 0..127
    int position = 0;  // keylock: 0..6
};

bool FindTarget(const CommandContext& context, const DevConfigData& data, Target& target) {
    const auto& args = context.args;
    const int ways = (args.Has(kRowOption.name) || args.Has(kColumnOption.name)) + args.Has(kSlotOption.name) +
                     args.Has(kKeyOption.name) + args.Has(kKeylockOption.name);
    if (ways != 1) {
        Fail(context, "set: name one place: --row and --column, --slot, --key or --keylock");
        return false;
    }
    std::int64_t number = 0;
    const bool keylock = args.Has(kKeylockOption.name);
    if (!(data.functions & (keylock ? FN_KEYLOCK : FN_KEYBOARD))) {
        Fail(context, std::string("set: this model has no ") + (keylock ? "keylock" : "keyboard"));
        return false;
    }
    if (keylock) {
        if (args.Has(kLayerOption.name)) {
            Fail(context, "set: a keylock position is the same on all layers; leave out --layer");
            return false;
        }
        if (!Number(context, kKeylockOption.name, 1, kKeylockPositionCount, number)) return false;
        target.keylock = true;
        target.position = static_cast<int>(number) - 1;
        return true;
    }
    if (args.Has(kLayerOption.name)) {
        if (!Number(context, kLayerOption.name, 1, kLayerCount, number)) return false;
        target.layer = static_cast<int>(number) - 1;
    }
    const std::vector<KeyGridPlace> places = KeyGridPlaces(data);
    const KeyGridPlace* place = nullptr;
    std::string wanted;
    if (args.Has(kSlotOption.name)) {
        if (!Number(context, kSlotOption.name, 0, kSlotsPerLayer - 1, number)) return false;
        const auto found =
            std::find_if(places.begin(), places.end(), [&](const KeyGridPlace& p) { return p.slot == number; });
        place = found == places.end() ? nullptr : &*found;
        wanted = "slot " + std::to_string(number);
    } else if (args.Has(kKeyOption.name)) {
        wanted = std::string(*args.Value(kKeyOption.name));
        const std::u16string name = FromUtf8(wanted);
        const auto found =
            std::find_if(places.begin(), places.end(), [&](const KeyGridPlace& p) { return p.keyName == name; });
        place = found == places.end() || name.empty() ? nullptr : &*found;
        wanted = "key " + wanted;
    } else {
        if (!args.Has(kRowOption.name) || !args.Has(kColumnOption.name)) {
            Fail(context, "set: --row and --column go together");
            return false;
        }
        std::int64_t row = 0;
        std::int64_t column = 0;
        if (!Number(context, kRowOption.name, 1, 255, row) || !Number(context, kColumnOption.name, 1, 255, column)) {
            return false;
        }
        const auto found = std::find_if(places.begin(), places.end(), [&](const KeyGridPlace& p) {
            return p.keyName.empty() && p.row == row && p.column == column;
        });
        place = found == places.end() ? nullptr : &*found;
        wanted = "row " + std::to_string(row) + ", column " + std::to_string(column);
    }
    if (!place) {
        Fail(context, "set: this model has no " + wanted + " (" + std::to_string(data.keyCount) + " keys in " +
                          std::to_string(data.keyRows) + " rows)");
        return false;
    }
    target.slot = place->slot;
    return true;
}

bool ReadEdit(const CommandContext& context, int language, KeyEdit& edit) {
    const auto& args = context.args;
    const auto given = std::count_if(kFunctionOptions.begin(), kFunctionOptions.end(),
                                     [&](std::string_view option) { return args.Has(option); });
    if (given > 1) {
        Fail(context,
             "set: give one function: --keys, --layer-shift, --opos-key, --keylock-position, "
             "--keyboard-lock or --clear");
        return false;
    }
    if (given == 0 && !args.Has(kSoundOption.name) && !args.Has(kLabelOption.name)) {
        Fail(context, "set: nothing to change: give a function, --sound or --label");
        return false;
    }
    std::int64_t number = 0;
    if (args.Has(kKeysOption.name)) {
        const KeyNameParse parse = ParseKeyNames(FromUtf8(*args.Value(kKeysOption.name)), language);
        if (!parse.unknownName.empty()) {
            Fail(context, "set: unknown key name \"" + ToUtf8(parse.unknownName) + "\"");
            return false;
        }
        edit.function = KeyFunction::Keys(parse.codes);
    } else if (args.Has(kLayerShiftOption.name)) {
        if (!Number(context, kLayerShiftOption.name, 1, kLayerCount, number)) return false;
        edit.function = KeyFunction::Layer(static_cast<int>(number) - 1);
    } else if (args.Has(kOposKeyOption.name)) {
        if (!Number(context, kOposKeyOption.name, 0, 0xFFFFFFFF, number)) return false;
        edit.function = KeyFunction::Opos(static_cast<std::uint32_t>(number));
    } else if (args.Has(kKeylockPositionOption.name)) {
        if (!Number(context, kKeylockPositionOption.name, 1, kKeylockPositionCount, number)) return false;
        edit.function = KeyFunction::Position(static_cast<int>(number) - 1);
    } else if (args.Has(kKeyboardLockOption.name)) {
        edit.function = KeyFunction::Lock();
    } else if (args.Has(kClearOption.name)) {
        edit.function = KeyFunction{};
    }
    if (const auto sound = args.Value(kSoundOption.name)) {
        const auto& names = kSoundLevelNames;
        const auto found = std::find(names.begin(), names.end(), *sound);
        if (found == names.end()) {
            Fail(context, "set: --sound takes Mute, Low, Middle or High, not " + std::string(*sound));
            return false;
        }
        edit.soundLevel = static_cast<int>(found - names.begin());
    }
    return true;
}

// The label of a key stays on its layer; that of a keylock position goes to
// all four sets, as its function does. "" removes it.
bool SetLabel(const CommandContext& context, const Target& target, KeyLabels& labels) {
    // An absent option and an empty one differ: without --label the loaded labels stay as they
    // are, while "" goes on to Set.
    const auto label = context.args.Value(kLabelOption.name);
    if (!label) return true;
    // An empty string from CheckLabel means the label is accepted; otherwise it is the reason. The
    // label is escaped by hand in the message so that a line break in it cannot split the message.
    if (const std::string why = CheckLabel(*label); !why.empty()) {
        Fail(context, "set: --label \"" + EscapeControlCharacters(*label) + "\": " + why);
        return false;
    }
    if (!target.keylock) {
        labels.Set({RecordKind::Key, target.layer, target.slot}, std::string(*label));
        return true;
    }
    for (int set = 0; set < kKeylockSetCount; ++set) {
        labels.Set({RecordKind::Keylock, set, target.position}, std::string(*label));
    }
    return true;
}

// All changes are made in memory, and saving is the last step, so a refused place, function or
// label leaves no output behind.
int RunSet(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    LoadedImage loaded = LoadLabelledConfiguration(context, context.args.positional[0], catalogue);
    if (!loaded.image) return loaded.exitCode;
    CDevConfig& image = *loaded.image;
    Target target;
    KeyEdit edit;
    // The order matters: SetLabel needs the target that FindTarget filled in. The first failure
    // stops the chain and has already printed its message, so only the exit code is left to
    // return.
    if (!FindTarget(context, image.Data(), target) || !ReadEdit(context, image.Data().keyNameLanguage, edit) ||
        !SetLabel(context, target, loaded.labels)) {
        return kExitError;
    }
    // The edit goes straight into the loaded image through the reference. If it is refused, the
    // labels changed above are dropped along with the image, since neither has been saved.
    const KeyFunctionError error = target.keylock ? ApplyKeylockEdit(image, target.position, edit)
                                                  : ApplyKeyEdit(image, target.layer, target.slot, edit);
    if (error != KeyFunctionError::None) return Fail(context, std::string("set: ") + KeyFunctionErrorText(error));
    return SaveImageOrText(context, image, loaded.labels, *context.args.Value(kOutputOption.name)) ? kExitOk
                                                                                                   : kExitError;
}

constexpr OptionRule kSetOptions[] = {kEditionOption,      kOutputOption,     kLayerOption,   kRowOption,
                                      kColumnOption,       kSlotOption,       kKeyOption,     kKeylockOption,
                                      kKeysOption,         kLayerShiftOption, kOposKeyOption, kKeylockPositionOption,
                                      kKeyboardLockOption, kClearOption,      kSoundOption,   kLabelOption};

constexpr Command kSetCommands[] = {
    {"set",
     "set <file> [--layer 1-4] (--row R --column C | --slot S | --key F1 | --keylock 1-7) "
     "(--keys \"names\" | --layer-shift 1-4 | --opos-key N | --keylock-position 1-7 | --keyboard-lock | --clear) "
     "[--sound Mute|Low|Middle|High] [--label \"text\"] [--edition default|ORL|DUV] -o <out>\n"
     "      (--label: what the key means at the till, at most 2 lines of 20 characters; \"\" removes it;\n"
     "      kept in the text form or in <out>.labels.json, never sent to a device)",
     1, kSetOptions, RunSet},
};

}  // namespace

std::span<const Command> SetCommands() { return kSetCommands; }

}  // namespace korvel::ctl
