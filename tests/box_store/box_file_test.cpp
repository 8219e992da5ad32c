// The box on disk: opening, replay and truncation, appends, compaction, settling and the lock.
#include "platform/box_store/box.h"
#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_frame.h"
#include "platform/box_store/box_store.h"
#include "tests/box_store/test_records.h"
#include "tests/support/recording_file_sync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvane::boxstore {
namespace {

    using test::Tally;
    using test::TallyAdapter;

    // Exercises a box against real files in a temporary folder, comparing the log byte for byte
    // with frames encoded separately. Most tests prepare a log or write through a box, close it,
    // and then check both the file and a reopened box. Opening takes the lock, settles a leftover
    // compaction copy, replays the log and cuts off an unusable tail; later writes append, and
    // enough dead frames cause a compaction. A box has to be closed or dropped before the same
    // files are opened again, since its lock refuses a second opening even within one process.
    // Failures are provoked by damaged bytes, a recording sync object, a file-size limit and a
    // forked process.
    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A missing file and an empty one both come back as an empty array, so tests that need the
        // difference ask QFile::exists as well.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The assertions need a void function, and a fatal one leaves only this helper: the calling
    // test records the failure but keeps running.
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Each test gets its own temporary folder and registry. Boxes held in local variables of a
    // test are gone before the fixture removes the folder.
    class BoxFileTest : public ::testing::Test {
    protected:
        BoxFileTest()
            : registry(std::make_shared<BoxTypeRegistry>())
        {
            registry->registerAdapter(std::make_shared<TallyAdapter>());
            files = BoxFiles::forBox(home(), QStringLiteral("Tallies"));
        }

        // A subfolder that does not exist yet, so opening a box has to create it. Tests that place
        // files there first must create it themselves.
        QString home() const { return dir.path() + QStringLiteral("/store"); }
        // Dropping the last pointer to the box releases its files and lock. That is why some tests
        // open a box inside a block, and why a temporary from open() can be followed by another
        // opening.
        std::shared_ptr<Box> open() { return Box::open(home(), QStringLiteral("Tallies"), registry); }
        // Builds the bytes the box is expected to append for this key, without going through a
        // box.
        QByteArray frame(const QString& key, const Tally& tally)
        {
            return encodeFrame(key, registry->record(tally), *registry);
        }
        QByteArray deletion(const QString& key) { return encodeFrame(key, std::nullopt, *registry); }

        // A missing key or a value of another type records a failure and gives an empty tally, so
        // the calling test goes on instead of following a null pointer.
        static Tally tallyAt(const Box& box, const QString& key)
        {
            const BoxValue* value = box.get(key);
            if (value == nullptr || recordOf<Tally>(*value) == nullptr) {
                ADD_FAILURE() << "no tally under " << key.toStdString();
                return {};
            }
            return *recordOf<Tally>(*value);
        }

        void prepareLog(const QByteArray& bytes)
        {
            ASSERT_TRUE(QDir().mkpath(home()));
            writeFile(files.frameLog, bytes);
        }

        QTemporaryDir dir;
        std::shared_ptr<BoxTypeRegistry> registry;
        BoxFiles files;
    };

    TEST(BoxFilesTest, NamesAreLowerCasedAndJoinedToTheHomeFolder)
    {
        // Only the box name is lower-cased, while the folder keeps its case. A trailing slash or
        // backslash is dropped before the name is joined with a forward slash.
        const BoxFiles files = BoxFiles::forBox(QStringLiteral("/data/docs/"), QStringLiteral("DeviceLocalData"));
        EXPECT_EQ(files.frameLog, QStringLiteral("/data/docs/devicelocaldata.hive"));
        EXPECT_EQ(files.compactionCopy, QStringLiteral("/data/docs/devicelocaldata.hivec"));
        EXPECT_EQ(files.lock, QStringLiteral("/data/docs/devicelocaldata.lock"));
        EXPECT_EQ(BoxFiles::forBox(QStringLiteral("C:\\Users\\me\\Documents\\"), QStringLiteral("X")).frameLog,
            QStringLiteral("C:\\Users\\me\\Documents/x.hive"));
    }

