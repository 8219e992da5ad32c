#include "app/features/dfu/presentation/dfu_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/connect/domain/i_connect_repository.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDfuBloc)

namespace korvane {

namespace {

QCoro::Task<> closeDetached(std::shared_ptr<DfuBloc> bloc)
{
    co_await bloc->close();
}

QCoro::Task<> disconnectDetached(DeviceKey key)
{
    try {
        if (!sl().isRegistered<IConnectRepository>()) {
            co_return;
        }
        std::shared_ptr<IConnectRepository> repository = sl().get<IConnectRepository>();
        co_await repository->disconnect(key);
    } catch (const std::exception& error) {
        qCDebug(lcDfuBloc) << "Releasing the link after the update failed:" << error.what();
    } catch (...) {
    }
}

} // namespace

DfuBlocAdapter::DfuBlocAdapter(QObject* parent) : QObject(parent) {}

DfuBlocAdapter::~DfuBlocAdapter()
{
    m_states = {};
    if (m_bloc) {
        closeDetached(m_bloc);
    }
}

void DfuBlocAdapter::componentComplete()
{
    if (!sl().isRegistered<DfuBloc>()) {
        qWarning("The update page is shown without its module: no DfuBloc is registered");
        return;
    }
    try {
        m_bloc = sl().get<DfuBloc>();
    } catch (const std::exception& error) {
        qWarning("The update page's state machine cannot be made: %s", error.what());
        return;
    }
    m_state = m_bloc->state();
    m_states = m_bloc->listen([this](const DfuState& state) {
        m_state = state;
        Q_EMIT stateChanged();
    });
    Q_EMIT stateChanged();
}

QString DfuBlocAdapter::fileName() const
{
    return std::visit(
        [](const auto& s) -> QString {
            if constexpr (requires { s.fileName; }) {
                return s.fileName;
            } else {
                return {};
            }
        },
        m_state);
}

qint64 DfuBlocAdapter::fileSize() const
{
    return std::visit(
        [](const auto& s) -> qint64 {
            if constexpr (requires { s.size; }) {
                return s.size;
            } else {
                return 0;
            }
        },
        m_state);
}

int DfuBlocAdapter::percent() const
{
    if (const auto* progress = std::get_if<DfuProgresChanged>(&m_state)) return progress->percent;
    if (const auto* error = std::get_if<DfuprogressError>(&m_state)) return error->percent;
    if (std::holds_alternative<DfuSuccess>(m_state)) return 100;
    return 0;
}

QVariant DfuBlocAdapter::message() const
{
    if (const auto* error = std::get_if<DfuprogressError>(&m_state); error != nullptr && error->message) {
        return *error->message;
    }
    return {};
}

QString DfuBlocAdapter::failureReason() const
{
    if (const auto* error = std::get_if<DfuprogressError>(&m_state); error != nullptr && error->reason) {
        return failureReasonKey(*error->reason);
    }
    return {};
}

QString DfuBlocAdapter::selectionFailure() const
{
    if (const auto* failed = std::get_if<DfuFileSelectionFailed>(&m_state)) {
        return failed->failure == DfuFileSelectionFailure::unreadable ? QStringLiteral("unreadable")
                                                                      : QStringLiteral("unsupported");
    }
    return {};
}

void DfuBlocAdapter::selectFile()
{
    if (m_bloc) m_bloc->add(SelectDfuFile{});
}

void DfuBlocAdapter::start(const QString& deviceKey)
{
    if (m_bloc) m_bloc->add(StartDfuEvent{DeviceKey{deviceKey}});
}

void DfuBlocAdapter::releaseConnection(const QString& deviceKey)
{
    disconnectDetached(DeviceKey{deviceKey});
}

} // namespace korvane
