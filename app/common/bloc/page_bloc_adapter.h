#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/di/service_locator.h"

#include <QQmlParserStatus>

#include <stdexcept>

namespace korvane {

// Why a page-scoped adapter has no machine (thrown by makeBloc()).
class BlocUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The adapter of a state machine that lives as long as one page: declared in the page's QML
// (`DfuBlocAdapter { id: dfuBloc }`), it makes or takes its machine once the page has made it
// (makeBloc(), by default from sl, where the page's module registers it) and closes it when the
// page goes. When no machine can be had it shows unavailable(why) and leaves a warning.
// The concrete class adds Q_OBJECT and Q_INTERFACES(QQmlParserStatus).
template <typename Machine> class PageBlocAdapter : public BlocAdapter<Machine>, public QQmlParserStatus {
public:
    using State = typename BlocAdapter<Machine>::State;

    explicit PageBlocAdapter(QObject* parent = nullptr)
        : BlocAdapter<Machine>(parent)
    {
    }

    // why no machine could be had; empty with one or before the page is complete
    const QString& failure() const { return m_failure; }
    bool isComplete() const { return m_complete; }

    void classBegin() override {}
    void componentComplete() override
    {
        m_complete = true;
        std::shared_ptr<Machine> bloc;
        try {
            bloc = makeBloc();
        } catch (const std::exception& error) {
            m_failure = QString::fromUtf8(error.what());
        }
        if (!bloc) {
            if (m_failure.isEmpty()) {
                m_failure = QStringLiteral("No state machine could be made");
            }
            qWarning("%s: %s", this->metaObject()->className(), qPrintable(m_failure));
            this->publish(unavailable(m_failure));
            return;
        }
        this->attach(std::move(bloc));
        Q_EMIT this->stateChanged();
        started();
    }

protected:
    // The page's machine; throws BlocUnavailable (or returns none) when it cannot be had.
    virtual std::shared_ptr<Machine> makeBloc() { return fromSl("No state machine is registered"); }
    // What is shown without a machine: by default the state it would have started in.
    virtual State unavailable(const QString& /*why*/) { return this->current(); }
    // Called once the machine is attached.
    virtual void started() {}

    static std::shared_ptr<Machine> fromSl(const char* missing)
    {
        if (!sl().isRegistered<Machine>()) {
            throw BlocUnavailable(missing);
        }
        return sl().get<Machine>();
    }

private:
    QString m_failure;
    bool m_complete = false;
};

} // namespace korvane
