#include "OldFormatImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "ConfigMessages.h"
#include "ModelCatalogue.h"
#include "TempFolder.h"

namespace korvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TempFolder;

// The catalogue is built on the first call and shared by later ones; being static, it outlives the
// images the tests create from it. The result of FindById is dereferenced directly, so modelId
// must be in the default edition's catalogue.
std::unique_ptr<CDevConfig> NewImage(int modelId) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return std::make_unique<CDevConfig>(*catalogue.FindById(modelId));
}

// Fills every record of an image with a marker so that clearing shows.
void Scribble(CDevConfig& image) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kSlotsPerLayer; ++slot)
            *image.GetKeyRecord(layer, slot) = KeyRecord{0xEE, 0xEE, {0xEE}};
        for (int position = 0; position < kKeylockRecordsPerSet; ++position) {
            *image.GetKeylockRecord(position, nullptr, layer) = KeyRecord{0xEE, 0xEE, {0xEE}};
        }
    }
    image.modified = false;
}

// Looks at the whole record, options and reserved byte included, so a record with cleared codes
// but leftover options does not count as empty.
bool IsEmpty(const KeyRecord& record) {
    const auto bytes = BytesOf(record);
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Pads with zeros up to size, because the conversions are compared over the full length of a code
// field; a list longer than size would be cut.
Bytes Codes(std::initializer_list<std::uint8_t> codes, std::size_t size) {
    Bytes bytes(codes);
    bytes.resize(size, 0);
    return bytes;
}

// Yields 4 to 29, so never zero and never one of the modifier codes from 224 up that the
// conversion rewrites. It repeats every 26 records: offset 3552 is record 111, 111 % 26 = 7,
// giving 11.
std::uint8_t FirstCodeAt(std::size_t offset) { return static_cast<std::uint8_t>(4 + (offset / 32) % 26); }

// An old keyboard file: a header and `dataBytes` of records in which the record
// at data offset o has the options byte `options`, the reserved byte `reserved`
// and a first code naming its offset, so that every import can be traced back.
Bytes OldKeyboardFile(std::size_t dataBytes, std::uint8_t options = 0x80, std::uint8_t reserved = 0) {
    Bytes file(kOldFileHeaderSize + dataBytes, 0);
    // A trailing piece shorter than 32 bytes gets no record and stays zero.
    for (std::size_t offset = 0; offset + 32 <= dataBytes; offset += 32) {
        const std::size_t record = kOldFileHeaderSize + offset;
        file[record] = options;
        file[record + 1] = reserved;
        file[record + 2] = FirstCodeAt(offset);
        // The second code is the 4096-byte block counted from 1. It tells blocks apart where the
        // repeating first code alone could not.
        file[record + 3] = static_cast<std::uint8_t>(offset / 4096 + 1);
    }
    return file;
}

struct OldRecordCase {
    const char* what;
    std::uint8_t options;
    std::uint8_t reserved;
    Bytes codes;
    std::uint8_t newOptions;
    Bytes newCodes;
};

// The expected options keep bits 7 and 6, move bit 3 to bit 5 and bits 5-4 to bits 1-0, and drop
// bit 0: 0x39 becomes 0x20 | 0x03 = 0x23. A modifier flag in the reserved byte wraps the first
// code in a down and an up code, overwriting the first three places, so {4, 5, 6, 7} with shift
// becomes {232, 4, 233, 7}. With bit 0 set or no flag present, the codes are translated in place
// instead.
TEST(OldKeyRecord, ConvertsOptionsAndModifiers) {
    const OldRecordCase cases[] = {
        {"modifier codes in the sequence", 0x39, 0x00, Codes({225, 4, 0}, 30), 0x23, Codes({232, 4, 233}, 30)},
        {"shift flag", 0x00, 0x40, Codes({4, 5, 6, 7}, 30), 0x00, Codes({232, 4, 233, 7}, 30)},
        {"win flag wins over alt", 0x00, 0x30, Codes({4}, 30), 0x00, Codes({238, 4, 239}, 30)},
        {"ctrl flag", 0x00, 0x80, Codes({}, 30), 0x00, Codes({234, 0, 235}, 30)},
        {"no flag: codes translated", 0xC8, 0x01, Codes({224, 4, 0, 0}, 30), 0xE0, Codes({234, 4, 235}, 30)},
        {"bit 0 ignores the flags", 0x21, 0x40, Codes({4, 0}, 30), 0x02, Codes({4}, 30)},
    };
    for (const auto& c : cases) {
        KeyRecord record{c.options, c.reserved, {}};
        std::copy(c.codes.begin(), c.codes.end(), record.codes);
        ConvertOldKeyRecord(record);
        EXPECT_EQ(record.options, c.newOptions) << c.what;
        // The reserved byte is only read by the conversion; the flags stay in it even after they
        // were turned into codes.
        EXPECT_EQ(record.reserved, c.reserved) << c.what;
        EXPECT_EQ(Bytes(std::begin(record.codes), std::end(record.codes)), c.newCodes) << c.what;
    }
}

struct CodeCase {
    const char* what;
    Bytes before;
    Bytes after;
};

// A modifier becomes its down code at once, while its up code waits for the first zero. Only one
// can wait: in {224, 225, 4, 0} the 235 belonging to 224 is lost and the zero becomes 233.
TEST(OldKeyRecord, TranslateModifierCodesWithOnePendingUpCode) {
    Bytes noRoom(30, 5);
    // With the modifier in the last byte there is no zero left for the up code, so only the down
    // code 234 appears and the length stays 30.
    noRoom[29] = 224;
    Bytes noRoomAfter(30, 5);
    noRoomAfter[29] = 234;
    const CodeCase cases[] = {
        {"up code at the first zero", {224, 4, 0, 0}, {234, 4, 235, 0}},
        {"a later modifier replaces the pending one", {224, 225, 4, 0}, {234, 232, 4, 233}},
        {"right-hand keys", {230, 231, 0}, {244, 246, 247}},
        {"code 100 drops the pending up code", {224, 100, 0, 0}, {234, 0, 0, 0}},
        {"plain codes stay", {4, 5, 0, 6}, {4, 5, 0, 6}},
        {"no zero after the last modifier", noRoom, noRoomAfter},
    };
    for (const auto& c : cases) {
        Bytes codes = c.before;
        TranslateOldModifierCodes(codes);
        EXPECT_EQ(codes, c.after) << c.what;
    }
}

// The prefix 0xF0 marks a release. A released modifier gives its up code, any other key its plain
// code again, so 0x1C, 0xF0, 0x1C becomes 4, 4. The result is shorter than the input and the rest
// must be zeroed, including whatever followed the terminating zero. Both lengths occur in MSR
// data: 30 codes in a prefix block, 32 in a suffix block.
TEST(OldMsrCodes, ScanCodeSequencesBecomeKeyCodes) {
    const CodeCase cases[] = {
        {"shifted a", Codes({0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12}, 32), Codes({232, 4, 4, 233}, 32)},
        {"right-hand modifiers", Codes({0x59, 0xF0, 0x59, 0x27, 0xF0, 0x27}, 30), Codes({240, 241, 246, 247}, 30)},
        {"ctrl, alt and win", Codes({0x14, 0x11, 0x1F, 0xF0, 0x14}, 30), Codes({234, 236, 238, 235}, 30)},
        {"enter is the non-extended key", Codes({0x5A}, 30), Codes({40}, 30)},
        {"unknown scan code", Codes({0x02, 0x1C}, 30), Codes({0xFF, 4}, 30)},
        {"zero ends the walk", Codes({0x1C, 0, 0x1C}, 30), Codes({4}, 30)},
        {"break prefix before the end", Codes({0xF0}, 30), Codes({}, 30)},
    };
    for (const auto& c : cases) {
        Bytes codes = c.before;
        ConvertScanCodeSequence(codes);
        EXPECT_EQ(codes, c.after) << c.what;
    }
}

// One block holds 128 records of 32 bytes, but only the device key slots are taken over; the other
// slots of layer 0 and all of layers 1 and up must be cleared, although the file has data for the
// former.
TEST(OldKeyboardImport, OneLayerBlockFillsLayerZeroConverted) {
    auto image = NewImage(17);
    Scribble(*image);
    const Bytes file = OldKeyboardFile(4096, 0x10);
    ASSERT_TRUE(ImportOldKeyboardData(*image, OldFileData(file)));
    EXPECT_TRUE(image->modified);
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
        const KeyRecord& record = *image->GetKeyRecord(0, slot);
        if (slot < kDeviceKeySlots) {
            EXPECT_EQ(record.options, 0x01) << slot;  // old sound bits 5-4 = 1
            EXPECT_EQ(record.codes[0], FirstCodeAt(slot * 32)) << slot;
            EXPECT_EQ(record.codes[1], 1) << slot;
        } else {
            EXPECT_TRUE(IsEmpty(record)) << slot;
        }
        for (int layer = 1; layer < kLayerCount; ++layer) EXPECT_TRUE(IsEmpty(*image->GetKeyRecord(layer, slot)));
    }
    // The keylock table is another part.
    EXPECT_EQ(image->GetKeylockRecord(0)->options, 0xEE);
}

