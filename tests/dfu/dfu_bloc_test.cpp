#include "app/features/dfu/domain/argument_error.h"
#include "app/features/dfu/domain/dfu_refused.h"
#include "app/features/dfu/presentation/dfu_bloc.h"
#include "app/ota_updater/general_exception.h"
#include "platform/file_picker/scripted_file_picker.h"
#include "tests/dfu/support/dfu_fixtures.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/gate.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

// A repository whose next update is scripted: it throws, or hands back a channel the test feeds.
class ScriptedDfuRepository final : public IDfuRepository {
public:
    std::function<void()> failure; // throws when set
    std::shared_ptr<DfuProgressChannel> channel = std::make_shared<DfuProgressChannel>();
    QStringList calls;
    // the update is being started (detection, checks) until the test opens it
    std::shared_ptr<Gate> starting;

    QCoro::Task<std::shared_ptr<DfuProgressChannel>> updateFirmware(QString filePath, QString remoteId) override
    {
        calls.append(filePath + QLatin1Char('@') + remoteId);
        if (starting) {
            const std::shared_ptr<Gate> gate = starting;
            co_await gate->pass();
        }
        if (failure)
            failure();
        std::shared_ptr<DfuProgressChannel> handed = channel; // a copy: the test keeps feeding its own
        co_return handed;
    }
};

struct Fixture {
    std::shared_ptr<ScriptedDfuRepository> repository = std::make_shared<ScriptedDfuRepository>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<DfuBloc> bloc;
    QList<DfuState> states;
    Subscription listening;
    QTemporaryDir files;

    explicit Fixture(std::shared_ptr<FirmwareFolder> folder = nullptr)
        : bloc(std::make_shared<DfuBloc>(repository, picker, std::move(folder), DfuBlocTimings{20ms}))
        , listening(bloc->listen([this](const DfuState& s) { states.append(s); }))
    {
    }

    void pick()
    {
        const int before = picker->pickCount();
        bloc->add(SelectDfuFile{});
        spinUntil([&] { return picker->pickCount() > before; }, 2s);
        QCoreApplication::processEvents();
    }

    // A file on disk as the picker gives it: a good image for a ".gbl" name (at least 40 bytes),
    // other bytes otherwise, or `bytes` when given.
    PickedFile file(const char* name, qint64 size = 2048, std::optional<QByteArray> bytes = std::nullopt)
    {
        const QString fileName = QString::fromLatin1(name);
        if (!bytes) {
            bytes
                = fileName.endsWith(QStringLiteral(".gbl"), Qt::CaseInsensitive) ? gblImage(size) : patternBytes(size);
        }
        const QString path = writeFile(files.filePath(fileName), *bytes);
        return PickedFile{path, fileName, bytes->size()};
    }

    // Starts an update of the picked file; gives once the repository was asked.
    void start()
    {
        bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("D4:3A:2C:B0:00:20")}});
        spinUntil([&] { return !repository->calls.isEmpty(); }, 2s);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(DfuBloc, PicksAreCheckedByTheirLastExtensionIgnoringCase)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"app.zip", true},
        {"IMAGE.GBL", true},
        {"v1.2.Zip", true},
        {"firmware", false},
        {"zip", true}, // no "." at all: the whole name is the extension
        {"image.gbl.txt", false},
        {"archive.", false},
        {".gbl", true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.picker->pushFile(f.file(c.name));
        f.pick();
        if (c.accepted) {
            EXPECT_EQ(f.states, (QList<DfuState>{DfuFileSelected{QString::fromLatin1(c.name), 2048}})) << c.name;
        } else {
            EXPECT_EQ(
                f.states, (QList<DfuState>{DfuFileSelectionFailed{DfuFileSelectionFailure::unsupported}, DfuStandby{}}))
                << c.name;
        }
    }
}

TEST(DfuBloc, ARefusedOrFailedPickKeepsTheEarlierChoiceAndACancelChangesNothing)
{
    Fixture f;
    f.picker->pushFile(f.file("first.gbl", 1000));
    f.pick();
    f.picker->pushFile(f.file("notes.txt"));
    f.pick();
    f.picker->pushFailure(QStringLiteral("dialog broke"));
    f.pick();
    f.picker->pushCancel();
    f.pick();
    const DfuState first = DfuFileSelected{QStringLiteral("first.gbl"), 1000};
    EXPECT_EQ(f.states,
        (QList<DfuState>{first, DfuFileSelectionFailed{DfuFileSelectionFailure::unsupported}, first,
            DfuFileSelectionFailed{DfuFileSelectionFailure::unreadable}, first}));
    ASSERT_TRUE(f.bloc->chosenFile().has_value());
    EXPECT_EQ(f.bloc->chosenFile()->path, f.files.filePath(QStringLiteral("first.gbl")));
}

