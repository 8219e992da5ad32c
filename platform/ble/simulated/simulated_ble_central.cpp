/*
 * Plays a BLE radio in memory on top of simulated peripherals. While a scan runs, one timer per
 * device produces its packets; these and the packets of a played recording meet in `receive`,
 * which fills in names, remembers who was heard and reports the result. Connecting depends on that
 * memory: an unlinked device that was not heard is refused. Link and GATT operations are
 * coroutines that check their preconditions, sleep for the configured latency, check again through
 * QPointers because the radio, device or link may have gone meanwhile, and only then act. Failures
 * reach the caller as thrown BleErrors.
 */
#include "platform/ble/simulated/simulated_ble_central.h"

#include "base/async/timeout.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

    // error codes of the demo radio (HCI and ATT codes where one fits)
    constexpr int kUnknownDevice = 0x02; // HCI: unknown connection identifier
    constexpr int kPoweredOff = 0x0C; // HCI: command disallowed
    constexpr int kNotConnected = 0x3A; // HCI: controller busy / no link
    constexpr int kConnectFailed = 0x3E; // HCI: connection failed to be established
    constexpr int kAttributeNotFound = 0x0A; // ATT
    constexpr int kNoAnswer = 0x08; // HCI: connection timeout
    // how long a silenced device keeps the caller waiting (callers give up long before)
    constexpr std::chrono::hours kSilence{1};
    // how often a silent wait looks whether the radio is still there
    constexpr std::chrono::milliseconds kSilenceCheck{50};

    // BlueZ's answer to a connect to an address it has not heard
    const QString kDeviceNotFound = QStringLiteral("Remote device cannot be found");

    BleError radioError(const QString& operation, int code, const QString& text)
    {
        return BleError(operation, code, SimulatedBleCentral::kPlatform, text);
    }

    // Keeps the caller of an operation on a silenced device waiting for kSilence by the radio's
    // `clock`. As with a real radio, the wait ends early when the radio is closed, the device goes away
    // or (for an operation over a link) the link drops, so that no operation outlives what it was
    // started on.
    QCoro::Task<> waitInSilence(QPointer<SimulatedBleCentral> radio, QPointer<SimulatedPeripheral> device,
        bool overLink, std::shared_ptr<Clock> clock)
    {
        // The deadline is read from `clock` while the pauses are plain 50 ms sleeps, so a clock
        // moved ahead by an hour ends the wait at the next look.
        const auto end = clock->now() + kSilence;
        while (radio && device && (!overLink || device->isLinkUp()) && clock->now() < end) {
            co_await sleepFor(kSilenceCheck);
        }
    }

    // The error of an operation whose device stayed silent.
    BleError silenceError(const QString& operation, const QPointer<SimulatedBleCentral>& radio,
        const QPointer<SimulatedPeripheral>& device, bool overLink)
    {
        // The pointers are tested first because the link check below dereferences the device. The
        // cases mirror the ways `waitInSilence` can end; what is left over is the full wait
        // running out.
        if (!radio || !device)
            return radioError(operation, kUnknownDevice, QStringLiteral("the radio was closed"));
        if (overLink && !device->isLinkUp())
            return radioError(operation, kNotConnected, QStringLiteral("the link dropped"));
        return radioError(operation, kNoAnswer, QStringLiteral("the device did not answer"));
    }

} // namespace

