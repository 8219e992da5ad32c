#pragma once

#include "app/common/bloc/page_bloc_adapter.h"
#include "app/features/dfu/presentation/dfu_bloc.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace korvane {

// The DfuBloc of the update page, as the page sees it: `DfuBlocAdapter { id: dfuBloc }` inside the
// page's module provider. Once made it takes the state machine from sl; when it goes away (the
// page is left) it stops a running update and closes the machine. Properties are those of the
// current state; a state without a field gives its empty value.
class DfuBlocAdapter : public PageBlocAdapter<DfuBloc> {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // a file is chosen and usable (DfuFileSelected, DfuProgresChanged, DfuSuccess)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY stateChanged)
    // an update runs (DfuProgresChanged): no other file can be picked
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    // the update can be started (DfuFileSelected, or again after DfuSuccess)
    Q_PROPERTY(bool canStart READ canStart NOTIFY stateChanged)
    // the last update succeeded (DfuSuccess)
    Q_PROPERTY(bool succeeded READ succeeded NOTIFY stateChanged)
    // the last update failed (DfuprogressError)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // the progress of an update is shown: running, succeeded or failed
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY stateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY stateChanged)
    // of the whole update
    Q_PROPERTY(int percent READ percent NOTIFY stateChanged)
    // the part being sent and the number of parts of a running update (1 and 1 for an image or a
    // package of one part)
    Q_PROPERTY(int part READ part NOTIFY stateChanged)
    Q_PROPERTY(int parts READ parts NOTIFY stateChanged)
    // the failure message of DfuprogressError; undefined when the failure has none
    Q_PROPERTY(QVariant message READ message NOTIFY stateChanged)
    // why the update failed in DfuprogressError ("bootloader", "connection", … see
    // DfuFailureReason), empty when the failure does not tell
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY stateChanged)
    // "unsupported", "unreadable" or "invalidImage" in DfuFileSelectionFailed, else empty
    Q_PROPERTY(QString selectionFailure READ selectionFailure NOTIFY stateChanged)
    // what is wrong with an image refused at the pick or before the update ("crcMismatch", … see
    // GblProblem), else empty; imageTag the tag it concerns ("0xF40A0AF4") where there is one
    Q_PROPERTY(QString imageProblem READ imageProblem NOTIFY stateChanged)
    Q_PROPERTY(QString imageTag READ imageTag NOTIFY stateChanged)
    // false when no state machine was registered (the page was shown outside its module)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
public:
    explicit DfuBlocAdapter(QObject* parent = nullptr);
    ~DfuBlocAdapter() override;

    bool hasFile() const;
    bool running() const { return std::holds_alternative<DfuProgresChanged>(current()); }
    bool canStart() const;
    bool succeeded() const { return std::holds_alternative<DfuSuccess>(current()); }
    bool failed() const { return std::holds_alternative<DfuprogressError>(current()); }
    bool progressShown() const { return running() || succeeded() || failed(); }
    QString fileName() const;
    qint64 fileSize() const;
    int percent() const;
    int part() const;
    int parts() const;
    QVariant message() const;
    QString failureReason() const;
    QString selectionFailure() const;
    QString imageProblem() const;
    QString imageTag() const;
    bool ready() const { return bloc() != nullptr; }

    Q_INVOKABLE void selectFile();
    Q_INVOKABLE void start(const QString& deviceKey);
    // Stops the running update (also done when the adapter goes with its page).
    Q_INVOKABLE void stop();
    // Releases the device's link without waiting (the connect repository's disconnect); its
    // errors are ignored.
    Q_INVOKABLE static void releaseConnection(const QString& deviceKey);

Q_SIGNALS:
    // after DfuSuccess
    void updateSucceeded();
    // after DfuprogressError
    void updateFailed();
    // after DfuFileSelectionFailed (selectionFailure tells why)
    void fileRejected();

private:
    std::shared_ptr<DfuBloc> makeBloc() override;
    void afterState(const DfuState& state) override;
    // the image fault of the current state, if any
    std::optional<GblFault> fault() const;
};

} // namespace korvane
