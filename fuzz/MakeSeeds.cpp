// Writes the seed corpus of every harness: valid files of each kind as the
// programs write them, and the sizes at the edges of what the readers accept.
//   make_fuzz_seeds <folder>   (the folder is fuzz/corpus of the sources)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "ConfigText.h"
#include "DcnCommand.h"
#include "DeepLabelFile.h"
#include "DeviceStateFile.h"
#include "FileIO.h"
#include "LabelFile.h"
#include "ModelCatalogue.h"
#include "OldFormatImport.h"
#include "Ps2Answer.h"

namespace {

using namespace korvel;
using Bytes = std::vector<std::uint8_t>;

// Set by main before the first seed group runs; Seed builds its output paths from it.
std::filesystem::path g_root;

// Creates the harness folder when it is not there yet and replaces a seed of the same name, so a
// second run refreshes the corpus. The temporary stream closes the file at the end of the
// statement.
void Seed(const std::string& harness, const std::string& name, const Bytes& bytes) {
    const auto folder = g_root / harness;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies just the characters, with no terminating zero, so the seed is exactly as long as the
// text.
Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }

// Builds the file of an image as the model's catalogue entry sets it up. The edition must hold
// modelId, because the result of FindById is dereferenced directly.
Bytes ImageFile(std::u16string_view edition, int modelId) {
    const CModelCatalogue catalogue(edition);
    const CDevConfig image(*catalogue.FindById(modelId));
    return ConfigurationFileBytes(image);
}

void ConfigSeeds() {
    const std::string h = "config_file_fuzzer";
    Bytes rowan = ImageFile(kDefaultEditionName, 18);
    Seed(h, "rowan-usb.qkbd", rowan);
    Seed(h, "alder-ps2.qkbd", ImageFile(kDefaultEditionName, 1));
    Seed(h, "stork-duv.qkbd", ImageFile(u"DUV", 28));
    Seed(h, "heron-orl.qkbd", ImageFile(u"ORL", 19));
    Bytes oldFashioned = rowan;
    // A struct offset serves as a file offset here, which holds only while the file starts with
    // the raw DevConfigData.
    oldFashioned[offsetof(DevConfigData, modelId)] = 99;  // known by name only
    Seed(h, "old-fashioned.qkbd", oldFashioned);
    // This copy and the longer one below sit one byte on either side of the exact file size, with
    // the remaining bytes unchanged.
    Bytes shorter(rowan.begin(), rowan.end() - 1);
    Seed(h, "one-byte-short.qkbd", shorter);
    Bytes longer = rowan;
    longer.push_back(0);
    Seed(h, "one-byte-long.qkbd", longer);
}

// Header byte i is 'H' + i, so header bytes differ from the zeros of the data area; byte 16, for
// example, is 72 + 16 = 88. Callers then write their records over the zeros.
Bytes OldFile(std::size_t dataSize) {
    Bytes file(kOldFileHeaderSize + dataSize, 0);
    for (std::size_t i = 0; i < kOldFileHeaderSize; ++i) file[i] = static_cast<std::uint8_t>('H' + i);
    return file;
}

// A record with options 0x39 and codes Shift, a, end: converted to the sound
// level, low-speed repeat and Shift down/up around the a.
void PutOldRecord(Bytes& file, std::size_t offset) {
    const std::uint8_t record[] = {0x39, 0x00, 225, 4, 0};
    // The offset counts from the end of the header. Only five bytes are written, so the rest of
    // the record keeps the zeros from OldFile.
    std::copy(std::begin(record), std::end(record), file.begin() + static_cast<long>(kOldFileHeaderSize + offset));
}

// Takes the harness name as a parameter because the keyboard and the keylock harness both read
// these files, and main calls it once for each.
void OldKeyboardSeeds(const std::string& h) {
    Bytes oldLayout = OldFile(kOldLayerBlockSize);
    // Fills slots 0, 5, 10 up to 125, which is 26 records of 32 bytes; the last one starts at
    // offset 4000. The slots between stay empty.
    for (std::size_t slot = 0; slot < 128; slot += 5) PutOldRecord(oldLayout, slot * 32);
    Seed(h, "old-layout-one-layer.kbd", oldLayout);
    Bytes twoBlocks = OldFile(2 * kOldLayerBlockSize);
    PutOldRecord(twoBlocks, 0);
    // Goes to slot 1 of the second block, while the first block has slot 0 filled, so mixing up
    // the two layers changes the result.
    PutOldRecord(twoBlocks, kOldLayerBlockSize + 32);
    Seed(h, "old-layout-two-layers.kbd", twoBlocks);
    Bytes current = OldFile(4 * kOldLayerBlockSize);
    for (std::size_t slot = 0; slot < 128; slot += 3) {
        for (std::size_t layer = 0; layer < 4; ++layer) {
            // In this layout the four layers of a slot lie side by side, and + 2 skips the option
            // bytes to the first code. Slot 3, layer 2 is at 3 * 128 + 2 * 32 + 2 = 450 behind the
            // header and gets code 6, so the code tells the layer.
            current[kOldFileHeaderSize + slot * 128 + layer * 32 + 2] = static_cast<std::uint8_t>(4 + layer);
        }
    }
    Seed(h, "current-layout.nkbd", current);
    // From here on the sizes are the point: a layer block lacking its last byte, a header without
    // data, and a file that ends inside the header.
    Seed(h, "one-byte-short-of-a-layer.kbd", OldFile(kOldLayerBlockSize - 1));
    Seed(h, "header-only.kbd", OldFile(0));
    Seed(h, "shorter-than-header.kbd", Bytes(kOldFileHeaderSize - 1, 0));
}

void OldMsrSeeds() {
    const std::string h = "old_msr_file_fuzzer";
    // The arguments land in header bytes 16 and 17. The three full-length seeds below differ only
    // there, so these two bytes alone must lead a reader to treat them differently.
    auto msrFile = [](std::uint8_t first, std::uint8_t second) {
        Bytes file = OldFile(3 * kOldMsrTrackBlockSize);
        file[16] = first;
        file[17] = second;
        for (std::size_t track = 0; track < 3; ++track) {
            const std::size_t block = kOldFileHeaderSize + track * kOldMsrTrackBlockSize;
            // Flags, options, then set-2 scan codes: Shift down, A, Shift up (F0 12).
            const std::uint8_t prefix[] = {0xFC, 0x01, 0x12, 0x1C, 0xF0, 0x12, 0x00};
            std::copy(std::begin(prefix), std::end(prefix), file.begin() + static_cast<long>(block));
            // Byte 32 opens the suffix half of the track block; the prefix has the 32 bytes before
            // it.
            file[block + 32] = 0x5A;  // Enter
        }
        return file;
    };
    Seed(h, "old-codes.msr", msrFile(2, 1));
    Seed(h, "current-codes.msr", msrFile(0, 39));
    Seed(h, "unknown-header.msr", msrFile(1, 1));
    // Uses the same header bytes as old-codes.msr, so only the missing last byte sets the two
    // apart.
    Bytes shortFile = msrFile(2, 1);
    shortFile.pop_back();
    Seed(h, "one-byte-short.msr", shortFile);
}

// The first two seeds go through the encoder and are well formed; the others are raw bytes that
// break the pairing or the code set.
void Ps2Seeds() {
    const std::string h = "ps2_answer_fuzzer";
    Seed(h, "firmware-version", EncodePs2Answer(Text("QEMP=KBD V2.14 2026-03-11")));
    Seed(h, "used-lengths", EncodePs2Answer({30, 0, 5, 32}));
    // The first pair is whole and the second opens with a zero, one of the places where the
    // harness lets decoding stop.
    Seed(h, "zero-inside", Bytes{0x02, 0x0B, 0x00, 0x02, 0x0B, 0x02});
    // One whole pair and a byte without a partner, so at most 3 / 2 = 1 byte can be decoded.
    Seed(h, "odd-length", Bytes{0x02, 0x0B, 0x1E});
    Seed(h, "no-make-codes", Bytes{0xFF, 0x80, 0x01, 0x7F});
}

void DeviceReadSeeds() {
    const std::string h = "device_read_fuzzer";
    // The last byte picks the model; with nothing more every answer is the device's own.
    for (std::uint8_t model = 0; model < 4; ++model) Seed(h, "faithful-model-" + std::to_string(model), {model});
    Seed(h, "open-fails-then-succeeds", Bytes{0x00, 0x00, 0x00, 0x01, 0xE5, 0x00, 0x01});
    Seed(h, "own-answers",
         Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x01});
}

