#include "platform/ble/qt/qt_ble_central.h"

namespace korvane {

namespace {
BleError notYet(const char* operation)
{
    return BleError(QString::fromLatin1(operation), -1, QStringLiteral("qt"), QStringLiteral("not available yet"));
}
} // namespace

QtBleCentral::QtBleCentral(QObject* parent) : BleCentral(parent) {}
QtBleCentral::~QtBleCentral() = default;
void QtBleCentral::setDebugLogging(bool) {}
QCoro::Task<> QtBleCentral::startScan() { throw notYet("startScan"); co_return; }
QCoro::Task<> QtBleCentral::stopScan() { co_return; }
bool QtBleCentral::isScanning() const { return false; }
std::optional<BleScanResult> QtBleCentral::lastScanResult() const { return std::nullopt; }
QString QtBleCentral::platformName(const QString&) const { return {}; }
QCoro::Task<> QtBleCentral::connect(const QString&, Millis) { throw notYet("connect"); co_return; }
QCoro::Task<> QtBleCentral::disconnect(const QString&, bool) { co_return; }
BleConnectionState QtBleCentral::connectionState(const QString&) const { return BleConnectionState::Disconnected; }
QCoro::Task<QList<BleService>> QtBleCentral::discoverServices(const QString&, bool, Millis) { throw notYet("discoverServices"); co_return {}; }
QList<BleService> QtBleCentral::services(const QString&) const { return {}; }
QCoro::Task<QByteArray> QtBleCentral::read(const QString&, const BleUuid&, const BleUuid&, Millis) { throw notYet("read"); co_return {}; }
QCoro::Task<> QtBleCentral::write(const QString&, const BleUuid&, const BleUuid&, const QByteArray&, bool, Millis) { throw notYet("write"); co_return; }
QCoro::Task<> QtBleCentral::setNotifications(const QString&, const BleUuid&, const BleUuid&, bool) { throw notYet("setNotifications"); co_return; }
int QtBleCentral::mtu(const QString&) const { return 23; }
QCoro::Task<int> QtBleCentral::requestMtu(const QString&, int) { co_return 23; }

} // namespace korvane
