// Open, Save and Merge old version format data on the real main window, with
// the file dialogs and message boxes answered by script and real files in a
// scratch folder.
#include <gtest/gtest.h>

#include <regex>

#include "DeepLabelFile.h"
#include "EditorTestEnvironment.h"
#include "FileIO.h"
#include "FileWriteError.h"
#include "LabelFile.h"
#include "KorvelWindowFixture.h"
#include "OldFormatImport.h"
#include "RunKorvelctl.h"
#include "UserFolders.h"

namespace korvel::editor {
namespace {

using testing::FileBytes;
using testing::ListLines;
using testing::OldFile;
using testing::RecordBytes;
using testing::StartsWith;
using testing::TabTexts;

namespace fs = std::filesystem;

// Its three parts give the tab numbers that the tests pass to Reload: 0 is the keyboard page, 1
// the MSR page and 2 the keylock page.
constexpr int kFullModel = 13;      // "  Maple (PS/2)": keyboard, MSR, keylock
constexpr int kKeyboardOnly = 16;   // "  Lark"
constexpr int kOldFashionedId = 5;  // not in the default catalogue

// A record of a catalogue model with something in every part, so that a
// round trip has bytes to lose.
std::unique_ptr<DevConfigData> FilledRecord(const ModelInfo& model) {
    // The image only serves to build a valid blank record for the model. The record is a copy of
    // its data, so it stays usable when the image goes at the end of this function.
    const auto image = std::make_unique<CDevConfig>(model);
    auto record = std::make_unique<DevConfigData>(image->Data());
    record->keyNameLanguage = 3;
    KeyRecord& key = record->keys[1][5].record;
    key.options = 0x83;
    key.codes[0] = 4;
    key.codes[1] = 5;
    record->keylocks[2][1].record.codes[0] = 30;
    // Track flag bits only an old file's import sets, a prefix, a suffix.
    MsrTrackSettings& track = record->tracks[0];
    track.prefixBlock[0] = 0xF0;
    track.prefixBlock[2] = 4;
    track.suffixBlock[0] = 5;
    track.readStart = 9;
    return record;
}

// Open, Save and Merge queue the answer of the file dialog before they click the command, because
// the dialog comes up and takes its answer while the click is handled. Tests that expect a message
// box with a choice queue that answer beforehand too.
class FileCommands : public testing::KorvelWindowTest {
protected:
    void Open(const fs::path& path) {
        files_.Answer(path.wstring());
        ClickCommand(IDC_OPEN);
    }
    void Save(const fs::path& path) {
        files_.Answer(path.wstring());
        ClickCommand(IDC_SAVE);
    }
    void Merge(const fs::path& path) {
        files_.Answer(path.wstring());
        ClickCommand(IDC_MERGE);
    }
    // Reads through the image pointer, so an image must be loaded. Tests that open a file first
    // assert that the pointer is not null.
    std::vector<std::uint8_t> ImageBytes() { return RecordBytes(Dialog().Image()->Data()); }
    // The newest entry stands at index 0, so right after a command this is the line that command
    // wrote. An empty log gives an empty string instead of a read past the end.
    std::wstring TopLogLine() {
        win::CListBox log(Dialog().Item(IDC_STATUS_LIST));
        return log.GetCount() > 0 ? log.GetText(0) : L"";
    }
    std::vector<std::wstring> LogLines() { return ListLines(win::CListBox(Dialog().Item(IDC_STATUS_LIST))); }
    fs::path WriteRecord(const std::string& name, const DevConfigData& record) {
        return folder_.Write(name, RecordBytes(record));
    }
};

// The record goes file to image to file, and each step is compared with the bytes it started from.
// A field that loading or saving dropped or normalised would show as a difference, which is why
// the records are filled first.
TEST_F(FileCommands, EveryModelOfEveryEditionOpensAndSavesByteForByte) {
    for (const std::u16string_view edition :
         {kDefaultEditionName, std::u16string_view(u"ORL"), std::u16string_view(u"DUV")}) {
        // The catalogue depends on the edition, so the window is opened again before its models
        // are listed.
        OpenWindow(edition);
        for (const ModelInfo& model : Catalogue().Models()) {
            SCOPED_TRACE(std::to_string(model.id) + " of edition " + std::string(edition.begin(), edition.end()));
            const auto record = FilledRecord(model);
            const std::string stem = "model-" + std::to_string(model.id);
            const fs::path file = WriteRecord(stem + ".qkbd", *record);
            Open(file);
            ASSERT_NE(Dialog().Image(), nullptr);
            EXPECT_EQ(ImageBytes(), RecordBytes(*record));
            EXPECT_FALSE(Dialog().Image()->modified);
            EXPECT_EQ(Dialog().CurrentFileName(), file.wstring());
            // The first 23 characters of a log line stand before the message and are not compared.
            // On a shorter line substr would throw std::out_of_range and so fail the test.
            EXPECT_EQ(TopLogLine().substr(23), Text(IDS_CONFIG_LOADED_FROM_FILE) + L" (" + file.wstring() + L")");
            EXPECT_EQ(Dialog().Text(), file.wstring() + L" - Korvel 1.0.1.0");

            // A second name keeps the file that was opened out of the comparison and shows that
            // the current name follows the save.
            const fs::path saved = folder_ / (stem + "-saved.qkbd");
            Save(saved);
            EXPECT_EQ(FileBytes(saved), RecordBytes(*record));
            EXPECT_FALSE(Dialog().Image()->modified);
            EXPECT_EQ(Dialog().CurrentFileName(), saved.wstring());
            EXPECT_EQ(TopLogLine().substr(23), Text(IDS_CONFIG_STORED_TO_FILE) + L" (" + saved.wstring() + L")");
            // The text after << is evaluated only when the expectation fails, so Shown(0) is not
            // asked for a box that does not exist.
            EXPECT_TRUE(boxes_.Shown().empty()) << Shown(0);
        }
    }
}

TEST_F(FileCommands, RefusedFilesLeaveTheCurrentImageItsNameAndPagesAsTheyWere) {
    UseModel(kFullModel);
    Reload(2);
    CDevConfig* image = Dialog().Image();
    image->GetKeyRecord(0, 1)->codes[0] = 4;
    image->modified = true;
    Dialog().CurrentFileName() = L"C:\\cfg\\kept.qkbd";
    Reload(2);
    const auto imageBytes = ImageBytes();
    const auto log = LogLines();
    const std::wstring caption = Dialog().Text();

    auto blank = std::make_unique<CDevConfig>(*Catalogue().FindById(2));
    auto shorter = RecordBytes(blank->Data());
    shorter.pop_back();
    auto longer = RecordBytes(blank->Data());
    longer.push_back(0);
    auto unknown = std::make_unique<DevConfigData>(blank->Data());
    unknown->modelId = 99;
    unknown->SetModelName(u"  Oak");
    auto otherName = std::make_unique<DevConfigData>(blank->Data());
    otherName->SetModelName(u"  Birch (USB)");
    const CModelCatalogue duv(u"DUV");
    const auto otherEdition = std::make_unique<CDevConfig>(*duv.FindById(28));
    fs::create_directory(folder_ / "folder.qkbd");

    struct Case {
        const char* what;
        fs::path path;
        UINT message;
        UINT style;
    };
    const Case cases[] = {
        {"one byte short", folder_.Write("short.qkbd", shorter), IDS_WRONG_FILE_CONTENTS, MB_ICONWARNING | MB_OK},
        {"one byte long", folder_.Write("long.qkbd", longer), IDS_WRONG_FILE_CONTENTS, MB_ICONWARNING | MB_OK},
        {"unknown model", WriteRecord("unknown.qkbd", *unknown), IDS_WRONG_FILE_CONTENTS, MB_ICONWARNING | MB_OK},
        {"other model name", WriteRecord("name.qkbd", *otherName), IDS_WRONG_FILE_CONTENTS, MB_ICONWARNING | MB_OK},
        {"other edition", WriteRecord("duv.qkbd", otherEdition->Data()), IDS_WRONG_FILE_CONTENTS,
         MB_ICONWARNING | MB_OK},
        {"missing file", folder_ / "missing.qkbd", IDS_CANNOT_OPEN_FILE, MB_ICONERROR | MB_OK},
        {"a folder", folder_ / "folder.qkbd", IDS_CANNOT_OPEN_FILE, MB_ICONERROR | MB_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.Clear();
        Open(c.path);
        ASSERT_EQ(boxes_.Shown().size(), 1u) << "no question before the file passed its checks";
        EXPECT_TRUE(StartsWith(Shown(0), Text(c.message) + L"\r\n" + c.path.wstring())) << Shown(0);
        EXPECT_EQ(boxes_.Shown()[0].style, c.style);
        ASSERT_EQ(Dialog().Image(), image);
        EXPECT_EQ(ImageBytes(), imageBytes);
        EXPECT_TRUE(image->modified);
        EXPECT_EQ(Dialog().CurrentFileName(), L"C:\\cfg\\kept.qkbd");
        EXPECT_EQ(Dialog().Text(), caption);
        EXPECT_EQ(LogLines(), log);
        EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Keylock);
        EXPECT_EQ(Dialog().KeylockPage().PageImage(), image);
    }

    // A good file, but the user keeps the modified image.
    boxes_.Clear();
    boxes_.Answer(IDCANCEL);
    Open(WriteRecord("good.qkbd", blank->Data()));
    EXPECT_TRUE(StartsWith(Shown(0), Text(IDS_MODIFIED_NOT_SAVED)));
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_EQ(Dialog().Image(), image);
    EXPECT_EQ(ImageBytes(), imageBytes);
    EXPECT_EQ(LogLines(), log);
}

// Model 14's record gets an id that the catalogue lacks, so only its name still leads to the
// model. Yes puts the catalogue's id 14 into the image, No keeps id 5, and both load the file.
TEST_F(FileCommands, OldFashionedFileAsks247AndKeepsOrTakesTheCatalogueId) {
    const auto maple = std::make_unique<CDevConfig>(*Catalogue().FindById(14));
    auto record = std::make_unique<DevConfigData>(maple->Data());
    record->modelId = kOldFashionedId;
    const fs::path file = WriteRecord("old.qkbd", *record);
    for (const int answer : {IDYES, IDNO}) {
        boxes_.Clear();
        boxes_.Answer(answer);
        Open(file);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        // The model name has two leading blanks of its own, which together with the one after the
        // bracket make three.
        EXPECT_EQ(Shown(0), Text(IDS_OLD_FILE_FORMAT) + L"\r\n[   Maple (USB) ]");
        EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONINFORMATION | MB_YESNO));
        ASSERT_NE(Dialog().Image(), nullptr);
        EXPECT_EQ(Dialog().Image()->Data().modelId, answer == IDYES ? 14 : kOldFashionedId);
        EXPECT_EQ(Dialog().CurrentFileName(), file.wstring());
        // Holds after Yes as well, although the id in memory then differs from the file. The
        // second round relies on it: a modified image would bring a further question and more than
        // one box.
        EXPECT_FALSE(Dialog().Image()->modified);
    }
}

