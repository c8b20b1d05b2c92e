/*
 * Hides each number behind a random mask when it is built and undoes the mask when it is read:
 * integers by XOR, floating numbers by an added offset. Arithmetic reads both operands back,
 * computes on the plain numbers and builds a new value, so a mask is not carried from operand to
 * result. ToString goes through the same read, so it shows any rounding the offset caused.
 */
#include "core/SafeValues.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "platform/CharConv.h"
#include "platform/Random.h"

namespace pimoly {
namespace {

constexpr int kIntMaskMin = -100000;
constexpr int kIntMaskEnd = 100000;  // exclusive
constexpr float kFloatMaskBound = 100000.0f;

int32_t DrawIntMask() {
    return engine::Random::Shared().Range(kIntMaskMin, kIntMaskEnd);
}

// The shortest text that reads back to the same number; plain decimals for everyday magnitudes, so a score
// of 100000 does not print as "1e+05".
template <class F>
std::string NumberText(F x) {
    char buffer[64];
    const F magnitude = std::fabs(x);
    // Zero needs its own test because it fails the magnitude range. 1e15 prints as "1e+15", while
    // 100000 stays "100000".
    const bool fixed = x == F(0) || !std::isfinite(x) || (magnitude >= F(1e-5) && magnitude < F(1e15));
    const auto result = engine::ToChars(std::begin(buffer), std::end(buffer), x,
                                        fixed ? std::chars_format::fixed : std::chars_format::scientific);
    return std::string(std::begin(buffer), result.ptr);
}

}  // namespace

// bitmask_ is declared first, so it is set before value_ uses it. With mask 12, plain 5 is stored
// as 9, and 12 ^ 9 gives 5.
SafeInt::SafeInt(int32_t plain) : bitmask_(DrawIntMask()), value_(plain ^ bitmask_) {}

std::string SafeInt::ToString() const {
    return std::to_string(GetValue());
}

// Unsigned arithmetic wraps without undefined behaviour; the conversion back is modular.
SafeInt operator+(const SafeInt& a, const SafeInt& b) {
    return SafeInt(
        static_cast<int32_t>(static_cast<uint32_t>(a.GetValue()) + static_cast<uint32_t>(b.GetValue())));
}

SafeInt operator-(const SafeInt& a, const SafeInt& b) {
    return SafeInt(
        static_cast<int32_t>(static_cast<uint32_t>(a.GetValue()) - static_cast<uint32_t>(b.GetValue())));
}

// With offset 65536, floats lie 1/128 apart, so 0.1 reads back as 0.1015625.
SafeFloat::SafeFloat(float plain)
    : offset_(engine::Random::Shared().Range(-kFloatMaskBound, kFloatMaskBound)), value_(offset_ + plain) {}

std::string SafeFloat::ToString() const {
    return NumberText(GetValue());
}

SafeFloat operator+(const SafeFloat& a, const SafeFloat& b) {
    return SafeFloat(a.GetValue() + b.GetValue());
}
SafeFloat operator-(const SafeFloat& a, const SafeFloat& b) {
    return SafeFloat(a.GetValue() - b.GetValue());
}
SafeFloat operator*(const SafeFloat& a, const SafeFloat& b) {
    return SafeFloat(a.GetValue() * b.GetValue());
}

SafeDouble::SafeDouble(double plain) : offset_(DrawIntMask()), value_(offset_ + plain) {}

std::string SafeDouble::ToString() const {
    return NumberText(GetValue());
}

SafeDouble operator+(const SafeDouble& a, const SafeDouble& b) {
    return SafeDouble(a.GetValue() + b.GetValue());
}
SafeDouble operator-(const SafeDouble& a, const SafeDouble& b) {
    return SafeDouble(a.GetValue() - b.GetValue());
}
SafeDouble operator*(const SafeDouble& a, const SafeDouble& b) {
    return SafeDouble(a.GetValue() * b.GetValue());
}

}  // namespace pimoly
