/*
 * Turns location service changes and one-shot checks into states. Changes from the repository's
 * stream are not emitted directly but added as LocationStatusChanged events, so they pass through
 * a handler like the requests from the views. The subscription lasts from the end of the
 * constructor until close().
 */
#include "app/features/location_status/presentation/location_status_bloc.h"

#include "app/common/errors/error_handlers.h"

#include <exception>
#include <optional>

namespace korvane {

QString stateName(const LocationStatusState& state)
{
    // Must keep the order of the variant's alternatives, since index() picks the name:
    // LocationStatusDisabled is alternative 2 and gives the third entry.
    static const char* const names[]
        = {"LocationStatusBlocInitial", "LocationStatusEnabled", "LocationStatusDisabled", "LocationStatusError"};
    return QString::fromLatin1(names[state.index()]);
}

LocationStatusBloc::LocationStatusBloc(std::shared_ptr<ILocationStatusRepository> repository)
    : Bloc(LocationStatusBlocInitial{})
    , m_repository(std::move(repository))
{
    on<LocationStatusChanged>([this](LocationStatusChanged event) -> QCoro::Task<> {
        if (event.enabled) {
            emit(LocationStatusEnabled{});
        } else {
            emit(LocationStatusDisabled{});
        }
        co_return;
    });
    on<CheckLocationStatus>([this](CheckLocationStatus) -> QCoro::Task<> {
        // Whatever the check throws is gathered here, so one place below emits the error state and
        // reports the failure.
        std::optional<Failure> failure;
        try {
            const bool enabled = co_await m_repository->status();
            if (enabled) {
                emit(LocationStatusEnabled{});
            } else {
                emit(LocationStatusDisabled{});
            }
        } catch (const AppException& error) {
            failure.emplace(error.toString(), error.stackTrace());
        } catch (const Failure& error) {
            // The two types that carry a stack trace are caught ahead of std::exception, whose
            // handler can keep only the text.
            failure.emplace(error.message(), error.stackTrace());
        } catch (const std::exception& error) {
            failure.emplace(QString::fromUtf8(error.what()));
        } catch (...) {
            failure.emplace(QStringLiteral("Unknown error while reading the location service status"));
        }
        if (failure) {
            emit(LocationStatusError{});
            FailureHandler::instance().handleFailure(*failure);
        }
    });
    // Emits no state: if the user switches the service in the settings, the change arrives through
    // the status stream.
    on<EnableLocation>([this](EnableLocation) -> QCoro::Task<> { co_await m_repository->enableLocation(); });
    // Subscribed last, when the handler for LocationStatusChanged is already in place.
    m_statusSubscription = m_repository->statusStream([this](bool enabled) { add(LocationStatusChanged{enabled}); });
}

QCoro::Task<> LocationStatusBloc::close()
{
    // Cancelled first, so the stream adds no event to a bloc that is closing.
    m_statusSubscription.cancel();
    co_await Bloc::close();
}

} // namespace korvane