TEST_F(FileCommands, ReadOnlyFileOpens) {
    const auto blank = std::make_unique<CDevConfig>(*Catalogue().FindById(2));
    const fs::path file = WriteRecord("read-only.qkbd", blank->Data());
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Open(file);
    EXPECT_TRUE(boxes_.Shown().empty()) << Shown(0);
    ASSERT_NE(Dialog().Image(), nullptr);
    EXPECT_EQ(ImageBytes(), RecordBytes(blank->Data()));
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

// Open keeps the kind of page that was showing. Model 14 has an MSR part, so the MSR page stays;
// model 16 has only a keyboard, so the keylock page cannot be kept and tab 0 is selected.
TEST_F(FileCommands, OpenShowsTheTabItCameFromOrTheFirstWhenTheNewModelLacksIt) {
    UseModel(kFullModel);
    Reload(1);
    const auto other = std::make_unique<CDevConfig>(*Catalogue().FindById(14));
    Open(WriteRecord("full.qkbd", other->Data()));
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Msr);

    Reload(2);
    const auto keyboardOnly = std::make_unique<CDevConfig>(*Catalogue().FindById(kKeyboardOnly));
    Open(WriteRecord("lark.qkbd", keyboardOnly->Data()));
    EXPECT_EQ(TabTexts(win::CTabCtrl(Dialog().Item(IDC_TAB))), std::vector<std::wstring>{L"Keyboard"});
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Keyboard);
    EXPECT_EQ(win::CTabCtrl(Dialog().Item(IDC_TAB)).GetCurSel(), 0);
    EXPECT_TRUE(Dialog().KeyboardPage().IsVisible());
}

