#pragma once

#include <string>
#include <vector>

namespace korvane::runner {

// Where the application's files lie, relative to the executable's folder, and what it is given.
struct Project {
    // Resolves `dataFolder` against the folder of the running executable.
    explicit Project(const std::wstring& dataFolder);

    std::wstring dataDirectory; // absolute path of the data folder
    std::wstring applicationLibrary; // the compiled application inside the data folder
    std::vector<std::string> entryArguments; // command-line arguments, UTF-8, without the program name
};

} // namespace korvane::runner
