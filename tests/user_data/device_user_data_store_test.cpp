// The device names over a real box: start-up, data source, repository, state machine.
#include "app/common/errors/error_handlers.h"
#include "app/features/device_user_data/data/device_user_data_adapter.h"
#include "app/features/device_user_data/data/device_user_data_repository.h"
#include "app/features/device_user_data/data/local_storage_loader.h"
#include "app/features/device_user_data/domain/device_user_data_failure.h"
#include "app/features/device_user_data/presentation/device_user_data_bloc.h"
#include "app/features/device_user_data/presentation/device_user_data_bloc_adapter.h"
#include "app/features/device_user_data/data/hive_service.h"
#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_frame.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace korvane {
namespace {

    using test::runTask;
    using test::spinUntil;

    // Where key lists are compared, this key is saved before porch and also sorts before it ('1'
    // comes before 'A' at the first differing character), so those expectations fit both save
    // order and key order. Keep both relations if the addresses change.
    const QString kitchen = QStringLiteral("C8:FD:19:01:02:03");
    const QString porch = QStringLiteral("C8:FD:19:0A:0B:0C");

    // A file that can't be opened gives an empty array, the same as an empty file, so compare the
    // result with non-empty bytes for a missing file to show up as a failure.
    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // temporary folder and an empty store.
    class DeviceUserDataStoreTest : public ::testing::Test {
    protected:
        // QTemporaryDir makes its own directory but not this subfolder. Start-up creates it; a
        // test that writes files before calling init() has to create it first.
        QString folder() const { return dir.path() + QStringLiteral("/Documents"); }
        // The file name is the box name "DeviceLocalData" in lower case, which matters on a
        // case-sensitive file system.
        QString logPath() const { return folder() + QStringLiteral("/devicelocaldata.hive"); }

        // Runs the start-up coroutine to its end and lets its exceptions through to the caller.
        // The store stays open while the returned instance has an owner, so a second call over the
        // same folder throws until the first instance is gone.
        std::shared_ptr<HiveInstance> init() { return runTask(HiveService::init(folder())); }

        // the whole stack as start-up registers it
        struct Stack {
            std::shared_ptr<HiveInstance> hive;
            std::shared_ptr<DeviceUserDataRepository> repository;
            std::shared_ptr<DeviceUserDataBloc> bloc;
        };
        // The loader shares ownership of the instance, so resetting `hive` alone does not close
        // the store. Let the whole Stack go out of scope before building another one in the same
        // test.
        Stack stack()
        {
            Stack s;
            s.hive = init();
            s.repository = std::make_shared<DeviceUserDataRepository>(std::make_shared<LocalStorageLoader>(s.hive));
            s.bloc = std::make_shared<DeviceUserDataBloc>(s.repository);
            return s;
        }

        // Sends an event and collects the states it leads to, up to the first final one.
        static std::vector<DeviceUserDataState> statesOf(DeviceUserDataBloc& bloc, DeviceUserDataEvent event)
        {
            std::vector<DeviceUserDataState> states;
            // Listening starts before the event is added, so the first Updating state is not
            // missed. `states` is declared ahead of the subscription and therefore outlives it.
            auto subscription = bloc.listen([&](const DeviceUserDataState& state) { states.push_back(state); });
            bloc.add(std::move(event));
            // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a
            // timeout the states collected so far are returned, and callers check their number
            // before indexing. The emptiness test comes first since back() on an empty vector is
            // undefined.
            EXPECT_TRUE(spinUntil(
                [&] { return !states.empty() && !std::holds_alternative<DeviceUserDataUpdating>(states.back()); }));
            return states;
        }

        QTemporaryDir dir;
    };

    TEST_F(DeviceUserDataStoreTest, StartUpCreatesTheBoxFilesInTheDocumentsFolder)
    {
        auto hive = init();
        EXPECT_EQ(hive->box().name(), QStringLiteral("DeviceLocalData"));
        EXPECT_TRUE(QFile::exists(logPath()));
        EXPECT_EQ(readFile(folder() + QStringLiteral("/devicelocaldata.lock")), QByteArray(R"({"isolated":false})"));
        EXPECT_EQ(hive->box().length(), 0);
    }

