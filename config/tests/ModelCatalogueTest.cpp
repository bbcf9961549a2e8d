#include "ModelCatalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel {
namespace {

struct EditionCase {
    std::u16string_view edition;
    std::size_t count;
    int firstId;
    std::u16string_view firstName;
};

TEST(ModelCatalogue, EditionStringSelectsTheTable) {
    // The string must match as a whole, including case and blanks. Anything else, even the empty
    // string, selects the table of 24 models instead of failing.
    const EditionCase cases[] = {
        {u"VANTOREL", 24, 1, u"  Alder (PS/2)"},
        {u"ORL", 2, 19, u" Heron (PS/2)"},
        {u"DUV", 4, 2, u"  Finch"},
        {u"ORLX", 24, 1, u"  Alder (PS/2)"},
        {u"orl", 24, 1, u"  Alder (PS/2)"},
        {u" ORL", 24, 1, u"  Alder (PS/2)"},
        {u"DU", 24, 1, u"  Alder (PS/2)"},
        {u"", 24, 1, u"  Alder (PS/2)"},
    };
    for (const auto& c : cases) {
        const CModelCatalogue catalogue(c.edition);
        const std::string edition(c.edition.begin(), c.edition.end());
        // Must stop here on a wrong count, since front() below needs a table with entries.
        ASSERT_EQ(catalogue.Models().size(), c.count) << edition;
        EXPECT_EQ(catalogue.Models().front().id, c.firstId) << edition;
        EXPECT_EQ(catalogue.Models().front().name, c.firstName) << edition;
    }
}

TEST(ModelCatalogue, DefaultTableHasNoIdsFiveSixOrTwentySeven) {
    const CModelCatalogue catalogue(kDefaultEditionName);
    // A set drops duplicates, so 24 ids from a table of 24 models show that each id occurs once.
    std::set<int> ids;
    for (const auto& model : catalogue.Models()) {
        ids.insert(model.id);
        EXPECT_EQ(model.deviceCode, 0x2104);
        EXPECT_EQ(model.msrLayout, 2);
        EXPECT_FALSE(model.hasTone);
        EXPECT_LE(model.name.size(), 29u);
    }
    EXPECT_EQ(ids.size(), 24u);
    // 28 is checked too because the DUV edition has a model with that id.
    for (int missing : {5, 6, 27, 28}) EXPECT_EQ(catalogue.FindById(missing), nullptr) << missing;
}

TEST(ModelCatalogue, RecordsCarryTheirKeyGrids) {
    const CModelCatalogue catalogue(kDefaultEditionName);
    struct Grid {
        int id, keys, rows, columns, keylock, picture;
    };
    // clang-format off
    const Grid grids[] = {{7, 40, 10, 4, 0, 209}, {10, 98, 7, 14, 0, 210}, {14, 84, 7, 12, 7, 212},
                          {18, 112, 8, 14, 7, 214}, {24, 15, 8, 2, 0, 206}, {3, 0, 0, 0, 0, 208}};
    // clang-format on
    for (const auto& g : grids) {
        const ModelInfo* model = catalogue.FindById(g.id);
        ASSERT_NE(model, nullptr) << g.id;
        EXPECT_EQ(model->keyCount, g.keys) << g.id;
        EXPECT_EQ(model->keyRows, g.rows) << g.id;
        EXPECT_EQ(model->keyColumns, g.columns) << g.id;
        EXPECT_EQ(model->keylockCount, g.keylock) << g.id;
        EXPECT_EQ(model->pictureId, g.picture) << g.id;
        // In these rows the parity of the id gives the interface: even ids have type 2, odd ids
        // type 1.
        EXPECT_EQ(model->interfaceType, g.id % 2 == 0 ? 2 : 1) << g.id;
    }
}

// Id 2 is another model in the default edition, so a stored id cannot be read without knowing the
// edition.
TEST(ModelCatalogue, DuvEditionReusesIdsUnderOtherNames) {
    const CModelCatalogue catalogue(u"DUV");
    const ModelInfo* finch = catalogue.FindById(2);
    ASSERT_NE(finch, nullptr);
    EXPECT_EQ(finch->name, u"  Finch");
    const ModelInfo* stork = catalogue.FindById(28);
    ASSERT_NE(stork, nullptr);
    EXPECT_FALSE(stork->hasMsr);
    EXPECT_EQ(stork->pictureId, 218);
}

TEST(ModelCatalogue, NamesAreComparedExactly) {
    const CModelCatalogue catalogue(kDefaultEditionName);
    // The leading blanks belong to the name; a lookup without them, in other case or with a blank
    // added finds nothing.
    ASSERT_NE(catalogue.FindByName(u"  Maple (USB)"), nullptr);
    EXPECT_EQ(catalogue.FindByName(u"  Maple (USB)")->id, 14);
    EXPECT_EQ(catalogue.FindByName(u"Maple (USB)"), nullptr);
    EXPECT_EQ(catalogue.FindByName(u"  maple (USB)"), nullptr);
    EXPECT_EQ(catalogue.FindByName(u"  Maple (USB) "), nullptr);
    EXPECT_EQ(catalogue.FindByName(u""), nullptr);
}

TEST(ModelCatalogue, ProcessCatalogueIsBuiltByLoad) {
    // The only test that touches the process-wide catalogue.
    ASSERT_TRUE(ModelCatalogue().empty());
    // Nothing here empties the catalogue again, so code that expects it empty has to run before
    // this call.
    LoadModelCatalogue(u"ORL");
    EXPECT_EQ(ModelCatalogue().size(), 2u);
    ASSERT_NE(FindModelById(20), nullptr);
    EXPECT_EQ(FindModelById(20)->name, u" Heron (USB)");
    // Comparing addresses shows that a lookup returns the entry in the table and not a copy.
    EXPECT_EQ(FindModelByName(u" Heron (PS/2)"), &ModelCatalogue()[0]);
    EXPECT_EQ(FindModelById(1), nullptr);
}

}  // namespace
}  // namespace korvel
