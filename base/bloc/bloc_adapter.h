#pragma once

#include "base/async/subscription.h"

#include <QObject>
#include <QString>

#include <memory>
#include <utility>

namespace korvane {

// A state machine as views see it: the type name of its current state, a signal for every
// published state, and close(). The adapters of the application-wide state machines derive from
// BlocAdapter<Machine> below and add one invokable per event.
class BlocAdapterBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
public:
    using QObject::QObject;

    virtual QString state() const = 0;
    // Called by the application root at the end of the run.
    Q_INVOKABLE virtual void close() = 0;

Q_SIGNALS:
    void stateChanged();
};

// `stateName(state)` is looked up next to the machine's state type.
template <typename Machine>
class BlocAdapter : public BlocAdapterBase {
public:
    explicit BlocAdapter(std::shared_ptr<Machine> bloc, QObject* parent = nullptr)
        : BlocAdapterBase(parent)
        , m_bloc(std::move(bloc))
        , m_states(m_bloc->listen([this](const auto&) { Q_EMIT stateChanged(); }))
    {
    }

    QString state() const override { return stateName(m_bloc->state()); }
    void close() override { m_bloc->close(); }
    const std::shared_ptr<Machine>& bloc() const { return m_bloc; }

private:
    std::shared_ptr<Machine> m_bloc;
    Subscription m_states;
};

} // namespace korvane
