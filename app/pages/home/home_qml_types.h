#pragma once

#include "app/pages/home/device_card_format_object.h"
#include "app/pages/home/device_list_export.h"
#include "app/pages/home/history_chart.h"
#include "app/pages/home/mac_qr.h"
#include "app/pages/home/raw_advertisement.h"
#include "app/pages/home/zoom_controller.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace korvane {

// The device list's QML types that are made by a factory rather than by their own constructor
// (module Korvane.Pages; the others declare QML_ELEMENT in their own headers).

// `ZoomController`: the zoom controller views make, on the Clock of `sl` and with the
// ZoomTimings of `sl` when registered.
class SlZoomController : public korvane::ZoomController {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZoomController)
public:
    explicit SlZoomController(QObject* parent = nullptr);
};

// `HistoryChart`: a chart of the DeviceHistory of `sl` (none when not registered: draws nothing).
class SlHistoryChart : public korvane::HistoryChart {
    Q_OBJECT
    QML_NAMED_ELEMENT(HistoryChart)
public:
    explicit SlHistoryChart(QQuickItem* parent = nullptr);
};

// `RawAdvertisement`: the raw view over the DeviceScanner of `sl`.
class SlRawAdvertisement : public korvane::RawAdvertisement {
    Q_OBJECT
    QML_NAMED_ELEMENT(RawAdvertisement)
public:
    explicit SlRawAdvertisement(QObject* parent = nullptr);
};

// `DeviceListExport`: the export over the FilePicker and Clock of `sl`.
class SlDeviceListExport : public korvane::DeviceListExport {
    Q_OBJECT
    QML_NAMED_ELEMENT(DeviceListExport)
public:
    explicit SlDeviceListExport(QObject* parent = nullptr);
};

// The singleton `DeviceCardFormat`, on the Clock of `sl`.
struct DeviceCardFormatForeign {
    Q_GADGET
    QML_FOREIGN(korvane::DeviceCardFormat)
    QML_NAMED_ELEMENT(DeviceCardFormat)
    QML_SINGLETON
public:
    static DeviceCardFormat* create(QQmlEngine*, QJSEngine*);
};

// The singleton `MacQrShare`, over the ShareService and Clock of `sl` when registered.
struct MacQrShareForeign {
    Q_GADGET
    QML_FOREIGN(korvane::MacQrShare)
    QML_NAMED_ELEMENT(MacQrShare)
    QML_SINGLETON
public:
    static MacQrShare* create(QQmlEngine*, QJSEngine*);
};

} // namespace korvane
