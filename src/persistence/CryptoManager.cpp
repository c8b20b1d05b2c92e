/*
 * Encrypts text to bytes, and decrypts bytes or a stream back to text, with OpenSSL's AES in CBC
 * mode. The build's hex digits are checked and converted at compile time and fill one shared
 * instance. The public operations check their input and then run through Transform, which
 * validates key and vector, picks the AES variant from the key length and feeds the data to an EVP
 * context. Failures come back as CryptoError values, and the two decrypting calls differ in how
 * they turn plain bytes into text.
 */
#include "persistence/CryptoManager.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>

// The key and the initialisation vector are build settings, handed to this file alone as hex digits.
#if !defined(PIMOLY_SAVE_KEY_HEX) || !defined(PIMOLY_SAVE_IV_HEX)
#error "PIMOLY_SAVE_KEY_HEX and PIMOLY_SAVE_IV_HEX must be defined by the build"
#endif

namespace pimoly {

namespace {

constexpr std::size_t kBlockBytes = CryptoManager::BlockSize / 8;

// Both cases are accepted, so 'b' and 'B' give 11; IsHex relies on -1 for anything else.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool IsHex(std::string_view hex) {
    for (char c : hex) {
        if (HexDigit(c) < 0) return false;
    }
    return true;
}

// Needs at least 2 * N valid digits, which the static_asserts below guarantee. The pair "7f"
// becomes 7 * 16 + 15 = 127.
template <std::size_t N>
constexpr std::array<uint8_t, N> FromHex(std::string_view hex) {
    std::array<uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        bytes[i] = static_cast<uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
    }
    return bytes;
}

constexpr std::string_view kKeyHex = PIMOLY_SAVE_KEY_HEX;
constexpr std::string_view kIvHex = PIMOLY_SAVE_IV_HEX;
// Two digits make a byte, so 64 digits give the 32 bytes for which CipherForKey picks AES-256.
static_assert(kKeyHex.size() == 64 && IsHex(kKeyHex), "the save key must be 32 bytes");
static_assert(kIvHex.size() == 32 && IsHex(kIvHex), "the save initialisation vector must be 16 bytes");

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const EVP_CIPHER* CipherForKey(std::size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

CryptoError Missing(const char* parameter) {
    return {CryptoError::Code::ArgumentMissing, parameter, std::string("argument missing: ") + parameter};
}

CryptoError CipherFailure(const char* what) {
    // OpenSSL's queue would otherwise leak into the next unrelated call's diagnostics.
    ERR_clear_error();
    return {CryptoError::Code::Cipher, {}, what};
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

const CryptoManager& CryptoManager::instance() {
    // Built once, on the first call, even if several threads arrive together. The lambda returns a
    // temporary directly because the class cannot be copied or moved.
    static const CryptoManager manager = [] {
        constexpr auto key = FromHex<32>(kKeyHex);
        constexpr auto iv = FromHex<16>(kIvHex);
        return CryptoManager(std::vector<uint8_t>(key.begin(), key.end()),
                             std::vector<uint8_t>(iv.begin(), iv.end()));
    }();
    return manager;
}

CryptoManager::CryptoManager(std::vector<uint8_t> key, std::vector<uint8_t> initVector)
    : AesInitVector(std::move(initVector)), AesKey(std::move(key)) {}

CryptoManager::~CryptoManager() {
    // A compiler may drop a plain memset on memory about to be freed; OPENSSL_cleanse is not
    // dropped.
    if (!AesKey.empty()) OPENSSL_cleanse(AesKey.data(), AesKey.size());
    if (!AesInitVector.empty()) OPENSSL_cleanse(AesInitVector.data(), AesInitVector.size());
}

CryptoResult<std::vector<uint8_t>> CryptoManager::Transform(bool encrypt,
                                                            std::span<const uint8_t> input) const {
    if (AesKey.empty()) return Missing("Key");
    if (AesInitVector.empty()) return Missing("IV");
    const EVP_CIPHER* cipher = CipherForKey(AesKey.size());
    if (!cipher)
        return CryptoError{CryptoError::Code::BadArgument, "Key", "the key must be 16, 24 or 32 bytes"};
    // CBC combines the vector with the first block, so it must be exactly one block long: 128 / 8
    // = 16 bytes.
    if (AesInitVector.size() != kBlockBytes) {
        return CryptoError{CryptoError::Code::BadArgument, "IV",
                           "the initialisation vector must be 16 bytes"};
    }

    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return CipherFailure("no cipher context");
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, AesKey.data(), AesInitVector.data(),
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 1) != 1) {
        return CipherFailure("the cipher could not be set up");
    }

    // EVP counts in int, so long inputs go through in slices.
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes encrypt to 32, and 32 to
    // 48. Decrypting gives less, and the resize below trims the rest.
    std::vector<uint8_t> output(input.size() + kBlockBytes);
    std::size_t written = 0;
    // The context carries the chaining and any partial block from slice to slice, so the result
    // equals that of a single pass. An input of 2.5 MiB goes through as 1, 1 and 0.5 MiB.
    for (std::size_t offset = 0; offset < input.size(); offset += kSlice) {
        const std::size_t length = std::min(kSlice, input.size() - offset);
        int produced = 0;
        if (EVP_CipherUpdate(context.get(), output.data() + written, &produced, input.data() + offset,
                             static_cast<int>(length)) != 1) {
            return CipherFailure("the data could not be transformed");
        }
        written += static_cast<std::size_t>(produced);
    }
    int produced = 0;
    // When encrypting, this writes the padded last block. When decrypting, it checks and strips
    // the padding, so data whose length is not a multiple of 16 fails here.
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &produced) != 1) {
        return CipherFailure(encrypt ? "the final block could not be padded"
                                     : "the data was cut short or not encrypted with this key");
    }
    written += static_cast<std::size_t>(produced);
    output.resize(written);
    return output;
}

