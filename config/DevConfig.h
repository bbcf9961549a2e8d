#pragma once
// The configuration image: one fixed record of 23858 bytes that is at once the
// content of a configuration file and the source of every device transfer and
// firmware export. Every member is a byte or an array of bytes, so the layout
// has no padding and is the same with every compiler; multi-byte fields are
// read and written through little-endian accessors.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvel {

struct ModelInfo;

// Bits of DevConfigData::functions.
inline constexpr std::uint8_t FN_MSR = 0x01;
inline constexpr std::uint8_t FN_KEYBOARD = 0x02;
inline constexpr std::uint8_t FN_KEYLOCK = 0x04;
inline constexpr std::uint8_t FN_TONE = 0x08;

// Bits of KeyRecord::options.
inline constexpr std::uint8_t OPT_AUTO_REPEAT = 0x80;
inline constexpr std::uint8_t OPT_PROTECT = 0x40;
inline constexpr std::uint8_t OPT_LOW_SPEED_REPEAT = 0x20;
inline constexpr std::uint8_t OPT_SOUND_MASK = 0x03;  // 0 Mute, 1 Low, 2 Middle, 3 High

// First code bytes with a meaning of their own.
inline constexpr std::uint8_t CODE_LAYER0 = 208;  // layer shifts 208..211 to layers 0..3
inline constexpr std::uint8_t CODE_LAYER3 = 211;
inline constexpr std::uint8_t CODE_KEYBOARD_LOCK = 223;
inline constexpr std::uint8_t CODE_KEYLOCK_POSITION = 105;
inline constexpr std::uint8_t CODE_OPOS_KEY = 106;
inline constexpr std::uint8_t CODE_MSR_SENTINEL = 104;

// Interface types of the header and the catalogue.
inline constexpr std::uint8_t INTERFACE_PS2 = 1;
inline constexpr std::uint8_t INTERFACE_USB = 2;

// Shapes of the tables.
inline constexpr int kLayerCount = 4;
inline constexpr int kSlotsPerLayer = 128;
inline constexpr int kDeviceKeySlots = 112;  // slots 0..111 hold keys; only they go to a device
inline constexpr int kKeylockSetCount = 4;
inline constexpr int kKeylockRecordsPerSet = 8;  // positions 0..6 and the settings record 7
inline constexpr int kKeylockPositionCount = 7;
inline constexpr int kKeylockSettingsPosition = 7;
inline constexpr int kMsrTrackCount = 3;
inline constexpr int kKeyCodeBytes = 30;       // code bytes of a KeyRecord
inline constexpr int kMaxSequenceLength = 29;  // a terminating zero always fits
inline constexpr int kModelNameUnits = 30;     // UTF-16 units including the terminator

// MSR settings layouts (DevConfigData::msrLayout).
inline constexpr std::uint8_t MSR_LAYOUT_1 = 1;
inline constexpr std::uint8_t MSR_LAYOUT_2 = 2;

// Layout 2 track flags: byte 0 of MsrTrackSettings::prefixBlock.
inline constexpr std::uint8_t MSR_TRACK_PRESENT = 0x80;
inline constexpr std::uint8_t MSR_TRACK_ENABLED = 0x40;
inline constexpr std::uint8_t MSR_TRACK_ENTER = 0x08;
inline constexpr std::uint8_t MSR_TRACK_HAS_PREFIX = 0x04;
inline constexpr std::uint8_t MSR_TRACK_HAS_SUFFIX = 0x02;

// The 32 bytes of a key or keylock function that go to the device.
struct KeyRecord {
    std::uint8_t options;               // OPT_* and the sound level
    std::uint8_t reserved;              // 0 from the editor; old keyboard imports keep theirs
    std::uint8_t codes[kKeyCodeBytes];  // record bytes 2..31, zero-terminated when shorter
};

// A 43-byte slot of the key and keylock tables; only `record` is ever used.
struct KeyEntry {
    std::uint8_t reserved0;
    KeyRecord record;
    std::uint8_t reserved[10];
};

// Settings of one MSR track. What the two blocks hold depends on the layout:
// layout 2 keeps the track flags in prefixBlock[0], the common reader options in
// prefixBlock[1] and the prefix codes in prefixBlock[2..31]; layout 1 keeps the
// reader settings in readerSettings/trackEnable and prefix codes from prefixBlock[0].
struct MsrTrackSettings {
    std::uint8_t readerSettings;   // byte 0
    std::uint8_t trackEnable;      // byte 1
    std::uint8_t prefixBlock[32];  // bytes 2..33
    std::uint8_t suffixBlock[32];  // bytes 34..65
    std::uint8_t readStart;        // byte 66: data read start position
    std::uint8_t readLength;       // byte 67: length to read
    std::uint8_t reserved[10];     // bytes 68..77
};