void DcnSeeds() {
    const std::string h = "dcn_server_fuzzer";
    Seed(h, "request", Text("[DCN_COMMAND::1@0]"));
    Seed(h, "leave", Text("[DCN_COMMAND::3@0]"));
    Seed(h, "stop", Text("[DCN_COMMAND::6@-1]"));
    // Two commands in one input with nothing between them, so the second starts right behind the
    // closing bracket of the first.
    Seed(h, "two-commands", Text("[DCN_COMMAND::1@0][DCN_COMMAND::3@0]"));
    Seed(h, "not-a-number", Text("[DCN_COMMAND::x@y]"));
    // Both fields are nine characters long, the sign included, and both numbers still fit a 32-bit
    // int.
    Seed(h, "longest-fields", Text("[DCN_COMMAND::-99999999@999999999]"));
    Seed(h, "no-at-no-bracket", Text("[DCN_COMMAND::5"));
    Seed(h, "hello", Text("hello"));
}

// Lets SaveDeviceState write the file and reads it back, so the raw seed follows the real format
// without repeating it here.
void DeviceStateSeeds() {
    const std::string h = "device_state_file_fuzzer";
    sim::DeviceState state;
    state.memory[0xA000] = 0x42;
    state.writtenLengths[5][3] = 32;
    state.msrDataLimits = {1, 2, 3, 4, 5, 6};
    state.readerSettings = {0xB7, 0x07};
    // Language 12 and the length 32 above have their counterparts one higher, 13 and 33, in the
    // structured seeds below.
    state.language = 12;
    const auto file = std::filesystem::temp_directory_path() / "korvel-seed-state.bin";
    std::error_code error;
    // On failure the whole group is skipped, the structured seeds included, and main goes on with
    // the next one.
    if (!SaveDeviceState(file, state, error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.string().c_str(), error.message().c_str());
        return;
    }
    // The leading 0 marks the rest as raw file bytes; structured seeds start with 1.
    Bytes raw{0x00};
    // The limit is 1 MiB, which must stay above the size of a saved state.
    const ReadResult saved = ReadWholeFile(file, 1 << 20);
    raw.insert(raw.end(), saved.bytes.begin(), saved.bytes.end());
    // With an error code passed in, remove does not throw, so a temporary file that cannot be
    // deleted does not end the run.
    std::filesystem::remove(file, error);
    Seed(h, "raw-saved-state", raw);
    // Structured: language, reader settings, limits, then the directory.
    Seed(h, "structured-valid", Bytes{0x01, 12, 0xB7, 0x07, 1, 2, 3, 4, 5, 6, 32, 0, 0, 30});
    Seed(h, "structured-language-too-high", Bytes{0x01, 13});
    // The nine zeros stand for the language, two reader settings and six limits, which puts 33 at
    // index 10, the first directory byte.
    Seed(h, "structured-length-too-long", Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33});
    Seed(h, "raw-empty", Bytes{0x00});
}

