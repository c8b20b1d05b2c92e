#pragma once

#include <cstdint>
#include <string>

namespace pimoly {

// Numbers the player cares about (coins, scores, prices, timers) are kept masked in memory so that a memory
// scanner cannot find them by their plain value. Every construction and every operation draws a fresh mask
// from the shared random generator. Two zero words (never constructed, or disposed) read as 0.

class SafeInt {
  public:
    SafeInt() = default;
    explicit SafeInt(int32_t plain);

    int32_t GetValue() const { return bitmask_ ^ value_; }
    std::string ToString() const;
    void Dispose() { bitmask_ = value_ = 0; }

    // The stored words, not the plain number.
    int32_t bitmask() const { return bitmask_; }
    int32_t maskedValue() const { return value_; }

    // Wrap around at 32 bits.
    friend SafeInt operator+(const SafeInt& a, const SafeInt& b);
    friend SafeInt operator-(const SafeInt& a, const SafeInt& b);

  private:
    int32_t bitmask_ = 0;
    int32_t value_ = 0;
};

// Single precision throughout: the plain value reads back rounded at the magnitude of plain + offset.
class SafeFloat {
  public:
    SafeFloat() = default;
    explicit SafeFloat(float plain);

    float GetValue() const { return value_ - offset_; }
    std::string ToString() const;
    void Dispose() { offset_ = value_ = 0.0f; }

    float offset() const { return offset_; }
    float maskedValue() const { return value_; }

    friend SafeFloat operator+(const SafeFloat& a, const SafeFloat& b);
    friend SafeFloat operator-(const SafeFloat& a, const SafeFloat& b);
    friend SafeFloat operator*(const SafeFloat& a, const SafeFloat& b);

  private:
    float offset_ = 0.0f;
    float value_ = 0.0f;
};

// The offset is a whole number, so whole plain values read back exactly.
class SafeDouble {
  public:
    SafeDouble() = default;
    explicit SafeDouble(double plain);

    double GetValue() const { return value_ - offset_; }
    std::string ToString() const;
    void Dispose() { offset_ = value_ = 0.0; }

    double offset() const { return offset_; }
    double maskedValue() const { return value_; }

    friend SafeDouble operator+(const SafeDouble& a, const SafeDouble& b);
    friend SafeDouble operator-(const SafeDouble& a, const SafeDouble& b);
    friend SafeDouble operator*(const SafeDouble& a, const SafeDouble& b);

  private:
    double offset_ = 0.0;
    double value_ = 0.0;
};

}  // namespace pimoly