    TEST_F(DeviceUserDataStoreTest, ASecondInstanceFailsStartUpNamingTheOtherInstance)
    {
        // The instance has to be held in a variable: as a discarded temporary it would be
        // destroyed at once and the second start-up would succeed.
        auto first = init();
        try {
            init();
            FAIL() << "opened the store twice";
        } catch (const AnotherInstanceRunningException& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("Another running instance of KORVANE")));
            // The message shows the folder with the platform's separators, so the expected path is
            // converted in the same way.
            EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(folder())));
        }
        first.reset(); // the first instance ends
        EXPECT_NO_THROW(init());
    }

    TEST_F(DeviceUserDataStoreTest, SavesReplaceTheRecordOfTheirKeyAndSurviveARestart)
    {
        {
            // The inner block ends the first stack, which closes the store; the stack built after
            // it has to read everything back from the file.
            auto s = stack();
            runTask(s.repository->saveDeviceUserData({QStringLiteral("Kitchen"), false, kitchen}));
            runTask(s.repository->saveDeviceUserData({QStringLiteral("Porch"), true, porch}));
            const DeviceUserDataMap map
                = runTask(s.repository->saveDeviceUserData({QStringLiteral("Oven"), false, kitchen}));
            EXPECT_EQ(map.size(), 2);
            EXPECT_EQ(map.value(kitchen).localDeviceName, QStringLiteral("Oven"));
            // Three saves under two keys: the box holds two live records, and the replaced
            // "Kitchen" record is counted as one dead entry.
            EXPECT_EQ(s.hive->box().deadEntries(), 1);
        }
        auto s = stack();
        const DeviceUserDataMap map = runTask(s.repository->loadDeviceUserData());
        EXPECT_EQ(map.keys(), (QStringList{kitchen, porch}));
        EXPECT_EQ(map.value(kitchen), (DeviceUserData{QStringLiteral("Oven"), false, kitchen}));
        EXPECT_EQ(map.value(porch), (DeviceUserData{QStringLiteral("Porch"), true, porch}));
    }

    TEST_F(DeviceUserDataStoreTest, FindLooksAtTheCacheOfTheLastLoadOnly)
    {
        {
            auto s = stack();
            runTask(s.repository->saveDeviceUserData({QStringLiteral("Kitchen"), false, kitchen}));
        }
        auto s = stack();
        // The record is already in the box, but this repository is new and its cache is empty.
        // Finding a device neither reads the box nor starts a load.
        EXPECT_FALSE(s.repository->findDeviceUserData(DeviceKey{kitchen}).has_value()); // not loaded yet
        runTask(s.repository->loadDeviceUserData());
        EXPECT_EQ(s.repository->findDeviceUserData(DeviceKey{kitchen})->localDeviceName, QStringLiteral("Kitchen"));
        EXPECT_FALSE(s.repository->findDeviceUserData(DeviceKey{porch}).has_value());
    }

    TEST_F(DeviceUserDataStoreTest, ARecordThatCannotBeReadFailsStartUp)
    {
        // an intact frame whose record ends after the field count
        QByteArray frame = QByteArray::fromHex("0d000000"
                                               "010141"
                                               "2103");
        // The checksum covers the nine bytes above and must be taken before it is appended. It has
        // to match, or the test would meet a damaged frame instead of an unreadable record. With
        // its four bytes the frame is 13 long, the 0d it begins with, so a change of length must
        // change that byte too.
        const quint32 crc = boxstore::frameChecksum(frame);
        frame.append(reinterpret_cast<const char*>(&crc), 4);
        // init() has not run in this test, so nothing has created the folder yet.
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(frame);
        // QFile buffers writes; closing puts the bytes on disk before start-up reads them.
        file.close();
        try {
            init();
            FAIL() << "started";
        } catch (const boxstore::BoxStoreError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Not enough bytes available."));
        }
        // The failed start-up must leave the file byte for byte as it was, neither cut short nor
        // emptied.
        EXPECT_EQ(readFile(logPath()), frame);
    }

    TEST_F(DeviceUserDataStoreTest, LoadGivesEveryKeyAsChanged)
    {
        auto s = stack();
        runTask(s.repository->saveDeviceUserData({QStringLiteral("Kitchen"), false, kitchen}));
        // A record without a name is still a record: its key appears among the changed ones and
        // its name comes back as nullopt.
        runTask(s.repository->saveDeviceUserData({std::nullopt, false, porch}));
        // Saving directly through the repository does not move the state machine, which leaves its
        // first state when it gets an event.
        EXPECT_TRUE(s.bloc->is<DeviceUserDataNotLoaded>());
        const auto states = statesOf(*s.bloc, LoadDeviceUserData{});
        // ASSERT, because the lines below index the vector.
        ASSERT_EQ(states.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<DeviceUserDataUpdating>(states[0]));
        const auto& updated = std::get<DeviceUserDataUpdated>(states[1]);
        EXPECT_EQ(updated.changedKeys, (QStringList{kitchen, porch}));
        EXPECT_EQ(updated.userData.value(porch).localDeviceName, std::nullopt);
    }

    TEST_F(DeviceUserDataStoreTest, UpdateGivesTheWholeStoreButOnlyTheSavedKeyAsChanged)
    {
        auto s = stack();
        runTask(s.repository->saveDeviceUserData({QStringLiteral("Porch"), false, porch}));
        const auto states = statesOf(*s.bloc, UpdateDeviceUserData{{QStringLiteral("Kitchen"), false, kitchen}});
        ASSERT_EQ(states.size(), 2u);
        const auto& updated = std::get<DeviceUserDataUpdated>(states[1]);
        EXPECT_EQ(updated.userData.size(), 2);
        EXPECT_EQ(updated.changedKeys, QStringList{kitchen});
        // The test never asks for a load, so this also shows that an update refreshes the cache
        // that find reads.
        EXPECT_EQ(s.repository->findDeviceUserData(DeviceKey{kitchen})->localDeviceName, QStringLiteral("Kitchen"));
    }

