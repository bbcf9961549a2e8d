#include "ConfigFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "ConfigMessages.h"
#include "FileIO.h"
#include "ModelCatalogue.h"
#include "TextUtf16.h"

namespace korvel {

int ConfigFileCheck::MessageId() const {
    switch (status) {
    case ConfigFileStatus::Refused: return IDS_WRONG_FILE_CONTENTS;
    case ConfigFileStatus::CannotOpen: return IDS_CANNOT_OPEN_FILE;
    default: return 0;
    }
}

namespace {

// The name lookup is only a fallback for an unknown id. A known id beside a name that does not
// match its model is refused, not searched again by name.
ConfigFileCheck CheckRecord(const DevConfigData& record, const CModelCatalogue& catalogue) {
    ConfigFileCheck check;
    const std::u16string fileName = record.ModelName();
    const ModelInfo* model = catalogue.FindById(record.modelId);
    bool oldFashioned = false;
    if (!model) {
        model = catalogue.FindByName(fileName);
        oldFashioned = model != nullptr;
    }
    // Returning here leaves the status at Refused and the model null.
    if (!model || TrimWhiteSpace(model->name) != TrimWhiteSpace(fileName)) return check;
    check.status = oldFashioned ? ConfigFileStatus::OldFashioned : ConfigFileStatus::Accepted;
    check.model = model;
    return check;
}

}  // namespace

ConfigFileCheck CheckConfigurationFile(std::span<const std::uint8_t> fileBytes, const CModelCatalogue& catalogue) {
    if (fileBytes.size() != kDevConfigSize) return {};
    DevConfigData record;
    // The copy takes kDevConfigSize bytes whatever the span holds, so the size test has to come
    // first.
    std::memcpy(&record, fileBytes.data(), kDevConfigSize);
    return CheckRecord(record, catalogue);
}

ConfigFileRead ReadConfigurationFile(const std::filesystem::path& path, const CModelCatalogue& catalogue) {
    // One byte more than a record is enough to see that the size is wrong.
    return CheckConfigurationRead(ReadWholeFile(path, kDevConfigSize + 1), catalogue);
}

ConfigFileRead CheckConfigurationRead(const ReadResult& file, const CModelCatalogue& catalogue) {
    ConfigFileRead result;
    if (file.status == ReadStatus::CannotOpen || file.status == ReadStatus::ShortRead) {
        result.check.status = ConfigFileStatus::CannotOpen;
        result.error = file.error;
        return result;
    }
    if (file.status != ReadStatus::Ok || file.bytes.size() != kDevConfigSize) return result;
    std::memcpy(&result.record, file.bytes.data(), kDevConfigSize);
    result.check = CheckRecord(result.record, catalogue);
    return result;
}

std::vector<std::uint8_t> ConfigurationFileBytes(const CDevConfig& image) {
    DevConfigData record{};
    image.CopyTo(&record);
    const auto bytes = BytesOf(record);
    return {bytes.begin(), bytes.end()};
}

bool SaveConfigurationFile(CDevConfig& image, const std::filesystem::path& path, std::error_code& error) {
    const std::vector<std::uint8_t> bytes = ConfigurationFileBytes(image);
    if (!WriteFileAtomically(path, bytes, error)) return false;
    // The image counts as saved only when the file holds it, byte for byte.
    const ReadResult written = ReadWholeFile(path, bytes.size());
    // A clean read with differing bytes has no error code of its own, so io_error is reported for
    // it.
    if (written.status != ReadStatus::Ok || written.bytes != bytes) {
        error = written.error ? written.error : std::make_error_code(std::errc::io_error);
        return false;
    }
    image.modified = false;
    return true;
}

std::u16string_view ConfigFileExtension(const DevConfigData& record) {
    return record.msrLayout == MSR_LAYOUT_1 ? u"qmsr" : u"qkbd";
}

std::u16string ProposedConfigFileName(const DevConfigData& record, const std::tm& localTime) {
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    std::u16string name(TrimWhiteSpace(record.ModelName()));
    name += u'_';
    name += FromUtf8(stamp);
    name += u'.';
    name += ConfigFileExtension(record);
    // A "/" would act as a path separator: model "A/B" gives a name starting "A,B_".
    std::replace(name.begin(), name.end(), u'/', u',');
    return name;
}

std::u16string WithConfigFileExtension(std::u16string_view path, const DevConfigData& record) {
    std::u16string result(path);
    // Either extension is kept, even the one for the other layout; "a.QMSR" still gets a second
    // one.
    if (!path.ends_with(u".qmsr") && !path.ends_with(u".qkbd")) {
        result += u'.';
        result += ConfigFileExtension(record);
    }
    return result;
}

}  // namespace korvel