void JsonSeeds() {
    const std::string h = "json_import_fuzzer";
    const CModelCatalogue catalogue(kDefaultEditionName);
    // Builds a fresh image per call, so the key changes of one seed never show up in another.
    auto exported = [&](int modelId, bool withKeys) {
        CDevConfig image(*catalogue.FindById(modelId));
        if (withKeys) {
            // A sequence, a layer shift and a keylock position: each named field of the text.
            const std::uint8_t sequence[] = {225, 4, 5, 0};
            std::copy(std::begin(sequence), std::end(sequence), image.GetKeyRecord(0, 0)->codes);
            image.GetKeyRecord(1, 3)->codes[0] = CODE_LAYER0 + 2;
            image.GetKeylockRecord(2)->codes[0] = CODE_KEYLOCK_POSITION;
            image.GetKeylockRecord(2)->codes[1] = 3;
            // Index 2 is the first code of the block, behind its flags and options bytes.
            image.Data().tracks[0].prefixBlock[2] = 4;
        }
        return Text(ExportConfigText(image.Data()).text);
    };
    Seed(h, "rowan-usb.json", exported(18, false));
    Seed(h, "rowan-usb-keys.json", exported(18, true));
    Seed(h, "alder-ps2.json", exported(1, false));
    Bytes cut = exported(18, true);
    // Keeps the first half of the longer export, so the text breaks off before its outer object is
    // closed.
    cut.resize(cut.size() / 2);
    Seed(h, "cut-in-half.json", cut);
    Seed(h, "empty-object.json", Text("{}"));
    Seed(h, "not-json.json", Text("[1, 2,"));
}