CryptoResult<std::vector<uint8_t>> CryptoManager::EncryptStringToBytes(std::string_view plainText) const {
    if (plainText.empty()) return Missing("plainText");
    return Transform(true, AsBytes(plainText));
}

CryptoResult<std::string> CryptoManager::DecryptStringFromBytes(std::span<const uint8_t> cipherText) const {
    if (cipherText.empty()) return Missing("cipherText");
    auto plain = Transform(false, cipherText);
    if (!plain) return plain.error();
    const std::vector<uint8_t>& bytes = plain.value();
    std::size_t start = 0;
    // Text that consists of the mark alone comes back empty.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

CryptoResult<std::string> CryptoManager::Decrypt(std::istream& binData) const {
    const std::istream::pos_type start = binData.tellg();
    if (start == std::istream::pos_type(-1) || !binData.seekg(0, std::ios::end)) {
        return CryptoError{CryptoError::Code::Stream, "binData", "the stream cannot be measured"};
    }
    const std::istream::pos_type end = binData.tellg();
    // Measuring moved the position to the end, so it must go back before the read. A stream
    // standing at 16 of 80 bytes has a length of 64.
    binData.seekg(start);
    if (end == std::istream::pos_type(-1) || !binData) {
        return CryptoError{CryptoError::Code::Stream, "binData", "the stream cannot be measured"};
    }
    const std::streamoff length = end - start;
    if (length > std::numeric_limits<int32_t>::max()) {
        return CryptoError{CryptoError::Code::Overflow, "binData", "the stream is too long"};
    }
    // Nothing left to read is a successful empty result, whereas DecryptStringFromBytes reports
    // empty input as an error.
    if (length <= 0) return std::string();

    std::vector<uint8_t> buffer(static_cast<std::size_t>(length));
    binData.read(reinterpret_cast<char*>(buffer.data()), length);
    // After a short read only the bytes that arrived are kept, so no zero filler reaches the
    // cipher.
    buffer.resize(static_cast<std::size_t>(binData.gcount()));
    if (binData.bad())
        return CryptoError{CryptoError::Code::Stream, "binData", "the stream could not be read"};

    auto plain = Transform(false, buffer);
    if (!plain) return plain.error();
    std::string text;
    text.reserve(plain->size());
    for (uint8_t byte : plain.value()) text.push_back(byte < 0x80 ? static_cast<char>(byte) : '?');
    return text;
}

}  // namespace pimoly
