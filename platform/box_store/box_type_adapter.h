#pragma once

#include "platform/box_store/box_value.h"

#include <any>
#include <typeindex>

namespace korvane::boxstore {

class BoxBinaryReader;
class BoxBinaryWriter;

// Reads and writes the bytes of one record type. Type identifiers run from 0 to
// maxRecordTypeId; the box file stores identifiers up to 223 in one type byte and larger ones
// in the extended form.
class BoxTypeAdapter {
public:
    virtual ~BoxTypeAdapter() = default;
    virtual quint32 typeId() const = 0;
    virtual std::type_index type() const = 0;
    virtual std::any readAny(BoxBinaryReader& reader) const = 0;
    virtual void writeAny(BoxBinaryWriter& writer, const std::any& object) const = 0;
};

// An adapter for records of type T.
template <typename T> class TypeAdapter : public BoxTypeAdapter {
public:
    virtual T read(BoxBinaryReader& reader) const = 0;
    virtual void write(BoxBinaryWriter& writer, const T& object) const = 0;

    std::type_index type() const final { return typeid(T); }
    std::any readAny(BoxBinaryReader& reader) const final { return read(reader); }
    void writeAny(BoxBinaryWriter& writer, const std::any& object) const final
    {
        write(writer, std::any_cast<const T&>(object));
    }
};

} // namespace korvane::boxstore