// Options 0x39 and reserved 0x40 would show a conversion at once, since 0x39 would turn into 0x23.
// Both must arrive unchanged, as four blocks count as the current record format.
TEST(OldKeyboardImport, FourLayerBlocksAreTakenOverSlotMajor) {
    auto image = NewImage(17);
    Scribble(*image);
    const Bytes file = OldKeyboardFile(16384, 0x39, 0x40);
    ASSERT_TRUE(ImportOldKeyboardData(*image, OldFileData(file)));
    for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
        for (int layer = 0; layer < kLayerCount; ++layer) {
            const KeyRecord& record = *image->GetKeyRecord(layer, slot);
            // The four layers of a slot lie next to each other, 4 * 32 = 128 bytes per slot. Slot
            // 5 on layer 2 is at 640 + 64 = 704, record 22, so its first code is 26.
            const std::size_t offset = slot * 128 + layer * 32;
            EXPECT_EQ(record.options, 0x39);
            EXPECT_EQ(record.reserved, 0x40);
            EXPECT_EQ(record.codes[0], FirstCodeAt(offset)) << slot << "/" << layer;
            EXPECT_EQ(record.codes[1], offset / 4096 + 1) << slot << "/" << layer;
        }
    }
    // Slot 112 is the first one behind the device keys. The file has data for it, yet it must end
    // up empty.
    for (int layer = 0; layer < kLayerCount; ++layer) EXPECT_TRUE(IsEmpty(*image->GetKeyRecord(layer, 112)));
}

