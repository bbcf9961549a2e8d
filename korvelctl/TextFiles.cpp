#include "TextFiles.h"

#include <memory>
#include <span>
#include <string>

#include "StandardStreams.h"
#include "ConfigText.h"
#include "FileIO.h"
#include "LabelFile.h"

namespace korvel::ctl {

namespace {

// Far above the text of the fullest image (about 100 KiB).
constexpr std::uintmax_t kMaxTextBytes = 16 * 1024 * 1024;
// The comparison is exact, so "a.JSON" counts as an image file.
constexpr std::string_view kTextExtension = ".json";

// Standard input has no name to tell the form by: an image is exactly a
// record, and no text form begins as one does.
bool LooksLikeImage(const ReadResult& read) {
    return read.status == ReadStatus::Ok && read.bytes.size() == kDevConfigSize && read.bytes[0] != '{';
}

LoadedImage TextOf(const CommandContext& context, std::string_view path, const ReadResult& read,
                   const CModelCatalogue& catalogue) {
    LoadedImage loaded;
    switch (read.status) {
    case ReadStatus::Ok: break;
    case ReadStatus::CannotOpen:
    case ReadStatus::ShortRead: loaded.exitCode = ReportCannotOpen(context, path, read.error); return loaded;
    case ReadStatus::TooLarge:
        context.err << "korvelctl: " << path << ": larger than any configuration text\n";
        loaded.exitCode = kExitError;
        return loaded;
    }
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(text, catalogue));
    if (!imported->ok) {
        context.err << "korvelctl: " << path << ": " << imported->error << '\n';
        loaded.exitCode = kExitError;
        return loaded;
    }
    loaded.image = std::make_unique<CDevConfig>(imported->data);
    loaded.labels = std::move(imported->labels);
    return loaded;
}

}  // namespace

bool IsTextPath(std::string_view path) {
    // The length test must come first: for "a.js" the subtraction 4 - 5 would wrap around to a
    // huge offset and substr would throw.
    return path.size() >= kTextExtension.size() && path.substr(path.size() - kTextExtension.size()) == kTextExtension;
}

LoadedImage LoadImageOrText(const CommandContext& context, std::string_view path, const CModelCatalogue& catalogue) {
    if (IsStandardStream(path)) {
        const ReadResult read = ReadCommandInput(context, path, kMaxTextBytes);
        return LooksLikeImage(read) ? ConfigurationImageOf(context, path, read, catalogue)
                                    : TextOf(context, path, read, catalogue);
    }
    return IsTextPath(path) ? LoadText(context, path, catalogue) : LoadConfigurationImage(context, path, catalogue);
}

LoadedImage LoadText(const CommandContext& context, std::string_view path, const CModelCatalogue& catalogue) {
    return TextOf(context, path, ReadCommandInput(context, path, kMaxTextBytes), catalogue);
}

void AddLabelFile(const CommandContext& context, std::string_view path, LoadedImage& loaded) {
    // Standard input has no file beside it.
    if (!loaded.image || IsStandardStream(path)) return;
    LabelFileRead read = ReadLabelFile(PathFromArgument(path), loaded.image->Data());
    if (read.status == LabelFileStatus::Ignored) context.err << "korvelctl: note: " << read.note << '\n';
    loaded.labels = std::move(read.labels);
}

LoadedImage LoadLabelledConfiguration(const CommandContext& context, std::string_view path,
                                      const CModelCatalogue& catalogue) {
    if (IsTextPath(path) || IsStandardStream(path)) return LoadImageOrText(context, path, catalogue);
    LoadedImage loaded = LoadConfigurationImage(context, path, catalogue);
    AddLabelFile(context, path, loaded);
    return loaded;
}

bool SaveText(const CommandContext& context, const CDevConfig& image, const KeyLabels& labels, std::string_view path) {
    if (!OutputIsAFile(context, path)) return false;
    const ConfigTextExport exported = ExportConfigText(image.Data(), labels);
    if (!exported.ok) {
        Fail(context, "cannot give this image as text: " + exported.error);
        return false;
    }
    std::error_code error;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(exported.text.data()), exported.text.size());
    if (WriteFileAtomically(PathFromArgument(path), bytes, error)) return true;
    Fail(context, "cannot write " + std::string(path) + ": " + error.message());
    return false;
}

bool SaveLabelledImage(const CommandContext& context, CDevConfig& image, const KeyLabels& labels,
                       std::string_view path) {
    if (!OutputIsAFile(context, path)) return false;
    std::error_code error;
    if (SaveConfigurationWithLabels(image, labels, PathFromArgument(path), error)) return true;
    Fail(context, "cannot write " + std::string(path) + " and its labels: " + error.message());
    return false;
}

bool SaveImageOrText(const CommandContext& context, CDevConfig& image, const KeyLabels& labels, std::string_view path) {
    return IsTextPath(path) ? SaveText(context, image, labels, path) : SaveLabelledImage(context, image, labels, path);
}

}  // namespace korvel::ctl