TEST(DfuBloc, StartWithoutAFileAsksForOne)
{
    Fixture f;
    f.bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("AA")}});
    spinUntil([&] { return !f.states.isEmpty(); }, 2s);
    EXPECT_EQ(f.states, (QList<DfuState>{DfuFileNotFound{}}));
    EXPECT_TRUE(f.repository->calls.isEmpty());
}

TEST(DfuBloc, ReportsBecomeStatesUntilTheStreamEnds)
{
    struct Case {
        const char* name;
        QList<DFUProgress> reports;
        DfuState last;
    };
    const QList<Case> cases = {
        {"success", {{DFUState::uploading, 40, {}, std::nullopt}, {DFUState::completed, 100, {}, std::nullopt}},
            DfuSuccess{QStringLiteral("app.zip"), 2048}},
        {"Nordic failure without message",
            {{DFUState::uploading, 40, {}, std::nullopt}, {DFUState::failed, 40, {}, std::nullopt}},
            DfuprogressError{40, std::nullopt, std::nullopt}},
        {"Nordic failure with its reason",
            {{DFUState::uploading, 40, {}, std::nullopt}, {DFUState::failed, 40, {}, DfuFailureReason::bootloader}},
            DfuprogressError{40, std::nullopt, DfuFailureReason::bootloader}},
        {"OTA failure with its text",
            {{DFUState::uploading, 40, {}, std::nullopt},
                {DFUState::failed, 0, QStringLiteral("Exception: OTA DFU service missing"), std::nullopt}},
            DfuprogressError{0, QStringLiteral("Exception: OTA DFU service missing"), std::nullopt}},
        {"an idle report", {{DFUState::idle, 0, {}, std::nullopt}}, DfuStandby{}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.picker->pushFile(f.file("app.zip"));
        f.pick();
        f.states.clear();
        f.bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("D4:3A:2C:B0:00:20")}});
        spinUntil([&] { return !f.repository->calls.isEmpty(); }, 2s);
        QCoreApplication::processEvents();
        for (const DFUProgress& report : c.reports)
            f.repository->channel->publish(report);
        f.repository->channel->close();
        runTask(f.bloc->close(), 5s); // the handler ends with the stream
        EXPECT_EQ(f.repository->calls,
            QStringList{f.files.filePath(QStringLiteral("app.zip")) + QStringLiteral("@D4:3A:2C:B0:00:20")})
            << c.name;
        ASSERT_EQ(f.states.size(), c.reports.size() + 1) << c.name;
        EXPECT_EQ(f.states.first(), (DfuState{DfuProgresChanged{0, QStringLiteral("app.zip"), 2048}})) << c.name;
        if (c.reports.first().state == DFUState::uploading) {
            EXPECT_EQ(f.states.at(1), (DfuState{DfuProgresChanged{40, QStringLiteral("app.zip"), 2048}})) << c.name;
        }
        EXPECT_EQ(f.states.last(), c.last) << c.name;
    }
}

TEST(DfuBloc, ErrorsBeforeTheUpdateEndItAtZeroWithTheirMessageOrReason)
{
    struct Case {
        const char* name;
        std::function<void()> failure;
        DfuprogressError state;
    };
    const GblFault crc{GblProblem::crcMismatch};
    const QList<Case> cases = {
        {"argument error: its own message",
            [] { throw ArgumentError(QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip")); },
            {0, QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"), std::nullopt}},
        {"general exception: its text form",
            [] { throw GeneralException(QStringLiteral("Сервис DFU на устройстве не найден")); },
            {0, QStringLiteral("Exception: Сервис DFU на устройстве не найден"), std::nullopt}},
        {"a refusal with a message of its own: the message and the reason",
            [] {
                throw DfuRefused(DfuFailureReason::needsPackage, QStringLiteral("only .zip"), std::nullopt,
                    QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"));
            },
            {0, QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"),
                DfuFailureReason::needsPackage}},
        {"a refusal without: the reason alone",
            [] { throw DfuRefused(DfuFailureReason::needsImage, QStringLiteral("only .gbl")); },
            {0, std::nullopt, DfuFailureReason::needsImage}},
        {"an image refused: the reason and what is wrong with it",
            [crc] { throw DfuRefused(DfuFailureReason::invalidImage, QStringLiteral("bad"), crc); },
            {0, std::nullopt, DfuFailureReason::invalidImage, crc}},
        {"a device still being updated",
            [] { throw DfuRefused(DfuFailureReason::busy, QStringLiteral("still running")); },
            {0, std::nullopt, DfuFailureReason::busy}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.repository->failure = c.failure;
        f.picker->pushFile(f.file("image.gbl"));
        f.pick();
        f.bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("AA")}});
        spinUntil([&] { return f.bloc->is<DfuprogressError>(); }, 2s);
        EXPECT_EQ(f.bloc->state(), (DfuState{c.state})) << c.name;
    }
}

TEST(DfuBloc, ClosingDuringAnUpdateEndsTheHandlerAndDropsLaterReports)
{
    Fixture f;
    f.picker->pushFile(f.file("app.zip"));
    f.pick();
    f.bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("AA")}});
    spinUntil([&] { return !f.repository->calls.isEmpty(); }, 2s);
    runTask(f.bloc->close(), 5s); // the stream never closes: the handler still ends
    const qsizetype seen = f.states.size();
    f.repository->channel->publish(DFUProgress{DFUState::uploading, 50, {}, std::nullopt});
    EXPECT_EQ(f.states.size(), seen);
    // nobody follows the update any more: it is stopped
    EXPECT_TRUE(f.repository->channel->isStopRequested());
}