TEST(OldKeyboardImport, TwoOrThreeLayerBlocksHoldOneLayerEach) {
    for (const int blocks : {2, 3}) {
        auto image = NewImage(17);
        Scribble(*image);
        // The 100 extra bytes do not complete another block and must not be imported as a further
        // layer.
        const Bytes file = OldKeyboardFile(blocks * 4096 + 100);
        ASSERT_TRUE(ImportOldKeyboardData(*image, OldFileData(file)));
        for (int layer = 0; layer < kLayerCount; ++layer) {
            // Slot 111 is the last device key, so a wrong block or record size shows most clearly
            // here. On layer 1 its offset is 4096 + 3552 = 7648, record 239, which gives the codes
            // 9 and 2.
            const KeyRecord& record = *image->GetKeyRecord(layer, 111);
            if (layer < blocks) {
                EXPECT_EQ(record.codes[0], FirstCodeAt(layer * 4096 + 111 * 32)) << blocks << "/" << layer;
                EXPECT_EQ(record.codes[1], layer + 1) << blocks << "/" << layer;
            } else {
                EXPECT_TRUE(IsEmpty(record)) << blocks << "/" << layer;
            }
        }
    }
}

TEST(OldKeyboardImport, NoCompleteLayerBlockChangesNothing) {
    // The sizes are no file at all, a cut header, a header without data, and one byte less than a
    // full block.
    for (const std::size_t size : {std::size_t{0}, std::size_t{19}, std::size_t{20}, std::size_t{20 + 4095}}) {
        auto image = NewImage(17);
        Scribble(*image);
        // The size is unsigned, so subtracting 20 from a smaller one would wrap around; the resize
        // below then cuts the header where needed.
        Bytes file = OldKeyboardFile(size > 20 ? size - 20 : 0);
        file.resize(size);
        EXPECT_FALSE(ImportOldKeyboardData(*image, OldFileData(file))) << size;
        EXPECT_FALSE(ImportOldKeylockData(*image, OldFileData(file))) << size;
        EXPECT_FALSE(image->modified) << size;
        EXPECT_EQ(image->GetKeyRecord(0, 0)->options, 0xEE) << size;
        EXPECT_EQ(image->GetKeylockRecord(0)->options, 0xEE) << size;
    }
}