    TEST_F(BoxFileTest, AFreshBoxCreatesItsFolderAnEmptyLogAndTheLockFile)
    {
        auto box = open();
        EXPECT_EQ(box->length(), 0);
        // Checked separately because QFileInfo also reports size 0 for a file that does not exist.
        EXPECT_TRUE(QFile::exists(files.frameLog));
        EXPECT_EQ(QFileInfo(files.frameLog).size(), 0);
        EXPECT_EQ(readFile(files.lock), QByteArray(R"({"isolated":false})"));
        box->close();
        EXPECT_FALSE(QFile::exists(files.lock));
        EXPECT_THROW(box->put(QStringLiteral("a"), true), BoxStoreError);
    }

    TEST_F(BoxFileTest, ALeftoverLockFileIsRewrittenWhateverItHeld)
    {
        ASSERT_TRUE(QDir().mkpath(home()));
        // The old text has 48 characters and the new content 18, so writing over it without
        // truncating would leave a visible remainder. It also shows that the mere presence of a
        // lock file does not block an opening.
        writeFile(files.lock, "not json at all, and longer than the new content");
        auto box = open();
        EXPECT_EQ(readFile(files.lock), QByteArray(R"({"isolated":false})"));
    }

    TEST_F(BoxFileTest, PutsAreAppendedAndReadBackAfterReopening)
    {
        {
            auto box = open();
            box->putRecord(QStringLiteral("b"), Tally{QStringLiteral("bee"), 2});
            box->putRecord(QStringLiteral("a"), Tally{QStringLiteral("ant"), 1});
            box->put(quint32(9), QStringLiteral("plain"));
            EXPECT_EQ(tallyAt(*box, QStringLiteral("a")).count, 1); // seen at once
        }
        // The log keeps the order of writing, b before a, and contains nothing besides the frames:
        // no header and no index.
        EXPECT_EQ(readFile(files.frameLog),
            frame(QStringLiteral("b"), {QStringLiteral("bee"), 2})
                + frame(QStringLiteral("a"), {QStringLiteral("ant"), 1})
                + encodeFrame(quint32(9), BoxValue(QStringLiteral("plain")), *registry));
        auto box = open();
        EXPECT_EQ(box->length(), 3);
        EXPECT_EQ(tallyAt(*box, QStringLiteral("b")), (Tally{QStringLiteral("bee"), 2}));
        EXPECT_EQ(std::get<QString>(*box->get(quint32(9))), QStringLiteral("plain"));
        // Keys come back sorted and not in the order of writing: integers before texts, and the
        // texts among themselves in order.
        const std::vector<BoxKey> keys{quint32(9), QStringLiteral("a"), QStringLiteral("b")};
        EXPECT_EQ(box->keys(), keys);
        EXPECT_EQ(box->deadEntries(), 0);
    }

    TEST_F(BoxFileTest, ReplacingAndRemovingCountDeadEntries)
    {
        // Replay counts frames that no longer matter. The second frame for a makes the first one
        // dead, and deleting b makes its frame dead, which gives 2. Deletion frames are not
        // counted themselves, and a deletion of an unknown key adds nothing.
        prepareLog(frame(QStringLiteral("a"), {QStringLiteral("one"), 1})
            + frame(QStringLiteral("a"), {QStringLiteral("two"), 2})
            + frame(QStringLiteral("b"), {QStringLiteral("bee"), 3}) + deletion(QStringLiteral("b"))
            + deletion(QStringLiteral("never-there")));
        auto box = open();
        EXPECT_EQ(box->length(), 1);
        EXPECT_EQ(tallyAt(*box, QStringLiteral("a")).label, QStringLiteral("two"));
        EXPECT_FALSE(box->containsKey(QStringLiteral("b")));
        EXPECT_EQ(box->deadEntries(), 2);

        box->remove(QStringLiteral("a"));
        box->remove(QStringLiteral("not-there")); // writes nothing
        EXPECT_EQ(box->length(), 0);
        // Removing a makes its live frame dead, so 2 becomes 3. The key that was not there changes
        // neither the count nor the file.
        EXPECT_EQ(box->deadEntries(), 3);
        EXPECT_TRUE(readFile(files.frameLog).endsWith(deletion(QStringLiteral("a"))));
    }