TEST_F(FileCommands, DialogsCarryTitlesFiltersAndTheProposedName) {
    UseModel(2);
    files_.Answer(L"");
    ClickCommand(IDC_SAVE);
    ASSERT_EQ(files_.Shown().size(), 1u);
    const win::FileDialogRequest save = files_.Shown()[0];
    EXPECT_EQ(save.kind, win::FileDialogKind::Save);
    EXPECT_EQ(save.title, L"Korvel - File Save");
    const std::vector<std::pair<std::wstring, std::wstring>> qkbd = {{L"Configuration Files (*.qkbd)", L"*.qkbd"},
                                                                     {L"All Files (*.*)", L"*.*"}};
    EXPECT_EQ(save.filters, qkbd);
    EXPECT_EQ(save.defaultExtension, L"qkbd");
    EXPECT_TRUE(std::regex_match(save.initialName, std::wregex(LR"(Alder \(USB\)_20\d{6}-\d{6}\.qkbd)")))
        << save.initialName;
    EXPECT_EQ(Dialog().CurrentFileName(), save.initialName) << "the proposed name stays after a cancel";
    // Not the folder Korvel runs in, where a standard user may not write.
    ASSERT_FALSE(win::DocumentsFolder().empty());
    EXPECT_EQ(save.initialFolder, win::DocumentsFolder());
    EXPECT_TRUE(folder_.Names().empty());

    files_.Answer(L"");
    ClickCommand(IDC_OPEN);
    EXPECT_EQ(files_.Shown()[1].kind, win::FileDialogKind::Open);
    EXPECT_EQ(files_.Shown()[1].title, L"Korvel - File Open");
    EXPECT_EQ(files_.Shown()[1].initialName, save.initialName);
    EXPECT_EQ(files_.Shown()[1].filters, qkbd);

    auto layout1 = std::make_unique<DevConfigData>(Dialog().Image()->Data());
    layout1->msrLayout = MSR_LAYOUT_1;
    UseRecord(*layout1);
    files_.Answer(L"");
    ClickCommand(IDC_SAVE);
    EXPECT_EQ(files_.Shown()[2].filters[0],
              std::make_pair(std::wstring(L"Configuration Files (*.qmsr)"), std::wstring(L"*.qmsr")));
    EXPECT_EQ(files_.Shown()[2].defaultExtension, L"qmsr");
    EXPECT_TRUE(StartsWith(files_.Shown()[2].initialName, L"Alder (USB)_")) << files_.Shown()[2].initialName;

    // A name with the extension in capitals gets it once more; .qmsr stays on any image.
    UseModel(2);
    Save(folder_ / "upper.QKBD");
    EXPECT_TRUE(fs::exists(folder_ / "upper.QKBD.qkbd"));
    Save(folder_ / "any.qmsr");
    EXPECT_TRUE(fs::exists(folder_ / "any.qmsr"));
    EXPECT_FALSE(fs::exists(folder_ / "any.qmsr.qkbd"));
    // Once saved, the dialogs start in the file's own folder.
    files_.Answer(L"");
    ClickCommand(IDC_SAVE);
    EXPECT_EQ(fs::path(files_.Shown().back().initialFolder), (folder_ / "any.qmsr").parent_path());
}

