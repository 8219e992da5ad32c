#include "platform/ble/ble_central_factory.h"

#include "platform/ble/qt/qt_ble_central.h"
#include "platform/ble/simulated/simulated_ble_central.h"

#include <stdexcept>

namespace korvane {

QString scenarioPathFromArguments(const QStringList& arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--scenario"));
    if (at >= 0) {
        if (at + 1 >= arguments.size() || arguments.at(at + 1).startsWith(QStringLiteral("--"))) {
            throw std::runtime_error("--scenario needs a file name");
        }
        return arguments.at(at + 1);
    }
    if (arguments.contains(QStringLiteral("--demo"))) {
        return QString::fromLatin1(kBuiltInDemoScenario);
    }
    return {};
}

std::shared_ptr<BleCentral> createBleCentral(const QStringList& arguments)
{
    const QString scenarioPath = scenarioPathFromArguments(arguments);
    if (scenarioPath.isNull()) {
        return std::make_shared<QtBleCentral>();
    }
    return std::make_shared<SimulatedBleCentral>(SimulatedScenario::fromFile(scenarioPath));
}

} // namespace korvane
