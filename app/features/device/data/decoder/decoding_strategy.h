#pragma once

#include "app/features/device/data/decoder/field_map.h"

#include <cstdint>
#include <functional>
#include <span>

namespace korvane {

using FieldBytes = std::span<const std::uint8_t>;

// Turns the bytes of one field (exactly `length` bytes, first byte at index 0) into a value.
// Every strategy accepts any byte values.
class DecodingStrategy {
public:
    virtual ~DecodingStrategy() = default;
    virtual FieldValue decode(FieldBytes bytes) const = 0;
};

// byte 0, unsigned: 0…255
class Uint8DecodingStrategy final : public DecodingStrategy {
public:
    FieldValue decode(FieldBytes bytes) const override;
};

// byte 0, two's complement: −128…127
class Int8DecodingStrategy final : public DecodingStrategy {
public:
    FieldValue decode(FieldBytes bytes) const override;
};

enum class ByteOrder { BigEndian, LittleEndian };

// bytes 0–1, unsigned, in the given byte order
class Uint16DecodingStrategy final : public DecodingStrategy {
public:
    explicit Uint16DecodingStrategy(ByteOrder order = ByteOrder::BigEndian)
        : m_order(order)
    {
    }
    FieldValue decode(FieldBytes bytes) const override;

private:
    ByteOrder m_order;
};

// bytes 0–1, big-endian, two's complement
class Int16DecodingStrategy final : public DecodingStrategy {
public:
    FieldValue decode(FieldBytes bytes) const override;
};

// bytes 0–3, big-endian, two's complement: seconds; the value is the duration in microseconds
class DurationDecodingStrategy final : public DecodingStrategy {
public:
    FieldValue decode(FieldBytes bytes) const override;
};

// byte 0, unsigned: (byte − offset) ÷ divisor
class ScaledValueDecodingStrategy final : public DecodingStrategy {
public:
    ScaledValueDecodingStrategy(double divisor, int offset)
        : m_divisor(divisor)
        , m_offset(offset)
    {
    }
    FieldValue decode(FieldBytes bytes) const override;

private:
    double m_divisor;
    int m_offset;
};

// byte 0: true when every bit of the mask is set
class ByteMaskDecodingStrategy final : public DecodingStrategy {
public:
    explicit ByteMaskDecodingStrategy(std::uint8_t mask)
        : m_mask(mask)
    {
    }
    FieldValue decode(FieldBytes bytes) const override;

private:
    std::uint8_t m_mask;
};

// all of the field's bytes, through a function that gives a number
class CustomDecodingStrategy final : public DecodingStrategy {
public:
    using Function = std::function<FieldValue(FieldBytes)>;
    explicit CustomDecodingStrategy(Function function)
        : m_function(std::move(function))
    {
    }
    FieldValue decode(FieldBytes bytes) const override { return m_function(bytes); }

private:
    Function m_function;
};

// all bytes as lower-case hexadecimal, grouped 8-4-4-4-12 with hyphens
class UUIDDecodingStrategy final : public DecodingStrategy {
public:
    FieldValue decode(FieldBytes bytes) const override;
};

// Big-endian unsigned value of up to eight bytes.
std::uint64_t readUnsignedBigEndian(FieldBytes bytes);

} // namespace korvane
