/*
 * Declares the repository that ties together device lookup, connection, byte conversion and error
 * mapping for one device's interval. Its operations are coroutines that share one connection and
 * hold a shared pointer to the repository while they run. The object must therefore be owned by a
 * std::shared_ptr before an operation is called; otherwise shared_from_this throws
 * std::bad_weak_ptr.
 */
#pragma once

#include "app/features/device/data/scanner/device_scanner.h"
#include "app/features/device/domain/entities/device.h"
#include "app/features/sensor_device_data_bus/data/interval_connector.h"
#include "app/features/sensor_device_data_bus/data/interval_converters.h"
#include "app/features/sensor_device_data_bus/data/interval_exception_to_failure_mapper.h"
#include "app/features/sensor_device_data_bus/domain/i_interval_data_bus_repository.h"

namespace korvane {

// The interval data bus of one device, for the lifetime of its settings page.
class IntervalDataBusRepository final : public IIntervalDataBusRepository,
                                        public std::enable_shared_from_this<IntervalDataBusRepository> {
public:
    IntervalDataBusRepository(DeviceKey key, std::shared_ptr<BleCentral> central,
        std::shared_ptr<DeviceScanner> scanner, IntervalDataBusTiming timing = {});

    QCoro::Task<> connectToSensorDeviceDataBus() override;
    QCoro::Task<IntervalDataBusResponse> readInterval() override;
    QCoro::Task<IntervalDataBusResponse> writeInterval(IntervalDataBusRequest request) override;

private:
    // Matters only for errors that are neither bus exceptions nor failures yet: it decides between
    // a read and a write failure.
    enum class Operation { Read, Write };
    static QCoro::Task<> openBus(std::shared_ptr<IntervalDataBusRepository> self);
    static QCoro::Task<IntervalDataBusResponse> readThroughConnection(std::shared_ptr<IntervalDataBusRepository> self);
    // Maps whatever was thrown to a failure, in the bus's order of precedence, and throws it.
    [[noreturn]] void rethrowAsFailure(std::exception_ptr error, Operation operation);

    DeviceKey m_key;
    // Must stay declared before m_connector: the constructor copies the pointer into this member
    // and then moves it into the connector.
    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<DeviceScanner> m_scanner;
    IntervalConnector m_connector;
    IntervalExceptionToFailureMapper m_mapper;
    BytesToIntervalDataBusRequest m_requestConverter;
    BytesToIntervalDataBusResponse m_responseConverter;
    // Null until a connect succeeds and again after an error; each new connect replaces it.
    std::shared_ptr<IntervalConnection> m_connection;
};

} // namespace korvane
