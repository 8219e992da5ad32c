/*
 * Checks how preferences are kept in a JSON file, how a cache in front of a store behaves, and how
 * application folder paths are built. The file tests give a store a path in a temporary folder,
 * run its write tasks to their end with runTask, and read the file back through helpers that
 * bypass the store. The cache tests put an in-memory store behind the cache, whose counters show
 * which calls got through. The failed-write and data-folder tests change settings of the whole
 * process, so they must put the old ones back before another test runs.
 */
#include "platform/preferences/shared_preferences_with_cache.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/preferences/preferences_store.h"
#include "tests/support/recording_file_sync.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

using namespace korvane;
using korvane::test::runTask;

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so a test that
// compares two reads has to rule out the empty result first.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone: when the open fails, the calling test is marked
// failed but carries on. The QFile closes, and so flushes, when it goes out of scope, so the next
// reader sees the bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Text that is not a JSON object, or no file at all, becomes an empty object, so later size or
// member checks fail instead of crashing.
QJsonObject readObject(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }

} // namespace

TEST(JsonFilePreferencesStore, RoundTripKeepsStringsBoolsAndForeignMembers)
{
    QTemporaryDir dir;
    // Neither nested nor folder exists yet, so the first write succeeds only if the store creates
    // the whole path.
    const QString path = dir.filePath(QStringLiteral("nested/folder/prefs.json"));
    {
        JsonFilePreferencesStore store(path);
        EXPECT_EQ(store.getString(QStringLiteral("app_locale")), std::nullopt);
        EXPECT_TRUE(runTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("ru"))));
        EXPECT_TRUE(runTask(store.setBool(QStringLiteral("first_launch"), false)));
        EXPECT_TRUE(runTask(store.setString(QStringLiteral("app_theme_mode"), QStringLiteral("dark"))));
    }
    const QJsonObject written = readObject(path);
    // In the file the keys carry the prefix korvane., which the calls above leave out.
    EXPECT_EQ(written.value(QStringLiteral("korvane.app_locale")).toString(), QStringLiteral("ru"));
    EXPECT_EQ(written.value(QStringLiteral("korvane.first_launch")), QJsonValue(false));
    EXPECT_EQ(written.size(), 3);

    // another writer's member survives our rewrite, but is not one of our preferences
    QJsonObject withForeign = written;
    // Same name as our key but without the prefix, and with the opposite value: a store that
    // ignored the prefix would read true below instead of the saved false.
    withForeign.insert(QStringLiteral("first_launch"), true);
    writeFile(path, QJsonDocument(withForeign).toJson());

    JsonFilePreferencesStore reopened(path);
    EXPECT_EQ(reopened.getString(QStringLiteral("app_locale")), QStringLiteral("ru"));
    EXPECT_EQ(reopened.getString(QStringLiteral("app_theme_mode")), QStringLiteral("dark"));
    EXPECT_EQ(reopened.getBool(QStringLiteral("first_launch")), false);
    // a value of the other type reads as absent
    EXPECT_EQ(reopened.getBool(QStringLiteral("app_locale")), std::nullopt);
    EXPECT_TRUE(runTask(reopened.setBool(QStringLiteral("first_launch"), true)));
    EXPECT_EQ(readObject(path).value(QStringLiteral("first_launch")), QJsonValue(true));
    EXPECT_EQ(readObject(path).value(QStringLiteral("korvane.first_launch")), QJsonValue(true));
}

TEST(JsonFilePreferencesStore, ReadsTheFileOnceAtFirstAccess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    writeFile(path, R"({"korvane.app_locale":"en"})");
    JsonFilePreferencesStore store(path);
    EXPECT_EQ(store.getString(QStringLiteral("app_locale")), QStringLiteral("en"));
    // The store read the file for the getString above and answers from memory after that, so a
    // change made on disk behind it goes unseen.
    writeFile(path, R"({"korvane.app_locale":"ru"})");
    EXPECT_EQ(store.getString(QStringLiteral("app_locale")), QStringLiteral("en"));
}

