// Every place that names a key (the tooltip, the text form and `set`, the
// verify after a write, the legend sheet) must name it where the key page
// draws it, on every model of every edition and on headers no model has.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DevConfig.h"
#include "DeviceTransfer.h"
#include "KeyArrangement.h"
#include "KeyPageGrid.h"
#include "ModelCatalogue.h"
#include "TextUtf16.h"
#include "TransferVerify.h"

namespace korvel::editor {
namespace {

// Every case is planned for this one page size. The key size that results may differ from model to
// model, so the test takes its pitch from the plan.
constexpr int kPageWidth = 760;
constexpr int kPageHeight = 380;

// The model builds the image, and the three counts then overwrite its header. They are kept apart
// from the model so that a case can hold a header that disagrees with it.
struct HeaderCase {
    std::string what;
    ModelInfo model;
    int keyCount;
    int keyRows;
    int keyColumns;
};

std::vector<HeaderCase> AllCases() {
    std::vector<HeaderCase> cases;
    for (const std::u16string_view edition :
         {kDefaultEditionName, std::u16string_view(u"ORL"), std::u16string_view(u"DUV")}) {
        const CModelCatalogue catalogue(edition);
        for (const ModelInfo& model : catalogue.Models()) {
            if (!model.hasKeyboard) continue;
            cases.push_back({ToUtf8(std::u16string(edition)) + " model " + std::to_string(model.id), model,
                             model.keyCount, model.keyRows, model.keyColumns});
        }
    }
    const CModelCatalogue standard(kDefaultEditionName);
    cases.push_back({"model 17 from outside with 7 rows", *standard.FindById(17), 84, 7, 12});
    cases.push_back({"model 18 from outside with 10 rows", *standard.FindById(18), 100, 10, 10});
    cases.push_back({"model 9 from outside with 10 rows", *standard.FindById(9), 100, 10, 10});
    return cases;
}

// What the user reads for a key drawn at `column`, `row` (from 0) of a grid,
// or as the `nth` programmable key of a function-key strip.
std::string DrawnName(bool strip, int column, int row, int nth) {
    // Positions come in from 0 and are read from 1: row 2 and column 4 give "row 3, column 5", and
    // the first key of a strip is F1.
    if (strip) return "F" + std::to_string(nth + 1);
    return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

// The same place in the tooltip's spelling, for instance "(3,5)   x". The x is the function text
// that the test hands to KeyTipText.
std::string TipName(bool strip, int column, int row, int nth) {
    if (strip) return "(F" + std::to_string(nth + 1) + ")   x";
    return "(" + std::to_string(row + 1) + "," + std::to_string(column + 1) + ")   x";
}

// The verify's first line when only `slot` of layer 1 came back wrong.
std::string VerifyLine(const ModelInfo& model, const DevConfigData& data, int slot) {
    const auto written = std::make_unique<CDevConfig>(model);
    const auto readBack = std::make_unique<CDevConfig>(model);
    // Both images get the same data first, so the one code changed below is their only difference
    // and the first line reported must be about that key.
    written->Data() = data;
    readBack->Data() = data;
    written->GetKeyRecord(0, slot)->codes[0] = 0x04;
    readBack->GetKeyRecord(0, slot)->codes[0] = 0x05;
    // The mask selects the keyboard part alone, so the other parts add no lines.
    const std::vector<std::string> lines = CompareTransferredParts(*written, *readBack, 1 << PART_KEYBOARD);
    // No line at all means the difference was missed. The empty string then fails the caller's
    // prefix check and is listed as a mismatch.
    return lines.empty() ? std::string() : lines.front();
}

TEST(KeyPlacesAgree, EveryNameOfAKeyIsWhereThePageDrawsIt) {
    for (const HeaderCase& c : AllCases()) {
        SCOPED_TRACE(c.what);
        const auto image = std::make_unique<CDevConfig>(c.model);
        DevConfigData& data = image->Data();
        data.keyCount = static_cast<std::uint8_t>(c.keyCount);
        data.keyRows = static_cast<std::uint8_t>(c.keyRows);
        data.keyColumns = static_cast<std::uint8_t>(c.keyColumns);
        const KeyGridModel model = GridModelOf(*image);
        const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keyboard, model, kPageWidth, kPageHeight);
        ASSERT_TRUE(plan.valid);
        ASSERT_FALSE(plan.keys.empty());
        const bool strip = LayoutKindOf(data.modelId) == KeyLayoutKind::FunctionKeyStrip;
        const int pitch = plan.keySize + 2;

        std::vector<GridButton> leftToRight = plan.keys;
        std::sort(leftToRight.begin(), leftToRight.end(),
                  [](const GridButton& a, const GridButton& b) { return a.rect.x < b.rect.x; });
        // Every grid has a key in its first column and its first row.
        const int left = leftToRight.front().rect.x;
        const int top =
            std::min_element(plan.keys.begin(), plan.keys.end(), [](const GridButton& a, const GridButton& b) {
                return a.rect.y < b.rect.y;
            })->rect.y;
        const std::vector<KeyGridPlace> places = KeyGridPlaces(data);
        KeyArrangement arrangement;
        ASSERT_EQ(ArrangeKeys(data, arrangement).status, ArrangementStatus::Ok);

        std::vector<std::string> mismatches;
        for (std::size_t nth = 0; nth < leftToRight.size(); ++nth) {
            const GridButton& key = leftToRight[nth];
            const int column = (key.rect.x - left) / pitch;
            const int row = (key.rect.y - top) / pitch;
            const int slot = KeyTableIndex(model, key.index);
            const std::string drawn = DrawnName(strip, column, row, static_cast<int>(nth));
            const std::string where = drawn + " (button " + std::to_string(key.index) + ")";

            const std::string tip = ToUtf8(KeyTipText(model, key.index, u"x"));
            if (tip != TipName(strip, column, row, static_cast<int>(nth))) {
                mismatches.push_back(where + ": tooltip " + tip);
            }

            const auto place = std::find_if(places.begin(), places.end(),
                                            [&](const KeyGridPlace& p) { return p.button == key.index; });
            if (place == places.end()) {
                mismatches.push_back(where + ": the text form has no place for it");
            } else {
                const std::string text = strip ? ToUtf8(std::u16string(place->keyName))
                                               : DrawnName(false, place->column - 1, place->row - 1, 0);
                EXPECT_EQ(place->slot, slot) << where;
                if (text != drawn) {
                    mismatches.push_back(where + ": text form and set say " + text);
                }
            }

            const auto legend = std::find_if(arrangement.keys.begin(), arrangement.keys.end(), [&](const KeyPlace& p) {
                return p.kind == KeyPlaceKind::Key && p.index == key.index;
            });
            ASSERT_NE(legend, arrangement.keys.end()) << where;
            if (!strip && (legend->column != column || legend->row != row)) {
                mismatches.push_back(where + ": legend sheet at row " + std::to_string(legend->row + 1) + ", column " +
                                     std::to_string(legend->column + 1));
            }

            if (slot < kDeviceKeySlots) {
                const std::string verify = VerifyLine(c.model, data, slot);
                if (verify.find("key on layer 1, " + drawn + " differs") != 0) {
                    mismatches.push_back(where + ": verify says " + verify);
                }
            }
        }
        std::string shown;
        for (std::size_t i = 0; i < std::min<std::size_t>(mismatches.size(), 4); ++i) shown += "\n  " + mismatches[i];
        EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " names of " << leftToRight.size()
                                        << " keys differ from the drawn place, e.g." << shown;
    }
}

}  // namespace
}  // namespace korvel::editor
