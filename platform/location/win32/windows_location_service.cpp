/*
 * Reports the device's location switch from the registry and watches its key for changes. The
 * constructor opens the key, ties an event to a notifier and arms the watch. A change then reaches
 * onKeyChanged through the event loop, which compares the switch with the last known value and
 * emits on a difference. If the key cannot be opened, queries still work but no change is
 * reported.
 */
#include "platform/location/win32/windows_location_service.h"

#include "platform/location/win32/location_consent.h"

#include <QDebug>

#include <windows.h>
#include <shellapi.h>

namespace korvane {

WindowsLocationService::WindowsLocationService()
{
    m_lastEnabled = readServiceSwitch();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win32::locationConsentKeyPath(), 0, KEY_NOTIFY, &key) != ERROR_SUCCESS) {
        qWarning() << "Location service: the consent key cannot be watched; status changes will not be seen";
        return;
    }
    m_key = key;
    m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_event == nullptr) {
        return;
    }
    m_notifier = std::make_unique<QWinEventNotifier>(static_cast<HANDLE>(m_event));
    connect(m_notifier.get(), &QWinEventNotifier::activated, this, &WindowsLocationService::onKeyChanged);
    armWatch();
}

WindowsLocationService::~WindowsLocationService()
{
    // The notifier goes first because it still refers to the event handle closed below.
    m_notifier.reset();
    if (m_key != nullptr) {
        RegCloseKey(static_cast<HKEY>(m_key));
    }
    if (m_event != nullptr) {
        CloseHandle(static_cast<HANDLE>(m_event));
    }
}

bool WindowsLocationService::readServiceSwitch() const
{
    // An unreadable switch (older systems, restricted accounts) counts as on: scanning is
    // offered and the radio reports what it can.
    return win32::deviceLocationConsent() != win32::ConsentValue::deny;
}

void WindowsLocationService::armWatch()
{
    // a registry watch fires once; it is armed again after every change
    RegNotifyChangeKeyValue(
        static_cast<HKEY>(m_key), FALSE, REG_NOTIFY_CHANGE_LAST_SET, static_cast<HANDLE>(m_event), TRUE);
}

void WindowsLocationService::onKeyChanged()
{
    // Armed before reading, so a change that lands between the two steps signals the event again
    // instead of being missed.
    armWatch();
    const bool enabled = readServiceSwitch();
    if (enabled == m_lastEnabled) {
        return;
    }
    m_lastEnabled = enabled;
    Q_EMIT serviceStatusChanged(enabled ? LocationServiceStatus::enabled : LocationServiceStatus::disabled);
}

QCoro::Task<bool> WindowsLocationService::isLocationServiceEnabled() { co_return readServiceSwitch(); }

QCoro::Task<bool> WindowsLocationService::serviceEnabled()
{
    // Consent counts as given unless it reads deny, so unknown levels do not block location.
    co_return readServiceSwitch()
        && win32::userLocationConsent() != win32::ConsentValue::deny&& win32::desktopAppsLocationConsent()
            != win32::ConsentValue::deny;
}

QCoro::Task<> WindowsLocationService::openLocationSettings()
{
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", L"ms-settings:privacy-location", nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32.
    if (result <= 32) {
        qWarning() << "Location service: the system location settings could not be opened, code" << result;
    }
    co_return;
}

} // namespace korvane