// The file dialog was given the name x, for which no file exists. Only after the extension is
// added does the name meet x.qkbd, so the command has to ask by itself or it would overwrite that
// file silently.
TEST_F(FileCommands, ANameThatGetsItsExtensionAsksBeforeReplacingThatFile) {
    UseModel(2);
    Dialog().Image()->modified = true;
    const std::vector<std::uint8_t> old = {1, 2, 3};
    const fs::path existing = folder_.Write("x.qkbd", old);
    boxes_.Answer(IDNO);
    Save(folder_ / "x");
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(Shown(0), Text(IDS_REPLACE_EXISTING_FILE) + L"\r\n" + existing.wstring());
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
    EXPECT_EQ(FileBytes(existing), old);
    EXPECT_FALSE(fs::exists(folder_ / "x"));
    EXPECT_TRUE(Dialog().Image()->modified);

    boxes_.Answer(IDYES);
    Save(folder_ / "x");
    EXPECT_EQ(FileBytes(existing), ImageBytes());
    EXPECT_FALSE(Dialog().Image()->modified);
    // The current name is the one really written, extension included, not the one typed.
    EXPECT_EQ(Dialog().CurrentFileName(), existing.wstring());
}

TEST_F(FileCommands, FailedSavesKeepThePreviousFileAndTheImageModified) {
    UseModel(2);
    const std::vector<std::uint8_t> old = {1, 2, 3};
    const fs::path readOnly = folder_.Write("read-only.qkbd", old);
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(folder_ / "folder.qkbd");
    struct Case {
        const char* what;
        fs::path path;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"read-only target", readOnly, L"the file is read-only"},
        {"missing folder", folder_ / "missing" / "x.qkbd", L"the folder does not exist"},
        {"a folder", folder_ / "folder.qkbd", L"it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.Clear();
        Dialog().CurrentFileName() = L"kept.qkbd";
        Dialog().Image()->modified = true;
        const auto log = LogLines();
        Save(c.path);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(Shown(0), Text(IDS_CANNOT_OPEN_FILE) + L"\r\n" + c.path.wstring() + L"\r\n" + c.reason);
        EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
        EXPECT_TRUE(Dialog().Image()->modified);
        EXPECT_EQ(Dialog().CurrentFileName(), L"kept.qkbd");
        EXPECT_EQ(LogLines(), log);
    }
    EXPECT_EQ(FileBytes(readOnly), old);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.qkbd"));
    EXPECT_EQ(folder_.Names().size(), 2u) << "no temporary file left behind";
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FileCommands, AFullDiskKeepsThePreviousFileAndSaysSo) {
    UseModel(2);
    const std::vector<std::uint8_t> old = {1, 2, 3};
    const fs::path existing = folder_.Write("kept.qkbd", old);
    Dialog().Image()->modified = true;
    InjectWriteFailure({0, make_error_code(FileWriteError::DiskFull)});
    Save(existing);
    // The injection is not tied to a scope, so it is stopped before the first ASSERT. A failed
    // ASSERT leaves the test at once, and later tests would then find their writes failing.
    StopInjectingWriteFailures();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(Shown(0), Text(IDS_CANNOT_OPEN_FILE) + L"\r\n" + existing.wstring() + L"\r\nthe disk is full");
    EXPECT_EQ(FileBytes(existing), old);
    EXPECT_TRUE(Dialog().Image()->modified);
    EXPECT_EQ(folder_.Names().size(), 1u) << "no temporary file left behind";
}