    TEST_F(BoxFileTest, ATornLastFrameIsCutOffAndEveryEarlierRecordKept)
    {
        const QByteArray first = frame(QStringLiteral("a"), {QStringLiteral("ant"), 1});
        const QByteArray second = frame(QStringLiteral("b"), {QStringLiteral("bee"), 2});
        const QByteArray torn = frame(QStringLiteral("c"), {QStringLiteral("cat"), 3}).chopped(1);
        prepareLog(first + second + torn);
        {
            auto box = open();
            EXPECT_EQ(box->length(), 2);
            EXPECT_EQ(tallyAt(*box, QStringLiteral("b")).count, 2);
            // Opening has already shortened the file itself. Without that, the next append would
            // land behind the torn bytes and a later replay would stop before reaching it.
            EXPECT_EQ(readFile(files.frameLog), first + second);
            box->putRecord(QStringLiteral("d"), Tally{QStringLiteral("dog"), 4}); // appended where the tail was
        }
        EXPECT_EQ(readFile(files.frameLog), first + second + frame(QStringLiteral("d"), {QStringLiteral("dog"), 4}));
        EXPECT_EQ(open()->length(), 3);
    }

    TEST_F(BoxFileTest, ABadChecksumInTheMiddleEndsTheReplayThere)
    {
        const QByteArray first = frame(QStringLiteral("a"), {QStringLiteral("ant"), 1});
        QByteArray damaged = frame(QStringLiteral("b"), {QStringLiteral("bee"), 2});
        // Byte 10 lies in the length of the label text: 4 length bytes, 3 key bytes, the record's
        // type byte and the text's type byte come before it at 0 to 8. The frame's own length
        // stays correct, so only the checksum can reveal the damage.
        damaged[10] = char(damaged[10] ^ 0x20); // a flipped bit inside the value
        const QByteArray after = frame(QStringLiteral("c"), {QStringLiteral("cat"), 3});
        prepareLog(first + damaged + after);
        auto box = open();
        EXPECT_EQ(box->length(), 1);
        EXPECT_TRUE(box->containsKey(QStringLiteral("a")));
        EXPECT_FALSE(box->containsKey(QStringLiteral("c")));
        // The intact frame for c is cut off together with the damaged one, since the file is
        // shortened to the good prefix.
        EXPECT_EQ(readFile(files.frameLog), first);
    }

    TEST_F(BoxFileTest, AnUndecodableFrameWithAValidChecksumFailsTheOpeningAndKeepsTheFile)
    {
        // a valid frame whose key kind byte is 2
        QByteArray body = QByteArray::fromHex("0d000000"
                                              "02016b"
                                              "0301");
        // With a matching checksum the frame counts as written on purpose and not torn, so opening
        // must fail instead of cutting it off. Cutting here would destroy data that is merely not
        // understood.
        const quint32 crc = frameChecksum(body);
        body.append(reinterpret_cast<const char*>(&crc), 4);
        const QByteArray log = frame(QStringLiteral("a"), {QStringLiteral("ant"), 1}) + body;
        prepareLog(log);
        try {
            open();
            FAIL() << "the box opened";
        } catch (const BoxStoreError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Unsupported key type. Frame might be corrupted."));
        }
        EXPECT_EQ(readFile(files.frameLog), log);
        EXPECT_FALSE(QFile::exists(files.lock)); // released again

        // The same rule for a value: 0x7f stands for record type 127 - 32 = 95, which has no
        // adapter. The length is 4 + 3 + 1 + 4 = 12 = 0x0c.
        QByteArray unknownType = QByteArray::fromHex("0c000000"
                                                     "01016b"
                                                     "7f");
        const quint32 crc2 = frameChecksum(unknownType);
        unknownType.append(reinterpret_cast<const char*>(&crc2), 4);
        prepareLog(unknownType);
        EXPECT_THROW(open(), BoxStoreError);
    }

