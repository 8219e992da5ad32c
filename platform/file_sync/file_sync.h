#pragma once

#include <QString>

#include <memory>

namespace korvane {

// The steps that let a file's new content replace the old file so that a power cut at any moment
// leaves either the old or the new content on disk, never an empty or partial file:
// flush the new file, move it over the old one, flush the folder. Each step gives false and the
// system's reason in `error` when it fails. Tests substitute a recording implementation.
class FileSync {
public:
    virtual ~FileSync() = default;

    // The content of the (closed) file at `path` reaches the disk: fsync on POSIX systems,
    // FlushFileBuffers on Windows.
    virtual bool flushFile(const QString& path, QString* error) = 0;
    // `source` takes the place of `target` in one step (the old `target` is replaced). On Windows
    // the move is written through to the disk before it returns.
    virtual bool replaceFile(const QString& source, const QString& target, QString* error) = 0;
    // The entries of `folder` (a rename inside it) reach the disk: fsync of the folder on POSIX
    // systems; nothing to do on Windows, where the written-through move already did it.
    virtual bool flushFolder(const QString& folder, QString* error) = 0;
};

// The system's calls.
class SystemFileSync final : public FileSync {
public:
    bool flushFile(const QString& path, QString* error) override;
    bool replaceFile(const QString& source, const QString& target, QString* error) override;
    bool flushFolder(const QString& folder, QString* error) override;
};

std::shared_ptr<FileSync> systemFileSync();

// The three steps in order for `copy`, a complete and closed new version of `target`: flush
// `copy`, replace `target` with it, flush the folder of `target`. Gives false at the first
// failing step (the copy is then left for the caller); a failing folder flush comes after the
// replacement and is reported as `folderNotFlushed` with the content already in place.
enum class ReplaceResult { replaced, copyNotFlushed, notReplaced, folderNotFlushed };
ReplaceResult replaceDurably(FileSync& sync, const QString& copy, const QString& target, QString* error);

} // namespace korvane
