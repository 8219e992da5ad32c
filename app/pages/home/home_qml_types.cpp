#include "app/pages/home/home_qml_types.h"

#include "app/di/service_locator.h"
#include "app/pages/home/device_card_format_object.h"
#include "app/pages/home/device_list_model.h"
#include "app/pages/home/mac_qr.h"
#include "app/pages/home/pinch_tracker.h"
#include "app/pages/home/scan_bloc_adapter.h"
#include "app/pages/home/zoom_controller.h"
#include "platform/share/share_service.h"

#include <QQmlEngine>

namespace korvane {

namespace {

constexpr const char* nativeUri = "Korvane.Native";

std::shared_ptr<Clock> clockFromSl()
{
    return sl().isRegistered<Clock>() ? sl().get<Clock>() : systemClock();
}

// The zoom controller views make: on the clock of sl, with the timings of sl when registered.
class SlZoomController : public ZoomController {
    Q_OBJECT
public:
    explicit SlZoomController(QObject* parent = nullptr)
        : ZoomController(clockFromSl(), sl().isRegistered<ZoomTimings>() ? *sl().get<ZoomTimings>() : ZoomTimings{}, parent)
    {
    }
};

} // namespace

void registerHomeQmlTypes()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    qmlRegisterType<DeviceListModel>(nativeUri, 1, 0, "DeviceListModel");
    qmlRegisterType<PinchTracker>(nativeUri, 1, 0, "PinchTracker");
    qmlRegisterType<QrCodeItem>(nativeUri, 1, 0, "QrCode");
    qmlRegisterUncreatableType<ScanBlocAdapter>(nativeUri, 1, 0, "ScanBlocAdapter", QStringLiteral("Read AppBlocs.scanBloc"));
    qmlRegisterType<SlZoomController>(nativeUri, 1, 0, "ZoomController");
    qmlRegisterSingletonType<DeviceCardFormat>(nativeUri, 1, 0, "DeviceCardFormat", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return new DeviceCardFormat(clockFromSl());
    });
    qmlRegisterSingletonType<MacQrShare>(nativeUri, 1, 0, "MacQrShare", [](QQmlEngine*, QJSEngine*) -> QObject* {
        auto share = sl().isRegistered<ShareService>() ? sl().get<ShareService>() : createPlatformShareService();
        return new MacQrShare(std::move(share), clockFromSl());
    });
}

} // namespace korvane

#include "home_qml_types.moc"
