#pragma once

#include <QtGlobal>

// Constants of the box file format: frame layout, key kinds and value type bytes.
namespace korvane::boxstore::format {

// Length (4 bytes) before the key plus the checksum (4 bytes) after the value.
inline constexpr qint64 frameOverhead = 8;

inline constexpr quint8 intKey = 0;
inline constexpr quint8 textKey = 1;
inline constexpr int maxTextKeyBytes = 255;

inline constexpr quint8 nullType = 0;
inline constexpr quint8 intType = 1;
inline constexpr quint8 doubleType = 2;
inline constexpr quint8 boolType = 3;
inline constexpr quint8 textType = 4;
inline constexpr quint8 extendedType = 21;
// Record type t (t <= 223) is stored as the type byte t + 32; larger identifiers as the type
// byte 21 followed by the 16-bit number t + 96.
inline constexpr quint8 recordTypeOffset = 32;
inline constexpr quint32 maxSingleByteRecordType = 223;
inline constexpr quint32 extendedRecordTypeOffset = 96;

} // namespace korvane::boxstore::format
