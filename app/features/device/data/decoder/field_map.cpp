/*
 * Keeps named values in a flat list that is searched linearly; merging uses the same
 * replace-or-append step as setting, so a name occurs at most once.
 */
#include "app/features/device/data/decoder/field_map.h"

namespace korvane {

void FieldMap::set(const QString& name, FieldValue value)
{
    for (auto& entry : m_entries) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(name, std::move(value));
}

const FieldValue* FieldMap::find(QStringView name) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == name) {
            // The pointer leads into the list, so a later append may invalidate it.
            return &entry.second;
        }
    }
    return nullptr;
}

void FieldMap::merge(const FieldMap& other)
{
    for (const auto& [name, value] : other) {
        set(name, value);
    }
}

} // namespace korvane