SimulatedBleCentral::SimulatedBleCentral(SimulatedScenario scenario, std::shared_ptr<Clock> clock,
    std::shared_ptr<SimulatedProfileRegistry> profiles, QObject* parent)
    : BleCentral(parent)
    , m_timeScale(scenario.timeScale)
    , m_seed(scenario.seed)
    , m_clock(std::move(clock))
    , m_profiles(std::move(profiles))
    , m_silentOnUnchanged(scenario.silentOnUnchangedAdvertisements)
    , m_adapterPoweredOn(scenario.adapterPoweredOn)
{
    // Zero point of the scenario's time: `elapsedScenarioMs` counts from here, and so does the
    // presence of devices.
    m_startedMicros = m_clock->nowMicros();
    for (SimulatedDeviceConfig& device : scenario.devices) {
        addPeripheral(std::move(device));
    }
    m_replayTimer = new QTimer(this);
    m_replayTimer->setSingleShot(true);
    QObject::connect(m_replayTimer, &QTimer::timeout, this, [this] { replayDue(); });
    for (const SimulatedAdapterSwitch& change : scenario.adapterScript) {
        // Scenario times shrink or stretch with the time scale: a switch at 5000 ms with a scale
        // of 0.1 is due after 500 ms. These switches run on Qt timers, not on `m_clock`, and
        // having the radio as context object cancels them when it is destroyed.
        const auto due = std::chrono::milliseconds(std::llround(double(change.atMs) * m_timeScale));
        const bool on = change.poweredOn;
        QTimer::singleShot(due, this, [this, on] { setAdapterPoweredOn(on); });
    }
}

SimulatedBleCentral::~SimulatedBleCentral() { stopAdvertising(); }

SimulatedPeripheral* SimulatedBleCentral::peripheral(const QString& remoteId) const
{
    return m_peripherals.value(remoteId);
}

QList<SimulatedPeripheral*> SimulatedBleCentral::peripherals() const
{
    QList<SimulatedPeripheral*> result;
    // The order of adding is kept apart from the lookup by id. Callers get their own list, so a
    // change to the set of devices does not disturb a loop over it.
    for (const QString& id : m_order) {
        if (auto* device = peripheral(id))
            result.append(device);
    }
    return result;
}

SimulatedPeripheral* SimulatedBleCentral::addPeripheral(SimulatedDeviceConfig config)
{
    // Copied before the config is moved into the new device below; the lambdas need it as well.
    const QString id = config.id;
    // Adding an id a second time replaces the device and moves it to the end of the order. Its
    // timer must go at once, or it would stay behind when the new device's timer takes over the
    // map entry; without a running scan `take` yields null, which delete accepts. The old device
    // itself is deleted later, so code still working on it can return first.
    if (SimulatedPeripheral* old = peripheral(id)) {
        delete m_advertisingTimers.take(id);
        old->deleteLater();
        m_order.removeAll(id);
    }
    auto* device = new SimulatedPeripheral(std::move(config), m_timeScale, m_seed, this);
    m_peripherals.insert(id, device);
    m_order.append(id);
    // The starting state is stored directly, so a device linked from the start causes no
    // `connectionStateChanged`.
    m_states.insert(id, device->isLinkUp() ? BleConnectionState::Connected : BleConnectionState::Disconnected);
    // the stack holds a device that is already linked (and keeps it after the link drops)
    if (device->isLinkUp())
        m_heard.insert(id);
    QObject::connect(device, &SimulatedPeripheral::linkChanged, this, [this, id](bool up) { onLinkChanged(id, up); });
    QObject::connect(device, &SimulatedPeripheral::notified, this,
        [this, id](const BleUuid& service, const BleUuid& characteristic, const QByteArray& value) {
            Q_EMIT valueReceived(id, service, characteristic, value);
        });
    // With no scan running the device gets its timer from the next `startScan` instead.
    if (m_scanning)
        startAdvertising(device);
    return device;
}

std::int64_t SimulatedBleCentral::elapsedScenarioMs() const
{
    // The inverse of scaling a delay: 2 s on the clock with a time scale of 0.1 are 20000 ms of
    // the scenario.
    return std::int64_t(double((m_clock->nowMicros() - m_startedMicros) / 1000) / m_timeScale);
}

void SimulatedBleCentral::setDebugLogging(bool on) { m_debug = on; }

void SimulatedBleCentral::setAdapterPoweredOn(bool on)
{
    if (m_adapterPoweredOn == on)
        return;
    m_adapterPoweredOn = on;
    if (m_debug)
        qDebug().noquote() << "demo radio: adapter" << (on ? "on" : "off");
    // Links go down first, then the scan ends, and the adapter state is announced last.
    // `m_scanning` is cleared before the signals so that listeners already see the scan as over.
    // Switching on again does not resume the scan; someone has to call `startScan`.
    if (!on) {
        for (SimulatedPeripheral* device : peripherals())
            device->takeLinkDown();
        if (m_scanning) {
            stopAdvertising();
            m_scanning = false;
            Q_EMIT scanError(QStringLiteral("Bluetooth adapter was switched off"));
            Q_EMIT scanningChanged(false);
        }
    }
    Q_EMIT adapterStateChanged(adapterState());
}

