#include "app/common/router/app_state_machines.h"

namespace korvane {

AppStateMachines::AppStateMachines(QObject* parent)
    : QQmlPropertyMap(this, parent)
{
}

AppStateMachines::~AppStateMachines()
{
    // an adapter closes its state machine when it goes
    for (auto it = m_adapters.rbegin(); it != m_adapters.rend(); ++it) {
        delete *it;
    }
}

void AppStateMachines::add(const QString& name, const Make& make)
{
    QObject* adapter = nullptr;
    try {
        adapter = make();
    } catch (const std::exception& error) {
        // a service missing from sl: the pages asking for this machine find none
        qWarning("The state machine %s could not be made: %s", qPrintable(name), error.what());
        return;
    }
    if (adapter == nullptr) {
        qWarning("The state machine %s could not be made", qPrintable(name));
        return;
    }
    adapter->setParent(nullptr); // owned here
    m_adapters.push_back(adapter);
    m_names.append(name);
    insert(name, QVariant::fromValue(adapter));
}

} // namespace korvane