// The disk fills while the labels file is written, after the configuration's:
// the save fails and both old files stay (it once replaced the configuration
// and left the old labels beside it).
TEST_F(FileCommands, AFullDiskWhileTheLabelsAreWrittenKeepsBothOldFiles) {
    const auto till = std::make_unique<CDevConfig>(*Catalogue().FindById(kFullModel));
    KeyLabels labels;
    labels.Set({RecordKind::Key, 0, 5}, "TOTAL");
    const fs::path file = folder_ / "till.qkbd";
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*till, labels, file, error)) << error.message();
    const std::vector<std::uint8_t> configBefore = FileBytes(file);
    const std::vector<std::uint8_t> labelsBefore = FileBytes(folder_ / "till.qkbd.labels.json");
    Open(file);
    ASSERT_EQ(Dialog().Labels(), labels);
    Dialog().Image()->GetKeyRecord(0, 5)->codes[0] = 4;
    Dialog().Image()->modified = true;
    InjectWriteFailure({0, make_error_code(FileWriteError::DiskFull), 1});
    Save(file);
    StopInjectingWriteFailures();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(Shown(0), Text(IDS_CANNOT_OPEN_FILE) + L"\r\n" + file.wstring() + L"\r\nthe disk is full");
    EXPECT_EQ(FileBytes(file), configBefore);
    EXPECT_EQ(FileBytes(folder_ / "till.qkbd.labels.json"), labelsBefore);
    EXPECT_TRUE(Dialog().Image()->modified);
    EXPECT_EQ(folder_.Names().size(), 2u) << "no temporary file left behind";
}

