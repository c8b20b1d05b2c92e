// The save file's readers: the bytes as an encrypted file, and as the record's JSON text. A record that
// reads must write a text that reads back to the same record, and survive encryption and SetData.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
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

    // As a load or a cloud copy takes it: the record becomes the live one, short skin lists made whole.
    pimoly::SaveLoad::savedGame = pimoly::SaveData();
    pimoly::SaveLoad::SetData(*cipher);
    pimoly::SaveData expected = AbsentListsEmpty(*record);
    if (!expected.purchaseInfo || expected.purchaseInfo->size() <= 3)
        expected.purchaseInfo = pimoly::SaveData::DefaultPurchaseInfo();
    FUZZ_REQUIRE(pimoly::SaveLoad::savedGame == expected, "SetData did not adopt the record that reads");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (const auto text = pimoly::CryptoManager::instance().DecryptStringFromBytes(bytes))
        CheckRecordText(*text);
    CheckRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