// ---- scanning

QCoro::Task<> SimulatedBleCentral::startScan()
{
    if (!m_adapterPoweredOn) {
        const BleError error
            = radioError(QStringLiteral("startScan"), kPoweredOff, QStringLiteral("Bluetooth adapter is powered off"));
        // Reported twice on purpose of the interface: as a signal for those who watch the scan and
        // as an exception for the caller.
        Q_EMIT scanError(QString::fromUtf8(error.what()));
        throw error;
    }
    // A restart drops the old timers first; otherwise `startAdvertising` would overwrite their map
    // entries and they would go on firing beside the new ones.
    stopAdvertising();
    const bool wasScanning = m_scanning;
    m_scanning = true;
    // a stack silent about unchanged advertisements reports every device again after a new start
    m_reportedInThisScan.clear();
    for (SimulatedPeripheral* device : peripherals())
        startAdvertising(device);
    if (m_debug)
        qDebug().noquote() << "demo radio: scan started";
    if (!wasScanning)
        Q_EMIT scanningChanged(true);
    // A recording loaded before the scan starts its time line here. The start time stays set
    // afterwards, so a later scan neither rewinds nor shifts the recording.
    if (!m_replay.isEmpty() && !m_replayStartedMicros) {
        m_replayStartedMicros = m_clock->nowMicros();
        scheduleReplay();
    }
    co_return;
}

QCoro::Task<> SimulatedBleCentral::stopScan()
{
    // The replay timer is left running: the recording moves on while nobody scans, and `replayDue`
    // discards what falls into the gap.
    stopAdvertising();
    if (m_scanning) {
        m_scanning = false;
        if (m_debug)
            qDebug().noquote() << "demo radio: scan stopped";
        Q_EMIT scanningChanged(false);
    }
    co_return;
}

void SimulatedBleCentral::startAdvertising(SimulatedPeripheral* device)
{
    auto* timer = new QTimer(this);
    const QString id = device->remoteId();
    m_advertisingTimers.insert(id, timer);
    QPointer<SimulatedPeripheral> guard(device);
    // The guard covers a device deleted while its timer still exists.
    QObject::connect(timer, &QTimer::timeout, this, [this, guard, timer] {
        if (!guard)
            return;
        advertise(guard);
        // The timer starts with the random phase and is moved to the real interval here. With 1000
        // ms and a phase of 300 ms, packets come at 300, 1300, 2300 ms. An interval changed in the
        // config meanwhile also takes effect here, so only after the next timeout.
        const auto interval = guard->scaled(guard->config().advertisingIntervalMs);
        if (timer->intervalAsDuration() != interval)
            timer->setInterval(interval);
    });
    // devices are not in step with each other: the first packet comes at a random point of the interval
    const int interval = device->config().advertisingIntervalMs;
    // `bounded` excludes its upper limit: an interval of 1000 gives a phase from 0 to 999 ms.
    const int phase = int(QRandomGenerator::global()->bounded(quint32(interval)));
    timer->setSingleShot(false);
    timer->setInterval(device->scaled(phase));
    timer->start();
}

void SimulatedBleCentral::stopAdvertising()
{
    for (QTimer* timer : std::as_const(m_advertisingTimers)) {
        timer->stop();
        // Deleted later, not at once, because a listener can stop the scan from within this
        // timer's own timeout, and that handler still uses the timer after `advertise` returns.
        // Setting the interval of a stopped timer does not start it again.
        timer->deleteLater();
    }
    m_advertisingTimers.clear();
}

