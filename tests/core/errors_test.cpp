/*
 * Checks the JSON and text forms of failures and exceptions, the cleaning of type names, and the
 * path of a failure through its handler. The handler writes a log line and passes the class name
 * and message to a crash reporter. It is a shared instance, so each test that replaces its
 * reporter or log writer sets another one before it ends. The report file tests write under the
 * temp directory and first remove what an earlier run left, since they count lines.
 */
#include "base/errors/app_exception.h"
#include "app/common/errors/error_handlers.h"
#include "base/errors/failure.h"
#include "base/errors/type_name.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    // Adds nothing of its own; its class name is what the handler tests expect to see in log lines
    // and reports.
    class ReadFailed : public Failure {
    public:
        using Failure::Failure;
    };
    class ReadException : public AppException {
    public:
        explicit ReadException(QString message, std::optional<StackTrace> stack = std::nullopt)
            : AppException(std::move(message), std::move(stack))
        {
        }
    };

    TEST(TimeStampText, MillisecondsAlwaysMicrosecondsOnlyWhenNonZeroNoZone)
    {
        using namespace std::chrono;
        struct Case {
            std::int64_t microsOfSecond;
            const char* suffix;
        };
        const Case cases[] = {{0, ".000"}, {123000, ".123"}, {123456, ".123456"}, {1, ".000001"}, {999999, ".999999"}};
        for (const auto& c : cases) {
            // The base is a whole number of seconds, 1,700,000,000, so the case alone decides the
            // fraction: adding 123456 ends the text in ".123456". The date and hour depend on the
            // local zone and are checked for shape only.
            const TimePoint time{microseconds(1'700'000'000'000'000LL + c.microsOfSecond)};
            const QString text = isoLocalTimeText(time);
            // Accepts three fraction digits or six and nothing between, so one microsecond has to
            // be written as ".000001".
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}(\\d{3})?$"))
                    .match(text)
                    .hasMatch())
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(QLatin1String(c.suffix))) << text.toStdString();
            EXPECT_FALSE(text.contains(u'Z'));
        }
    }

    TEST(Failure, JsonKeysInOrderWithTheTraceObject)
    {
        const auto trace = StackTrace::fromText(QStringLiteral("#0 here"));
        ReadFailed failure(QStringLiteral("read failed"), trace);
        const auto json = failure.toJson();
        ASSERT_EQ(json.size(), 3u);
        EXPECT_EQ(json[0].first, "message");
        EXPECT_EQ(json[0].second.toString(), "read failed");
        EXPECT_EQ(json[1].first, "timestamp");
        // Compared with the failure's own time stamp, because a new reading of the clock could
        // differ.
        EXPECT_EQ(json[1].second.toString(), isoLocalTimeText(failure.timestamp()));
        EXPECT_EQ(json[2].first, "stackTrace");
        EXPECT_EQ(json[2].second.value<StackTrace>(), trace) << "a given trace is kept exactly";
        EXPECT_EQ(failure.className(), "ReadFailed");
    }

    TEST(Failure, CapturesItsConstructionStackAndOrderedTimeStamps)
    {
        ReadFailed first(QStringLiteral("a"));
        ReadFailed second(QStringLiteral("b"));
        EXPECT_FALSE(first.stackTrace().isEmpty());
        // Less or equal, since both may be built within one clock tick.
        EXPECT_LE(first.timestamp(), second.timestamp());
    }

    TEST(TypeName, ReadableOnEveryCompilerAndClassNamesWithoutScopes)
    {
        // as this compiler names them
        EXPECT_EQ(readableTypeName(typeid(ReadFailed)), QStringLiteral("korvane::(anonymous namespace)::ReadFailed"));
        EXPECT_EQ(
            readableTypeName(typeid(std::optional<StackTrace>)), QStringLiteral("std::optional<korvane::StackTrace>"));
        // Only the scope of the outer type is dropped. Cutting at the last "::" would leave
        // "StackTrace>", so the template argument has to keep its own scope.
        EXPECT_EQ(shortClassName(typeid(std::optional<StackTrace>)), QStringLiteral("optional<korvane::StackTrace>"));
        EXPECT_EQ(
            demangledSymbol("_ZN7korvane10StackTrace7currentEi"), QStringLiteral("korvane::StackTrace::current(int)"));
        // Text that is not a mangled symbol comes back unchanged.
        EXPECT_EQ(demangledSymbol("not mangled"), QStringLiteral("not mangled"));

        // as Microsoft's compiler gives them
        const struct {
            const char* given;
            const char* readable;
        } cases[] = {
            {"class korvane::IntervalDataBusReadFailed", "korvane::IntervalDataBusReadFailed"},
            {"struct korvane::HostDeviceSettings", "korvane::HostDeviceSettings"},
            {"class std::vector<class korvane::Device,class std::allocator<class korvane::Device> >",
                "std::vector<korvane::Device,std::allocator<korvane::Device> >"},
            {"enum korvane::BleSubscription", "korvane::BleSubscription"},
            {"class korvane::subclass", "korvane::subclass"},
            {"int", "int"},
        };
        // The keys have to go inside template arguments too, but only as whole words:
        // "korvane::subclass" keeps its name. The space between closing brackets stays as given.
        for (const auto& c : cases) {
            EXPECT_EQ(withoutClassKeys(QString::fromLatin1(c.given)), QString::fromLatin1(c.readable)) << c.given;
        }
    }

    TEST(AppException, JsonStartsWithTimestampAndTextFormIsPrefixed)
    {
        ReadException exception(QStringLiteral("no link"), StackTrace::fromText(QStringLiteral("trace text")));
        const auto json = exception.toJson();
        ASSERT_EQ(json.size(), 3u);
        EXPECT_EQ(json[0].first, "timestamp");
        EXPECT_EQ(json[1].first, "message");
        EXPECT_EQ(json[2].first, "stackTrace");
        EXPECT_EQ(json[2].second.toString(), "trace text");
        // The prefix is the base class's name although the object is a ReadException. what() must
        // give the same text.
        EXPECT_EQ(exception.toString(), "AppException: no link");
        EXPECT_STREQ(exception.what(), "AppException: no link");
    }

    // Joins type and message with a bar, so an empty message stays visible as "ReadFailed|".
    class RecordingReporter : public CrashReporter {
    public:
        QCoro::Task<> recordError(QString type, QString message, TimePoint, StackTrace) override
        {
            // A QCoro task runs at once up to its first suspension, and there is none here, so the
            // report is stored by the time the call returns.
            reports.push_back(type + u'|' + message);
            co_return;
        }
        std::vector<QString> reports;
    };

    TEST(FailureHandler, LogsClassNameColonLineBreakAndReportsEvenAnEmptyMessage)
    {
        auto reporter = std::make_shared<RecordingReporter>();
        std::vector<std::pair<QString, TimePoint>> lines;
        auto& handler = FailureHandler::instance();
        handler.setCrashReporter(reporter);
        handler.setLogWriter([&](const QString& text, TimePoint time) { lines.emplace_back(text, time); });

        // Braces are needed: with parentheses around QString() this line would declare a function.
        ReadFailed empty{QString()};
        handler.handleFailure(empty);
        ReadFailed full(QStringLiteral("device went away"));
        handler.handleFailure(full);

        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].first, "ReadFailed: \n");
        // The writer gets the time of the failure itself, not the time of logging.
        EXPECT_EQ(lines[0].second, empty.timestamp());
        EXPECT_EQ(lines[1].first, "ReadFailed: \ndevice went away");
        ASSERT_EQ(reporter->reports.size(), 2u);
        EXPECT_EQ(reporter->reports[0], "ReadFailed|");
        handler.setCrashReporter(std::make_shared<NullCrashReporter>());
        // The writer above refers to the local lines vector, so it must be replaced before the
        // test returns or a later failure would write to a destroyed object.
        handler.setLogWriter(prettyLogWriter(lcFailures()));
    }

    TEST(FailureHandler, AFailingCrashReporterDoesNotReachTheCaller)
    {
        class Broken : public CrashReporter {
        public:
            QCoro::Task<> recordError(QString, QString, TimePoint, StackTrace) override
            {
                throw std::runtime_error("unavailable");
                // Not reached, but its presence makes the function a coroutine. The exception is
                // therefore stored in the returned task instead of leaving the call directly.
                co_return;
            }
        };
        auto& handler = FailureHandler::instance();
        handler.setCrashReporter(std::make_shared<Broken>());
        EXPECT_NO_THROW(handler.handleFailure(ReadFailed(QStringLiteral("x"))));
        handler.setCrashReporter(std::make_shared<NullCrashReporter>());
    }

    TEST(CrashReporter, AppendsOneJsonLinePerReport)
    {
        // The test does not create the folder, so on a first run the reporter has to.
        const QString path = QDir::temp().filePath(QStringLiteral("korvane-crash-test/reports.jsonl"));
        QFile::remove(path);
        JsonLinesCrashReporter reporter(path);
        // Each report runs to its end before the next begins, which fixes the order of the lines.
        test::runTask(
            reporter.recordError(QStringLiteral("ReadFailed"), QString(), wallClockNow(), StackTrace::current()));
        test::runTask(reporter.recordError(QStringLiteral("Other"), QStringLiteral("m"), wallClockNow(), StackTrace()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto lines = file.readAll().split('\n');
        ASSERT_EQ(lines.size(), 3); // two lines and the empty tail
        const auto first = QJsonDocument::fromJson(lines[0]).object();
        EXPECT_EQ(first.value("error").toString(), "ReadFailed");
        EXPECT_EQ(first.value("message").toString(), "");
        EXPECT_FALSE(first.value("stackTrace").toString().isEmpty());
        EXPECT_FALSE(first.value("timestamp").toString().isEmpty());
    }

    // A long day of failures: the file stays within its limit, the oldest reports go first, and
    // every line left is a whole report.
    TEST(CrashReporter, KeepsTheFileWithinItsLimitDroppingTheOldestReports)
    {
        const QString path = QDir::temp().filePath(QStringLiteral("korvane-crash-test/bounded.jsonl"));
        QFile::remove(path);
        // Small enough to force dropping: "ConnectFailed" and "report 0" alone take 21 characters,
        // and 200 such reports need at least 4200 bytes even without time stamps and stacks.
        constexpr qint64 kLimit = 4096;
        JsonLinesCrashReporter reporter(path, kLimit);
        for (int i = 0; i < 200; ++i) {
            test::runTask(reporter.recordError(QStringLiteral("ConnectFailed"), QStringLiteral("report %1").arg(i),
                wallClockNow(), StackTrace::current()));
            // Checked after each report, because the limit must hold all the way and not just at
            // the end.
            ASSERT_LE(QFileInfo(path).size(), kLimit) << "after report " << i;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        // The text must end in a line break, which leaves an empty last piece. It is removed so
        // that only reports remain.
        ASSERT_TRUE(lines.last().isEmpty());
        lines.removeLast();
        // With fewer than two lines the order check below would have nothing to compare.
        ASSERT_GE(lines.size(), 2);
        int previous = -1;
        for (const QByteArray& line : lines) {
            const QJsonObject report = QJsonDocument::fromJson(line).object();
            // A line cut in the middle does not parse and gives an empty object.
            ASSERT_FALSE(report.isEmpty()) << line.toStdString();
            // "report " has seven characters, so "report 42" yields 42.
            const int number = report.value("message").toString().mid(7).toInt();
            // The first line has no predecessor and is compared with itself. Each later number
            // must be one higher, as in 197, 198, 199, so only a run at the start may have been
            // dropped.
            EXPECT_EQ(previous < 0 ? number : previous + 1, number) << "in order, none missing in between";
            previous = number;
        }
        EXPECT_EQ(previous, 199) << "the newest report is kept";
    }

} // namespace
} // namespace korvane
