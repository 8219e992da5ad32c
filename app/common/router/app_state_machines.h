#pragma once

#include <QObject>
#include <QQmlPropertyMap>
#include <QString>

#include <functional>
#include <vector>

namespace korvane {

// The application-wide state machines, made once by the application root and shared by every
// page (QML singleton `AppBlocs`): `AppBlocs.scanBloc`, `AppBlocs.bluetoothStatusBloc`, …
// Each is the QML adapter of a state machine obtained from `sl` (a BlocAdapter<Machine>). They are
// made in the order added and deleted — which closes their machines — in the reverse order when
// the root goes away.
class AppStateMachines : public QQmlPropertyMap {
    Q_OBJECT
public:
    using Make = std::function<QObject*()>;

    explicit AppStateMachines(QObject* parent = nullptr);
    ~AppStateMachines() override;

    // Makes the adapter now and publishes it under `name` (nothing, with a warning, when making it
    // throws or gives none). It is owned here until the end.
    void add(const QString& name, const Make& make);

    QStringList names() const { return m_names; }

private:
    QStringList m_names;
    std::vector<QObject*> m_adapters;
};

} // namespace korvane