    TEST_F(BoxFileTest, SixtyOneSavesOfOneKeyLeaveSixtyDeadFramesAndTheNextSaveCompacts)
    {
        auto box = open();
        box->putRecord(QStringLiteral("other"), Tally{QStringLiteral("kept"), 0});
        for (int i = 1; i <= 61; ++i) {
            box->putRecord(QStringLiteral("key"), Tally{QStringLiteral("name"), i});
        }
        // One size fits all these frames because the label stays the same and an integer takes 8
        // bytes whatever its value.
        const qint64 frameSize = frame(QStringLiteral("key"), {QStringLiteral("name"), 1}).size();
        const QByteArray other = frame(QStringLiteral("other"), {QStringLiteral("kept"), 0});
        // The first save of the key replaces nothing, so 61 saves leave 60 dead frames. Against 2
        // live keys that share is huge, yet no compaction happens: the count has to exceed 60 as
        // well.
        EXPECT_EQ(box->deadEntries(), 60);
        EXPECT_EQ(QFileInfo(files.frameLog).size(), other.size() + 61 * frameSize);

        // This save makes the 61st dead frame, passes both limits and compacts before it returns,
        // so the count is already back at 0.
        box->putRecord(QStringLiteral("key"), Tally{QStringLiteral("name"), 62});
        EXPECT_EQ(box->deadEntries(), 0);
        EXPECT_FALSE(QFile::exists(files.compactionCopy));
        // exactly the live frames, in the order they were written
        EXPECT_EQ(readFile(files.frameLog), other + frame(QStringLiteral("key"), {QStringLiteral("name"), 62}));

        // the box goes on working at the recomputed offsets
        box->putRecord(QStringLiteral("key"), Tally{QStringLiteral("name"), 63});
        box->close();
        auto again = open();
        EXPECT_EQ(again->length(), 2);
        EXPECT_EQ(tallyAt(*again, QStringLiteral("key")).count, 63);
        // Only the frame for 62 is dead, replaced by 63 after the compaction. Had the append used
        // an offset from the old log, the reopened box would not find both keys.
        EXPECT_EQ(again->deadEntries(), 1);
    }

    TEST_F(BoxFileTest, CompactionWaitsForTheDeadShareToPassFifteenPercent)
    {
        auto box = open();
        // 500 live keys: 61 dead entries are only 12 % of them
        for (int i = 0; i < 500; ++i) {
            box->putRecord(QString::number(i), Tally{QString(), i});
        }
        for (int i = 0; i < 61; ++i) {
            box->putRecord(QString::number(i), Tally{QStringLiteral("x"), i});
        }
        // The count is above 60 here, but 61 / 500 = 0.122, so the share alone holds the
        // compaction back.
        EXPECT_EQ(box->deadEntries(), 61);
        for (int i = 61; i < 75; ++i) {
            box->putRecord(QString::number(i), Tally{QStringLiteral("x"), i});
        }
        EXPECT_EQ(box->deadEntries(), 75); // 75 / 500 = 0.15 is not above
        // Now 76 / 500 = 0.152 is above the limit and the log is compacted.
        box->putRecord(QStringLiteral("75"), Tally{QStringLiteral("x"), 75});
        EXPECT_EQ(box->deadEntries(), 0);
        EXPECT_EQ(box->length(), 500);
        box->close();
        auto again = open();
        EXPECT_EQ(again->length(), 500);
        // Key 70 was among the replaced ones and must show its new label, while key 80 was never
        // replaced and keeps its empty one. Together they show that the compaction copied the
        // latest frame of each.
        EXPECT_EQ(tallyAt(*again, QStringLiteral("70")).label, QStringLiteral("x"));
        EXPECT_EQ(tallyAt(*again, QStringLiteral("80")).label, QString());
    }

