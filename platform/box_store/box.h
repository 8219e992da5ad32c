#pragma once

#include "platform/box_store/box_type_registry.h"
#include "platform/box_store/box_value.h"
#include "platform/file_sync/file_sync.h"

#include <QFile>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace korvane::boxstore {

class ExclusiveFileLock;

// The file names of one box inside the store's home folder.
struct BoxFiles {
    QString frameLog; // <name>.hive, the append-only frame log
    QString compactionCopy; // the frame log's name plus "c"
    QString lock; // <name>.lock

    // The box name is lower-cased; trailing separators of `home` are dropped.
    static BoxFiles forBox(const QString& home, const QString& boxName);
};

// One open box: an in-memory index of every key over an append-only log of frames on disk,
// guarded by an exclusive lock for as long as it is open. Every operation is synchronous and
// runs on the caller's thread.
class Box {
public:
    // Compaction starts after a write when the dead frames exceed this count ...
    static constexpr int compactionDeadEntryLimit = 60;
    // ... and also exceed this share of the live entries.
    static constexpr double compactionDeadRatioLimit = 0.15;
    // Content of the lock file.
    static constexpr const char* lockFileContent = R"({"isolated":false})";

    // Opens the box `name` in the folder `home` (created when missing): settles an interrupted
    // compaction, takes the lock, replays the frame log and cuts off a torn or corrupted tail.
    // Throws BoxLockedError when another process holds the box, BoxStoreError when the files
    // cannot be used or a frame with a valid checksum cannot be decoded. `sync` makes a
    // compaction's copy durable before it replaces the frame log.
    static std::shared_ptr<Box> open(const QString& home, const QString& name,
        std::shared_ptr<const BoxTypeRegistry> registry, std::shared_ptr<FileSync> sync = systemFileSync());

    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    const QString& name() const { return m_name; }
    const BoxFiles& files() const { return m_files; }
    bool isOpen() const { return m_open; }

    qsizetype length() const { return static_cast<qsizetype>(m_index.size()); }
    // Frames in the log that a later frame replaced or deleted (since the last compaction).
    int deadEntries() const { return m_deadEntries; }
    bool containsKey(const BoxKey& key) const { return m_index.count(key) != 0; }
    // The value under `key`, or nullptr; valid until the next write.
    const BoxValue* get(const BoxKey& key) const;
    // Every key, integers first, then texts in order.
    std::vector<BoxKey> keys() const;

    // Stores `value` under `key`, replacing any earlier value. Readers see the new value at
    // once; when the write to disk fails the earlier value comes back and BoxStoreError is
    // thrown. May compact the log afterwards.
    void put(const BoxKey& key, BoxValue value);
    // Removes `key` (a deletion frame); nothing happens when the key is absent.
    void remove(const BoxKey& key);

    template <typename T> void putRecord(const BoxKey& key, T record)
    {
        put(key, m_registry->record(std::move(record)));
    }

    // Rewrites the log with the live frames only: the copy reaches the disk before it replaces
    // the log, and the folder after, so a power cut leaves the old or the new log, both whole.
    // Throws BoxStoreError ("Could not compact box: Unexpected EOF." when the log is shorter than
    // the index says, or when the copy cannot be written or flushed); the log is then left as it
    // was.
    void compact();

    // Closes the files and deletes the lock file. Later operations throw.
    void close();

private:
    struct Entry {
        BoxValue value;
        qint64 offset = 0;
        qint64 length = 0;
    };

    Box(QString name, BoxFiles files, std::shared_ptr<const BoxTypeRegistry> registry, std::shared_ptr<FileSync> sync);
    void settleFiles();
    void openFrameLog();
    void closeFrameLog();
    void replay();
    std::optional<Entry> apply(const BoxKey& key, std::optional<Entry> entry);
    void append(const BoxKey& key, std::optional<BoxValue> value);
    bool compactionDue() const;
    void requireOpen() const;

    QString m_name;
    BoxFiles m_files;
    std::shared_ptr<const BoxTypeRegistry> m_registry;
    std::shared_ptr<FileSync> m_sync;
    std::unique_ptr<ExclusiveFileLock> m_lock;
    QFile m_reader;
    QFile m_writer;
    qint64 m_appendPosition = 0;
    std::map<BoxKey, Entry> m_index;
    int m_deadEntries = 0;
    bool m_open = false;
};

} // namespace korvane::boxstore
