/*
 * Derives the data paths from the executable's folder, so the working directory plays no part.
 */
#include "project.h"

#include "process_helpers.h"

namespace korvane::runner {

Project::Project(const std::wstring& dataFolder)
    : dataDirectory(executableDirectory() + L"\\" + dataFolder)
    , applicationLibrary(dataDirectory + L"\\app.dll")
{
}

} // namespace korvane::runner