    TEST_F(BoxFileTest, CompactionOfAShortenedLogFailsAndLeavesTheLogAlone)
    {
        auto box = open();
        box->putRecord(QStringLiteral("a"), Tally{QStringLiteral("ant"), 1});
        box->putRecord(QStringLiteral("b"), Tally{QStringLiteral("bee"), 2});
        const QByteArray before = readFile(files.frameLog);
        // The box still believes that the frame for b has its full length, so copying it runs out
        // of bytes two short of the end.
        QFile::resize(files.frameLog, before.size() - 2); // cut behind the box's back
        try {
            box->compact();
            FAIL() << "compacted";
        } catch (const BoxStoreError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Could not compact box: Unexpected EOF."));
        }
        // A failed compaction removes its half-written copy and does not touch the log, not even
        // to repair the cut.
        EXPECT_FALSE(QFile::exists(files.compactionCopy));
        EXPECT_EQ(readFile(files.frameLog), before.chopped(2));
    }

    TEST_F(BoxFileTest, SettlingPicksTheFinishedCompactionCopyOrDropsAnUnfinishedOne)
    {
        const QByteArray copy = frame(QStringLiteral("a"), {QStringLiteral("from copy"), 1});
        const QByteArray log = frame(QStringLiteral("a"), {QStringLiteral("from log"), 2});

        // interrupted after the log was removed: the copy becomes the log
        ASSERT_TRUE(QDir().mkpath(home()));
        // With no log present the copy must be the finished one, because the log is only given up
        // once the copy is complete.
        writeFile(files.compactionCopy, copy);
        {
            auto box = open();
            EXPECT_EQ(tallyAt(*box, QStringLiteral("a")).label, QStringLiteral("from copy"));
        }
        EXPECT_EQ(readFile(files.frameLog), copy);
        EXPECT_FALSE(QFile::exists(files.compactionCopy));

        // interrupted while writing the copy: the log stays, the copy goes
        writeFile(files.frameLog, log);
        // As long as the log exists it is the one to trust, since the copy may have been
        // interrupted at any byte. Here only 5 bytes of it were written.
        writeFile(files.compactionCopy, copy.left(5));
        auto box = open();
        EXPECT_EQ(tallyAt(*box, QStringLiteral("a")).label, QStringLiteral("from log"));
        EXPECT_FALSE(QFile::exists(files.compactionCopy));
    }

    TEST_F(BoxFileTest, CompactionPutsTheCopyOnDiskBeforeItReplacesTheLogAndFlushesTheFolderAfter)
    {
        auto sync = std::make_shared<korvane::test::RecordingFileSync>();
        auto box = Box::open(home(), QStringLiteral("Tallies"), registry, sync);
        // 62 saves of one key: the 61st dead frame passes the limit and compacts
        for (int i = 0; i < 62; ++i) {
            box->putRecord(QStringLiteral("a"), Tally{QStringLiteral("ant"), i});
        }
        EXPECT_EQ(box->deadEntries(), 0);
        EXPECT_EQ(sync->steps,
            QStringList({QStringLiteral("flushFile tallies.hivec"),
                QStringLiteral("replaceFile tallies.hivec tallies.hive"), QStringLiteral("flushFolder ") + home()}));
        // what was flushed is the whole new log
        EXPECT_EQ(sync->flushedContent, frame(QStringLiteral("a"), {QStringLiteral("ant"), 61}));
        EXPECT_EQ(readFile(files.frameLog), sync->flushedContent);
    }

