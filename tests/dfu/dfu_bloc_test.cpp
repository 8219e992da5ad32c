#include "app/features/dfu/domain/argument_error.h"
#include "app/features/dfu/presentation/dfu_bloc.h"
#include "app/ota_updater/general_exception.h"
#include "platform/file_picker/scripted_file_picker.h"
#include "tests/support/run_task.h"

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

    QCoro::Task<std::shared_ptr<DfuProgressChannel>> updateFirmware(QString filePath, QString remoteId) override
    {
        calls.append(filePath + QLatin1Char('@') + remoteId);
        if (failure)
            failure();
        std::shared_ptr<DfuProgressChannel> handed = channel; // a copy: the test keeps feeding its own
        co_return handed;
    }
};

struct Fixture {
    std::shared_ptr<ScriptedDfuRepository> repository = std::make_shared<ScriptedDfuRepository>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<DfuBloc> bloc = std::make_shared<DfuBloc>(repository, picker, DfuBlocTimings{20ms});
    QList<DfuState> states;
    Subscription listening = bloc->listen([this](const DfuState& s) { states.append(s); });

    void pick()
    {
        const int before = picker->pickCount();
        bloc->add(SelectDfuFile{});
        spinUntil([&] { return picker->pickCount() > before; }, 2s);
        QCoreApplication::processEvents();
    }
};

PickedFile file(const char* name, qint64 size = 2048)
{
    return PickedFile{QStringLiteral("/firmware/") + QString::fromLatin1(name), QString::fromLatin1(name), size};
}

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
        f.picker->pushFile(file(c.name));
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
    f.picker->pushFile(file("first.gbl", 1000));
    f.pick();
    f.picker->pushFile(file("notes.txt"));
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
    EXPECT_EQ(f.bloc->chosenFile()->path, QStringLiteral("/firmware/first.gbl"));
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
        f.picker->pushFile(file("app.zip"));
        f.pick();
        f.states.clear();
        f.bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("D4:3A:2C:B0:00:20")}});
        spinUntil([&] { return !f.repository->calls.isEmpty(); }, 2s);
        QCoreApplication::processEvents();
        for (const DFUProgress& report : c.reports)
            f.repository->channel->publish(report);
        f.repository->channel->close();
        runTask(f.bloc->close(), 5s); // the handler ends with the stream
        EXPECT_EQ(f.repository->calls, QStringList{QStringLiteral("/firmware/app.zip@D4:3A:2C:B0:00:20")}) << c.name;
        ASSERT_EQ(f.states.size(), c.reports.size() + 1) << c.name;
        EXPECT_EQ(f.states.first(), (DfuState{DfuProgresChanged{0, QStringLiteral("app.zip"), 2048}})) << c.name;
        if (c.reports.first().state == DFUState::uploading) {
            EXPECT_EQ(f.states.at(1), (DfuState{DfuProgresChanged{40, QStringLiteral("app.zip"), 2048}})) << c.name;
        }
        EXPECT_EQ(f.states.last(), c.last) << c.name;
    }
}

TEST(DfuBloc, ErrorsBeforeTheUpdateEndItAtZeroWithTheirMessage)
{
    struct Case {
        const char* name;
        std::function<void()> failure;
        std::optional<QString> message;
    };
    const QList<Case> cases = {
        {"argument error: its own message",
            [] { throw ArgumentError(QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip")); },
            QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip")},
        {"general exception: its text form",
            [] { throw GeneralException(QStringLiteral("Сервис DFU на устройстве не найден")); },
            QStringLiteral("Exception: Сервис DFU на устройстве не найден")},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.repository->failure = c.failure;
        f.picker->pushFile(file("image.gbl"));
        f.pick();
        f.bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("AA")}});
        spinUntil([&] { return f.bloc->is<DfuprogressError>(); }, 2s);
        EXPECT_EQ(f.bloc->state(), (DfuState{DfuprogressError{0, c.message, std::nullopt}})) << c.name;
    }
}

TEST(DfuBloc, ClosingDuringAnUpdateEndsTheHandlerAndDropsLaterReports)
{
    Fixture f;
    f.picker->pushFile(file("app.zip"));
    f.pick();
    f.bloc->add(StartDfuEvent{DeviceKey{QStringLiteral("AA")}});
    spinUntil([&] { return !f.repository->calls.isEmpty(); }, 2s);
    runTask(f.bloc->close(), 5s); // the stream never closes: the handler still ends
    const qsizetype seen = f.states.size();
    f.repository->channel->publish(DFUProgress{DFUState::uploading, 50, {}, std::nullopt});
    EXPECT_EQ(f.states.size(), seen);
}
