#pragma once

#include "app/di/service_locator.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <vector>

namespace korvane {

// One stage of the registration sequence.
using InitStage = std::function<QCoro::Task<>(ServiceLocator&)>;

// The registration sequence, in its fixed order: core services, the Bluetooth module, the
// device user data module, location services, permissions. When the radio could not be made
// (`radioFailure`), the Bluetooth stage ends start-up with that error, so the error screen names
// the cause instead of a home page that never finds a device.
std::vector<InitStage> registrationStages(std::exception_ptr radioFailure = nullptr);

// Runs the stages one after another, each awaited before the next.
QCoro::Task<> initDependencies(ServiceLocator& locator, std::vector<InitStage> stages = registrationStages());

struct StartUpTimings {
    // how long the whole registration may take
    std::chrono::milliseconds initLimit = std::chrono::seconds(10);
};

// The message of the error that ends start-up when the registration takes too long.
inline const QString initTimeoutMessage = QStringLiteral(
    "Инициализация не завершилась за 10 с. Возможна блокировка в Firebase, Bluetooth или загрузке плагинов.");

} // namespace korvane
