// Time of the key pages' heavy steps under the real window system: the grid of
// the 112-key model with its labels (goal: one frame, 16 ms), and opening the
// key definition dialog with the list pane or the virtual input editor (goal:
// 100 ms each), and an undo and a redo of a cleared layer on the main window
// with every page shown again (goal: 16 ms each).
// Run by hand: key_pages_benchmark [rounds]   (default 30)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "DevConfig.h"
#include "DlgKbdLayout.h"
#include "DlgKeyDefine.h"
#include "GdiplusSession.h"
#include "KorvelDlg.h"
#include "Localize.h"
#include "Messages.h"
#include "ModelCatalogue.h"
#include "ScriptedPrompts.h"

namespace {

using namespace korvel;
using namespace korvel::editor;
using SteadyClock = std::chrono::steady_clock;

double Milliseconds(SteadyClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void Report(const char* what, std::vector<double> times, double goal) {
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("  %-44s median %7.2f ms, best %7.2f ms, worst %7.2f ms (goal %5.1f ms)\n", what, median, times.front(),
                times.back(), goal);
}

// Every key of every layer holds a 29-code sequence: the longest labels.
void FillKeys(CDevConfig& image) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
            KeyRecord* record = image.GetKeyRecord(layer, slot);
            for (int i = 0; i < kMaxSequenceLength; ++i) record->codes[i] = static_cast<std::uint8_t>(4 + i);
        }
    }
}

// Time from construction until the dialog is initialised and shown. Its
// posted work (the list pane's fill) and the repaint of the window behind it
// are not counted.
double OpenKeyDefine(std::uint8_t* record, HWND owner) {
    SteadyClock::time_point opened;
    win::testing::ScopedModalRunHook hook([&](win::CDialogBase& dialog) {
        opened = SteadyClock::now();
        win::testing::PumpMessages();
        dialog.EndDialog(IDCANCEL);
    });
    const SteadyClock::time_point start = SteadyClock::now();
    CDlgKeyDefine dialog(owner, 0, 1, 1, record, 32, 0, -1, 255);
    dialog.DoModal();
    return Milliseconds(opened - start);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    win::testing::PrepareTestDisplay();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    GdiplusSession gdiplus;
    LoadApplicationStrings();

    CModelCatalogue catalogue(u"VANTOREL");
    CKorvelDlg window(catalogue.Models());
    if (!window.Create(nullptr)) return 1;
    window.Show(true);
    const ModelInfo* model = catalogue.FindById(17);
    CDevConfig image(*model);
    FillKeys(image);

    std::printf("Key pages under the window system, %d rounds:\n", rounds);
    std::vector<double> grid;
    for (int round = 0; round < rounds; ++round) {
        window.KeyboardPage().SetPageImage(nullptr);
        const SteadyClock::time_point start = SteadyClock::now();
        window.KeyboardPage().SetPageImage(&image);
        win::testing::PumpMessages();  // the volume the refresh posts
        grid.push_back(Milliseconds(SteadyClock::now() - start));
    }
    std::printf("  %-44s %7.2f ms (the first, not counted below)\n", "first grid of the page, 112 keys", grid.front());
    grid.erase(grid.begin());
    Report("BuildKeyGrid + RefreshKeyLabels, 112 keys", grid, 16.0);
    std::vector<double> labels;
    for (int round = 0; round < rounds; ++round) {
        const SteadyClock::time_point start = SteadyClock::now();
        window.KeyboardPage().Send(UM_RELOAD_CONFIG, 0, -1);
        win::testing::PumpMessages();
        labels.push_back(Milliseconds(SteadyClock::now() - start));
    }
    Report("RefreshKeyLabels alone, 112 keys", labels, 16.0);
    window.KeyboardPage().SetPageImage(nullptr);

    std::vector<double> list;
    std::vector<double> editor;
    for (int round = 0; round < rounds; ++round) {
        std::uint8_t layerShift[32] = {0, 0, 209};
        list.push_back(OpenKeyDefine(layerShift, window));
        std::uint8_t sequence[32] = {};
        for (int i = 0; i < kMaxSequenceLength; ++i) sequence[2 + i] = static_cast<std::uint8_t>(4 + i);
        editor.push_back(OpenKeyDefine(sequence, window));
    }
    Report("key definition dialog, layer list shown", list, 100.0);
    Report("key definition dialog, editor with 29 codes", editor, 100.0);

    // The fullest image in the window, layer 1 cleared as one step.
    window.CreateConfiguration(image.Data());
    window.Send(UM_RELOAD_CONFIG, 0, -1);
    win::testing::PumpMessages();
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) *window.Image()->GetKeyRecord(0, slot) = KeyRecord{};
    window.Session().Record({EditKind::ClearLayer, {PageKind::Keyboard, 0}});
    // Until the call returns (image and page texts), and until the changed
    // keys have also been painted.
    std::vector<double> undo, undoPainted, redo, redoPainted;
    for (int round = 0; round < rounds; ++round) {
        for (auto [times, painted, goBack] :
             {std::tuple{&undo, &undoPainted, true}, std::tuple{&redo, &redoPainted, false}}) {
            const SteadyClock::time_point start = SteadyClock::now();
            goBack ? window.Undo() : window.Redo();
            times->push_back(Milliseconds(SteadyClock::now() - start));
            ::UpdateWindow(window);
            ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            win::testing::PumpMessages();
            painted->push_back(Milliseconds(SteadyClock::now() - start));
        }
    }
    Report("undo of a cleared layer, 112 labels", undo, 16.0);
    Report("  the same until painted", undoPainted, 16.0);
    Report("redo of a cleared layer, 112 labels", redo, 16.0);
    Report("  the same until painted", redoPainted, 16.0);
    return 0;
}
