#pragma once

#include "base/bloc/bloc.h"
#include "app/features/sensor_device_data_bus/domain/i_interval_data_bus_repository.h"

#include <QString>

#include <chrono>
#include <memory>
#include <variant>

namespace korvane {

struct ReadIntervalEvent {};
struct WriteIntervalEvent {
    int interval = 0;
};
using IntervalDataBusEvent = std::variant<ReadIntervalEvent, WriteIntervalEvent>;

struct IntervalDataBusInitialState {};
// a read or write is running
struct IntervalDataBusFetching {};
// the last value the device reported, in seconds; `written` when it is the value read back after
// a write (the device confirmed the write)
struct IntervalDataBusLoaded {
    int interval = 0;
    bool written = false;
    bool operator==(const IntervalDataBusLoaded&) const = default;
};
// the last read or write failed; `write` when a write failed (the device did not confirm it)
struct IntervalDataBusError {
    QString message;
    bool write = false;
    bool operator==(const IntervalDataBusError&) const = default;
};
using IntervalDataBusState
    = std::variant<IntervalDataBusInitialState, IntervalDataBusFetching, IntervalDataBusLoaded, IntervalDataBusError>;

// The state's type name ("IntervalDataBusLoaded", …).
QString stateName(const IntervalDataBusState& state);

// Time limits of the settings page's reads and writes; the defaults are the production values.
struct IntervalDataBusBlocTiming {
    // a whole read or write (discovery included); the operation itself is not cancelled
    std::chrono::milliseconds operationLimit{25000};
};

// Reads and writes a sensor's reporting interval for its settings page. Events are handled as
// they arrive, each on its own.
class IntervalDataBusBloc : public Bloc<IntervalDataBusEvent, IntervalDataBusState> {
public:
    explicit IntervalDataBusBloc(
        std::shared_ptr<IIntervalDataBusRepository> repository, IntervalDataBusBlocTiming timing = {});

    static QString timeoutText();

private:
    QCoro::Task<> onRead();
    QCoro::Task<> onWrite(int interval);
    // Fetching, then the interval the device reports or the error
    QCoro::Task<> run(QCoro::Task<IntervalDataBusResponse> operation, bool written);

    std::shared_ptr<IIntervalDataBusRepository> m_repository;
    IntervalDataBusBlocTiming m_timing;
};

} // namespace korvane
