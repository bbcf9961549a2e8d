// "Print key legends..." and "Preview key legends..." of the main window's
// system menu, driven by the real WM_SYSCOMMAND, with the Print dialog
// answered by script with Wine's PostScript driver printing to a file.
// KORVEL_LEGEND_PRINT_FILE names a file to keep the full sheet's job in, for
// scripts/tests/printed-legends-test.sh, which measures it on paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "DlgLegendPreview.h"
#include "Dpi.h"
#include "EditorTestEnvironment.h"
#include "KeyLegendsFixture.h"
#include "LegendPageView.h"
#include "ScriptedPrintDialogs.h"
#include "TestPrinter.h"
#include "WrittenFiles.h"

namespace korvel::editor {
namespace {

using korvel::testing::CountOccurrences;
using korvel::testing::ReadTextFile;
using testing::InstallTestPrinter;
using testing::TestPrinterAnswer;
using win::testing::PumpMessages;
using win::testing::ScopedModalRunHook;
using win::testing::ScriptedPrintDialogs;

class PrintKeyLegends : public testing::KeyLegendsWindowTest {
protected:
    static void SetUpTestSuite() { printerProblem_ = InstallTestPrinter(); }

    void SetUp() override {
        // Without the printer nothing here could be checked: that fails, loudly.
        ASSERT_EQ(printerProblem_, L"") << "the test printer cannot be installed";
        KeyLegendsWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(CreateImage());
    }
    // Prints with the test printer's answer changed by `change`; the job's PostScript.
    template <typename Change>
    std::string Print(const std::filesystem::path& output, Change change) {
        win::PrintDialogAnswer answer = TestPrinterAnswer(output.wstring());
        change(answer);
        prints_.Answer(std::move(answer));
        Command(IDM_PRINT_KEY_LEGENDS);
        return ReadTextFile(output);
    }
    static int Pages(const std::string& postScript) { return CountOccurrences(postScript, "\n%%Page: "); }

