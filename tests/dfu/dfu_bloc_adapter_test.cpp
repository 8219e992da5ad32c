#include "app/di/service_locator.h"
#include "app/features/dfu/presentation/dfu_bloc_adapter.h"
#include "tests/support/published_states.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    // What the update page reads from its adapter, per state, and the one signal that calls for a
    // reaction (a snack bar, going home).
    TEST(DfuBlocAdapter, PropertiesAndOutcomeSignalPerState)
    {
        const QString file = QStringLiteral("app.zip");
        struct Case {
            DfuState state;
            bool hasFile, running, canStart, succeeded, failed, progressShown;
            int percent;
            QString fileName;
            QString failureReason;
            QString selectionFailure;
            const char* outcome;
        };
        const Case cases[] = {
            {DfuStandby{}, false, false, false, false, false, false, 0, {}, {}, {}, nullptr},
            {DfuFileSelected{file, 1200}, true, false, true, false, false, false, 0, file, {}, {}, nullptr},
            {DfuFileSelectionFailed{DfuFileSelectionFailure::unreadable}, false, false, false, false, false, false, 0,
                {}, {}, QStringLiteral("unreadable"), "fileRejected"},
            {DfuFileSelectionFailed{DfuFileSelectionFailure::unsupported}, false, false, false, false, false, false, 0,
                {}, {}, QStringLiteral("unsupported"), "fileRejected"},
            {DfuProgresChanged{40, file, 1200}, true, true, false, false, false, true, 40, file, {}, {}, nullptr},
            {DfuSuccess{file, 1200}, true, false, true, true, false, true, 100, file, {}, {}, "updateSucceeded"},
            {DfuprogressError{60, QStringLiteral("link lost"), DfuFailureReason::connection}, false, false, false,
                false, true, true, 60, {}, QStringLiteral("connection"), {}, "updateFailed"},
            {DfuprogressError{0, std::nullopt, std::nullopt}, false, false, false, false, true, true, 0, {}, {}, {},
                "updateFailed"},
            {DfuFileNotFound{}, false, false, false, false, false, false, 0, {}, {}, {}, nullptr},
        };
        test::Published<DfuBlocAdapter> adapter;
        QStringList raised;
        QObject::connect(
            &adapter, &DfuBlocAdapter::updateSucceeded, [&] { raised << QStringLiteral("updateSucceeded"); });
        QObject::connect(&adapter, &DfuBlocAdapter::updateFailed, [&] { raised << QStringLiteral("updateFailed"); });
        QObject::connect(&adapter, &DfuBlocAdapter::fileRejected, [&] { raised << QStringLiteral("fileRejected"); });
        for (const Case& c : cases) {
            raised.clear();
            adapter.publish(c.state);
            SCOPED_TRACE(adapter.state().toStdString());
            EXPECT_EQ(adapter.hasFile(), c.hasFile);
            EXPECT_EQ(adapter.running(), c.running);
            EXPECT_EQ(adapter.canStart(), c.canStart);
            EXPECT_EQ(adapter.succeeded(), c.succeeded);
            EXPECT_EQ(adapter.failed(), c.failed);
            EXPECT_EQ(adapter.progressShown(), c.progressShown);
            EXPECT_EQ(adapter.percent(), c.percent);
            EXPECT_EQ(adapter.fileName(), c.fileName);
            EXPECT_EQ(adapter.failureReason(), c.failureReason);
            EXPECT_EQ(adapter.selectionFailure(), c.selectionFailure);
            EXPECT_EQ(raised, c.outcome ? QStringList{QString::fromLatin1(c.outcome)} : QStringList());
        }
    }

    TEST(DfuBlocAdapter, OutsideItsModuleThePageIsNotReady)
    {
        sl().reset();
        DfuBlocAdapter adapter;
        adapter.classBegin();
        adapter.componentComplete();
        EXPECT_FALSE(adapter.ready());
        EXPECT_EQ(adapter.state(), QStringLiteral("DfuStandby"));
        EXPECT_FALSE(adapter.canStart());
        adapter.start(QStringLiteral("D4:3A:2C:10:00:01")); // nothing to send it to
    }

} // namespace
} // namespace korvane
