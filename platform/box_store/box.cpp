/*
 * Keeps a key-value box in memory and backs it with an append-only log of frames on disk. Opening
 * takes the lock, settles what a compaction left behind, opens a reader and a writer on the log
 * and replays its frames into m_index. Lookups are answered from that index, while put and remove
 * go through append, which updates the index, writes one frame at m_appendPosition and restores
 * the index if the write fails. Replaced and deleted entries count as dead, and once enough pile
 * up compact rewrites the log with the live frames alone.
 */
#include "platform/box_store/box.h"

#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_frame.h"
#include "platform/box_store/exclusive_file_lock.h"

#include <QDir>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcBoxStore, "korvane.boxstore")

namespace korvane::boxstore {
namespace {

    // Upper bound in bytes of one copy step in compact(): a frame of 150000 bytes is copied as
    // 64000, 64000 and 22000.
    constexpr qint64 compactionBufferSize = 64000;

    QString fileError(const QString& what, const QFile& file)
    {
        return QStringLiteral("%1 %2: %3").arg(what, file.fileName(), file.errorString());
    }

} // namespace

// The box name is lower-cased, so names that differ only in case share the same files: "Settings"
// in "/data/" gives /data/settings.hive, /data/settings.hivec and /data/settings.lock.
BoxFiles BoxFiles::forBox(const QString& home, const QString& boxName)
{
    QString folder = home;
    // Stops at one character, so a home of "/" is not cut down to an empty string.
    while (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/'))) {
        folder.chop(1);
    }
    const QString base = folder + u'/' + boxName.toLower();
    const QString frameLog = base + QStringLiteral(".hive");
    return BoxFiles{frameLog, frameLog + u'c', base + QStringLiteral(".lock")};
}

Box::Box(QString name, BoxFiles files, std::shared_ptr<const BoxTypeRegistry> registry, std::shared_ptr<FileSync> sync)
    : m_name(std::move(name))
    , m_files(std::move(files))
    , m_registry(std::move(registry))
    , m_sync(std::move(sync))
{
}

// Also runs when open() throws halfway; close() does nothing unless m_open was set, so a failed
// attempt to get the lock leaves the lock file alone.
Box::~Box() { close(); }

std::shared_ptr<Box> Box::open(const QString& home, const QString& name,
    std::shared_ptr<const BoxTypeRegistry> registry, std::shared_ptr<FileSync> sync)
{
    if (!QDir().mkpath(home)) {
        throw BoxStoreError(QStringLiteral("Could not create the folder %1.").arg(home));
    }
    std::shared_ptr<Box> box(new Box(name, BoxFiles::forBox(home, name), std::move(registry), std::move(sync)));
    box->m_lock = ExclusiveFileLock::tryAcquire(box->m_files.lock);
    if (!box->m_lock) {
        throw BoxLockedError(name, box->m_files.lock);
    }
    box->m_open = true; // from here on close() releases what was taken
    // the lock is taken before anything is written, so a second opener changes nothing
    box->m_lock->replaceContent(QByteArray(lockFileContent));
    // The order matters: settleFiles() makes sure a log exists, openFrameLog() takes its size as
    // the append position, and replay() checks the bytes it read against that position.
    box->settleFiles();
    box->openFrameLog();
    box->replay();
    return box;
}

void Box::settleFiles()
{
    const bool logExists = QFile::exists(m_files.frameLog);
    const bool copyExists = QFile::exists(m_files.compactionCopy);
    if (logExists) {
        // While the log exists it is the authority, and the copy may have been cut off midway, so
        // the copy goes.
        if (copyExists && !QFile::remove(m_files.compactionCopy)) {
            throw BoxStoreError(
                QStringLiteral("Could not delete the unfinished compaction copy %1.").arg(m_files.compactionCopy));
        }
    } else if (copyExists) {
        // the compaction had written and flushed the copy completely before the log was replaced
        QString error;
        const ReplaceResult replaced = replaceDurably(*m_sync, m_files.compactionCopy, m_files.frameLog, &error);
        // folderNotFlushed is let through, because the log is in place under its name by then.
        if (replaced == ReplaceResult::copyNotFlushed || replaced == ReplaceResult::notReplaced) {
            throw BoxStoreError(
                QStringLiteral("Could not rename %1 to %2: %3").arg(m_files.compactionCopy, m_files.frameLog, error));
        }
    } else {
        QFile created(m_files.frameLog);
        if (!created.open(QIODevice::WriteOnly)) {
            throw BoxStoreError(fileError(QStringLiteral("Could not create"), created));
        }
    }
}

void Box::openFrameLog()
{
    m_reader.setFileName(m_files.frameLog);
    m_writer.setFileName(m_files.frameLog);
    if (!m_reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw BoxStoreError(fileError(QStringLiteral("Could not open"), m_reader));
    }
    // ReadWrite keeps the content of the log; WriteOnly alone would make Qt truncate it.
    if (!m_writer.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        m_reader.close();
        throw BoxStoreError(fileError(QStringLiteral("Could not open"), m_writer));
    }
    m_appendPosition = m_writer.size();
}

void Box::closeFrameLog()
{
    m_reader.close();
    m_writer.close();
}

void Box::replay()
{
    if (!m_reader.seek(0)) {
        throw BoxStoreError(fileError(QStringLiteral("Could not read"), m_reader));
    }
    const QByteArray bytes = m_reader.readAll();
    if (bytes.size() != m_appendPosition) {
        throw BoxStoreError(fileError(QStringLiteral("Could not read"), m_reader));
    }
    // Frames are applied one after another, so a later frame for a key overrides an earlier one,
    // and a frame without a value deletes the key. The result is how many leading bytes could be
    // used.
    const qint64 usable = replayFrames(bytes, *m_registry, [this](BoxFrame&& frame) {
        if (frame.value) {
            apply(frame.key, Entry{std::move(*frame.value), frame.offset, frame.length});
        } else {
            apply(frame.key, std::nullopt);
        }
    });
    if (usable < bytes.size()) {
        qCWarning(lcBoxStore).nospace() << "box " << m_name << ": dropping " << (bytes.size() - usable)
                                        << " unusable bytes at offset " << usable;
        // The tail is cut off so that new frames follow directly on usable ones: with 940 usable
        // bytes of 1000, the file shrinks to 940 and the next frame starts there.
        if (!m_writer.resize(usable)) {
            throw BoxStoreError(fileError(QStringLiteral("Could not shorten"), m_writer));
        }
        m_appendPosition = usable;
    }
}

// Sets the entry of a key, or deletes it when none is given, and returns the one it displaced so
// that append() can put it back. Each displaced entry adds one to the dead count: putting a new
// key twice and then removing it adds two. Deleting an absent key changes nothing.
std::optional<Box::Entry> Box::apply(const BoxKey& key, std::optional<Entry> entry)
{
    auto it = m_index.find(key);
    if (it == m_index.end()) {
        if (entry) {
            m_index.emplace(key, std::move(*entry));
        }
        return std::nullopt;
    }
    std::optional<Entry> previous = std::move(it->second);
    ++m_deadEntries;
    if (entry) {
        it->second = std::move(*entry);
    } else {
        m_index.erase(it);
    }
    return previous;
}

// The pointer leads into the index: a later put of the same key changes the value behind it, and a
// remove leaves it dangling. Returns null for an absent key.
const BoxValue* Box::get(const BoxKey& key) const
{
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &it->second.value;
}

std::vector<BoxKey> Box::keys() const
{
    std::vector<BoxKey> result;
    result.reserve(m_index.size());
    for (const auto& [key, entry] : m_index) {
        result.push_back(key);
    }
    return result;
}

void Box::put(const BoxKey& key, BoxValue value) { append(key, std::move(value)); }

void Box::remove(const BoxKey& key)
{
    requireOpen();
    // An absent key needs no deletion frame, so the log does not grow.
    if (!containsKey(key)) {
        return;
    }
    append(key, std::nullopt);
}

void Box::append(const BoxKey& key, std::optional<BoxValue> value)
{
    requireOpen();
    // Encoded before the value is moved into the index; if encoding throws, index and file are
    // still unchanged.
    const QByteArray frame = encodeFrame(key, value, *m_registry);
    const qint64 offset = m_appendPosition;
    const int deadBefore = m_deadEntries;
    std::optional<Entry> previous;
    if (value) {
        previous = apply(key, Entry{std::move(*value), offset, frame.size()});
    } else {
        previous = apply(key, std::nullopt);
    }
    // A failed seek counts as -1 written, so it takes the same path as a failed write.
    const qint64 written = m_writer.seek(offset) ? m_writer.write(frame) : -1;
    if (written != frame.size()) {
        const QString reason = written >= 0
            ? QStringLiteral("Could not write to %1: only %2 of %3 bytes were written (is the disk full?)")
                  .arg(m_files.frameLog)
                  .arg(written)
                  .arg(frame.size())
            : fileError(QStringLiteral("Could not write to"), m_writer);
        // cancel: the index and the file return to what they were before this write
        m_writer.resize(offset);
        m_appendPosition = offset;
        // An overwritten or deleted key gets back its old value and offset; a key that was new
        // disappears again.
        if (previous) {
            m_index.insert_or_assign(key, std::move(*previous));
        } else {
            m_index.erase(key);
        }
        m_deadEntries = deadBefore;
        throw BoxStoreError(reason);
    }
    m_appendPosition = offset + frame.size();
    if (compactionDue()) {
        try {
            compact();
        } catch (const BoxStoreError& error) {
            // the write itself is on disk; the next write tries the compaction again
            qCWarning(lcBoxStore).noquote() << "box" << m_name << "could not be compacted:" << error.message();
        }
    }
}

// Both limits must be exceeded, the number of dead entries and their ratio to live ones; 90 dead
// to 300 live is a ratio of 0.3. An empty index counts as due without the division.
bool Box::compactionDue() const
{
    if (m_deadEntries <= compactionDeadEntryLimit) {
        return false;
    }
    return m_index.empty()
        || static_cast<double>(m_deadEntries) / static_cast<double>(m_index.size()) > compactionDeadRatioLimit;
}

void Box::compact()
{
    requireOpen();
    std::vector<Entry*> live;
    live.reserve(m_index.size());
    for (auto& [key, entry] : m_index) {
        live.push_back(&entry);
    }
    // Sorting by offset keeps the frames in log order and lets the new offsets be summed up at the
    // end.
    std::sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });

    QFile copy(m_files.compactionCopy);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw BoxStoreError(fileError(QStringLiteral("Could not compact box: cannot create"), copy));
    }
    // Always throws, so no caller continues after it.
    auto abandon = [&](const QString& message) {
        copy.close();
        QFile::remove(m_files.compactionCopy);
        throw BoxStoreError(message);
    };
    const qint64 logSize = m_reader.size();
    QByteArray buffer(compactionBufferSize, Qt::Uninitialized);
    for (const Entry* entry : live) {
        if (entry->offset + entry->length > logSize || !m_reader.seek(entry->offset)) {
            abandon(QStringLiteral("Could not compact box: Unexpected EOF."));
        }
        qint64 left = entry->length;
        while (left > 0) {
            const qint64 chunk = std::min(left, compactionBufferSize);
            if (m_reader.read(buffer.data(), chunk) != chunk) {
                abandon(QStringLiteral("Could not compact box: Unexpected EOF."));
            }
            if (copy.write(buffer.constData(), chunk) != chunk) {
                abandon(fileError(QStringLiteral("Could not compact box: cannot write"), copy));
            }
            left -= chunk;
        }
    }
    if (!copy.flush()) {
        abandon(fileError(QStringLiteral("Could not compact box: cannot write"), copy));
    }
    copy.close();
    // close() returns nothing, so a failure while closing shows only here.
    if (copy.error() != QFileDevice::NoError) {
        abandon(fileError(QStringLiteral("Could not compact box: cannot write"), copy));
    }

    // the copy is on disk before it replaces the log (a power cut never leaves an empty log),
    // and the folder after, so later frames are not appended to a file a power cut takes back
    closeFrameLog();
    QString error;
    const ReplaceResult replaced = replaceDurably(*m_sync, m_files.compactionCopy, m_files.frameLog, &error);
    if (replaced == ReplaceResult::copyNotFlushed || replaced == ReplaceResult::notReplaced) {
        QFile::remove(m_files.compactionCopy);
        // The old log is still in place and the entries still hold their old offsets, so the box
        // stays usable.
        openFrameLog();
        throw BoxStoreError(QStringLiteral("Could not compact box: %1").arg(error));
    }
    openFrameLog();
    if (replaced == ReplaceResult::folderNotFlushed) {
        // both the old and the new log are whole: the compaction stands
        qCWarning(lcBoxStore).noquote() << "box" << m_name << "compacted, but" << error;
    }
    // Offsets change only after the replacement, following the order of copying: lengths 40, 100
    // and 25 give offsets 0, 40 and 140.
    qint64 offset = 0;
    for (Entry* entry : live) {
        entry->offset = offset;
        offset += entry->length;
    }
    m_deadEntries = 0;
}

void Box::close()
{
    if (!m_open) {
        return;
    }
    // Cleared first, so a second call returns at once. The files are closed before the lock is
    // released, so the next opener does not meet open handles of this box.
    m_open = false;
    closeFrameLog();
    if (m_lock) {
        m_lock->removeFileAndRelease();
        m_lock.reset();
    }
}

void Box::requireOpen() const
{
    if (!m_open) {
        throw BoxStoreError(QStringLiteral("The box \"%1\" is closed.").arg(m_name));
    }
}

} // namespace korvane::boxstore