// The length 1 is only typed into the page and not yet in the image. Save therefore has to take
// over the page's values first, and when the page refuses them the old file must stay untouched.
TEST_F(FileCommands, SaveStopsBeforeTheFileWhenTheMsrPageRefusesItsValues) {
    UseModel(2);
    Reload(1);
    const HWND page = Dialog().MsrPage();
    Click(page, IDC_CHANGE_FILTERING);
    win::CWindow(::GetDlgItem(page, IDC_TRACK2_LENGTH)).SetText(L"1");
    const std::vector<std::uint8_t> old = {1, 2, 3};
    const fs::path existing = folder_.Write("kept.qkbd", old);
    Save(existing);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(StartsWith(Shown(0), Text(IDS_LENGTH_RANGE)));
    EXPECT_EQ(FileBytes(existing), old);
}

// One merge: tab is the page showing when the command is clicked, and part is what that page must
// take from the file. Keyboard and keylock use the same file bytes in the first and third case, so
// the page alone decides which part is merged.
struct MergeCase {
    const char* what;
    int tab;
    const char* name;
    std::vector<std::uint8_t> file;
    OldFilePart part;
    const wchar_t* filter;
};

// The window must do exactly what MergeOldFormatData does with the same part and file. Each case
// starts from a fresh model, so earlier merges cannot hide a missing change.
TEST_F(FileCommands, EachOldFileKindMergesFromItsPage) {
    const MergeCase cases[] = {
        {"keyboard, current layout", 0, "old.kbd", OldFile(16384), OldFilePart::Keyboard, L"*.kbd;*.nkbd"},
        {"keyboard, old layout", 0, "old.nkbd", OldFile(4096), OldFilePart::Keyboard, L"*.kbd;*.nkbd"},
        {"keylock", 2, "old.nkbd", OldFile(16384), OldFilePart::Keylock, L"*.kbd;*.nkbd"},
        {"MSR, current codes", 1, "old.msr", OldFile(288, 0, 39), OldFilePart::Msr, L"*.msr"},
        {"MSR, old codes", 1, "old2.msr", OldFile(288, 2, 1), OldFilePart::Msr, L"*.msr"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseModel(kFullModel);
        Reload(c.tab);
        Dialog().CurrentFileName() = L"kept.qkbd";
        // Copied before the click, since the command changes the dialog's image in place.
        const auto expected = std::make_unique<CDevConfig>(Dialog().Image()->Data());
        ASSERT_EQ(MergeOldFormatData(*expected, c.part, c.file).status, MergeStatus::Merged);
        const auto log = LogLines();
        files_.Answer((folder_.Write(c.name, c.file)).wstring());
        ClickCommand(IDC_MERGE);
        EXPECT_TRUE(boxes_.Shown().empty()) << Shown(0);
        EXPECT_EQ(files_.Shown().back().filters[0].second, c.filter);
        EXPECT_EQ(files_.Shown().back().initialName, L"");
        EXPECT_EQ(ImageBytes(), RecordBytes(expected->Data()));
        EXPECT_TRUE(Dialog().Image()->modified);
        EXPECT_EQ(LogLines(), log) << "merging logs nothing";
        EXPECT_EQ(Dialog().CurrentFileName(), L"kept.qkbd");
    }
}

TEST_F(FileCommands, RefusedOldFilesChangeNothing) {
    struct Case {
        const char* what;
        int tab;
        std::vector<std::uint8_t> file;
        UINT message;
        UINT style;
    };
    const Case cases[] = {
        {"MSR header of neither kind", 1, OldFile(288, 1, 1), IDS_WRONG_FILE_CONTENTS, MB_ICONINFORMATION | MB_OK},
        {"MSR file without three track blocks", 1, OldFile(287, 0, 39), IDS_WRONG_FILE_CONTENTS,
         MB_ICONINFORMATION | MB_OK},
        {"larger than 2 MiB", 0, OldFile(kMaxOldFileSize - kOldFileHeaderSize + 1), IDS_SOURCE_TOO_BIG,
         MB_ICONERROR | MB_OK},
    };
    UseModel(kFullModel);
    const auto before = ImageBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload(c.tab);
        boxes_.Clear();
        Merge(folder_.Write("refused.old", c.file));
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_TRUE(StartsWith(Shown(0), Text(c.message))) << Shown(0);
        EXPECT_EQ(boxes_.Shown()[0].caption, L"Korvel");
        EXPECT_EQ(boxes_.Shown()[0].style, c.style);
        EXPECT_EQ(ImageBytes(), before);
        EXPECT_FALSE(Dialog().Image()->modified);
    }
    EXPECT_EQ(Shown(0),
              Text(IDS_SOURCE_TOO_BIG) + L"\r\n" + (folder_ / "refused.old").wstring() + L"\r\nFile too large");
}

