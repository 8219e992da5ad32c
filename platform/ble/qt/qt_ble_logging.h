#pragma once

#include <QLoggingCategory>

// The Qt back end's diagnostics ("korvane.ble.qt"), switched by BleCentral::setDebugLogging.
Q_DECLARE_LOGGING_CATEGORY(lcQtBle)
