#pragma once

#include "platform/preferences/shared_preferences_with_cache.h"

#include <QString>

#include <functional>
#include <memory>

namespace korvane {

// Where the firmware page's file dialog opens: the folder of the last firmware file picked, while
// it exists (kept in the preferences when there are any, so it holds across runs); before the
// first pick `firstFolder()` (the samples' folder on the simulated radio), else the dialog's own
// choice (empty).
class FirmwareFolder {
public:
    static inline const QString preferenceKey = QStringLiteral("firmwareFolder");

    explicit FirmwareFolder(
        std::shared_ptr<SharedPreferencesWithCache> preferences = nullptr, std::function<QString()> firstFolder = {})
        : m_preferences(std::move(preferences))
        , m_firstFolder(std::move(firstFolder))
    {
    }

    QString startFolder();
    // the folder of a file the user picked
    void remember(const QString& filePath);

private:
    std::shared_ptr<SharedPreferencesWithCache> m_preferences;
    std::function<QString()> m_firstFolder;
    QString m_last;
};

} // namespace korvane
