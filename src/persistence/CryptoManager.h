#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pimoly {

// Why a cipher operation gave no result. It never carries the key, the initialisation vector or the text.
struct CryptoError {
    enum class Code {
        ArgumentMissing,  // `parameter` names the argument that was absent or empty
        BadArgument,      // `parameter` names the argument that has the wrong size
        Cipher,           // wrong key or initialisation vector, cut-short or damaged data
        Overflow,         // the stream is longer than a signed 32-bit count
        Stream,           // the stream could not be measured or read
    };
    Code code = Code::Cipher;
    std::string parameter;
    std::string message;
};

// The value of a cipher operation, or why there is none.
template <class T>
class CryptoResult {
  public:
    CryptoResult(T value) : state_(std::move(value)) {}
    CryptoResult(CryptoError error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const CryptoError& error() const { return std::get<CryptoError>(state_); }

  private:
    std::variant<T, CryptoError> state_;
};

// Turns the save record's text into encrypted bytes and back: AES in CBC mode with PKCS#7 padding and a
// fixed initialisation vector, so the same text always gives the same bytes and a file written on one
// device reads on any other. The encrypted form is the bare cipher text.
class CryptoManager {
  public:
    static constexpr int BlockSize = 128;
    static constexpr int KeySize = 128;  // the key's own length (32 bytes) decides the AES variant

    // The game's instance, holding the key and initialisation vector of the build.
    static const CryptoManager& instance();

    // Any key of 16, 24 or 32 bytes and an initialisation vector of 16 bytes.
    CryptoManager(std::vector<uint8_t> key, std::vector<uint8_t> initVector);
    ~CryptoManager();
    CryptoManager(const CryptoManager&) = delete;
    CryptoManager& operator=(const CryptoManager&) = delete;

    // The text's UTF-8 bytes encrypted.
    CryptoResult<std::vector<uint8_t>> EncryptStringToBytes(std::string_view plainText) const;
    // The UTF-8 text, a leading byte-order mark dropped.
    CryptoResult<std::string> DecryptStringFromBytes(std::span<const uint8_t> cipherText) const;
    // Decrypts the stream from its position to its end; bytes outside ASCII read as '?'.
    CryptoResult<std::string> Decrypt(std::istream& binData) const;

  private:
    CryptoResult<std::vector<uint8_t>> Transform(bool encrypt, std::span<const uint8_t> input) const;

    std::vector<uint8_t> AesInitVector;
    std::vector<uint8_t> AesKey;
};

}  // namespace pimoly
