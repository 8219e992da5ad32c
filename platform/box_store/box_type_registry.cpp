/*
 * Keeps record adapters findable by numeric identifier, as decoding needs, and by C++ type. The
 * identifier map owns the adapters; the type map holds plain pointers into it. The lookups give
 * nullptr for an unknown type, except requireAdapter(), which throws.
 */
#include "platform/box_store/box_type_registry.h"

#include "platform/box_store/box_errors.h"

namespace korvane::boxstore {

void BoxTypeRegistry::registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter)
{
    const quint32 id = adapter->typeId();
    if (id > maxRecordTypeId) {
        throw BoxStoreError(
            QStringLiteral("Record type identifier %1 is out of range (0 to %2).").arg(id).arg(maxRecordTypeId));
    }
    if (m_byId.count(id)) {
        throw BoxStoreError(QStringLiteral("A record type is already registered under identifier %1.").arg(id));
    }
    // Both duplicate tests come before the first insertion, so a refused adapter leaves the two
    // maps in step.
    if (m_byType.count(adapter->type())) {
        throw BoxStoreError(QStringLiteral("This record type is already registered under identifier %1.")
                                .arg(m_byType.at(adapter->type())->typeId()));
    }
    // The plain pointer is taken before the next line moves the adapter away; in the reverse order
    // it would be null.
    m_byType.emplace(adapter->type(), adapter.get());
    m_byId.emplace(id, std::move(adapter));
}

const BoxTypeAdapter* BoxTypeRegistry::adapterFor(quint32 typeId) const
{
    auto it = m_byId.find(typeId);
    return it == m_byId.end() ? nullptr : it->second.get();
}

const BoxTypeAdapter* BoxTypeRegistry::adapterFor(std::type_index type) const
{
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

const BoxTypeAdapter& BoxTypeRegistry::requireAdapter(std::type_index type) const
{
    const BoxTypeAdapter* adapter = adapterFor(type);
    if (adapter == nullptr) {
        throw BoxStoreError(QStringLiteral("No record adapter is registered for this type."));
    }
    return *adapter;
}

} // namespace korvane::boxstore