void SimulatedBleCentral::advertise(SimulatedPeripheral* device)
{
    // The timer keeps ticking through skipped rounds, so packets resume by themselves when the
    // link drops or the device comes into range.
    if (!m_scanning || !m_adapterPoweredOn || device->isLinkUp() || !device->isPresentAt(elapsedScenarioMs())) {
        // a connected peripheral stops advertising, as the maker's devices do
        return;
    }
    const QList<BleScanResult> packets = device->advertisingRound(elapsedScenarioMs(), m_clock->nowMicros());
    for (const BleScanResult& result : packets) {
        receive(result);
        if (!m_scanning)
            return; // a listener stopped the scan
    }
}

void SimulatedBleCentral::receive(BleScanResult result)
{
    // Not every packet carries a name. The last one seen for the id is remembered and filled into
    // nameless packets; until one has been seen the name stays empty.
    if (!result.peripheral.platformName.isEmpty()) {
        m_names.insert(result.peripheral.remoteId, result.peripheral.platformName);
    }
    result.peripheral.platformName = m_names.value(result.peripheral.remoteId);
    // Noted before the filter below, so a device whose packet is held back as unchanged still
    // counts as heard for `connectNow`.
    m_heard.insert(result.peripheral.remoteId);
    if (m_silentOnUnchanged) {
        // Only manufacturer data and RSSI are compared, against the last packet reported in this
        // scan. The same data at -61 instead of -60 dBm is reported again, while a packet that
        // differs in something else alone is not.
        const QPair<QMap<std::uint16_t, QByteArray>, int> heard{result.advertisement.manufacturerData, result.rssi};
        auto last = m_reportedInThisScan.find(result.peripheral.remoteId);
        if (last != m_reportedInThisScan.end() && *last == heard)
            return;
        m_reportedInThisScan.insert(result.peripheral.remoteId, heard);
    }
    m_lastScanResult = result;
    Q_EMIT scanResult(result);
}

// ---- playing a recording

void SimulatedBleCentral::playRecording(QList<RecordedScanResult> results, double speed)
{
    // The rest of the replay relies on ascending offsets: `replayDue` stops at the first packet
    // not yet due, and `recordingLength` reads the last one. The stable sort keeps packets with
    // equal offsets in their recorded order.
    std::stable_sort(results.begin(), results.end(),
        [](const RecordedScanResult& a, const RecordedScanResult& b) { return a.offsetMicros < b.offsetMicros; });
    m_replay = std::move(results);
    m_replayNext = 0;
    // Offsets are divided by the speed, so 2 plays twice as fast; zero and negative values fall
    // back to 1.
    m_replaySpeed = speed > 0 ? speed : 1.0;
    m_replayStartedMicros.reset();
    m_replayTimer->stop();
    // These ids let `connectNow` explain why a device that was heard cannot be connected to.
    m_replayed.clear();
    for (const RecordedScanResult& recorded : std::as_const(m_replay))
        m_replayed.insert(recorded.result.peripheral.remoteId);
    if (m_scanning) {
        m_replayStartedMicros = m_clock->nowMicros();
        scheduleReplay();
    }
}

std::chrono::milliseconds SimulatedBleCentral::recordingLength() const
{
    if (m_replay.isEmpty())
        return std::chrono::milliseconds(0);
    // With a last offset of 10000000 µs and a speed of 2 this gives 5000 ms.
    return std::chrono::milliseconds(std::llround(double(m_replay.last().offsetMicros) / m_replaySpeed / 1000.0));
}

std::int64_t SimulatedBleCentral::replayDueMicros(qsizetype index) const
{
    // Needs `m_replayStartedMicros` to be set, since it is dereferenced without a check.
    return *m_replayStartedMicros + std::llround(double(m_replay.at(index).offsetMicros) / m_replaySpeed);
}

void SimulatedBleCentral::scheduleReplay()
{
    if (!m_replayStartedMicros || m_replayNext >= m_replay.size())
        return;
    // The wait is rounded up below so that the timer does not fire before the packet is due: 1500
    // µs become 2 ms. A packet already overdue gives a negative wait, which becomes 1 ms.
    const std::int64_t wait = replayDueMicros(m_replayNext) - m_clock->nowMicros();
    // at least a millisecond, so that a clock that stands still does not keep the loop busy
    m_replayTimer->start(std::chrono::milliseconds(std::max<std::int64_t>(1, (wait + 999) / 1000)));
}