    TEST_F(BoxFileTest, ACompactionWhoseCopyCannotReachTheDiskLeavesTheLogAsItWas)
    {
        // The second field tells whether the new log is in place despite the failure. It decides
        // whether compact() throws, what the dead count is and whether the log has to be
        // unchanged.
        const struct {
            const char* failing;
            bool compacted;
        } cases[] = {
            {"flushFile", false},
            {"replaceFile", false},
            // the new log is whole and in place: only its folder entry may not be on disk yet
            {"flushFolder", true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.failing);
            // Every case starts from an empty folder. The boxes of the previous round are gone by
            // then, as they were local to the loop body.
            QDir(home()).removeRecursively();
            auto sync = std::make_shared<korvane::test::RecordingFileSync>();
            auto box = Box::open(home(), QStringLiteral("Tallies"), registry, sync);
            box->putRecord(QStringLiteral("a"), Tally{QStringLiteral("ant"), 1});
            box->putRecord(QStringLiteral("a"), Tally{QStringLiteral("ant"), 2});
            box->putRecord(QStringLiteral("b"), Tally{QStringLiteral("bee"), 3});
            const QByteArray before = readFile(files.frameLog);
            // Set only after the three writes, so that the failure hits nothing but the compaction
            // asked for below.
            sync->failing = QString::fromLatin1(c.failing);
            bool thrown = false;
            try {
                box->compact();
            } catch (const BoxStoreError& error) {
                thrown = true;
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("Could not compact box: ")))
                    << error.message().toStdString();
            }
            EXPECT_EQ(thrown, !c.compacted);
            EXPECT_FALSE(QFile::exists(files.compactionCopy));
            // The replaced first frame for a is the single dead one. It must still be counted when
            // the old log stays, or later compactions would be decided on a wrong number.
            EXPECT_EQ(box->deadEntries(), c.compacted ? 0 : 1);
            if (!c.compacted) {
                EXPECT_EQ(readFile(files.frameLog), before);
            }
            // the box goes on: a later write lands and everything reads back after reopening
            box->putRecord(QStringLiteral("c"), Tally{QStringLiteral("cat"), 4});
            box->close();
            // Three keys prove that the write after the failure went to the log now in use, at the
            // right offset.
            auto again = open();
            EXPECT_EQ(again->length(), 3);
            EXPECT_EQ(tallyAt(*again, QStringLiteral("a")).count, 2);
            EXPECT_EQ(tallyAt(*again, QStringLiteral("c")).label, QStringLiteral("cat"));
        }
    }

#ifndef _WIN32 // file-size limits and fork() are POSIX facilities
    // Lets the process write files no larger than the given size, so that the next write fails.
    class FileSizeLimit {
    public:
        explicit FileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &m_saved);
            // The default action of SIGXFSZ ends the process. It is ignored before the limit is
            // lowered, so a write past the limit returns an error instead.
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited = m_saved;
            // Only the soft limit is lowered. An ordinary process may raise it again up to the
            // hard limit, which the destructor depends on.
            limited.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        ~FileSizeLimit()
        {
            // The limit is lifted before the signal handler returns, so no write can meet the old
            // handler while the limit still applies.
            setrlimit(RLIMIT_FSIZE, &m_saved);
            std::signal(SIGXFSZ, m_oldHandler);
        }

    private:
        rlimit m_saved{};
        void (*m_oldHandler)(int) = nullptr;
    };

    TEST_F(BoxFileTest, AFailedAppendLeavesTheIndexAndTheFileAsTheyWere)
    {
        auto box = open();
        box->putRecord(QStringLiteral("a"), Tally{QStringLiteral("old"), 1});
        const QByteArray before = readFile(files.frameLog);
        {
            // Ten spare bytes let an append begin but not finish, as either new frame is longer
            // than that. The limit applies to the whole process, so it is kept to this block.
            FileSizeLimit limit(static_cast<rlim_t>(before.size() + 10));
            EXPECT_THROW(
                box->putRecord(QStringLiteral("a"), Tally{QStringLiteral("a longer new label"), 2}), BoxStoreError);
            EXPECT_THROW(
                box->putRecord(QStringLiteral("new"), Tally{QStringLiteral("a longer new label"), 3}), BoxStoreError);
        }
        EXPECT_EQ(tallyAt(*box, QStringLiteral("a")), (Tally{QStringLiteral("old"), 1}));
        EXPECT_FALSE(box->containsKey(QStringLiteral("new")));
        EXPECT_EQ(box->length(), 1);
        EXPECT_EQ(box->deadEntries(), 0);
        // Bytes of a partly written frame must be cut off again, otherwise the next frame would
        // follow garbage and be lost on replay.
        EXPECT_EQ(readFile(files.frameLog), before);

        // and the next write lands right after the last good frame
        box->putRecord(QStringLiteral("b"), Tally{QStringLiteral("bee"), 2});
        box->close();
        EXPECT_EQ(open()->length(), 2);
    }
