/*
 * Sends the host's commands through the data source and turns its exceptions into the failures the
 * domain knows. Each operation builds a request and awaits the common write(); the two fetches
 * then decode the answer.
 */
#include "app/features/host_device_data_bus/data/host_device_data_bus_repository.h"

#include "app/common/errors/error_handlers.h"
#include "app/features/host_device_data_bus/data/host_device_exceptions.h"
#include "app/features/host_device_data_bus/domain/host_device_failures.h"

namespace korvane {

HostDeviceDataBusRepository::HostDeviceDataBusRepository(std::shared_ptr<IHostDataSource> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

// Takes the pointer and the request by value, so both live in the coroutine until the answer is
// there. Each exception caught here is logged before it is replaced; other types pass through
// unchanged.
QCoro::Task<HostResponse> HostDeviceDataBusRepository::write(
    std::shared_ptr<IHostDataSource> dataSource, HostRequest request)
{
    try {
        co_return co_await dataSource->write(request);
    } catch (const host::WriteException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        throw WriteFailure(request.toString(), exception.stackTrace());
    } catch (const host::ConnectionFailedException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        throw IncorrectHostDevice(exception.stackTrace());
    } catch (const host::DeviceNotFoundException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        // A missing device and a failed connection become the same failure, so only the log tells
        // them apart.
        throw IncorrectHostDevice(exception.stackTrace());
    } catch (const host::IncorrectHostResponse& exception) {
        AppExceptionHandler::instance().localLog(exception);
        throw IncorrectResponse(request.toString(), exception.stackTrace());
    }
}

QCoro::Task<HostDeviceSettings> HostDeviceDataBusRepository::fetchSettings()
{
    // Copied before the wait, so nothing after it touches a member of the repository.
    const HostDeviceSettingsConverter converter = m_settingsConverter;
    const HostResponse response = co_await write(m_dataSource, HostRequest(host_command::kReadSettings));
    // Decoding happens outside write(), so a HostResponseFormatError reaches the caller as it is.
    co_return converter.fromResponse(response);
}

QCoro::Task<QList<Bda>> HostDeviceDataBusRepository::fetchBoundedDevices()
{
    const HostDeviceBdaConverter converter = m_bdaConverter;
    const HostResponse response = co_await write(m_dataSource, HostRequest(host_command::kReadBoundDevices));
    co_return converter.fromResponse(response);
}

QCoro::Task<> HostDeviceDataBusRepository::saveSettings(HostDeviceSettings settings)
{
    // The request is built first, so a value out of range throws before anything is sent. The
    // answer's content is not looked at.
    co_await write(m_dataSource, m_settingsConverter.toRequest(settings));
}

QCoro::Task<> HostDeviceDataBusRepository::clearBoundedDevices()
{
    co_await write(m_dataSource, HostRequest(host_command::kClearBoundDevices));
}

QCoro::Task<> HostDeviceDataBusRepository::boundDevice(Bda bda)
{
    co_await write(m_dataSource, m_bdaConverter.toBoundDeviceRequest(bda));
}

QCoro::Task<> HostDeviceDataBusRepository::rebootDevice()
{
    // Awaited like the other commands, so a reboot whose write fails is reported to the caller
    // too.
    co_await write(m_dataSource, HostRequest(host_command::kReboot));
}

} // namespace korvane
