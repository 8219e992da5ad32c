#pragma once

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace korvane {

// A JSON value that is none of the scalar kinds (an array or an object).
struct CompositeValue {
    bool operator==(const CompositeValue&) const = default;
};

// One decoded reading or one value read from JSON: null, flag, integer, real, text, or
// something else (which readers reject as a type error).
using FieldValue = std::variant<std::monostate, bool, std::int64_t, double, QString, CompositeValue>;

// Field name → value, in insertion order. Setting an existing name replaces its value in place.
// The maps are small (at most a few dozen fields), so a flat list beats any tree or hash.
class FieldMap {
public:
    using Entry = std::pair<QString, FieldValue>;

    FieldMap() = default;
    explicit FieldMap(std::size_t capacity) { m_entries.reserve(capacity); }

    void set(const QString& name, FieldValue value);
    // the value of the name, or nullptr when absent
    const FieldValue* find(QStringView name) const;
    bool contains(QStringView name) const { return find(name) != nullptr; }
    // Adds every entry of `other`, replacing values of names already present.
    void merge(const FieldMap& other);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const FieldMap&) const = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace korvane