// The keylock records share the file with the keys, in the slots from 112 on. `sets` is the number
// of sets the data can fill, and `current` selects the slot-major offsets of a four-block file.
TEST(OldKeylockImport, TakesTheKeylockSlotsUnchanged) {
    struct Case {
        std::size_t dataBytes;
        int sets;
        bool current;
    };
    for (const Case c : {Case{4096, 1, false}, Case{12288, 3, false}, Case{16384, 4, true}}) {
        auto image = NewImage(18);
        Scribble(*image);
        const Bytes file = OldKeyboardFile(c.dataBytes, 0x39, 0x40);
        ASSERT_TRUE(ImportOldKeylockData(*image, OldFileData(file)));
        for (int set = 0; set < kKeylockSetCount; ++set) {
            for (int position = 0; position < kKeylockRecordsPerSet; ++position) {
                const KeyRecord& record = *image->GetKeylockRecord(position, nullptr, set);
                // Sets the file does not provide are cleared, and so is the settings position,
                // which is not filled from the file even in a set that is imported.
                if (set >= c.sets || position == kKeylockSettingsPosition) {
                    EXPECT_TRUE(IsEmpty(record)) << set << "/" << position;
                    continue;
                }
                const int slot = 112 + position;
                // For set 1, position 2 the slot is 114: offset 14592 + 32 = 14624 in a four-block
                // file, but 4096 + 3648 = 7744 in a layer-by-layer one.
                const std::size_t offset = c.current ? slot * 128 + set * 32 : set * 4096 + slot * 32;
                EXPECT_EQ(record.options, 0x39);  // keylock records are never converted
                EXPECT_EQ(record.codes[0], FirstCodeAt(offset)) << set << "/" << position;
                EXPECT_EQ(record.codes[1], offset / 4096 + 1) << set << "/" << position;
            }
        }
        EXPECT_EQ(image->GetKeyRecord(0, 0)->options, 0xEE);
    }
}

// The import may not trust keylockCount as a loop limit: slot 112 + 16 would already start at
// offset 16384, the end of the data. Position 6 of the last set is still filled, position 7 is
// not.
TEST(OldKeylockImport, ClaimedPositionsBeyondSevenAreBounded) {
    auto image = NewImage(18);
    image->Data().keylockCount = 200;  // a loaded file may say anything
    const Bytes file = OldKeyboardFile(16384);
    ASSERT_TRUE(ImportOldKeylockData(*image, OldFileData(file)));
    EXPECT_FALSE(IsEmpty(*image->GetKeylockRecord(6, nullptr, 3)));
    EXPECT_TRUE(IsEmpty(*image->GetKeylockRecord(7, nullptr, 3)));
}

// An old MSR file: header bytes 16, 17 and three track blocks whose bytes name
// their track and position.
Bytes OldMsrFile(std::uint8_t first, std::uint8_t second, std::size_t size = kOldMsrFileMinimumSize) {
    Bytes file(size, 0);
    file[16] = first;
    file[17] = second;
    // Each byte is its own file position modulo 256. The size must be at least 18 for the two
    // header bytes above.
    for (std::size_t i = kOldFileHeaderSize; i < size; ++i) file[i] = static_cast<std::uint8_t>(i);
    return file;
}