TEST(JsonFilePreferencesStore, UnusableFileCountsAsNoPreferences)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> contents; // absent: no file
        // True when the old contents must turn up in a .unreadable file after the next write.
        // Empty or blank contents hold nothing to save and leave no such file; text that is not a
        // JSON object does.
        bool keptAside;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"empty", QByteArray(), false},
        {"blank", QByteArray("  \n"), false},
        {"array", QByteArray(R"(["korvane.app_locale"])"), true},
        {"truncated", QByteArray(R"({"korvane.app_locale":"r)"), true},
        {"garbage", QByteArray("\x01\x02 not json"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        // An optional that holds an empty QByteArray still writes a file, which is what separates
        // the empty case from the missing one.
        if (c.contents) {
            writeFile(path, *c.contents);
        }
        JsonFilePreferencesStore store(path);
        EXPECT_EQ(store.getString(QStringLiteral("app_locale")), std::nullopt);
        EXPECT_EQ(store.getBool(QStringLiteral("first_launch")), std::nullopt);
        // the next write starts a fresh object; an unreadable file is kept beside it
        EXPECT_TRUE(runTask(store.setBool(QStringLiteral("first_launch"), false)));
        // Comparing the whole object shows that nothing of the old contents was merged in: in the
        // truncated case, app_locale must not come back.
        EXPECT_EQ(readObject(path), QJsonObject({{QStringLiteral("korvane.first_launch"), false}}));
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".unreadable")), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(readFile(path + QStringLiteral(".unreadable")), *c.contents);
        }
    }
}

TEST(JsonFilePreferencesStore, WriteWithoutAFolderFails)
{
    QTemporaryDir dir;
    // a plain file where the folder should be: no folder can be created there, even as root
    writeFile(dir.filePath(QStringLiteral("blocked")), "x");
    JsonFilePreferencesStore blocked(dir.filePath(QStringLiteral("blocked/sub/prefs.json")));
    EXPECT_FALSE(runTask(blocked.setString(QStringLiteral("app_locale"), QStringLiteral("ru"))));
    // the value stays readable for this run
    EXPECT_EQ(blocked.getString(QStringLiteral("app_locale")), QStringLiteral("ru"));

    // The braces are needed: with round brackets this line would declare a function instead of a
    // store. An empty path leaves nowhere to write, so the save has to report false.
    JsonFilePreferencesStore nowhere{QString()};
    EXPECT_FALSE(runTask(nowhere.setBool(QStringLiteral("first_launch"), true)));
}

#ifndef _WIN32 // file-size limits and fork() are POSIX facilities
TEST(JsonFilePreferencesStore, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    JsonFilePreferencesStore store(path);
    ASSERT_TRUE(runTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("ru"))));
    const QByteArray before = readFile(path);
    // Without this check the comparison further down could pass with both reads failed.
    ASSERT_FALSE(before.isEmpty());

    // files may not grow beyond a few bytes now: the rewrite fails half-way (also as root)
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that the store can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = previous;
    // Just the soft limit goes down. An unprivileged process may raise it again up to the hard
    // limit, but could not get back a lowered hard limit.
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The 200 characters alone take the file far past 8 bytes. The result is kept and checked
    // after the limit and the handler are restored, so that the limit does not hit test output or
    // later files.
    const bool saved = runTask(store.setString(QStringLiteral("app_theme_mode"), QString(200, QLatin1Char('x'))));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(path), before);
    // The listing also shows that no half-written file stays behind next to the preferences.
    const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(leftovers, QStringList{QStringLiteral("prefs.json")});

    // the next successful write saves both values
    EXPECT_TRUE(runTask(store.setBool(QStringLiteral("first_launch"), false)));
    // The three members are app_locale from the first write, app_theme_mode, whose save failed but
    // which the store still held in memory, and first_launch.
    EXPECT_EQ(readObject(path).size(), 3);
}
#endif

