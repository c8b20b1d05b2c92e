// The save file's readers: the bytes as an encrypted file, and as the record's JSON text. A record that
// reads must write a text that reads back to the same record, survive encryption, and be what SetData
// adopts once mended as every load mends it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/EnumExpression.h"
#include "persistence/CryptoManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveLoad.h"

namespace {

// The text has no way to say "no list": an absent list is written as an empty one, and means the same to
// every reader of the record.
pimoly::SaveData AbsentListsEmpty(pimoly::SaveData record) {
    if (!record.purchaseInfo) record.purchaseInfo.emplace();
    if (!record.rewardInfos) record.rewardInfos.emplace();
    return record;
}

using Skin = pimoly::EnumExpression::PlayerSkinType;

// The last entry of a name decides, as in the controller's table.
bool Owns(const std::vector<pimoly::PurchaseInfo>& list, std::string_view name) {
    bool owned = false;
    for (const pimoly::PurchaseInfo& p : list) {
        if (p.name == name) owned = p.isPurchase;
    }
    return owned;
}

std::string SkinName(int32_t skinType) {
    return pimoly::LowerCaseName(static_cast<Skin>(skinType));
}

// What a load or a cloud copy makes of a record that reads: a missing or short skin list (three entries or
// fewer) is a first start's; the normal skin is owned (every entry of its name says so, or one is put
// first); a worn skin the list does not own gives way to the normal one. The rest is kept as it reads.
pimoly::SaveData Mended(pimoly::SaveData record) {
    if (!record.purchaseInfo || record.purchaseInfo->size() <= 3)
        record.purchaseInfo = pimoly::SaveData::DefaultPurchaseInfo();
    auto& list = *record.purchaseInfo;
    const std::string normal = SkinName(static_cast<int32_t>(Skin::Normal));
    if (!Owns(list, normal)) {
        bool named = false;
        for (pimoly::PurchaseInfo& p : list) {
            if (p.name == normal) {
                p.isPurchase = true;
                named = true;
            }
        }
        if (!named) list.insert(list.begin(), pimoly::PurchaseInfo(normal, true));
    }
    if (!Owns(list, SkinName(record.skinType))) record.skinType = static_cast<int32_t>(Skin::Normal);
    return record;
}

void CheckRecordText(std::string_view text) {
    const auto record = pimoly::SaveData::FromJson(text);
    if (!record) return;

    const std::string json = record->ToJson();
    const auto again = pimoly::SaveData::FromJson(json);
    FUZZ_REQUIRE(again, "a record that reads writes a text that does not read");
    FUZZ_REQUIRE(*again == AbsentListsEmpty(*record), "a record reads back different from what it wrote");
    FUZZ_REQUIRE(again->ToJson() == json, "writing a record twice gives two texts");

    const auto& crypto = pimoly::CryptoManager::instance();
    const auto cipher = crypto.EncryptStringToBytes(json);
    FUZZ_REQUIRE(cipher, "a record's text does not encrypt");
    const auto plain = crypto.DecryptStringFromBytes(*cipher);
    FUZZ_REQUIRE(plain && *plain == json, "a record's text does not decrypt to itself");

    // As a load or a cloud copy takes it: the record becomes the live one, mended.
    pimoly::SaveLoad::savedGame = pimoly::SaveData();
    pimoly::SaveLoad::SetData(*cipher);
    const pimoly::SaveData& live = pimoly::SaveLoad::savedGame;
    FUZZ_REQUIRE(live.purchaseInfo && Owns(*live.purchaseInfo, SkinName(static_cast<int32_t>(Skin::Normal))),
                 "the normal skin is not owned after SetData");
    FUZZ_REQUIRE(Owns(*live.purchaseInfo, SkinName(live.skinType)), "a skin not owned is worn after SetData");
    FUZZ_REQUIRE(live == Mended(AbsentListsEmpty(*record)), "SetData did not adopt the record that reads");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (const auto text = pimoly::CryptoManager::instance().DecryptStringFromBytes(bytes))
        CheckRecordText(*text);
    CheckRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