// korvelctl and the window give the same bytes: a file korvelctl made and
// merged is saved by the window unchanged.
TEST_F(FileCommands, AFileKorvelctlMergedIsSavedUnchanged) {
    const std::string made = (folder_ / "made.qkbd").string();
    // Each korvelctl step writes a new file that the next one reads, so a failed step has to end
    // the test here; the later comparison would mean nothing.
    ASSERT_EQ(ctl::Korvelctl({"new", std::to_string(kFullModel), "-o", made}).code, 0);
    const std::string oldMsr = folder_.Write("old.msr", OldFile(288, 2, 1)).string();
    const std::string oldKeys = folder_.Write("old.kbd", OldFile(4096)).string();
    const std::string withMsr = (folder_ / "with-msr.qkbd").string();
    const std::string merged = (folder_ / "merged.qkbd").string();
    ASSERT_EQ(ctl::Korvelctl({"merge", made, oldMsr, "--part", "msr", "-o", withMsr}).code, 0);
    ASSERT_EQ(ctl::Korvelctl({"merge", withMsr, oldKeys, "--part", "keyboard", "-o", merged}).code, 0);

    Open(merged);
    ASSERT_NE(Dialog().Image(), nullptr);
    // Loading and leaving a page could write its values back into the image. Going through all
    // three before saving shows that none of them alters a byte.
    for (const int tab : {1, 2, 0}) Reload(tab);  // every page shown once
    const fs::path saved = folder_ / "saved.qkbd";
    Save(saved);
    EXPECT_TRUE(boxes_.Shown().empty()) << Shown(0);
    EXPECT_EQ(FileBytes(saved), FileBytes(merged));
}