TEST(JsonFilePreferencesStore, TheNewFileReachesTheDiskBeforeItReplacesTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto sync = std::make_shared<korvane::test::RecordingFileSync>();
    JsonFilePreferencesStore store(path, sync);
    ASSERT_TRUE(runTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("ru"))));
    // The order matters: with the replacement before the flush, a power cut could leave the final
    // name on an incomplete file. The folder comes last because the replacement is itself a change
    // to the folder's entries.
    EXPECT_EQ(sync->steps,
        QStringList({QStringLiteral("flushFile prefs.json.new"),
            QStringLiteral("replaceFile prefs.json.new prefs.json"), QStringLiteral("flushFolder ") + dir.path()}));
    // What was recorded as flushed has to equal the final file, so nothing may be added to the new
    // file after its flush.
    EXPECT_EQ(readFile(path), sync->flushedContent);
    EXPECT_EQ(readObject(path).value(QStringLiteral("korvane.app_locale")).toString(), QStringLiteral("ru"));
}

TEST(JsonFilePreferencesStore, AWriteThatCannotReachTheDiskFailsAndKeepsThePreviousFile)
{
    const struct {
        const char* failing;
        // Both the result expected from setBool and whether the new value is in the file
        // afterwards.
        bool saved;
    } cases[] = {
        {"flushFile", false},
        {"replaceFile", false},
        // the new file is whole and in place: only its folder entry may not be on disk yet
        {"flushFolder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        auto sync = std::make_shared<korvane::test::RecordingFileSync>();
        JsonFilePreferencesStore store(path, sync);
        ASSERT_TRUE(runTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("ru"))));
        const QByteArray before = readFile(path);
        // Set after the first save, so that there is a good previous file to lose.
        sync->failing = QString::fromLatin1(c.failing);
        EXPECT_EQ(runTask(store.setBool(QStringLiteral("first_launch"), false)), c.saved);
        EXPECT_EQ(readObject(path).contains(QStringLiteral("korvane.first_launch")), c.saved);
        if (!c.saved) {
            EXPECT_EQ(readFile(path), before);
        }
        // Holds in the three cases: a failed flush or replacement must not leave prefs.json.new
        // behind, and a successful replacement has moved it away.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.json")});
    }
}

namespace {

// Counts the reads that reach the store; writes complete only when released.
class RecordingStore final : public PreferencesStore {
public:
    std::optional<QString> getString(const QString& key) override
    {
        // Counted before the lookup, so asking for an absent key counts as a read too.
        ++reads;
        // Asks contains first because value gives an empty string for an absent key, which would
        // look like a stored empty string.
        return strings.contains(key) ? std::optional<QString>(strings.value(key)) : std::nullopt;
    }
    std::optional<bool> getBool(const QString& key) override
    {
        ++reads;
        return bools.contains(key) ? std::optional<bool>(bools.value(key)) : std::nullopt;
    }
    QCoro::Task<bool> setString(const QString& key, QString value) override
    {
        ++writes;
        strings.insert(key, value);
        co_return writeResult;
    }
    QCoro::Task<bool> setBool(const QString& key, bool value) override
    {
        ++writes;
        bools.insert(key, value);
        co_return writeResult;
    }

    QHash<QString, QString> strings;
    QHash<QString, bool> bools;
    int reads = 0;
    int writes = 0;
    // Given back by both setters. False does not undo the insertion, so a test can have a store
    // that holds the value and still reports failure.
    bool writeResult = true;
};

} // namespace

TEST(SharedPreferencesWithCache, ReadsEachKeyFromTheStoreOnceEvenWhenAbsent)
{
    auto store = std::make_shared<RecordingStore>();
    auto cache = runTask(SharedPreferencesWithCache::create(store));
    EXPECT_EQ(cache->getBool(QStringLiteral("first_launch")), std::nullopt);
    // Put in behind the cache: it would show up as false if the cache asked the store again, so
    // the nullopt below proves that the absence itself was remembered.
    store->bools.insert(QStringLiteral("first_launch"), false);
    EXPECT_EQ(cache->getBool(QStringLiteral("first_launch")), std::nullopt);
    EXPECT_EQ(store->reads, 1);

    store->strings.insert(QStringLiteral("app_locale"), QStringLiteral("en"));
    EXPECT_EQ(cache->getString(QStringLiteral("app_locale")), QStringLiteral("en"));
    EXPECT_EQ(cache->getString(QStringLiteral("app_locale")), QStringLiteral("en"));
    EXPECT_EQ(store->reads, 2);
}