    static inline std::wstring printerProblem_;
    ScriptedPrintDialogs prints_;
};

TEST_F(PrintKeyLegends, SystemMenuOffersPrintAndPreviewAfterSave) {
    EXPECT_EQ(SystemMenuTail(3),
              (std::vector<UINT>{IDM_SAVE_KEY_LEGENDS, IDM_PRINT_KEY_LEGENDS, IDM_PREVIEW_KEY_LEGENDS}));
    EXPECT_EQ(MenuText(IDM_PRINT_KEY_LEGENDS), L"Print key legends...");
    EXPECT_EQ(MenuText(IDM_PREVIEW_KEY_LEGENDS), L"Preview key legends...");
}

// The sheet of all four layers at true size: the page is set up in the
// printer's dots (600 per inch, 72/600 points each) from the corner of its
// printable area, and an insert is 14 mm = 330.7 dots wide.
TEST_F(PrintKeyLegends, PrintsEveryPageOfTheSheetInThePrintersDotsAtTrueSize) {
    const char* keep = std::getenv("KORVEL_LEGEND_PRINT_FILE");
    const std::filesystem::path output =
        keep != nullptr && *keep != '\0' ? std::filesystem::path(keep) : folder_ / "sheet.ps";
    std::filesystem::remove(output);
    const std::string job = Print(output, [](win::PrintDialogAnswer&) {});

    ASSERT_EQ(prints_.Shown().size(), 1u);
    EXPECT_EQ(prints_.Shown()[0].owner, dialog_->Handle());
    EXPECT_EQ(prints_.Shown()[0].pageCount, 8);  // keys, then the keylock, per layer
    EXPECT_TRUE(prints_.Shown()[0].offerSelection);
    EXPECT_TRUE(boxes_.Shown().empty()) << (boxes_.Shown().empty() ? L"" : boxes_.Shown()[0].text);
    ASSERT_TRUE(job.starts_with("%!PS-Adobe-3.0")) << job.substr(0, 40);
    EXPECT_NE(job.find("%%Title: Korvel - key legends"), std::string::npos);
    EXPECT_EQ(Pages(job), 8);
    EXPECT_NE(job.find("%%Pages: 8"), std::string::npos);
    EXPECT_NE(job.find("72 600 div 72 600 div scale"), std::string::npos);
    EXPECT_EQ(TopLogLine().substr(TopLogLine().find(L"] ") + 2),
              L"Key legend sheet has been sent to the printer. (Korvel Test PostScript)");
}

TEST_F(PrintKeyLegends, PrintsTheChosenPagesTheShownLayerAndTheCopies) {
    struct Case {
        const char* name;
        void (*change)(win::PrintDialogAnswer&);
        int pages;
    };
    const Case cases[] = {
        {"pages 2 to 3 and 8",
         [](win::PrintDialogAnswer& answer) {
             answer.range = win::PrintRange::Pages;
             answer.pages = {{2, 3}, {8, 8}};
         },
         3},
        {"the shown layer, twice",
         [](win::PrintDialogAnswer& answer) {
             answer.range = win::PrintRange::Selection;
             answer.copies = 2;
         },
         4},
        {"page 1, three copies not collated",
         [](win::PrintDialogAnswer& answer) {
             answer.range = win::PrintRange::Pages;
             answer.pages = {{1, 1}};
             answer.copies = 3;
             answer.collate = false;
         },
         3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string job = Print(folder_ / ("job" + std::to_string(n++) + ".ps"), c.change);
        EXPECT_EQ(Pages(job), c.pages);
        EXPECT_TRUE(boxes_.Shown().empty());
    }
}

TEST_F(PrintKeyLegends, TheShownLayerPrintsItsOwnPages) {
    dialog_->KeyboardPage().ShowLayer(2);
    const std::string job =
        Print(folder_ / "layer3.ps", [](win::PrintDialogAnswer& answer) { answer.range = win::PrintRange::Selection; });
    EXPECT_EQ(Pages(job), 2);
}

TEST_F(PrintKeyLegends, CancelPrintsNothingAndAFailureSaysWhatFailed) {
    const std::wstring logBefore = TopLogLine();
    Command(IDM_PRINT_KEY_LEGENDS);  // no scripted answer: the user cancels
    EXPECT_EQ(prints_.Shown().size(), 1u);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(TopLogLine(), logBefore);

    struct Case {
        const char* name;
        void (*change)(win::PrintDialogAnswer&);
        const wchar_t* detail;
    };
    const Case cases[] = {
        {"the dialog failed",
         [](win::PrintDialogAnswer& answer) {
             answer = {};
             answer.outcome = win::PrintDialogOutcome::Failed;
             answer.error = 0x1008;  // PDERR_NODEFAULTPRN
         },
         L"PrintDlgEx"},
        {"a thousand copies", [](win::PrintDialogAnswer& answer) { answer.copies = 1000; },
         L"the number of copies must be 1 to 999"},
        {"pages the sheet does not have",
         [](win::PrintDialogAnswer& answer) {
             answer.range = win::PrintRange::Pages;
             answer.pages = {{9, 12}};
         },
         L"the chosen pages are not on the sheet of 8 pages"},
        {"a device that is no printer",
         [](win::PrintDialogAnswer& answer) { answer.dc.reset(::CreateCompatibleDC(nullptr)); }, L"GetDeviceCaps"},
        // The sheet is landscape, the printer's default portrait: turning
        // the paper needs the printer's settings.
        {"no settings to turn the paper with", [](win::PrintDialogAnswer& answer) { answer.devMode.clear(); },
         L"DMORIENT_LANDSCAPE"},
        {"a file the spooler cannot write",
         [](win::PrintDialogAnswer& answer) { answer.output = L"Z:\\no such folder\\sheet.ps"; }, L"Doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.Clear();
        const std::filesystem::path output = folder_ / "failed.ps";
        Print(output, c.change);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        const std::wstring& text = boxes_.Shown()[0].text;
        EXPECT_TRUE(text.starts_with(L"The key legends could not be printed.")) << text;
        EXPECT_NE(text.find(c.detail), std::wstring::npos) << text;
        EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_EQ(TopLogLine(), logBefore);
    }
}

TEST_F(PrintKeyLegends, AModelWithoutKeysSaysSoBeforeThePrintDialog) {
    ASSERT_TRUE(dialog_->CreateConfiguration(1));  // MSR only
    PumpMessages();
    for (const UINT command : {IDM_PRINT_KEY_LEGENDS, IDM_PREVIEW_KEY_LEGENDS}) {
        boxes_.Clear();
        Command(command);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_NE(boxes_.Shown()[0].text.find(L"the model has neither keys nor a keylock"), std::wstring::npos);
    }
    EXPECT_TRUE(prints_.Shown().empty());
}

// The preview pages through the sheet and prints from where it is.
TEST_F(PrintKeyLegends, PreviewShowsThePagesOneByOneAndPrintsOnRequest) {
    std::vector<std::wstring> texts;
    std::vector<bool> previousEnabled;
    std::vector<bool> nextEnabled;
    const ScopedModalRunHook hook([&](win::CDialogBase& dialog) {
        if (dialog.TemplateId() != IDD_LEGEND_PREVIEW) return;
        const auto look = [&] {
            texts.push_back(win::CWindow(dialog.Item(IDC_LEGEND_PAGE_TEXT)).Text());
            previousEnabled.push_back(win::CWindow(dialog.Item(IDC_LEGEND_PREVIOUS)).IsEnabled());
            nextEnabled.push_back(win::CWindow(dialog.Item(IDC_LEGEND_NEXT)).IsEnabled());
        };
        look();
        for (int n = 0; n < 8; ++n) {  // one more than there are pages after the first
            dialog.Send(WM_COMMAND, MAKEWPARAM(IDC_LEGEND_NEXT, BN_CLICKED), 0);
        }
        look();
        dialog.Send(WM_COMMAND, MAKEWPARAM(IDC_LEGEND_PREVIOUS, BN_CLICKED), 0);
        look();
        // The default printer's A4, not the locale's Letter of Wine's English.
        const auto& preview = dynamic_cast<const CDlgLegendPreview&>(dialog);
        EXPECT_NEAR(std::max(preview.Sheet().width, preview.Sheet().height), 297, 0.1);
        const POINT origin = LegendPageOrigin(dialog.Item(IDC_LEGEND_PAGE));
        EXPECT_GT(origin.x, 0);
        EXPECT_GT(origin.y, 0);
        dialog.Send(WM_COMMAND, MAKEWPARAM(IDC_LEGEND_PRINT, BN_CLICKED), 0);
    });
    Command(IDM_PREVIEW_KEY_LEGENDS);
    EXPECT_EQ(texts,
              (std::vector<std::wstring>{L"Page 1 of 8, layer 1", L"Page 8 of 8, layer 4", L"Page 7 of 8, layer 4"}));
    EXPECT_EQ(previousEnabled, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(nextEnabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(prints_.Shown().size(), 1u);  // "Print..." goes on to the Print dialog
    EXPECT_TRUE(boxes_.Shown().empty());
}

// A page at screen scale is larger than the screen at 192 DPI (ctest runs this
// binary at 96 and at 192): the dialog keeps to the work area, and its buttons
// and page line stay inside it, also when the user makes it smaller.
TEST_F(PrintKeyLegends, PreviewKeepsToTheWorkAreaWithEveryControlInside) {
    std::vector<std::string> problems;
    const ScopedModalRunHook hook([&](win::CDialogBase& dialog) {
        if (dialog.TemplateId() != IDD_LEGEND_PREVIEW) return;
        const auto check = [&](const char* when) {
            const RECT work = win::WorkAreaOf(dialog);
            const RECT window = dialog.WindowRect();
            if (window.left < work.left || window.top < work.top || window.right > work.right ||
                window.bottom > work.bottom) {
                problems.push_back(std::string(when) + ": the dialog leaves the work area");
            }
            const RECT client = dialog.ClientRect();
            const RECT page = win::CWindow(dialog.Item(IDC_LEGEND_PAGE)).RectInParent();
            for (const int id :
                 {IDC_LEGEND_PAGE_TEXT, IDC_LEGEND_PREVIOUS, IDC_LEGEND_NEXT, IDC_LEGEND_PRINT, IDCANCEL}) {
                const RECT control = win::CWindow(dialog.Item(id)).RectInParent();
                if (control.left < 0 || control.right > client.right || control.bottom > client.bottom ||
                    control.top < page.bottom) {
                    problems.push_back(std::string(when) + ": control " + std::to_string(id) + " is cut or overlaps");
                }
            }
        };
        check("shown");
        const RECT window = dialog.WindowRect();
        dialog.Move(window.left, window.top, (window.right - window.left) * 3 / 4,
                    (window.bottom - window.top) * 3 / 4);
        check("made smaller");
        dialog.EndDialog(IDCANCEL);
    });
    Command(IDM_PREVIEW_KEY_LEGENDS);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace korvel::editor