void SimulatedBleCentral::replayDue()
{
    const QPointer<SimulatedBleCentral> self(this);
    const std::int64_t now = m_clock->nowMicros();
    // Delivers everything due by `now` in one go, so a late timer or a clock that jumped catches
    // up. The index advances before the packet is handed on, which keeps a skipped or delivered
    // packet from being taken twice.
    while (m_replayNext < m_replay.size() && replayDueMicros(m_replayNext) <= now) {
        BleScanResult result = m_replay.at(m_replayNext++).result;
        if (!m_scanning || !m_adapterPoweredOn)
            continue; // nobody listens: lost, as on air
        // Listeners get the time of playing, not the time stored in the recording.
        result.timeStampMicros = now;
        receive(std::move(result));
        if (!self)
            return; // a listener closed the radio
    }
    scheduleReplay();
}

// ---- links

void SimulatedBleCentral::onLinkChanged(const QString& remoteId, bool up)
{
    const auto state = up ? BleConnectionState::Connected : BleConnectionState::Disconnected;
    // Repeated reports of the same state are swallowed, which lets `connectNow` call this for a
    // device that is already linked. An unknown id counts as disconnected.
    if (m_states.value(remoteId, BleConnectionState::Disconnected) == state)
        return;
    m_states.insert(remoteId, state);
    if (m_debug)
        qDebug().noquote() << "demo radio:" << remoteId << (up ? "connected" : "disconnected");
    Q_EMIT connectionStateChanged(remoteId, state);
}

BleConnectionState SimulatedBleCentral::connectionState(const QString& remoteId) const
{
    return m_states.value(remoteId, BleConnectionState::Disconnected);
}

QCoro::Task<> SimulatedBleCentral::connect(const QString& remoteId, Millis timeout)
{
    const QString id = remoteId;
    // the time-out handlers are named: g++ 12 destroys a lambda passed as a temporary to a
    // coroutine twice, and these capture a text
    const auto onTimeout = [id] { throw BleTimeoutError(QStringLiteral("connect ") + id); };
    co_await withTimeout(connectNow(id), timeout, onTimeout);
}

// The id is taken by value because a coroutine stores a reference parameter as a reference, which
// could dangle once the caller's text is gone. The other operations ending in `Now` do the same.
QCoro::Task<> SimulatedBleCentral::connectNow(QString remoteId)
{
    const QString operation = QStringLiteral("connect");
    if (!m_adapterPoweredOn)
        throw radioError(operation, kPoweredOff, QStringLiteral("Bluetooth adapter is powered off"));
    QPointer<SimulatedPeripheral> device = peripheral(remoteId);
    const bool linked = device && device->isLinkUp();
    // BlueZ connects only to a device it holds: one heard while scanning since it started, or one
    // already linked. Anything else is refused at once, whether or not such a device is in range.
    if (!linked && !hasHeard(remoteId))
        throw radioError(operation, kUnknownDevice, kDeviceNotFound);
    // Reached by a recorded device only after one of its packets was played, since `receive` marks
    // it as heard; before that the check above refuses it.
    if (!device && m_replayed.contains(remoteId))
        throw radioError(operation, kConnectFailed,
            QStringLiteral("the device is only in the recording being played; it is not there to connect to"));
    if (!device)
        throw radioError(operation, kUnknownDevice, QStringLiteral("no device ") + remoteId);
    if (linked) {
        // Already linked: success without any latency, with a state signal only if the stored
        // state disagreed.
        onLinkChanged(remoteId, true);
        co_return;
    }
    QPointer<SimulatedBleCentral> self(this);
    SimulatedFaults& faults = device->faults();
    // A counter, used up by one per attempt: with 2, two connects stay silent and the third goes
    // on. It is lowered before the wait, so an attempt the caller gives up on still counts.
    if (faults.silentConnects > 0) {
        --faults.silentConnects;
        co_await waitInSilence(self, device, false, m_clock);
        throw silenceError(operation, self, device, false);
    }
    co_await sleepFor(device->scaled(device->config().latency.connectMs));
    // Checked before any member is touched, because the radio itself may have been destroyed
    // during the sleep.
    if (!self || !device)
        throw radioError(operation, kUnknownDevice, QStringLiteral("the radio was closed"));
    SimulatedFaults& after = device->faults();
    if (!m_adapterPoweredOn)
        throw radioError(operation, kPoweredOff, QStringLiteral("Bluetooth adapter is powered off"));
    if (!device->isPresentAt(elapsedScenarioMs())) {
        throw radioError(operation, kConnectFailed, QStringLiteral("the device is out of range"));
    }
    if (!device->config().connectable) {
        throw radioError(operation, kConnectFailed, QStringLiteral("the device does not accept connections"));
    }
    // Comes after the checks for power, range and connectability, so an attempt that fails for one
    // of those does not use up a scripted failure.
    if (after.connectFailures > 0) {
        --after.connectFailures;
        throw radioError(operation, kConnectFailed, QStringLiteral("connection failed to be established"));
    }
    // The stored state stays disconnected although the caller sees success; a read or write that
    // follows fails in `linkedPeripheral` with "device is not connected".
    if (after.connectsWithoutLink > 0) {
        // reports success as a system GATT cache can, yet no link exists
        --after.connectsWithoutLink;
        co_return;
    }
    // Installed before the link comes up, so the profiles' services are in place for whoever
    // reacts to the link.
    device->installProfiles(*m_profiles);
    device->bringLinkUp();
    // the peripheral asks for its preferred MTU right after the link comes up
    device->after(device->config().latency.gattMs, [self, device, remoteId] {
        // The link may have dropped, or the MTU may have reached the maximum through `requestMtu`,
        // before this runs.
        if (!self || !device || !device->isLinkUp() || device->mtu() == device->config().maxMtu)
            return;
        device->setMtu(device->config().maxMtu);
        Q_EMIT self->mtuChanged(remoteId, device->mtu());
    });
}