TEST(SharedPreferencesWithCache, WriteUpdatesTheCacheBeforeTheStoreAndGivesItsResult)
{
    auto store = std::make_shared<RecordingStore>();
    store->writeResult = false;
    auto cache = runTask(SharedPreferencesWithCache::create(store));
    // Makes the cache remember the key as absent, which the write below has to replace.
    EXPECT_EQ(cache->getBool(QStringLiteral("first_launch")), std::nullopt);

    // the task has not run yet, but the cache already holds the value
    auto pending = cache->setBool(QStringLiteral("first_launch"), false);
    EXPECT_EQ(cache->getBool(QStringLiteral("first_launch")), false);
    EXPECT_FALSE(runTask(std::move(pending)));
    EXPECT_EQ(store->writes, 1);

    store->writeResult = true;
    EXPECT_TRUE(runTask(cache->setString(QStringLiteral("first_launch"), QStringLiteral("text"))));
    // The store still has the bool false from the first write, so this nullopt has to come from
    // the cache, where the string took the bool's place. The read count stays at 1 for the same
    // reason.
    EXPECT_EQ(cache->getBool(QStringLiteral("first_launch")), std::nullopt);
    EXPECT_EQ(cache->getString(QStringLiteral("first_launch")), QStringLiteral("text"));
    EXPECT_EQ(store->reads, 1);
}

TEST(AppDirs, FolderNamesAreSanitized)
{
    // Nine characters that Windows forbids in file names become underscores; dots, spaces and tabs
    // at the end are dropped, which turns two dots into an empty name; and 300 characters are cut
    // to 255.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("A<b>c:d\"e/f\\g|h?i*j"), QStringLiteral("A_b_c_d_e_f_g_h_i_j")},
        {QStringLiteral("Name. . \t"), QStringLiteral("Name")},
        {QStringLiteral(".."), QString()},
        {QString(300, QLatin1Char('n')), QString(255, QLatin1Char('n'))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appdirs::sanitizedFolderName(c.in), c.out) << c.in.toStdString();
    }
    EXPECT_EQ(appdirs::roamingApplicationDataFolder(
                  QStringLiteral("/base"), QStringLiteral("Co:"), QStringLiteral("korvane")),
        QStringLiteral("/base/Co_/korvane"));
    // The middle part sanitizes to nothing, so its folder level is left out.
    EXPECT_EQ(
        appdirs::roamingApplicationDataFolder(QStringLiteral("/base"), QStringLiteral(". "), QStringLiteral("korvane")),
        QStringLiteral("/base/korvane"));
    // Without a base the result is empty, not a path relative to the working folder.
    EXPECT_EQ(
        appdirs::roamingApplicationDataFolder(QString(), QStringLiteral("Co"), QStringLiteral("korvane")), QString());
}

TEST(AppDirs, DataDirVariableReplacesTheBaseFolders)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv(appdirs::dataDirVariable);
    qputenv(appdirs::dataDirVariable, dir.path().toUtf8());
    // The added slash makes the match end at a folder boundary: a sibling such as /tmp/ab does not
    // pass for /tmp/a.
    EXPECT_TRUE(appdirs::roamingApplicationDataFolder().startsWith(dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(appdirs::roamingApplicationDataFolder().endsWith(QStringLiteral("/korvane")));
    EXPECT_EQ(appdirs::documentsFolder(), dir.filePath(QStringLiteral("Documents")));
    EXPECT_EQ(appdirs::temporaryFolder(), dir.filePath(QStringLiteral("Temp")));
    EXPECT_EQ(JsonFilePreferencesStore::inApplicationDataFolder()->filePath(),
        QDir(appdirs::roamingApplicationDataFolder()).filePath(JsonFilePreferencesStore::fileName));
    // qgetenv gives a null array for a variable that was not set, so in that case the variable is
    // removed again instead of being left behind empty.
    if (previous.isNull()) {
        qunsetenv(appdirs::dataDirVariable);
    } else {
        qputenv(appdirs::dataDirVariable, previous);
    }
}