#ifndef _WIN32 // file-size limits and fork() are POSIX facilities
    // Lets the process write files no larger than the given size, so that the next write fails.
    class FileSizeLimit {
    public:
        // Lowers the soft limit and keeps the hard one, since an unprivileged process can raise
        // the soft limit again but not the hard one. SIGXFSZ is ignored first: its default action
        // ends the process, while an ignored signal makes the write fail with an error. The limit
        // holds for the whole process, so keep the object's scope short.
        explicit FileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &m_saved);
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited = m_saved;
            limited.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        // Undoes the steps in reverse: the limit is lifted before the signal gets its old handler
        // back, so no write can meet the limit with the default action in force.
        ~FileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &m_saved);
            std::signal(SIGXFSZ, m_oldHandler);
        }

    private:
        rlimit m_saved{};
        void (*m_oldHandler)(int) = nullptr;
    };

    TEST_F(DeviceUserDataStoreTest, AFailedSaveEndsInTheErrorStateAndIsReportedWithNothingLost)
    {
        auto s = stack();
        runTask(s.repository->saveDeviceUserData({QStringLiteral("Kitchen"), false, kitchen}));
        std::vector<QString> logged;
        // The handler is shared by the whole process and this writer refers to a local vector. It
        // is replaced before the first ASSERT below, whose early return would otherwise leave it
        // pointing at a destroyed vector.
        FailureHandler::instance().setLogWriter([&](const QString& text, TimePoint) { logged.push_back(text); });
        std::vector<DeviceUserDataState> states;
        {
            // Leaves room for four more bytes. A frame takes eight for its length and checksum
            // alone, so the append can't fit: with a 60-byte file the limit is 64 and even the
            // smallest frame would need 68.
            FileSizeLimit limit(static_cast<rlim_t>(QFileInfo(logPath()).size() + 4));
            states = statesOf(*s.bloc, UpdateDeviceUserData{{QStringLiteral("Oven"), false, kitchen}});
        }
        FailureHandler::instance().setLogWriter(prettyLogWriter(lcFailures()));
        ASSERT_EQ(states.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<DeviceUserDataUpdateError>(states[1]));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_TRUE(logged[0].startsWith(QStringLiteral("DeviceUserDataFailure: \n"))) << logged[0].toStdString();

        const DeviceUserDataMap map = runTask(s.repository->loadDeviceUserData());
        // The name from before the failed save is still there, not "Oven".
        EXPECT_EQ(map.value(kitchen).localDeviceName, QStringLiteral("Kitchen"));
    }