struct DevConfigData {
    // Header.
    std::uint8_t modelId;
    std::uint8_t reserved1;
    std::uint8_t modelName[kModelNameUnits * 2];  // UTF-16LE, zero-terminated
    std::uint8_t functions;                       // FN_*
    std::uint8_t interfaceType;                   // INTERFACE_*
    std::uint8_t keyNameLanguage;                 // 0..10
    std::uint8_t reserved2;
    // Key part.
    std::uint8_t keyCount;
    std::uint8_t keyRows;
    std::uint8_t keyColumns;
    KeyEntry keys[kLayerCount][kSlotsPerLayer];
    // MSR part.
    std::uint8_t msrLayout;
    MsrTrackSettings tracks[kMsrTrackCount];
    // Keylock part.
    std::uint8_t keylockCount;
    std::uint8_t reserved3[161];
    KeyEntry keylocks[kKeylockSetCount][kKeylockRecordsPerSet];

    // The model name up to its terminator (all 30 units when there is none).
    std::u16string ModelName() const;
    // Stores at most 29 units and a terminator; the rest of the field is cleared.
    void SetModelName(std::u16string_view name);
};

inline constexpr std::size_t kDevConfigSize = 23858;

static_assert(sizeof(KeyRecord) == 32);
static_assert(offsetof(KeyRecord, codes) == 2);
static_assert(sizeof(KeyEntry) == 43);
static_assert(offsetof(KeyEntry, record) == 1);
static_assert(sizeof(MsrTrackSettings) == 78);
static_assert(offsetof(MsrTrackSettings, prefixBlock) == 2);
static_assert(offsetof(MsrTrackSettings, suffixBlock) == 34);
static_assert(offsetof(MsrTrackSettings, readStart) == 66);
static_assert(offsetof(MsrTrackSettings, readLength) == 67);
static_assert(sizeof(DevConfigData) == kDevConfigSize);
static_assert(alignof(DevConfigData) == 1);
static_assert(offsetof(DevConfigData, modelId) == 0);
static_assert(offsetof(DevConfigData, modelName) == 2);
static_assert(offsetof(DevConfigData, functions) == 62);
static_assert(offsetof(DevConfigData, interfaceType) == 63);
static_assert(offsetof(DevConfigData, keyNameLanguage) == 64);
static_assert(offsetof(DevConfigData, keyCount) == 66);
static_assert(offsetof(DevConfigData, keyRows) == 67);
static_assert(offsetof(DevConfigData, keyColumns) == 68);
static_assert(offsetof(DevConfigData, keys) == 69);
static_assert(offsetof(DevConfigData, msrLayout) == 22085);
static_assert(offsetof(DevConfigData, tracks) == 22086);
static_assert(offsetof(DevConfigData, keylockCount) == 22320);
static_assert(offsetof(DevConfigData, keylocks) == 22482);

// The record as the bytes of a file or transfer.
std::span<const std::uint8_t, kDevConfigSize> BytesOf(const DevConfigData& data);
std::span<std::uint8_t, kDevConfigSize> BytesOf(DevConfigData& data);
std::span<const std::uint8_t, sizeof(KeyRecord)> BytesOf(const KeyRecord& record);
std::span<std::uint8_t, sizeof(KeyRecord)> BytesOf(KeyRecord& record);

// How many bytes of a record the device channel transfers (0 = not transferred,
// 33 = no terminator, which the channel refuses).
int KeyRecordUsedLength(const KeyRecord& record);
int KeylockRecordUsedLength(const KeyRecord& record, int position);

class CDevConfig {
public:
    // A new image for a catalogue model, with the defaults applied.
    explicit CDevConfig(const ModelInfo& model);
    // An image holding a copy of a record read from a file; nothing is validated.
    explicit CDevConfig(const DevConfigData& record);
    virtual ~CDevConfig() = default;

    CDevConfig(const CDevConfig&) = delete;
    CDevConfig& operator=(const CDevConfig&) = delete;

    // Writes the header from the model; keys, MSR and keylock settings are kept.
    void SetModel(const ModelInfo& model);
    void ApplyDefaults();

    // Null for a layer outside 0..3 or a slot outside 0..127.
    KeyRecord* GetKeyRecord(int layer, int slot, int* usedLength = nullptr);
    const KeyRecord* GetKeyRecord(int layer, int slot, int* usedLength = nullptr) const;
    // Null for a position outside 0..7 or a set outside 0..3.
    KeyRecord* GetKeylockRecord(int position, int* usedLength = nullptr, int set = 0);
    const KeyRecord* GetKeylockRecord(int position, int* usedLength = nullptr, int set = 0) const;

    // False when no target is given; otherwise copies all 23858 bytes.
    bool CopyTo(DevConfigData* target) const;

    DevConfigData& Data() { return data_; }
    const DevConfigData& Data() const { return data_; }

    // Set by edits, device reads and imports; cleared by the constructors and a save.
    bool modified = false;

private:
    DevConfigData data_{};
};

}  // namespace korvel