QCoro::Task<> SimulatedBleCentral::disconnect(const QString& remoteId, bool /*queued*/)
{
    QPointer<SimulatedPeripheral> device = peripheral(remoteId);
    // Disconnecting an unknown or unlinked device succeeds without doing anything.
    if (!device || !device->isLinkUp()) {
        co_return;
    }
    QPointer<SimulatedBleCentral> self(this);
    co_await sleepFor(device->scaled(device->config().latency.disconnectMs));
    if (device)
        device->takeLinkDown();
    // the radio may have been closed while the link was going down
    if (self)
        m_discovered.remove(remoteId);
}

// Throws rather than returning null, so callers can use the result directly. It holds only until
// their next suspension, which is why they keep it in a QPointer.
SimulatedPeripheral* SimulatedBleCentral::linkedPeripheral(const QString& operation, const QString& remoteId) const
{
    SimulatedPeripheral* device = peripheral(remoteId);
    if (device == nullptr)
        throw radioError(operation, kUnknownDevice, QStringLiteral("no device ") + remoteId);
    if (!device->isLinkUp())
        throw radioError(operation, kNotConnected, QStringLiteral("device is not connected"));
    return device;
}

SimulatedCharacteristic* SimulatedBleCentral::findCharacteristic(
    const QString& operation, SimulatedPeripheral* device, const BleUuid& service, const BleUuid& characteristic) const
{
    SimulatedCharacteristic* found = device->characteristic(service, characteristic);
    if (found == nullptr) {
        throw radioError(operation, kAttributeNotFound,
            QStringLiteral("characteristic %1 of service %2 not found")
                .arg(characteristic.toString(), service.toString()));
    }
    return found;
}

QCoro::Task<QList<BleService>> SimulatedBleCentral::discoverServices(const QString& remoteId, bool, Millis timeout)
{
    const QString id = remoteId;
    const auto onTimeout = [id] { throw BleTimeoutError(QStringLiteral("discoverServices ") + id); };
    co_return co_await withTimeout(discoverNow(id), timeout, onTimeout);
}

