#pragma once

#include <QObject>

namespace korvane {

// Whether the operating system asks applications for dark colours; followed by the theme mode "system".
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isDark() const = 0;

Q_SIGNALS:
    void changed();
};

// Windows: the user's "AppsUseLightTheme" setting; elsewhere: the lightness of the system palette's
// window colour. Re-read whenever the application hears of a palette or theme change.
class PlatformColorScheme final : public SystemColorScheme {
    Q_OBJECT
public:
    explicit PlatformColorScheme(QObject* parent = nullptr);
    bool isDark() const override { return m_dark; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool readIsDark();
    bool m_dark = false;
};

} // namespace korvane
