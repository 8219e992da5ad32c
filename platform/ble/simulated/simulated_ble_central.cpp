#include "platform/ble/simulated/simulated_ble_central.h"

namespace korvane {

namespace {
BleError notYet(const char* operation)
{
    return BleError(QString::fromLatin1(operation), -1, QStringLiteral("simulated"), QStringLiteral("not available yet"));
}
} // namespace

SimulatedBleCentral::SimulatedBleCentral(SimulatedScenario, QObject* parent) : BleCentral(parent) {}
SimulatedBleCentral::~SimulatedBleCentral() = default;
void SimulatedBleCentral::setDebugLogging(bool) {}
QCoro::Task<> SimulatedBleCentral::startScan() { throw notYet("startScan"); co_return; }
QCoro::Task<> SimulatedBleCentral::stopScan() { co_return; }
bool SimulatedBleCentral::isScanning() const { return false; }
std::optional<BleScanResult> SimulatedBleCentral::lastScanResult() const { return std::nullopt; }
QString SimulatedBleCentral::platformName(const QString&) const { return {}; }
QCoro::Task<> SimulatedBleCentral::connect(const QString&, Millis) { throw notYet("connect"); co_return; }
QCoro::Task<> SimulatedBleCentral::disconnect(const QString&, bool) { co_return; }
BleConnectionState SimulatedBleCentral::connectionState(const QString&) const { return BleConnectionState::Disconnected; }
QCoro::Task<QList<BleService>> SimulatedBleCentral::discoverServices(const QString&, bool, Millis) { throw notYet("discoverServices"); co_return {}; }
QList<BleService> SimulatedBleCentral::services(const QString&) const { return {}; }
QCoro::Task<QByteArray> SimulatedBleCentral::read(const QString&, const BleUuid&, const BleUuid&, Millis) { throw notYet("read"); co_return {}; }
QCoro::Task<> SimulatedBleCentral::write(const QString&, const BleUuid&, const BleUuid&, const QByteArray&, bool, Millis) { throw notYet("write"); co_return; }
QCoro::Task<> SimulatedBleCentral::setNotifications(const QString&, const BleUuid&, const BleUuid&, bool) { throw notYet("setNotifications"); co_return; }
int SimulatedBleCentral::mtu(const QString&) const { return 23; }
QCoro::Task<int> SimulatedBleCentral::requestMtu(const QString&, int) { co_return 23; }

} // namespace korvane
