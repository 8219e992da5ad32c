#pragma once

#include "app/features/dfu/presentation/dfu_bloc.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace korvane {

// The DfuBloc of the update page, as the page sees it: `DfuBlocAdapter { id: dfuBloc }` inside the
// page's module provider. Once made it takes the state machine from sl; when it goes away (the
// page is left) it closes it. Properties are those of the current state; a state without a field
// gives its empty value.
class DfuBlocAdapter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY stateChanged)
    Q_PROPERTY(int percent READ percent NOTIFY stateChanged)
    // the failure message of DfuprogressError; undefined when the failure has none
    Q_PROPERTY(QVariant message READ message NOTIFY stateChanged)
    // why the update failed in DfuprogressError ("bootloader", "connection", … see
    // DfuFailureReason), empty when the failure does not tell
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY stateChanged)
    // "unsupported" or "unreadable" in DfuFileSelectionFailed, else empty
    Q_PROPERTY(QString selectionFailure READ selectionFailure NOTIFY stateChanged)
    // false when no state machine was registered (the page was shown outside its module)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
public:
    explicit DfuBlocAdapter(QObject* parent = nullptr);
    ~DfuBlocAdapter() override;

    QString state() const { return stateName(m_state); }
    QString fileName() const;
    qint64 fileSize() const;
    int percent() const;
    QVariant message() const;
    QString failureReason() const;
    QString selectionFailure() const;
    bool ready() const { return m_bloc != nullptr; }
    const std::shared_ptr<DfuBloc>& bloc() const { return m_bloc; }

    Q_INVOKABLE void selectFile();
    Q_INVOKABLE void start(const QString& deviceKey);
    // Releases the device's link without waiting (the connect repository's disconnect); its
    // errors are ignored.
    Q_INVOKABLE static void releaseConnection(const QString& deviceKey);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    // raised once per published state, also for states that follow at once
    void stateChanged();

private:
    std::shared_ptr<DfuBloc> m_bloc;
    Subscription m_states;
    // the state last published, as it was when published
    DfuState m_state = DfuStandby{};
};

} // namespace korvane