// Header bytes 0 and 39 select plain copying. Each track takes 96 bytes, of which the first 32 are
// the prefix block and the next 32 the suffix block; the reader settings of the image must
// survive.
TEST(OldMsrImport, CurrentCodesAreCopiedIntoBothBlocks) {
    auto image = NewImage(17);
    const MsrTrackSettings before = image->Data().tracks[1];
    const Bytes file = OldMsrFile(0, 39);
    const MergeOutcome outcome = MergeOldFormatData(*image, OldFilePart::Msr, file);
    EXPECT_EQ(outcome.status, MergeStatus::Merged);
    EXPECT_TRUE(image->modified);
    for (int track = 0; track < kMsrTrackCount; ++track) {
        const MsrTrackSettings& settings = image->Data().tracks[track];
        const std::uint8_t* block = file.data() + kOldFileHeaderSize + track * 96;
        EXPECT_TRUE(std::equal(block, block + 32, settings.prefixBlock)) << track;
        EXPECT_TRUE(std::equal(block + 32, block + 64, settings.suffixBlock)) << track;
    }
    const MsrTrackSettings& after = image->Data().tracks[1];
    EXPECT_EQ(after.readerSettings, before.readerSettings);
    EXPECT_EQ(after.readStart, before.readStart);
    EXPECT_EQ(after.readLength, before.readLength);
    EXPECT_EQ(image->Data().msrLayout, 2);
}

// Header bytes 2 and 1 select the conversion. In the prefix block the first byte is remapped bit
// by bit, the second is kept and the codes start at the third; the suffix block consists of codes
// from its first byte.
TEST(OldMsrImport, OldCodesAreConverted) {
    auto image = NewImage(17);
    Bytes file = OldMsrFile(2, 1);
    std::uint8_t* block = file.data() + kOldFileHeaderSize + 2 * 96;  // track 3
    const Bytes prefix = Codes({0xE4, 0x03, 0x12, 0x1C, 0xF0, 0x12, 0}, 32);
    const Bytes suffix = Codes({0x5A, 0x02}, 32);
    std::copy(prefix.begin(), prefix.end(), block);
    std::copy(suffix.begin(), suffix.end(), block + 32);
    ASSERT_EQ(MergeOldFormatData(*image, OldFilePart::Msr, file).status, MergeStatus::Merged);
    const MsrTrackSettings& settings = image->Data().tracks[2];
    // 0xE4: old bits 7, 6, 5 and 2 -> 0x80 | 0x40 | 0x20 | 0x10 | 0x08.
    EXPECT_EQ(Bytes(settings.prefixBlock, settings.prefixBlock + 32), Codes({0xF8, 0x03, 232, 4, 233}, 32));
    EXPECT_EQ(Bytes(settings.suffixBlock, settings.suffixBlock + 32), Codes({40, 0xFF}, 32));
}

// Both header bytes must match as a pair and in order, so 39, 0 fails where 0, 39 passes. A valid
// pair does not help a file below the minimum size.
TEST(OldMsrImport, OtherHeadersAndShortFilesAreRefused) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"header 1, 1", OldMsrFile(1, 1)},
        {"header 39, 0", OldMsrFile(39, 0)},
        {"one byte too short", OldMsrFile(0, 39, kOldMsrFileMinimumSize - 1)},
        {"header only", OldMsrFile(2, 1, 18)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        auto image = NewImage(17);
        const MergeOutcome outcome = MergeOldFormatData(*image, OldFilePart::Msr, c.file);
        EXPECT_EQ(outcome.status, MergeStatus::Refused) << c.what;
        EXPECT_EQ(outcome.MessageId(), IDS_WRONG_FILE_CONTENTS) << c.what;
        EXPECT_FALSE(image->modified) << c.what;
        // The initial value is still there; copying would have put file byte 21, the value 21, in
        // its place.
        EXPECT_EQ(image->Data().tracks[0].prefixBlock[1], 0xC0) << c.what;
    }
}