// Leaving the page stops its update: a running one at once, one still being started as soon as
// it has started; an update that is not stopped is left alone.
TEST(DfuBloc, AStopReachesTheUpdateAlsoWhileItIsBeingStarted)
{
    for (const bool whileStarting : {false, true}) {
        SCOPED_TRACE(whileStarting ? "while starting" : "while running");
        Fixture f;
        if (whileStarting)
            f.repository->starting = std::make_shared<Gate>();
        f.picker->pushFile(f.file("relay.gbl"));
        f.pick();
        f.start();
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.repository->channel->isStopRequested());
        f.bloc->add(StopDfuEvent{});
        QCoreApplication::processEvents();
        if (whileStarting) {
            EXPECT_FALSE(f.repository->channel->isStopRequested()) << "no update to stop yet";
            f.repository->starting->open();
        }
        EXPECT_TRUE(spinUntil([&] { return f.repository->channel->isStopRequested(); }, 2s));
        runTask(f.bloc->close(), 5s); // the handler ends: nothing is left running
    }
}

TEST(DfuBloc, TheRunningPartOfAPackageOfSeveralIsKept)
{
    Fixture f;
    f.picker->pushFile(f.file("full.zip"));
    f.pick();
    f.start();
    f.repository->channel->publish(DFUProgress{DFUState::uploading, 30, {}, std::nullopt, 1, 2});
    f.repository->channel->publish(DFUProgress{DFUState::uploading, 70, {}, std::nullopt, 2, 2});
    EXPECT_EQ(f.bloc->state(), (DfuState{DfuProgresChanged{70, QStringLiteral("full.zip"), 2048, 2, 2}}));
    runTask(f.bloc->close(), 5s); // the handler ends: nothing is left running
}

// A ".gbl" file is read and checked as its loader checks it when it is picked: a bad image is
// refused with what is wrong with it and the earlier choice stays; one that cannot be read is
// refused as unreadable.
TEST(DfuBloc, ABadOrUnreadableImageIsRefusedWhenPicked)
{
    Fixture f;
    f.picker->pushFile(f.file("good.zip"));
    f.pick();
    QByteArray damaged = gblImage(500);
    damaged[100] = char(damaged.at(100) ^ 0x01);
    f.picker->pushFile(f.file("damaged.gbl", 0, damaged));
    f.pick();
    f.picker->pushFile(PickedFile{f.files.filePath(QStringLiteral("gone.gbl")), QStringLiteral("gone.gbl"), 10});
    f.pick();
    const DfuState good = DfuFileSelected{QStringLiteral("good.zip"), 2048};
    EXPECT_EQ(f.states,
        (QList<DfuState>{good,
            DfuFileSelectionFailed{DfuFileSelectionFailure::invalidImage, GblFault{GblProblem::crcMismatch}}, good,
            DfuFileSelectionFailed{DfuFileSelectionFailure::unreadable}, good}));
}

// The file dialog opens in the folder of the last file picked (also a refused one), kept in the
// preferences for the next run; before any pick, and when that folder is gone, in the first
// folder given (the samples' folder on the simulated radio).
TEST(DfuBloc, TheFileDialogOpensInTheLastFolderUsed)
{
    QTemporaryDir samples;
    QTemporaryDir elsewhere;
    auto store = std::make_shared<FakePreferencesStore>();
    auto firstFolder = [&samples] { return samples.path(); };
    const QString notes = writeFile(elsewhere.filePath(QStringLiteral("notes.txt")), "notes");
    const QString folder = QDir(elsewhere.path()).absolutePath();
    {
        Fixture f(std::make_shared<FirmwareFolder>(cacheOver(store), firstFolder));
        f.picker->pushCancel();
        f.pick();
        EXPECT_EQ(f.picker->lastStartFolder(), samples.path());
        f.picker->pushFile(PickedFile{notes, QStringLiteral("notes.txt"), 5});
        f.pick();
        f.picker->pushCancel();
        f.pick();
        EXPECT_EQ(f.picker->lastStartFolder(), folder);
    }
    {
        // the next run
        Fixture f(std::make_shared<FirmwareFolder>(cacheOver(store), firstFolder));
        f.picker->pushCancel();
        f.pick();
        EXPECT_EQ(f.picker->lastStartFolder(), folder);
        ASSERT_TRUE(elsewhere.remove());
        f.picker->pushCancel();
        f.pick();
        EXPECT_EQ(f.picker->lastStartFolder(), samples.path()) << "the folder is gone";
    }
}
