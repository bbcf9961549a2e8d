#include "ModelCatalogue.h"

#include <algorithm>
#include <span>

namespace korvel {

namespace {

constexpr std::int32_t kDeviceCode = 0x2104;

// One row of an edition table, in the order of ModelInfo.
constexpr ModelInfo Model(std::int32_t id, std::u16string_view name, bool msr, bool keyboard, bool keylock,
                          std::int32_t interfaceType, std::int32_t keys, std::int32_t rows, std::int32_t columns,
                          std::int32_t keylockPositions, std::int32_t pictureId) {
    return ModelInfo{id,   name, msr,     keyboard, keylock,          false,       interfaceType,
                     keys, rows, columns, 2,        keylockPositions, kDeviceCode, pictureId};
}

// Ids come in pairs, odd for PS/2 and even for USB, sharing a picture. keyCount is not always rows
// times columns: 7 by 12 gives 84, but Linden and Aspen have 15 keys on an 8 by 2 grid.
constexpr ModelInfo kDefaultEdition[] = {
    Model(1, u"  Alder (PS/2)", true, false, false, 1, 0, 0, 0, 0, 205),
    Model(2, u"  Alder (USB)", true, false, false, 2, 0, 0, 0, 0, 205),
    Model(3, u"  Birch (PS/2)", true, false, false, 1, 0, 0, 0, 0, 208),
    Model(4, u"  Birch (USB)", true, false, false, 2, 0, 0, 0, 0, 208),
    Model(7, u"  Cedar (PS/2)", true, true, false, 1, 40, 10, 4, 0, 209),
    Model(8, u"  Cedar (USB)", true, true, false, 2, 40, 10, 4, 0, 209),
    Model(9, u"  Hazel (PS/2)", true, true, false, 1, 98, 7, 14, 0, 210),
    Model(10, u"  Hazel (USB)", true, true, false, 2, 98, 7, 14, 0, 210),
    Model(11, u"  Larch (PS/2)", true, true, false, 1, 84, 7, 12, 0, 211),
    Model(12, u"  Larch (USB)", true, true, false, 2, 84, 7, 12, 0, 211),
    Model(13, u"  Maple (PS/2)", true, true, true, 1, 84, 7, 12, 7, 212),
    Model(14, u"  Maple (USB)", true, true, true, 2, 84, 7, 12, 7, 212),
    Model(15, u"  Olive (PS/2)", false, true, false, 1, 84, 7, 12, 0, 213),
    Model(16, u"  Olive (USB)", false, true, false, 2, 84, 7, 12, 0, 213),
    Model(17, u"  Rowan (PS/2)", true, true, true, 1, 112, 8, 14, 7, 214),
    Model(18, u"  Rowan (USB)", true, true, true, 2, 112, 8, 14, 7, 214),
    Model(19, u"  Spruce (PS/2)", true, true, true, 1, 112, 8, 14, 7, 215),
    Model(20, u"  Spruce (USB)", true, true, true, 2, 112, 8, 14, 7, 215),
    Model(21, u"  Willow (PS/2)", true, true, true, 1, 84, 7, 12, 7, 216),
    Model(22, u"  Willow (USB)", true, true, true, 2, 84, 7, 12, 7, 216),
    Model(23, u"  Linden (PS/2)", true, true, false, 1, 15, 8, 2, 0, 206),
    Model(24, u"  Linden (USB)", true, true, false, 2, 15, 8, 2, 0, 206),
    Model(25, u"  Aspen (PS/2)", true, true, false, 1, 15, 8, 2, 0, 207),
    Model(26, u"  Aspen (USB)", true, true, false, 2, 15, 8, 2, 0, 207),
};

// These reuse ids 19 and 20 of the default table under other names, so an id identifies a model
// only within one edition.
constexpr ModelInfo kOrlEdition[] = {
    Model(19, u" Heron (PS/2)", true, true, true, 1, 112, 8, 14, 7, 215),
    Model(20, u" Heron (USB)", true, true, true, 2, 112, 8, 14, 7, 215),
};

constexpr ModelInfo kDuvEdition[] = {
    Model(2, u"  Finch", true, false, false, 2, 0, 0, 0, 0, 205),
    Model(16, u"  Lark", false, true, false, 2, 84, 7, 12, 0, 213),
    Model(20, u"  Robin", true, true, true, 2, 112, 8, 14, 7, 215),
    Model(28, u"  Stork", false, true, true, 2, 112, 8, 14, 7, 218),
};

// An unrecognised name, including orl in lower case, falls through to the default table.
std::span<const ModelInfo> EditionTable(std::u16string_view edition) {
    if (edition == u"ORL") return kOrlEdition;
    if (edition == u"DUV") return kDuvEdition;
    return kDefaultEdition;
}

}  // namespace

// Does not clear first: loading twice leaves both tables in the list, and a lookup then finds the
// earlier row for an id they share.
void CModelCatalogue::Load(std::u16string_view edition) {
    const auto table = EditionTable(edition);
    models_.insert(models_.end(), table.begin(), table.end());
}

const ModelInfo* CModelCatalogue::FindById(int id) const {
    const auto found = std::find_if(models_.begin(), models_.end(), [id](const ModelInfo& m) { return m.id == id; });
    return found == models_.end() ? nullptr : &*found;
}

// Searching for Lark without its two leading spaces finds nothing.
const ModelInfo* CModelCatalogue::FindByName(std::u16string_view name) const {
    const auto found =
        std::find_if(models_.begin(), models_.end(), [name](const ModelInfo& m) { return m.name == name; });
    return found == models_.end() ? nullptr : &*found;
}

// Constructed on the first call, so it is usable whatever the order of static initialisation.
CModelCatalogue& TheModelCatalogue() {
    static CModelCatalogue catalogue;
    return catalogue;
}

void LoadModelCatalogue(std::u16string_view edition) { TheModelCatalogue().Load(edition); }

const ModelInfo* FindModelById(int id) { return TheModelCatalogue().FindById(id); }

const ModelInfo* FindModelByName(std::u16string_view name) { return TheModelCatalogue().FindByName(name); }

const std::vector<ModelInfo>& ModelCatalogue() { return TheModelCatalogue().Models(); }

}  // namespace korvel