QCoro::Task<QList<BleService>> SimulatedBleCentral::discoverNow(QString remoteId)
{
    const QString operation = QStringLiteral("discoverServices");
    QPointer<SimulatedPeripheral> device = linkedPeripheral(operation, remoteId);
    QPointer<SimulatedBleCentral> self(this);
    // A device linked from the start never passes the installation in `connectNow`, which returns
    // early for it, so discovery installs the profiles too.
    device->installProfiles(*m_profiles);
    // The scripted delay is added before scaling: 200 ms of latency plus 300 ms of delay at a
    // scale of 0.1 make 50 ms.
    co_await sleepFor(device->scaled(device->config().latency.discoveryMs + device->faults().responseDelayMs));
    if (!self || !device || !device->isLinkUp()) {
        throw radioError(operation, kNotConnected, QStringLiteral("the link dropped during discovery"));
    }
    QList<BleService> services = device->describeServices();
    m_discovered.insert(remoteId, services);
    co_return services;
}

QCoro::Task<QByteArray> SimulatedBleCentral::read(
    const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, Millis timeout)
{
    const QString id = remoteId;
    const auto onTimeout = [id] { throw BleTimeoutError(QStringLiteral("read ") + id); };
    co_return co_await withTimeout(readNow(id, service, characteristic), timeout, onTimeout);
}

