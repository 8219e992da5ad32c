#pragma once

#include "platform/box_store/box_binary_reader.h"
#include "platform/box_store/box_binary_writer.h"
#include "platform/box_store/box_type_adapter.h"

#include <QString>

namespace korvane::boxstore::test {

// A small record type for the box store's own tests: a label and a count, written as two
// generic values.
struct Tally {
    QString label;
    qint64 count = 0;
    bool operator==(const Tally&) const = default;
};

class TallyAdapter : public TypeAdapter<Tally> {
public:
    explicit TallyAdapter(quint32 id = 7)
        : m_id(id)
    {
    }
    quint32 typeId() const override { return m_id; }
    Tally read(BoxBinaryReader& reader) const override
    {
        Tally tally;
        tally.label = std::get<QString>(reader.read());
        tally.count = std::get<qint64>(reader.read());
        return tally;
    }
    void write(BoxBinaryWriter& writer, const Tally& tally) const override
    {
        writer.write(tally.label);
        writer.write(tally.count);
    }

private:
    quint32 m_id;
};

// A second record type, registered under an identifier that needs the extended form.
struct Marker {
    bool set = false;
    bool operator==(const Marker&) const = default;
};

class MarkerAdapter : public TypeAdapter<Marker> {
public:
    explicit MarkerAdapter(quint32 id)
        : m_id(id)
    {
    }
    quint32 typeId() const override { return m_id; }
    Marker read(BoxBinaryReader& reader) const override { return Marker{reader.readBool()}; }
    void write(BoxBinaryWriter& writer, const Marker& marker) const override { writer.writeBool(marker.set); }

private:
    quint32 m_id;
};

} // namespace korvane::boxstore::test