#endif

    class FailingRepository : public IDeviceUserDataRepository {
    public:
        QCoro::Task<DeviceUserDataMap> loadDeviceUserData() override
        {
            // The co_return after the throw is unreachable but makes this function a coroutine, so
            // the exception is kept in the task and reaches whoever awaits it. Without it the call
            // itself would throw.
            throw DeviceUserDataFailure();
            co_return {};
        }
        QCoro::Task<DeviceUserDataMap> saveDeviceUserData(DeviceUserData) override
        {
            throw DeviceUserDataFailure(QStringLiteral("disk gone"));
            co_return {};
        }
        std::optional<DeviceUserData> findDeviceUserData(const DeviceKey&) const override { return std::nullopt; }
    };

    TEST(DeviceUserDataBlocTest, FailuresOfEitherEventAreReportedAndEndInTheErrorState)
    {
        struct Case {
            const char* name;
            DeviceUserDataEvent event;
            QString logged;
        };
        // The load case throws a failure built without a text and expects the default message in
        // the log; the update case expects the text given to the failure, "disk gone", after the
        // same prefix.
        const Case cases[] = {
            {"load", LoadDeviceUserData{},
                QStringLiteral("DeviceUserDataFailure: \n") + DeviceUserDataFailure::defaultMessage},
            {"update", UpdateDeviceUserData{{std::nullopt, false, kitchen}},
                QStringLiteral("DeviceUserDataFailure: \ndisk gone")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A new state machine per case, so the error state left by the previous case can't
            // satisfy the wait below.
            auto bloc = std::make_shared<DeviceUserDataBloc>(std::make_shared<FailingRepository>());
            std::vector<QString> logged;
            FailureHandler::instance().setLogWriter([&](const QString& text, TimePoint) { logged.push_back(text); });
            bloc->add(c.event);
            EXPECT_TRUE(spinUntil([&] { return bloc->is<DeviceUserDataUpdateError>(); }));
            // Closing is awaited while the capturing writer is still installed, so a report made
            // up to that point still lands in `logged`.
            runTask(bloc->close());
            FailureHandler::instance().setLogWriter(prettyLogWriter(lcFailures()));
            // Comparing whole vectors also fails on a second report of the same failure.
            EXPECT_EQ(logged, std::vector<QString>{c.logged});
        }
    }

    TEST_F(DeviceUserDataStoreTest, TheViewAdapterShowsNamesOnlyWhenLoadedAndKeepsTheFlagOnRename)
    {
        auto s = stack();
        runTask(s.repository->saveDeviceUserData({QStringLiteral("Porch"), true, porch}));
        DeviceUserDataBlocAdapter adapter(s.bloc);
        std::vector<QStringList> changed;
        // Connected before the load, so `changed` counts from the first signal: load 1, rename 2,
        // removal 3, new record 4.
        QObject::connect(&adapter, &DeviceUserDataBlocAdapter::devicesChanged,
            [&](const QStringList& keys) { changed.push_back(keys); });
        EXPECT_EQ(adapter.state(), QStringLiteral("DeviceUserDataNotLoaded"));
        EXPECT_TRUE(adapter.localDeviceName(porch).isNull());

        adapter.load();
        ASSERT_TRUE(spinUntil([&] { return adapter.state() == QStringLiteral("DeviceUserDataUpdated"); }));
        EXPECT_EQ(adapter.localDeviceNames(), (QVariantMap{{porch, QStringLiteral("Porch")}}));
        EXPECT_EQ(adapter.localDeviceName(porch).toString(), QStringLiteral("Porch"));

        adapter.update(porch, QStringLiteral("Back door"));
        // Waits for the signal count because the state is already DeviceUserDataUpdated from the
        // load, and a wait on the state could end before the rename is done.
        ASSERT_TRUE(spinUntil([&] { return changed.size() == 2; }));
        EXPECT_EQ(changed.at(1), QStringList{porch});
        // update() passes just a key and a name; the flag stays true because it is taken over from
        // the existing record.
        EXPECT_EQ(s.repository->findDeviceUserData(DeviceKey{porch}),
            (DeviceUserData{QStringLiteral("Back door"), true, porch}));

        adapter.update(porch, QString()); // an empty name removes it
        ASSERT_TRUE(spinUntil([&] { return changed.size() == 3; }));
        EXPECT_TRUE(adapter.localDeviceName(porch).isNull());
        // Removing the name keeps the record and its flag; the name alone becomes nullopt.
        EXPECT_EQ(s.repository->findDeviceUserData(DeviceKey{porch}), (DeviceUserData{std::nullopt, true, porch}));

        adapter.update(kitchen, QStringLiteral("Kitchen")); // a new record
        ASSERT_TRUE(spinUntil([&] { return changed.size() == 4; }));
        // With no earlier record to take the flag from, it starts as false.
        EXPECT_EQ(s.repository->findDeviceUserData(DeviceKey{kitchen}),
            (DeviceUserData{QStringLiteral("Kitchen"), false, kitchen}));
    }

    TEST_F(DeviceUserDataStoreTest, TheViewAdapterClosesTheMachineWhenItGoes)
    {
        auto s = stack();
        auto adapter = std::make_unique<DeviceUserDataBlocAdapter>(s.bloc);
        adapter->load();
        // Waits until the load has finished, so that no event is under way when the adapter goes.
        ASSERT_TRUE(spinUntil([&] { return s.bloc->is<DeviceUserDataUpdated>(); }));
        adapter.reset();
        // The stack still shares ownership of the state machine, so it is the adapter's
        // destruction that closes it, not the loss of its last owner.
        EXPECT_TRUE(s.bloc->isClosed());
        s.bloc->add(LoadDeviceUserData{}); // ignored
        EXPECT_TRUE(s.bloc->is<DeviceUserDataUpdated>());
    }

} // namespace
} // namespace korvane