QCoro::Task<QByteArray> SimulatedBleCentral::readNow(QString remoteId, BleUuid service, BleUuid characteristic)
{
    const QString operation = QStringLiteral("read");
    QPointer<SimulatedPeripheral> device = linkedPeripheral(operation, remoteId);
    // Permission is checked before any waiting, so a forbidden read fails at once even on a
    // silenced device.
    if (!findCharacteristic(operation, device, service, characteristic)->properties.canRead) {
        throw radioError(operation, att::kReadNotPermitted, QStringLiteral("read not permitted"));
    }
    // Unlike `silentConnects` this is not counted down: reads stay silent for as long as it is
    // set.
    if (device->faults().silentReads) {
        const QPointer<SimulatedBleCentral> self(this);
        co_await waitInSilence(self, device, true, m_clock);
        throw silenceError(operation, self, device, true);
    }
    co_await sleepFor(device->scaled(device->config().latency.gattMs + device->faults().responseDelayMs));
    if (!device || !device->isLinkUp())
        throw radioError(operation, kNotConnected, QStringLiteral("the link dropped"));
    // Looked up again instead of keeping the pointer across the sleep, during which the device's
    // characteristics may change.
    SimulatedCharacteristic* target = findCharacteristic(operation, device, service, characteristic);
    try {
        // A read handler takes precedence over the stored value. The ATT code of an error it
        // throws is passed on unchanged in the BleError.
        co_return target->onRead ? target->onRead() : target->value;
    } catch (const SimulatedGattError& error) {
        throw radioError(operation, error.code(), QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SimulatedBleCentral::write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
    const QByteArray& value, bool withResponse, Millis timeout)
{
    const QString id = remoteId;
    const auto onTimeout = [id] { throw BleTimeoutError(QStringLiteral("write ") + id); };
    co_await withTimeout(writeNow(id, service, characteristic, value, withResponse), timeout, onTimeout);
}

QCoro::Task<> SimulatedBleCentral::writeNow(
    QString remoteId, BleUuid service, BleUuid characteristic, QByteArray value, bool withResponse)
{
    const QString operation = QStringLiteral("write");
    QPointer<SimulatedPeripheral> device = linkedPeripheral(operation, remoteId);
    // This reference is used only before the first suspension; the characteristic is looked up
    // again afterwards.
    const BleCharacteristic& properties = findCharacteristic(operation, device, service, characteristic)->properties;
    // A write without response is also accepted where only `canWrite` is set; a write with
    // response needs `canWrite` itself.
    if (!(withResponse ? properties.canWrite : (properties.canWriteWithoutResponse || properties.canWrite))) {
        throw radioError(operation, att::kWriteNotPermitted, QStringLiteral("write not permitted"));
    }
    // An ATT write spends 3 bytes on opcode and handle, so an MTU of 23 leaves room for 20 bytes
    // of value.
    if (value.size() > device->mtu() - 3) {
        throw radioError(operation, att::kInvalidAttributeLength,
            QStringLiteral("%1 bytes do not fit the MTU of %2").arg(value.size()).arg(device->mtu()));
    }
    if (device->faults().silentWrites) {
        const QPointer<SimulatedBleCentral> self(this);
        co_await waitInSilence(self, device, true, m_clock);
        throw silenceError(operation, self, device, true);
    }
    // A write without response has no answer to wait for and reaches the device without a sleep
    // here.
    if (withResponse) {
        co_await sleepFor(device->scaled(device->config().latency.gattMs + device->faults().responseDelayMs));
    }
    if (!device || !device->isLinkUp())
        throw radioError(operation, kNotConnected, QStringLiteral("the link dropped"));
    SimulatedFaults& faults = device->faults();
    // Applies to both kinds of write, and the value does not reach the handler.
    if (faults.writeErrors > 0) {
        --faults.writeErrors;
        throw radioError(operation, att::kUnlikelyError, QStringLiteral("the device rejected the write"));
    }
    SimulatedCharacteristic* target = findCharacteristic(operation, device, service, characteristic);
    try {
        if (target->onWrite)
            target->onWrite(value, withResponse);
        else
            target->value = value;
    } catch (const SimulatedGattError& error) {
        throw radioError(operation, error.code(), QString::fromUtf8(error.what()));
    }
    // Zero means off. With 3, the third write that gets this far takes the link down, yet that
    // write itself still succeeds; writes refused earlier or by the handler do not count. The
    // device is tested first because `faults` refers into it.
    if (device && faults.dropLinkAfterWrites > 0 && --faults.dropLinkAfterWrites == 0) {
        device->takeLinkDown();
    }
}

QCoro::Task<> SimulatedBleCentral::setSubscription(
    const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleSubscription mode)
{
    const QString operation = QStringLiteral("setSubscription");
    QPointer<SimulatedPeripheral> device = linkedPeripheral(operation, remoteId);
    const BleCharacteristic& properties = findCharacteristic(operation, device, service, characteristic)->properties;
    // the device's server checks the configuration value against the characteristic's properties
    if (mode == BleSubscription::Notify && !properties.canNotify) {
        throw radioError(
            operation, att::kCccdImproperlyConfigured, QStringLiteral("the characteristic does not notify"));
    }
    if (mode == BleSubscription::Indicate && !properties.canIndicate) {
        throw radioError(
            operation, att::kCccdImproperlyConfigured, QStringLiteral("the characteristic does not indicate"));
    }
    co_await sleepFor(device->scaled(device->config().latency.gattMs + device->faults().responseDelayMs));
    if (!device || !device->isLinkUp())
        throw radioError(operation, kNotConnected, QStringLiteral("the link dropped"));
    // Notify and Indicate both end up as the same "on" flag; Off passes the property checks above
    // unhindered.
    device->setNotifying(service, characteristic, mode != BleSubscription::Off);
}

QCoro::Task<bool> SimulatedBleCentral::requestAdapterPowerOn()
{
    // Switches on without asking anyone, so the answer is true even if the adapter was on already.
    setAdapterPoweredOn(true);
    co_return true;
}

int SimulatedBleCentral::mtu(const QString& remoteId) const
{
    SimulatedPeripheral* device = peripheral(remoteId);
    // 23 is the default ATT MTU, reported for an unknown device or one without a link.
    return device != nullptr && device->isLinkUp() ? device->mtu() : 23;
}

QCoro::Task<int> SimulatedBleCentral::requestMtu(const QString& remoteId, int mtu)
{
    const QString operation = QStringLiteral("requestMtu");
    QPointer<SimulatedPeripheral> device = linkedPeripheral(operation, remoteId);
    QPointer<SimulatedBleCentral> self(this);
    co_await sleepFor(device->scaled(device->config().latency.gattMs));
    if (!self || !device || !device->isLinkUp())
        throw radioError(operation, kNotConnected, QStringLiteral("the link dropped"));
    const int before = device->mtu();
    device->setMtu(mtu);
    // The MTU is read back from the device rather than taken from the request, and the signal goes
    // out only if it really changed.
    if (device->mtu() != before)
        Q_EMIT mtuChanged(remoteId, device->mtu());
    co_return device->mtu();
}

} // namespace korvane
