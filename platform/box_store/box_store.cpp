/*
 * Opens boxes by name in one home folder, all sharing one type registry. Boxes are remembered by
 * weak pointer under the lower-cased name, so "Users" and "users" share one open box, which the
 * caller must keep alive.
 */
#include "platform/box_store/box_store.h"

#include "platform/box_store/box_errors.h"

namespace korvane::boxstore {

BoxStore::BoxStore(QString home)
    : m_home(std::move(home))
    , m_registry(std::make_shared<BoxTypeRegistry>())
{
    if (m_home.isEmpty()) {
        throw BoxStoreError(QStringLiteral("The box store has no home folder."));
    }
}

void BoxStore::registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter)
{
    m_registry->registerAdapter(std::move(adapter));
}

std::shared_ptr<Box> BoxStore::openBox(const QString& name)
{
    const QString key = name.toLower();
    if (auto open = m_boxes[key].lock(); open && open->isOpen()) {
        return open;
    }
    auto box = Box::open(m_home, name, m_registry);
    m_boxes[key] = box;
    return box;
}

} // namespace korvane::boxstore