// The files themselves are valid, so the outcome depends on the model alone. This is no error: the
// message id is 0, unlike for a refused file.
TEST(OldFileMerge, PartsTheImageLacksImportNothing) {
    struct Case {
        int modelId;
        OldFilePart part;
        Bytes file;
    };
    const Case cases[] = {
        {1, OldFilePart::Keyboard, OldKeyboardFile(16384)},  // MSR only
        {11, OldFilePart::Keylock, OldKeyboardFile(16384)},  // keyboard without keylock
        {15, OldFilePart::Msr, OldMsrFile(0, 39)},           // keyboard only
    };
    for (const auto& c : cases) {
        auto image = NewImage(c.modelId);
        const MergeOutcome outcome = MergeOldFormatData(*image, c.part, c.file);
        EXPECT_EQ(outcome.status, MergeStatus::NothingImported) << c.modelId;
        EXPECT_EQ(outcome.MessageId(), 0) << c.modelId;
        EXPECT_FALSE(image->modified) << c.modelId;
    }
}

TEST(OldFileMerge, FileSizesAtTheLimit) {
    TempFolder folder;
    Bytes noise(kMaxOldFileSize);
    // The fixed seed makes the noise the same on every run, which the expected MSR refusal below
    // relies on.
    std::mt19937 random(7);
    std::generate(noise.begin(), noise.end(), [&] { return static_cast<std::uint8_t>(random()); });
    const auto atLimit = folder.Write("limit.kbd", noise);
    noise.push_back(1);
    const auto overLimit = folder.Write("over.kbd", noise);
    const auto empty = folder.Write("empty.kbd", {});

    for (const OldFilePart part : {OldFilePart::Keyboard, OldFilePart::Keylock, OldFilePart::Msr}) {
        auto image = NewImage(18);
        const MergeOutcome limit = MergeOldFormatFile(*image, part, atLimit);
        // Random header bytes 16, 17 are no known MSR header.
        EXPECT_EQ(limit.status, part == OldFilePart::Msr ? MergeStatus::Refused : MergeStatus::Merged);

        const MergeOutcome over = MergeOldFormatFile(*image, part, overLimit);
        EXPECT_EQ(over.status, MergeStatus::TooBig);
        EXPECT_EQ(over.MessageId(), IDS_SOURCE_TOO_BIG);

        // An empty file can be opened, so it is refused for its contents and not reported as
        // CannotOpen.
        EXPECT_EQ(MergeOldFormatFile(*image, part, empty).status, MergeStatus::Refused);

        const MergeOutcome missing = MergeOldFormatFile(*image, part, folder / "none.kbd");
        EXPECT_EQ(missing.status, MergeStatus::CannotOpen);
        EXPECT_EQ(missing.MessageId(), IDS_CANNOT_OPEN_FILE);
        EXPECT_TRUE(missing.error);
    }
}

// The sizes follow from the 20-byte header: 308 = 20 + 3 * 96 for MSR, and 4116, 8212, 12308 and
// 16404 are 20 plus one to four blocks of 4096.
TEST(OldFileMerge, ArbitraryContentOfAnySizeStaysInBounds) {
    // Sizes around every boundary the importers compute with.
    const std::size_t sizes[] = {1, 17, 18, 21, 307, 308, 309, 4115, 4116, 4117, 8212, 12308, 16403, 16404, 16405};
    std::mt19937 random(11);
    for (const std::size_t size : sizes) {
        Bytes file(size);
        std::generate(file.begin(), file.end(), [&] { return static_cast<std::uint8_t>(random()); });
        // A known MSR header is set wherever both bytes exist, so that random codes reach the
        // conversion instead of being refused at the header.
        if (size > 17) {
            file[16] = 2;
            file[17] = 1;
        }
        for (const OldFilePart part : {OldFilePart::Keyboard, OldFilePart::Keylock, OldFilePart::Msr}) {
            auto image = NewImage(18);
            const MergeOutcome outcome = MergeOldFormatData(*image, part, file);
            EXPECT_TRUE(outcome.status == MergeStatus::Merged || outcome.status == MergeStatus::Refused) << size;
            // The flag must agree with the status: set by a merge, untouched by a refusal.
            EXPECT_EQ(image->modified, outcome.status == MergeStatus::Merged) << size;
        }
    }
}

}  // namespace
}  // namespace korvel