// Labels live beside the configuration in a file with .labels.json added to the full name, so
// till.qkbd goes with till.qkbd.labels.json. They are no part of the record, so its bytes do not
// carry them.
TEST_F(FileCommands, LabelsComeWithTheFileAndGoWithEverySave) {
    const auto till = std::make_unique<CDevConfig>(*Catalogue().FindById(kFullModel));
    KeyLabels labels;
    labels.Set({RecordKind::Key, 1, 5}, "Coffee\nL");
    labels.Set({RecordKind::Keylock, 0, 2}, "Manager");
    const fs::path file = WriteRecord("till.qkbd", till->Data());
    const std::string text = LabelFileText(till->Data(), labels);
    // The span takes the length of the string, so no terminating zero gets into the JSON file.
    folder_.Write("till.qkbd.labels.json", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    Open(file);
    EXPECT_EQ(Dialog().Labels(), labels);
    // The labels read are where the history starts, not an edit to undo.
    Dialog().Undo();
    EXPECT_EQ(Dialog().Labels(), labels);
    EXPECT_FALSE(Dialog().Image()->modified);

    Save(folder_ / "copy.qkbd");
    EXPECT_EQ(ReadLabelFile(folder_ / "copy.qkbd", till->Data()).labels, labels);
    EXPECT_TRUE(fs::exists(folder_ / "till.qkbd.labels.json")) << "the file opened keeps its labels";
}

// A lone brace is JSON cut short. Labels are an extra, so their failure is only logged: no box
// stops the user, and the record itself is loaded.
TEST_F(FileCommands, ADamagedLabelsFileIsNotedAndTheConfigurationOpensWithoutLabels) {
    const auto till = std::make_unique<CDevConfig>(*Catalogue().FindById(kFullModel));
    const fs::path file = WriteRecord("till.qkbd", till->Data());
    folder_.Write("till.qkbd.labels.json", std::vector<std::uint8_t>{'{'});
    Open(file);
    EXPECT_TRUE(boxes_.Shown().empty()) << Shown(0);
    ASSERT_NE(Dialog().Image(), nullptr);
    EXPECT_TRUE(Dialog().Labels().Empty());
    EXPECT_NE(TopLogLine().find(L"till.qkbd.labels.json: not JSON; the configuration opens without labels"),
              std::wstring::npos)
        << TopLogLine();
}

// Lists nested 70000 deep took the window's thread past the end of its stack
// when the labels file was read.
TEST_F(FileCommands, ADeeplyNestedLabelsFileIsNotedAndTheConfigurationOpens) {
    const auto till = std::make_unique<CDevConfig>(*Catalogue().FindById(kFullModel));
    const fs::path file = WriteRecord("till.qkbd", till->Data());
    KeyLabels labels;
    labels.Set({RecordKind::Keylock, 0, 2}, "Manager");
    const std::string text = test::DeepLabelFileText(till->Data(), labels, 70000);
    folder_.Write("till.qkbd.labels.json", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    Open(file);
    EXPECT_TRUE(boxes_.Shown().empty()) << Shown(0);
    ASSERT_NE(Dialog().Image(), nullptr);
    EXPECT_TRUE(Dialog().Labels().Empty());
    EXPECT_NE(TopLogLine().find(L"till.qkbd.labels.json: damaged at /labels/keylock/0/0/0/0/0/0: nested deeper than 8 "
                                L"levels; the configuration opens without labels"),
              std::wstring::npos)
        << TopLogLine();
}

}  // namespace
}  // namespace korvel::editor
