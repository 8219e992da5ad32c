/*
 * Reads the location consent switches from the registry and turns their text into a three-way
 * value. The three query functions differ just in root key and path and share one reader. A failed
 * read or unfamiliar text becomes unknown, which leaves the meaning of that case to the caller.
 */
#include "platform/location/win32/location_consent.h"

#include <windows.h>

namespace korvane::win32 {
namespace {

    constexpr const wchar_t* kConsentKey
        = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\location";
    constexpr const wchar_t* kDesktopAppsKey
        = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\location\\NonPackaged";

    ConsentValue readConsent(HKEY root, const wchar_t* path)
    {
        wchar_t buffer[32] = {};
        DWORD size = sizeof(buffer);
        // The result is unknown when the value is missing, is not a string or needs more than 31
        // characters plus the terminator; on success the text is null-terminated.
        const LSTATUS status = RegGetValueW(root, path, L"Value", RRF_RT_REG_SZ, nullptr, buffer, &size);
        if (status != ERROR_SUCCESS) {
            return ConsentValue::unknown;
        }
        const QString value = QString::fromWCharArray(buffer);
        if (value.compare(QStringLiteral("Allow"), Qt::CaseInsensitive) == 0) {
            return ConsentValue::allow;
        }
        if (value.compare(QStringLiteral("Deny"), Qt::CaseInsensitive) == 0) {
            return ConsentValue::deny;
        }
        return ConsentValue::unknown;
    }

} // namespace

ConsentValue deviceLocationConsent() { return readConsent(HKEY_LOCAL_MACHINE, kConsentKey); }

ConsentValue userLocationConsent() { return readConsent(HKEY_CURRENT_USER, kConsentKey); }

ConsentValue desktopAppsLocationConsent() { return readConsent(HKEY_CURRENT_USER, kDesktopAppsKey); }

const wchar_t* locationConsentKeyPath() { return kConsentKey; }

} // namespace korvane::win32
