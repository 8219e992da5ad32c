#pragma once

#include "base/async/subscription.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

namespace korvane {

// A state machine as views see it. Views read the adapter's typed properties (what the page
// needs: `busy`, `failed`, a `view` enum …) and call one invokable per event; they never compare
// state names. `state` is the current state's type name, for logs and tests only.
class BlocAdapterBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
public:
    using QObject::QObject;

    virtual QString state() const = 0;
    // Stops following the machine and closes it; handlers still running end on their own and
    // their states are dropped. The destructor does the same.
    Q_INVOKABLE virtual void close() = 0;

Q_SIGNALS:
    // raised once per published state, also for states that follow at once
    void stateChanged();
};

// The one adapter shape of every state machine. An application-wide adapter is given its machine
// at construction (AppStateMachines owns it and deletes it at the end of the run); a page-scoped
// one (PageBlocAdapter, page_bloc_adapter.h) gets it once the page has made it. Either way the
// adapter closes the machine when it goes. `stateName(state)` is looked up next to the machine's
// state type.
template <typename MachineType> class BlocAdapter : public BlocAdapterBase {
public:
    using Machine = MachineType;
    using State = typename Machine::StateType;

    explicit BlocAdapter(std::shared_ptr<Machine> bloc, QObject* parent = nullptr)
        : BlocAdapterBase(parent)
    {
        attach(std::move(bloc));
    }
    ~BlocAdapter() override { BlocAdapter::close(); }

    QString state() const override { return stateName(m_state); }
    void close() override
    {
        m_states.cancel();
        if (m_bloc && !m_bloc->isClosed()) {
            closeDetached(m_bloc);
        }
    }
    // null while a page-scoped adapter has no machine
    const std::shared_ptr<Machine>& bloc() const { return m_bloc; }
    // the state last published, as it was when published (the initial state before any)
    const State& current() const { return m_state; }

protected:
    // A page-scoped adapter: the machine comes later, through attach().
    explicit BlocAdapter(QObject* parent)
        : BlocAdapterBase(parent)
    {
    }

    void attach(std::shared_ptr<Machine> bloc)
    {
        m_bloc = std::move(bloc);
        m_state = m_bloc->state();
        m_states = m_bloc->listen([this](const State& state) { publish(state); });
    }
    // Shows a state as if the machine had published it (also a state shown without a machine).
    void publish(const State& state)
    {
        m_state = state;
        onState(state);
        Q_EMIT stateChanged();
        afterState(state);
    }
    // Called with every published state before stateChanged(), to update what the properties
    // derive from it.
    virtual void onState(const State&) {}
    // Called with every published state after stateChanged(), to raise the adapter's own signals
    // of what the state means (a save confirmed, an update finished …).
    virtual void afterState(const State&) {}

private:
    static QCoro::Task<> closeDetached(std::shared_ptr<Machine> bloc) { co_await bloc->close(); }

    std::shared_ptr<Machine> m_bloc;
    State m_state{};
    Subscription m_states;
};

} // namespace korvane
