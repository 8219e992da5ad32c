#pragma once

#include "platform/box_store/box.h"
#include "platform/box_store/box_type_registry.h"

#include <QString>

#include <map>
#include <memory>

namespace korvane::boxstore {

// A key-value store of boxes, each a set of files in one home folder. Record types are
// registered before the boxes that hold them are opened.
class BoxStore {
public:
    // Throws BoxStoreError when `home` is empty.
    explicit BoxStore(QString home);

    const QString& home() const { return m_home; }
    const BoxTypeRegistry& registry() const { return *m_registry; }

    // Throws BoxStoreError when the identifier or the type is already registered.
    void registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter);

    // Opens the box `name`, or gives the box of that name this store has open already.
    std::shared_ptr<Box> openBox(const QString& name);

private:
    QString m_home;
    std::shared_ptr<BoxTypeRegistry> m_registry;
    std::map<QString, std::weak_ptr<Box>> m_boxes;
};

} // namespace korvane::boxstore
