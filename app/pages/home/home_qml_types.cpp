/*
 * Builds the home page's QML types from what the service locator holds at the moment QML makes
 * each object. Nothing here looks a service up a second time, so whatever these types need has to
 * be registered before the engine creates them.
 */
#include "app/pages/home/home_qml_types.h"

#include "app/di/service_locator.h"
#include "platform/file_picker/file_picker.h"
#include "platform/share/share_service.h"

namespace korvane {

namespace {

    std::shared_ptr<Clock> clockFromSl() { return sl().isRegistered<Clock>() ? sl().get<Clock>() : systemClock(); }

    // Gives null when T is not registered, so a class fed from here has to accept a null pointer.
    // RawAdvertisement checks its scanner before reading.
    template <typename T> std::shared_ptr<T> fromSl() { return sl().isRegistered<T>() ? sl().get<T>() : nullptr; }

} // namespace

SlZoomController::SlZoomController(QObject* parent)
    : ZoomController(clockFromSl(), sl().isRegistered<ZoomTimings>() ? *sl().get<ZoomTimings>() : ZoomTimings{}, parent)
{
}

SlHistoryChart::SlHistoryChart(QQuickItem* parent)
    : HistoryChart(parent)
{
    setHistory(fromSl<DeviceHistory>());
}

SlRawAdvertisement::SlRawAdvertisement(QObject* parent)
    : RawAdvertisement(fromSl<DeviceScanner>(), parent)
{
}

SlDeviceListExport::SlDeviceListExport(QObject* parent)
    : DeviceListExport(fromSl<FilePicker>(), clockFromSl(), parent)
{
}

DeviceCardFormat* DeviceCardFormatForeign::create(QQmlEngine*, QJSEngine*)
{
    // The QML engine takes ownership of what a singleton factory returns.
    return new DeviceCardFormat(clockFromSl());
}

MacQrShare* MacQrShareForeign::create(QQmlEngine*, QJSEngine*)
{
    auto share = sl().isRegistered<ShareService>() ? sl().get<ShareService>() : createPlatformShareService();
    return new MacQrShare(std::move(share), clockFromSl());
}

} // namespace korvane
