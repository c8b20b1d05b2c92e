/*
 * Puts texts through the save cipher and compares sizes, exact bytes, errors and the text that
 * comes back. Small helpers turn hex digits or characters into bytes and back. A cipher with a
 * fixed key and IV is shared, while tests about a bad key or IV build their own. A result holds
 * either a value to dereference or an error with a code, a message and a parameter name. The last
 * test turns to the game's own instance and can check its behaviour but not its bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/CryptoManager.h"

namespace pimoly {
namespace {

// Takes two digits at a time, so "0a0b" gives the bytes 10 and 11. A single digit left at the end
// is dropped, and a pair that does not start as a number makes std::stoi throw.
std::vector<uint8_t> Hex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Copies the characters as they stand, unlike Hex: "0123456789abcdef" gives the 16 bytes of an IV
// here, where Hex would give 8.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Builds from the whole range, so zero bytes inside the data are kept.
std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Test-only pair; the game's own pair is a build setting and never appears in tests.
const CryptoManager& TestCipher() {
    // Built at the first call and shared by later ones. The 64 hex digits are a 32-byte key.
    static const CryptoManager cipher(Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"),
                                      Bytes("0123456789abcdef"));
    return cipher;
}

TEST(CryptoManagerTest, MatchesTheStandardAes256CbcVector) {
    // The published AES-256-CBC example: with its key and IV, the four blocks must come out as listed,
    // followed by one whole block of padding because the text fills its last block.
    const CryptoManager cipher(Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
                               Hex("000102030405060708090a0b0c0d0e0f"));
    const auto plain =
        Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const auto expected =
        Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

    const auto encrypted = cipher.EncryptStringToBytes(Text(plain));
    ASSERT_TRUE(encrypted);
    // 64 bytes of text plus 16 of padding.
    ASSERT_EQ(encrypted->size(), 80u);
    // The listed vector has no padding block, so the last 16 bytes are checked through the size
    // above and the decryption below.
    EXPECT_EQ(std::vector<uint8_t>(encrypted->begin(), encrypted->begin() + 64), expected);

    const auto decrypted = cipher.DecryptStringFromBytes(*encrypted);
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(*decrypted, Text(plain));
}

// Padding adds 1 to 16 bytes, so the size is (n / 16 + 1) * 16 with whole division: 15 gives 16,
// 16 gives 32, and 1000 gives 63 * 16 = 1008.
TEST(CryptoManagerTest, CipherTextGrowsToTheNextWholeBlock) {
    const struct {
        size_t plain;
        size_t cipher;
    } cases[] = {{1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}, {1000, 1008}};
    for (const auto& c : cases) {
        const auto encrypted = TestCipher().EncryptStringToBytes(std::string(c.plain, 'x'));
        ASSERT_TRUE(encrypted) << c.plain;
        EXPECT_EQ(encrypted->size(), c.cipher) << c.plain << " bytes";
    }
}

// The IV is fixed for a cipher object and nothing random goes into the output, so equal texts must
// give equal bytes.
TEST(CryptoManagerTest, SameTextGivesSameBytes) {
    const auto first = TestCipher().EncryptStringToBytes(R"({"curGold":100})");
    const auto second = TestCipher().EncryptStringToBytes(R"({"curGold":100})");
    const auto other = TestCipher().EncryptStringToBytes(R"({"curGold":101})");
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(*first, *second);
    EXPECT_NE(*first, *other);
}

TEST(CryptoManagerTest, TextSurvivesTheRoundTrip) {
    const std::string texts[] = {
        "a", "코인 ✓ ĉu ŝi? 🎮 金币", std::string(16, '\0') + "after zeros",
        std::string(3 << 20, 'z') + "end",  // longer than one slice of the cipher loop
    };
    for (const std::string& text : texts) {
        const auto encrypted = TestCipher().EncryptStringToBytes(text);
        ASSERT_TRUE(encrypted);
        const auto decrypted = TestCipher().DecryptStringFromBytes(*encrypted);
        // The streamed part runs only when the assertion fails, so error() is not called on a
        // success.
        ASSERT_TRUE(decrypted) << decrypted.error().message;
        EXPECT_EQ(*decrypted, text);
    }
}

// Five bytes go in and two come back: the mark is the one part of a text that the round trip does
// not preserve.
TEST(CryptoManagerTest, LeadingByteOrderMarkIsDropped) {
    const auto encrypted = TestCipher().EncryptStringToBytes("\xEF\xBB\xBF{}");
    ASSERT_TRUE(encrypted);
    const auto decrypted = TestCipher().DecryptStringFromBytes(*encrypted);
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(*decrypted, "{}");
}

// The calls run while the table is built; the loop compares their errors. Encrypting and
// decrypting must both check the input first, then the key, then the IV.
TEST(CryptoManagerTest, MissingArgumentsAreNamedInOrder) {
    const CryptoManager noKey({}, Bytes("0123456789abcdef"));
    const CryptoManager noIv(Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"), {});
    // Real cipher text, so the decrypting cases get past the input check and fail on the key or
    // IV.
    const auto cipherText = *TestCipher().EncryptStringToBytes("x");

    const struct {
        const char* label;
        CryptoError error;
        const char* parameter;
    } cases[] = {
        {"empty text", TestCipher().EncryptStringToBytes("").error(), "plainText"},
        {"empty bytes", TestCipher().DecryptStringFromBytes({}).error(), "cipherText"},
        // The input is checked before the key.
        {"empty text, no key", noKey.EncryptStringToBytes("").error(), "plainText"},
        {"no key", noKey.EncryptStringToBytes("x").error(), "Key"},
        {"no key, decrypting", noKey.DecryptStringFromBytes(cipherText).error(), "Key"},
        {"no IV", noIv.EncryptStringToBytes("x").error(), "IV"},
        {"no IV, decrypting", noIv.DecryptStringFromBytes(cipherText).error(), "IV"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.code, CryptoError::Code::ArgumentMissing) << c.label;
        EXPECT_EQ(c.error.parameter, c.parameter) << c.label;
        EXPECT_NE(c.error.message.find(c.parameter), std::string::npos) << c.label;
    }
}

// The text is 49 bytes, so the cipher text is 64; the cut copies have 63 and 48. Without its last
// block the text ends in "5", byte 53, which cannot be a padding length of 1 to 16. Under a wrong
// key the last block turns to noise that can pass for padding about once in 256, so a changed key
// or text here may decrypt by chance.
TEST(CryptoManagerTest, ForeignOrDamagedBytesAreRefused) {
    const std::string text = R"({"skinType":0,"curGold":1500,"bestScore":12345.5})";
    const auto good = *TestCipher().EncryptStringToBytes(text);
    const CryptoManager otherKey(Hex("ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"),
                                 Bytes("0123456789abcdef"));
    const std::vector<uint8_t> cutByOne(good.begin(), good.end() - 1);
    const std::vector<uint8_t> lastBlockGone(good.begin(), good.end() - 16);

    EXPECT_EQ(otherKey.DecryptStringFromBytes(good).error().code, CryptoError::Code::Cipher);
    EXPECT_EQ(TestCipher().DecryptStringFromBytes(cutByOne).error().code, CryptoError::Code::Cipher);
    EXPECT_EQ(TestCipher().DecryptStringFromBytes(lastBlockGone).error().code, CryptoError::Code::Cipher);
}

TEST(CryptoManagerTest, WrongSizedKeyOrIvIsRefused) {
    const CryptoManager shortKey(Hex("0001020304"), Bytes("0123456789abcdef"));
    const CryptoManager shortIv(Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"),
                                Bytes("0123"));
    // The parameter tells which of the two was refused: a key of 5 bytes here, an IV of 4 bytes
    // below.
    EXPECT_EQ(shortKey.EncryptStringToBytes("x").error().parameter, "Key");
    EXPECT_EQ(shortIv.EncryptStringToBytes("x").error().parameter, "IV");
}

TEST(CryptoManagerTest, DecryptReadsAStreamAsAscii) {
    const auto encrypted = *TestCipher().EncryptStringToBytes("h\xC3\xA9llo");  // "héllo"
    std::istringstream stream(Text(encrypted));
    const auto text = TestCipher().Decrypt(stream);
    ASSERT_TRUE(text);
    // The é is two bytes in UTF-8, and each byte outside ASCII becomes its own question mark.
    EXPECT_EQ(*text, "h??llo");

    // From the stream's position on.
    std::istringstream prefixed("junk" + Text(encrypted));
    prefixed.seekg(4);
    EXPECT_EQ(*TestCipher().Decrypt(prefixed), "h??llo");

    std::istringstream empty;
    // An empty stream is an empty text, whereas DecryptStringFromBytes reports empty bytes as a
    // missing argument.
    EXPECT_EQ(*TestCipher().Decrypt(empty), "");

    // The whole cipher text is 16 bytes, so 15 are less than one block.
    std::istringstream cut(Text(encrypted).substr(0, 15));
    EXPECT_EQ(TestCipher().Decrypt(cut).error().code, CryptoError::Code::Cipher);
}

TEST(CryptoManagerTest, TheGamesInstanceRoundTrips) {
    const CryptoManager& game = CryptoManager::instance();
    EXPECT_EQ(&game, &CryptoManager::instance());
    const auto encrypted = game.EncryptStringToBytes("progress");
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(encrypted->size(), 16u);
    // The game's pair must differ from the test pair, or the same text would give the same bytes.
    EXPECT_NE(*encrypted, *TestCipher().EncryptStringToBytes("progress"));
    EXPECT_EQ(*game.DecryptStringFromBytes(*encrypted), "progress");
}

}  // namespace
}  // namespace pimoly