#endif

    TEST_F(BoxFileTest, TheStoreGivesTheOpenBoxAgainAndRefusesDuplicateTypes)
    {
        BoxStore store(home());
        store.registerAdapter(std::make_shared<TallyAdapter>());
        EXPECT_THROW(store.registerAdapter(std::make_shared<TallyAdapter>()), BoxStoreError);
        // Marker is a different type, so this refusal is about the number 7, already taken by the
        // tally adapter. The next line goes one past the largest number allowed.
        EXPECT_THROW(store.registerAdapter(std::make_shared<test::MarkerAdapter>(7)), BoxStoreError);
        EXPECT_THROW(store.registerAdapter(std::make_shared<test::MarkerAdapter>(maxRecordTypeId + 1)), BoxStoreError);
        auto first = store.openBox(QStringLiteral("Tallies"));
        // Names that differ only in case lead to the same files, so the store must hand out the
        // box it already has; opening those files again would run into the lock.
        EXPECT_EQ(store.openBox(QStringLiteral("tallies")), first);
        EXPECT_THROW(BoxStore{QString()}, BoxStoreError);
    }

    TEST_F(BoxFileTest, ASecondOpenOfTheSameFilesIsRefusedWhileTheFirstHoldsTheLock)
    {
        auto first = open();
        EXPECT_THROW(open(), BoxLockedError);
        // Closing is enough to free the lock, even though the pointer is still held.
        first->close();
        EXPECT_NO_THROW(open());
    }

#ifndef _WIN32
    TEST_F(BoxFileTest, TheLockHeldByAnotherProcessRefusesTheOpeningAndTouchesNothing)
    {
        prepareLog(frame(QStringLiteral("a"), {QStringLiteral("ant"), 1}));
        // Through the first pipe the child reports that it holds the box. The second carries no
        // data: the child waits on it until the parent closes the writing end.
        int ready[2];
        int release[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(release), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            // The child must drop its own copy of the writing end, or its read below would never
            // see the end of the pipe.
            close(release[1]);
            // Stays x if the opening throws, so the parent can tell a child that failed from one
            // that holds the lock.
            char signal = 'x';
            std::shared_ptr<Box> box; // open until the parent closes its end of the pipe
            try {
                box = Box::open(home(), QStringLiteral("Tallies"), registry);
                signal = 'L';
            } catch (...) {
            }
            if (write(ready[1], &signal, 1) != 1) {
                _exit(2);
            }
            char byte;
            while (read(release[0], &byte, 1) > 0) {}
            // Leaves without running destructors, so the child neither removes the temporary
            // folder it shares with the parent nor closes the box. The system frees the lock, and
            // the lock file remains.
            _exit(0);
        }
        // With the parent's copy closed, the read below ends with 0 if the child dies without
        // reporting, instead of waiting forever.
        close(ready[1]);
        close(release[0]);
        char signal = 0;
        ASSERT_EQ(read(ready[0], &signal, 1), 1);
        ASSERT_EQ(signal, 'L');
        const QByteArray lockBefore = readFile(files.lock);
        try {
            open();
            ADD_FAILURE() << "opened while another process holds the box";
        } catch (const BoxLockedError& error) {
            EXPECT_EQ(error.lockFilePath(), files.lock);
            EXPECT_TRUE(error.message().contains(QStringLiteral("another process")));
        }
        EXPECT_TRUE(QFile::exists(files.lock));
        // The refused opening must not have rewritten or removed the file that belongs to the
        // other process.
        EXPECT_EQ(readFile(files.lock), lockBefore);
        close(release[1]);
        int status = 0;
        // Waiting for the end of the child makes sure that its lock is gone before the box is
        // opened again below.
        waitpid(child, &status, 0);
        close(ready[0]);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(open()->length(), 1); // free again once the other process ended
    }
#endif

} // namespace
} // namespace korvane::boxstore
