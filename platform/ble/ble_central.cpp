/*
 * Default behaviour shared by the radio back ends: choosing between notification and indication,
 * and judging usability from the adapter's state alone. Switching notifications on looks the
 * characteristic up in the last discovered services, then hands the chosen mode to the back end's
 * setSubscription().
 */
#include "platform/ble/ble_central.h"

namespace korvane {

namespace {

    const BleCharacteristic* findCharacteristic(
        const QList<BleService>& services, const BleUuid& service, const BleUuid& characteristic)
    {
        for (const BleService& candidate : services) {
            if (candidate.uuid == service) {
                for (const BleCharacteristic& c : candidate.characteristics) {
                    if (c.uuid == characteristic)
                        return &c;
                }
            }
            // Included services are searched even when this service matched but lacks the
            // characteristic; later services with the same UUID get their turn too.
            if (const BleCharacteristic* nested
                = findCharacteristic(candidate.includedServices, service, characteristic)) {
                return nested;
            }
        }
        return nullptr;
    }

} // namespace

BleSubscription BleCentral::subscriptionFor(
    const QString& remoteId, const BleUuid& service, const BleUuid& characteristic) const
{
    // The list must stay in a local variable: the pointer found below points into it.
    const QList<BleService> discovered = services(remoteId);
    const BleCharacteristic* found = findCharacteristic(discovered, service, characteristic);
    if (found != nullptr && found->canIndicate && !found->canNotify)
        return BleSubscription::Indicate;
    // Also the answer when the characteristic was not found or supports both modes.
    return BleSubscription::Notify;
}

QCoro::Task<std::optional<BleUnusable>> BleCentral::checkUsable()
{
    switch (adapterState()) {
    case BleAdapterState::Missing:
        co_return BleUnusable{BleUnusableCause::NoAdapter, {}};
    case BleAdapterState::Off:
        co_return BleUnusable{BleUnusableCause::AdapterOff, {}};
    case BleAdapterState::On:
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<> BleCentral::setNotifications(
    const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, bool enable)
{
    const BleSubscription mode = enable ? subscriptionFor(remoteId, service, characteristic) : BleSubscription::Off;
    co_await setSubscription(remoteId, service, characteristic, mode);
}

} // namespace korvane
