#pragma once

#include <QStringList>
#include <QtGlobal>

#if defined(KORVANE_APP_LIBRARY)
#define KORVANE_APP_EXPORT Q_DECL_EXPORT
#else
#define KORVANE_APP_EXPORT Q_DECL_IMPORT
#endif

class QQuickWindow;

// The one entry point of the application library. The runner opens `window`, calls this once
// with the command-line arguments (without the program name) and then runs the event loop.
// Returns false when the application could not be started in the window.
extern "C" KORVANE_APP_EXPORT bool korvane_app_run(QQuickWindow* window, const QStringList* arguments);

// the symbol name the runner resolves
#define KORVANE_APP_ENTRY_SYMBOL "korvane_app_run"

// A boolean property of the window: true while the application holds its first frame back (start-up
// registers its services). The runner keeps the window off screen until a frame is drawn while it
// is false, so the first picture the user sees is the application's first page (or the start-up
// error screen), never an empty or wrongly coloured window.
#define KORVANE_FIRST_FRAME_HELD_PROPERTY "korvaneFirstFrameHeld"
