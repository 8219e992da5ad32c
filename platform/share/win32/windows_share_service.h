#pragma once

#include "platform/share/share_service.h"

#include <memory>

namespace korvane {

// The Windows share dialog: the files are looked up as storage items, then the system's data
// transfer manager of the application's window is asked to show its share dialog, and its data
// request is answered with the files (titled with the first file's name; no text). Where the
// system has no share dialog (Windows Server without the desktop experience, for example) the
// files go to the clipboard as on other systems.
class WindowsShareService final : public ShareService {
public:
    WindowsShareService();
    ~WindowsShareService() override;

    // Throws ShareError when a file is missing or there is no window to share from. The dialog
    // opens once the files are found; a failure after this returns is written to the log.
    void shareFiles(const QStringList& paths) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace korvane
