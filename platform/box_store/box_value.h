#pragma once

#include <QString>

#include <any>
#include <cstdint>
#include <optional>
#include <variant>

namespace korvane::boxstore {

// A key of a box: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
// Keys order integers first, then texts.
using BoxKey = std::variant<quint32, QString>;

// A record of a registered type: its type identifier and the object itself.
struct BoxRecord {
    quint32 typeId = 0;
    std::any object;
};

// A value stored under a key. std::monostate is the null value; integers are stored as
// doubles in the file and read back truncated.
using BoxValue = std::variant<std::monostate, qint64, double, bool, QString, BoxRecord>;

// The key as text: a text key itself, an integer key in decimal digits.
inline QString keyText(const BoxKey& key)
{
    if (const auto* text = std::get_if<QString>(&key)) {
        return *text;
    }
    return QString::number(std::get<quint32>(key));
}

// The record object held by a value, when the value is a record of type T.
template <typename T> const T* recordOf(const BoxValue& value)
{
    const auto* record = std::get_if<BoxRecord>(&value);
    return record ? std::any_cast<T>(&record->object) : nullptr;
}

} // namespace korvane::boxstore
