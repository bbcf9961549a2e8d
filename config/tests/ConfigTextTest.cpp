#include "ConfigText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "ConfigTextDocument.h"
#include "FilledImages.h"
#include "KeyFunction.h"
#include "ModelCatalogue.h"

namespace korvel {
namespace {

// An edition other than ORL and DUV gives the default catalogue. The statics keep the returned
// references valid for the whole run.
const CModelCatalogue& Catalogue(std::u16string_view edition = kDefaultEditionName) {
    static const CModelCatalogue defaultEdition(kDefaultEditionName);
    static const CModelCatalogue orlEdition(u"ORL");
    static const CModelCatalogue duvEdition(u"DUV");
    if (edition == u"ORL") return orlEdition;
    return edition == u"DUV" ? duvEdition : defaultEdition;
}

// The id must belong to the chosen edition, as the result of FindById is dereferenced unchecked.
std::unique_ptr<CDevConfig> NewImage(int modelId, std::u16string_view edition = kDefaultEditionName) {
    return std::make_unique<CDevConfig>(*Catalogue(edition).FindById(modelId));
}

// Compares the whole record, including reserved bytes and whatever stands behind a terminator. A
// comparison field by field would miss just the bytes that "rest" exists for.
bool SameBytes(const DevConfigData& a, const DevConfigData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Offset of the first differing byte, for messages.
std::size_t FirstDifference(const DevConfigData& a, const DevConfigData& b) {
    // Both views cover the same record type and so have equal length, which the three-iterator
    // form of mismatch relies on. Equal records give the full size as offset.
    const auto x = BytesOf(a);
    const auto y = BytesOf(b);
    return static_cast<std::size_t>(std::mismatch(x.begin(), x.end(), y.begin()).first - x.begin());
}

// Export, import and compare; the text when it came back exactly.
std::string RoundTrip(const DevConfigData& data, const CModelCatalogue& catalogue) {
    // The checks here are EXPECTs, so the text is returned after a failure too and the caller's
    // own searches still run. The catalogue has to know the model by id or by name, or the import
    // refuses the text.
    const ConfigTextExport exported = ExportConfigText(data);
    EXPECT_TRUE(exported.ok) << exported.error;
    const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(exported.text, catalogue));
    EXPECT_TRUE(imported->ok) << imported->error;
    EXPECT_TRUE(SameBytes(imported->data, data))
        << "first difference at byte " << FirstDifference(imported->data, data);
    return exported.text;
}

TEST(ConfigText, EveryCatalogueModelOfEveryEditionComesBackWithoutRests) {
    // The braced list needs one common element type, hence the explicit string views.
    for (const std::u16string_view edition :
         {kDefaultEditionName, std::u16string_view(u"ORL"), std::u16string_view(u"DUV")}) {
        for (const ModelInfo& model : Catalogue(edition).Models()) {
            SCOPED_TRACE(model.id);
            const auto image = std::make_unique<CDevConfig>(model);
            const std::string text = RoundTrip(image->Data(), Catalogue(edition));
            EXPECT_EQ(text.find("\"rest\""), std::string::npos) << text;
            // Catches longer field names that end in Rest, which the search for the quoted word
            // alone would pass over.
            EXPECT_EQ(text.find("Rest\""), std::string::npos);
            EXPECT_EQ(text.find("\"codes\""), std::string::npos);
        }
    }
}

TEST(ConfigText, ImagesWithRandomRecordBytesComeBackExactly) {
    const CModelCatalogue& catalogue = Catalogue();
    // The fixed seed makes each run draw the same bytes, so a failing round can be repeated. All
    // rounds share the one generator: to reach round 57 again, the rounds before it have to run as
    // well.
    std::mt19937 random(20261215);
    for (int round = 0; round < 200; ++round) {
        // The modulo walks through the models in turn and starts over when the list ends, so the
        // rounds are spread evenly over them.
        const ModelInfo& model = catalogue.Models()[round % catalogue.Models().size()];
        SCOPED_TRACE(testing::Message() << "round " << round << ", model " << model.id);
        const auto image = std::make_unique<CDevConfig>(model);
        test::FillRandomRecords(image->Data(), random);
        RoundTrip(image->Data(), catalogue);
    }
}

TEST(ConfigText, AnOldFashionedImageKeepsItsOwnModelId) {
    const auto image = NewImage(18);
    // The import finds the model by its name but must not put the catalogue's 18 in place of the
    // stored 99, or the bytes would no longer match.
    image->Data().modelId = 99;  // known by name only
    const std::string text = RoundTrip(image->Data(), Catalogue());
    EXPECT_NE(text.find(R"x("model": {"id": 99, "name": "  Rowan (USB)"})x"), std::string::npos);
}

TEST(ConfigText, TheFullestImageComesBackWithoutRestsOrRawCodes) {
    const auto image = NewImage(18);
    // Complements the test with random bytes: this image is filled with content that named fields
    // can express, so falling back to raw bytes would mean that a field is lacking.
    test::FillFullest(*image);
    const std::string text = RoundTrip(image->Data(), Catalogue());
    EXPECT_EQ(text.find("\"rest\""), std::string::npos);
    EXPECT_EQ(text.find("\"codes\""), std::string::npos);
}

// One line per key, as the editor places them.
struct LineCase {
    const char* what;
    int modelId;
    int layer;
    int slot;
    KeyFunction function;
    std::string line;
};

TEST(ConfigText, KeysStandOnOneLineByRowAndColumnWithTheirFunction) {
    const LineCase cases[] = {
        {"7 rows: slot 8 is row 1 of column 2", 14, 0, 8, KeyFunction::Keys({232, 4, 233}),
         R"({"row": 1, "column": 2, "slot": 8, "sound": "Low", "sequence": ["ShiftDn", "a", "ShiftUp"]})"},
        {"10 rows: the button is the slot", 8, 1, 13, KeyFunction::Layer(2),
         R"({"row": 4, "column": 2, "slot": 13, "sound": "Low", "layerShift": 3})"},
        {"bottom row on top", 18, 0, 7, KeyFunction::Opos(17),
         R"({"row": 1, "column": 1, "slot": 7, "sound": "Low", "oposKey": 17})"},
        {"function keys by name", 24, 0, 12, KeyFunction::Keys({70}),
         R"({"key": "PrtScn", "slot": 12, "sound": "Low", "sequence": ["Print"]})"},
        {"a code without a name", 18, 0, 0, KeyFunction::Keys({4, 102}),
         R"({"row": 2, "column": 1, "slot": 0, "sound": "Low", "sequence": ["a", "#102"]})"},
        {"names with blanks", 18, 0, 1, KeyFunction::Keys({100, 113}),
         R"({"row": 3, "column": 1, "slot": 1, "sound": "Low", "sequence": ["euro<>", "Brazil |."]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = NewImage(c.modelId);
        ASSERT_EQ(EncodeKeyFunction(c.function, RecordKind::Key, *image->GetKeyRecord(c.layer, c.slot)),
                  KeyFunctionError::None);
        const std::string text = RoundTrip(image->Data(), Catalogue());
        EXPECT_NE(text.find(c.line), std::string::npos) << text.substr(0, 3000);
    }
}

TEST(ConfigText, WhatNoFieldNamesTravelsAsRestOrCodes) {
    const auto image = NewImage(18);
    DevConfigData& data = image->Data();
    // In "rest" the key's place begins one byte before the record: byte 1 holds the options, byte
    // 2 the reserved byte and codes[n] is byte 3 + n. So 5a stands at byte 2 and codes[5] at byte
    // 8. Options are 00 there because the sound field already accounts for them, and zeros at the
    // end are left off.
    data.keys[0][0].record.reserved = 0x5A;                // reserved byte of a record
    data.keys[0][0].record.codes[5] = 0x77;                // after the terminator of "no function"
    // The code is known, but has no named field on this kind of key. It therefore goes out as raw
    // "codes" and not as keyboardLock, which the import would refuse here.
    data.keys[0][1].record.codes[0] = CODE_KEYBOARD_LOCK;  // a keylock function on a key
    data.keylocks[1][2].record.codes[0] = CODE_OPOS_KEY;   // a key function on a keylock position
    // The other tracks keep 0xC0. The two values differ in bit 0x80, which is what this track's
    // "rest" shows.
    data.tracks[0].prefixBlock[1] = 0x40;                  // track 1's copy of the common options differs
    // No text is searched for this byte; the comparison in RoundTrip covers it.
    data.reserved3[10] = 1;
    const std::string text = RoundTrip(data, Catalogue());
    EXPECT_NE(text.find(R"({"row": 2, "column": 1, "slot": 0, "sound": "Low", "rest": "00005a000000000077"})"),
              std::string::npos);
    EXPECT_NE(text.find(R"("slot": 1, "sound": "Low", "codes": "df"})"), std::string::npos);
    EXPECT_NE(text.find(R"({"position": 3, "sound": "Low", "codes": "6a"})"), std::string::npos);
    EXPECT_NE(text.find(R"("length": 79, "rest": "00000080"})"), std::string::npos);
}

TEST(ConfigText, Layout1MsrSettingsComeBackWithTheEnterMarkerAsAFlag) {
    const auto image = NewImage(18);
    DevConfigData& data = image->Data();
    data.msrLayout = MSR_LAYOUT_1;
    for (MsrTrackSettings& track : data.tracks) {
        track.readerSettings = 0xF3;  // tracks 1 and 2, sound on
        track.trackEnable = 0x02;
    }
    // In layout 1 the codes start at the first byte of the block, without the two leading bytes
    // that layout 2 keeps there.
    const std::uint8_t prefix[] = {CODE_MSR_SENTINEL, 51};
    // The 40 at the end is Enter. It is taken off the list and shown as "enter": true, so the
    // suffix reads F13 and / only, and the import has to put it back.
    const std::uint8_t suffix[] = {CODE_MSR_SENTINEL, 56, 40};
    std::copy(std::begin(prefix), std::end(prefix), data.tracks[1].prefixBlock);
    std::copy(std::begin(suffix), std::end(suffix), data.tracks[1].suffixBlock);
    data.tracks[2].suffixBlock[0] = 4;  // an Enter not at the end stays a key
    data.tracks[2].suffixBlock[1] = 40;
    data.tracks[2].suffixBlock[2] = 5;
    const std::string text = RoundTrip(data, Catalogue());
    EXPECT_NE(text.find(R"("readerSound": true)"), std::string::npos);
    // The searched text stops before the closing brace, so it matches whether or not more fields
    // follow in the track.
    EXPECT_NE(
        text.find(
            R"({"track": 2, "present": true, "read": true, "enter": true, "prefix": ["F13", ";"], "suffix": ["F13", "/"])"),
        std::string::npos)
        << text.substr(text.find("\"msr\""));
    EXPECT_NE(
        text.find(
            R"("track": 3, "present": false, "read": false, "enter": false, "prefix": [], "suffix": ["a", "Enter", "b"])"),
        std::string::npos);
}

// A valid document to break in one place per case.
text::Document ValidDocument() {
    const auto image = NewImage(18);
    // Gives the first key a sequence of two, "a" and "b", because many error cases edit or remove
    // just that field. The key is slot 0, which is row 2, column 1 on this model.
    EncodeKeyFunction(KeyFunction::Keys({4, 5}), RecordKind::Key, *image->GetKeyRecord(0, 0));
    text::Document document;
    std::string error;
    EXPECT_TRUE(text::ImageToDocument(image->Data(), {}, document, error)) << error;
    return document;
}

struct ErrorCase {
    // Names the case in the failure trace.
    const char* what;
    // Edits a fresh document that was valid until then, so the expected error is the only one to
    // find.
    std::function<void(text::Document&)> change;
    std::string error;  // the start of the message
};

TEST(ConfigText, StrictImportNamesThePlaceOfEveryError) {
    using Document = text::Document;
    const auto key = [](Document& d) -> Document& { return d["keyboard"]["layers"][0]["keys"][0]; };
    const ErrorCase cases[] = {
        {"unknown field", [](Document& d) { d["colour"] = "red"; }, "/colour: unknown field"},
        {"unknown key field", [&](Document& d) { key(d)["legend"] = "x"; },
         "/keyboard/layers/0/keys/0/legend: unknown field"},
        {"unknown key name", [&](Document& d) { key(d)["sequence"][1] = "Hyper"; },
         "/keyboard/layers/0/keys/0/sequence/1: unknown key name \"Hyper\""},
        {"sequence longer than a record", [&](Document& d) { key(d)["sequence"] = std::vector<std::string>(30, "a"); },
         "/keyboard/layers/0/keys/0/sequence: 30 keys, the place holds at most 29"},
        {"empty sequence", [&](Document& d) { key(d)["sequence"] = Document::array(); },
         "/keyboard/layers/0/keys/0/sequence: a key sequence needs at least one key"},
        {"marker first",
         [&](Document& d) {
             key(d)["sequence"] = {"F15", "a"};
         },
         "/keyboard/layers/0/keys/0/sequence: a key sequence cannot begin"},
        {"prefix longer than its field",
         [](Document& d) { d["msr"]["tracks"][1]["prefix"] = std::vector<std::string>(31, "1"); },
         "/msr/tracks/1/prefix: 31 keys, the place holds at most 30"},
        {"row outside the model", [&](Document& d) { key(d)["row"] = 9; },
         "/keyboard/layers/0/keys/0: row 9, column 1 is not a key of this model"},
        {"column outside the model", [&](Document& d) { key(d)["column"] = 15; },
         "/keyboard/layers/0/keys/0: row 2, column 15 is not a key"},
        {"slot of another key", [&](Document& d) { key(d)["slot"] = 3; },
         "/keyboard/layers/0/keys/0/slot: this key has slot 0"},
        {"same key twice", [&](Document& d) { d["keyboard"]["layers"][0]["keys"][1] = key(d); },
         "/keyboard/layers/0/keys/1: slot 0 of layer 1 given twice"},
        {"same layer twice", [](Document& d) { d["keyboard"]["layers"][1]["layer"] = 1; },
         "/keyboard/layers/1/layer: layer 1 given twice"},
        {"track outside 1..3", [](Document& d) { d["msr"]["tracks"][2]["track"] = 4; },
         "/msr/tracks/2/track: expected a whole number from 1 to 3"},
        {"two functions", [&](Document& d) { key(d)["layerShift"] = 2; },
         "/keyboard/layers/0/keys/0/layerShift: a key has one function"},
        {"layer shift out of range",
         [&](Document& d) {
             key(d).erase("sequence");
             key(d)["layerShift"] = 5;
         },
         "/keyboard/layers/0/keys/0/layerShift: expected a whole number from 1 to 4"},
        {"OPOS key on a keylock position", [](Document& d) { d["keylock"]["sets"][0]["positions"][0]["oposKey"] = 3; },
         "/keylock/sets/0/positions/0/oposKey: this function does not belong on this kind of key"},
        {"keyboard lock on a key",
         [&](Document& d) {
             key(d).erase("sequence");
             key(d)["keyboardLock"] = true;
         },
         "/keyboard/layers/0/keys/0/keyboardLock: this function does not belong"},
        {"unknown sound", [&](Document& d) { key(d)["sound"] = "Loud"; },
         "/keyboard/layers/0/keys/0/sound: unknown value \"Loud\""},
        {"wrong type", [&](Document& d) { key(d)["sound"] = 3; }, "/keyboard/layers/0/keys/0/sound: expected a text"},
        {"missing field", [](Document& d) { d["msr"].erase("sound"); }, "/msr/sound: missing field"},
        {"model not in the edition",
         [](Document& d) {
             d["model"] = {{"id", 5}, {"name", "  Gone"}};
         },
         "/model: model 5 \"  Gone\" is not in this edition"},
        {"model of another edition",
         [](Document& d) {
             d["model"] = {{"id", 28}, {"name", "  Stork"}};
         },
         "/model: model 28 \"  Stork\" is not in this edition"},
        {"name of another model", [](Document& d) { d["model"]["name"] = "  Rowan (PS/2)"; },
         "/model/name: model 18 \"  Rowan (PS/2)\" is named \"  Rowan (USB)\" in this edition"},
        {"rest of the wrong size", [&](Document& d) { key(d)["rest"] = std::string(88, '0'); },
         "/keyboard/layers/0/keys/0/rest: holds 44 bytes, the place only 43"},
        {"rest that is no hex", [&](Document& d) { key(d)["rest"] = "0g"; },
         "/keyboard/layers/0/keys/0/rest: expected pairs of hexadecimal digits"},
        {"layout 1 field in layout 2", [](Document& d) { d["msr"]["readerSound"] = true; },
         "/msr/readerSound: belongs to layout 1"},
        {"another format", [](Document& d) { d["format"] = "other"; }, "/format: expected \"korvel-configuration\""},
        {"another version", [](Document& d) { d["version"] = 2; }, "/version: expected a whole number from 1 to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document document = ValidDocument();
        c.change(document);
        const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(document.dump(2), Catalogue()));
        EXPECT_FALSE(imported->ok);
        EXPECT_EQ(imported->error.rfind(c.error, 0), 0u) << imported->error;
    }
}

TEST(ConfigText, TextThatIsNoJsonFailsWithItsLine) {
    // Broken syntax is reported by line and column, a repeated field by its path. The repetition
    // comes out even where the value has the wrong type as well, such as the number given for the
    // model, so it is found before the import checks the fields.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\n  \"format\": \"korvel-configuration\",\n  \"version\": 1,\n}", "line 4, column 1: syntax error"},
        {"", "line 1, column 1: "},
        {"{\"model\": 1, \"model\": 2}", "/model: field given twice"},
        {"{\"keyboard\": {\"layers\": [{}, {\"keys\": [{\"row\": 1, \"row\": 2}]}]}}",
         "/keyboard/layers/1/keys/0/row: field given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(c.text, Catalogue()));
        EXPECT_FALSE(imported->ok);
        EXPECT_EQ(imported->error.rfind(c.error, 0), 0u) << imported->error;
    }
}

// Text nested deeper, with wider objects or with more values than the text
// form has is refused as it is read, so it cannot make the document grow out
// of all proportion; up to the limits the import's own checks speak.
TEST(ConfigText, DeepOrWideTextIsRefusedWhileItIsRead) {
    const auto fields = [](int count, const std::string& prefix) {
        std::string text = "{";
        for (int i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "\": 1";
        return text + "}";
    };
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "1";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    const auto ones = [](int count) {
        std::string text = "1";
        for (int i = 1; i < count; ++i) text += ",1";
        return text;
    };
    std::string sixteenDeep = "/0";
    for (int i = 1; i < 16; ++i) sixteenDeep += "/0";
    const struct {
        const char* what;
        std::string text;
        std::string error;  // the start of the message
    } cases[] = {
        {"16 lists in each other", nested(16, "[", "]"), "/: expected an object"},
        {"17 lists in each other", nested(17, "[", "]"), sixteenDeep + ": nested deeper than 16 levels"},
        {"100000 open lists", std::string(100000, '['), sixteenDeep + ": nested deeper than 16 levels"},
        {"17 objects in each other", nested(17, "{\"msr\": ", "}"),
         "/msr/msr/msr/msr/msr/msr/msr/msr/msr/msr/msr/msr/msr/msr/msr/msr: nested deeper than 16 levels"},
        {"64 fields", fields(64, "f"), "/f0: unknown field"},
        {"65 fields", fields(65, "f"), "/: more than 64 fields"},
        {"80000 fields", fields(80000, "f"), "/: more than 64 fields"},
        {"65 fields inside", "{\"keyboard\": " + fields(65, "f") + "}", "/keyboard: more than 64 fields"},
        {"200000 values", "[" + ones(199999) + "]", "/: expected an object"},
        {"200001 values", "[" + ones(200000) + "]", "/199999: more than 200000 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(c.text, Catalogue()));
        EXPECT_FALSE(imported->ok);
        EXPECT_EQ(imported->error.rfind(c.error, 0), 0u) << imported->error;
    }
}

TEST(ConfigText, NamedEditsWinOverRests) {
    const auto image = NewImage(18);
    // Lies behind the terminator at codes[0], so the export puts it into the key's "rest". The
    // sequence set below has four keys and claims the same byte.
    image->Data().keys[0][0].record.codes[3] = 0x33;  // left after "no function"
    text::Document document;
    std::string error;
    ASSERT_TRUE(text::ImageToDocument(image->Data(), {}, document, error));
    document["keyboard"]["layers"][0]["keys"][0]["sequence"] = {"a", "b", "c", "d"};
    const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(document.dump(), Catalogue()));
    ASSERT_TRUE(imported->ok) << imported->error;
    const KeyRecord& record = imported->data.keys[0][0].record;
    // The fourth code is the 7 of "d" and not 0x33 or a mixture of both; the zero after it shows
    // that the new sequence is terminated.
    EXPECT_EQ(std::vector<std::uint8_t>(record.codes, record.codes + 5), (std::vector<std::uint8_t>{4, 5, 6, 7, 0}));
}

}  // namespace
}  // namespace korvel