// This harness is seeded with configuration files rather than text, the same two images that
// ConfigSeeds writes under these names.
void JsonExportSeeds() {
    const std::string h = "json_export_fuzzer";
    Seed(h, "rowan-usb.qkbd", ImageFile(kDefaultEditionName, 18));
    Seed(h, "alder-ps2.qkbd", ImageFile(kDefaultEditionName, 1));
}

void LabelFileSeeds() {
    const std::string h = "label_file_fuzzer";
    const CModelCatalogue catalogue(kDefaultEditionName);
    const CDevConfig rowan(*catalogue.FindById(18));
    KeyLabels labels;
    labels.Set({RecordKind::Key, 0, 0}, "TOTAL");
    labels.Set({RecordKind::Key, 1, 13}, "Coffee\nL");
    labels.Set({RecordKind::Keylock, 2, 6}, "Manager");
    Seed(h, "rowan-usb.labels.json", Text(LabelFileText(rowan.Data(), labels)));
    Seed(h, "rowan-usb-none.labels.json", Text(LabelFileText(rowan.Data(), KeyLabels())));
    // A labels file of another model, which the reader must set aside.
    const CDevConfig alder(*catalogue.FindById(1));
    Seed(h, "alder-ps2.labels.json", Text(LabelFileText(alder.Data(), labels)));
    // Lists nested at the reader's bound, one past it, and as deep as once
    // took a reader on a 1 MiB stack past its end; objects nested as deep.
    Seed(h, "deep-5.labels.json", Text(test::DeepLabelFileText(rowan.Data(), labels, 5)));
    Seed(h, "deep-6.labels.json", Text(test::DeepLabelFileText(rowan.Data(), labels, 6)));
    Seed(h, "deep-12000.labels.json", Text(test::DeepLabelFileText(rowan.Data(), labels, 12000)));
    std::string objects;
    for (int level = 0; level < 5000; ++level) objects += "{\"labels\":";
    objects += "{}" + std::string(5000, '}');
    Seed(h, "deep-objects.labels.json", Text(objects));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Must come before the seed groups, which all write below this folder. The groups do not
    // depend on each other's order.
    g_root = argv[1];
    ConfigSeeds();
    OldKeyboardSeeds("old_keyboard_file_fuzzer");
    OldKeyboardSeeds("old_keylock_file_fuzzer");
    OldMsrSeeds();
    Ps2Seeds();
    DeviceReadSeeds();
    DcnSeeds();
    DeviceStateSeeds();
    JsonSeeds();
    JsonExportSeeds();
    LabelFileSeeds();
    return 0;
}
