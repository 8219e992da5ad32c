#pragma once

#include <QLocale>
#include <QString>

namespace korvane {

// Qt's own texts (the buttons of dialogs, the file dialog, the menus of text fields) in the
// application's language: installs Qt's translation catalogue of that language ("qt_<code>.qm" in
// Qt's translations folder, or in `folder` when given) in place of the one installed before.
// English needs none. One catalogue for the whole application, whatever the number of views.
class ToolkitTranslations {
public:
    // Gives false when the language needs a catalogue and none was found (Qt's texts stay English).
    static bool use(const QLocale& locale, const QString& folder = {});
    // the language of the catalogue in use ("en" when none)
    static QString languageInUse();
};

} // namespace korvane
