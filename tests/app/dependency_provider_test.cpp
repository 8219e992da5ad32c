/*
 * Checks that a QML dependency provider runs its initializers before it shows its child, and its
 * disposers when it is destroyed. The fixture registers three modules whose initializers write to
 * a shared journal and then wait at a gate, so a test decides when each one goes on. A test builds
 * a provider from QML text, opens gates, spins the event loop until content appears, and compares
 * the whole journal, which shows both order and repeated calls. The last test uses no modules and
 * counts calls of functions written in QML instead.
 */
#include "base/async/timeout.h"
#include "app/di/module_registry.h"
#include "app/di/providers/dependency_provider.h"
#include "app/startup/qml_types.h"
#include "tests/support/gate.h"
#include "tests/support/run_task.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace korvane;
using namespace std::chrono_literals;
using korvane::test::spinUntil;

namespace {

// Shared by the fixture, the initializers and the disposers, so an initializer that resumes after
// its provider is gone still has a list to write to.
struct Journal {
    QStringList entries;
};

// A module initializer: notes its start, goes on once the test opens `gate`, then fails or notes
// its end.
QCoro::Task<> noteAround(
    std::shared_ptr<Journal> journal, QString name, QVariantList arguments, std::shared_ptr<test::Gate> gate, bool fail)
{
    // With no arguments, value(0) is an invalid QVariant that turns into an empty string, so the
    // entry keeps its trailing space: "first start ". With ["AA:BB"] it becomes "second start
    // AA:BB".
    journal->entries << name + QStringLiteral(" start ") + arguments.value(0).toString();
    // The parameters are taken by value, so the coroutine frame keeps them alive across this wait.
    co_await gate->pass();
    if (fail) {
        // Throwing here skips the end entry, so a failed module leaves only its start in the
        // journal.
        throw std::runtime_error("module failed");
    }
    journal->entries << name + QStringLiteral(" end");
}

class DependencyProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareViews();
        addApplicationImportPaths(m_engine);
        m_journal = std::make_shared<Journal>();
        // The lambdas below capture this local pointer and not the fixture, because the registry
        // holds them outside the fixture.
        auto journal = m_journal;
        auto noting = [journal](QString name, std::shared_ptr<test::Gate> gate, bool fail) {
            return ModuleRegistry::Initializer([journal, name, gate, fail](ServiceLocator&, QVariantList arguments) {
                return noteAround(journal, name, arguments, gate, fail);
            });
        };
        auto disposing = [journal](QString name) {
            return [journal, name](ServiceLocator&) { journal->entries << name + QStringLiteral(" dispose"); };
        };
        // The registry is one instance for the whole process, so each name added here has to be
        // removed again in TearDown.
        ModuleRegistry::instance().add(
            QStringLiteral("testFirst"), noting("first", m_firstGate, false), disposing("first"));
        ModuleRegistry::instance().add(
            QStringLiteral("testSecond"), noting("second", m_secondGate, false), disposing("second"));
        ModuleRegistry::instance().add(
            QStringLiteral("testFailing"), noting("failing", m_failingGate, true), disposing("failing"));
    }
    void TearDown() override
    {
        for (const char* name : {"testFirst", "testSecond", "testFailing"}) {
            ModuleRegistry::instance().remove(QString::fromLatin1(name));
        }
    }

    // Compiles the element from memory and hands the root object to the caller, whose reset() then
    // destroys the provider. QML that does not compile, or a root of another type, fails the
    // expectation and gives null, so callers assert the result before using it.
    std::unique_ptr<DependencyProvider> create(const QByteArray& element)
    {
        QQmlComponent component(&m_engine);
        component.setData(
            "import QtQuick\nimport Korvane.Providers\n" + element, QUrl(QStringLiteral("qrc:/test/View.qml")));
        auto* provider = qobject_cast<DependencyProvider*>(component.create());
        EXPECT_NE(provider, nullptr) << component.errorString().toStdString();
        return std::unique_ptr<DependencyProvider>(provider);
    }

    // Outlives the providers, which are locals of the test bodies and go before the fixture does.
    QQmlEngine m_engine;
    std::shared_ptr<Journal> m_journal;
    // each module's initializer goes on once its gate is open
    std::shared_ptr<test::Gate> m_firstGate = std::make_shared<test::Gate>();
    std::shared_ptr<test::Gate> m_secondGate = std::make_shared<test::Gate>();
    std::shared_ptr<test::Gate> m_failingGate = std::make_shared<test::Gate>();
};

} // namespace

TEST_F(DependencyProviderTest, MultiModuleShowsProgressThenChildAndDisposesOnceInOrder)
{
    auto provider = create(R"(
        MultiModuleDependencyProvider {
            width: 200; height: 100
            modules: ["testFirst", { name: "testSecond", arguments: ["AA:BB"] }]
            child: Component { Rectangle { objectName: "content" } }
        })");
    ASSERT_TRUE(provider);
    EXPECT_TRUE(provider->initializing());
    EXPECT_EQ(provider->content(), nullptr);
    ASSERT_EQ(provider->childItems().size(), 1); // the progress indicator
    QQuickItem* indicator = provider->childItems().front();
    // The provider is 200 by 100, so a centred indicator has its middle at (100, 50); the
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(indicator->x() + indicator->width() / 2, 100, 1);
    EXPECT_NEAR(indicator->y() + indicator->height() / 2, 50, 1);

    // the second module could end at once: it still waits for the first
    m_secondGate->open();
    // Gives a wrongly parallel second module the chance to write its start, so its absence from
    // the journal means something.
    test::drainEvents();
    EXPECT_EQ(provider->content(), nullptr);
    EXPECT_EQ(m_journal->entries, QStringList{"first start "});
    m_firstGate->open();
    ASSERT_TRUE(spinUntil([&] { return provider->content() != nullptr; }));
    EXPECT_FALSE(provider->initializing());
    EXPECT_EQ(provider->content()->objectName(), QStringLiteral("content"));
    // Still one child: the content has taken the place of the indicator.
    EXPECT_EQ(provider->childItems().size(), 1);
    // The Rectangle sets no width of its own, so 200 comes from the provider.
    EXPECT_EQ(provider->content()->width(), 200);
    EXPECT_EQ(m_journal->entries, (QStringList{"first start ", "first end", "second start AA:BB", "second end"}));

    provider.reset();
    // Disposers run in the order the modules are listed, not in reverse.
    EXPECT_EQ(m_journal->entries,
        (QStringList{
            "first start ", "first end", "second start AA:BB", "second end", "first dispose", "second dispose"}));
}

TEST_F(DependencyProviderTest, ModuleFailureStillShowsTheChild)
{
    auto provider = create(R"(
        ModuleDependencyProvider {
            module: "testFailing"
            arguments: ["11:22"]
            child: Component { Item { objectName: "content" } }
        })");
    ASSERT_TRUE(provider);
    m_failingGate->open();
    ASSERT_TRUE(spinUntil([&] { return provider->content() != nullptr; }));
    provider.reset();
    // The disposer runs even for a module whose initializer threw.
    EXPECT_EQ(m_journal->entries, (QStringList{"failing start 11:22", "failing dispose"}));
}

TEST_F(DependencyProviderTest, RemovedWhileInitializingDisposesOnce)
{
    auto provider = create(R"(
        ModuleDependencyProvider {
            module: "testFirst"
            child: Component { Item { objectName: "content" } }
        })");
    ASSERT_TRUE(provider);
    // Destroyed while the initializer is still suspended at its gate, so the dispose entry comes
    // before the end entry.
    provider.reset();
    m_firstGate->open();
    ASSERT_TRUE(spinUntil([&] { return m_journal->entries.size() == 3; }));
    EXPECT_EQ(m_journal->entries, (QStringList{"first start ", "first dispose", "first end"}));
}

TEST_F(DependencyProviderTest, PlainProviderCallsItsFunctions)
{
    auto provider = create(R"(
        DependencyProvider {
            property int initialized: 0
            property int disposed: 0
            initialize: function() { initialized++ }
            dispose: function() { disposed++ }
            child: Component { Item { objectName: "content" } }
        })");
    ASSERT_TRUE(provider);
    ASSERT_TRUE(spinUntil([&] { return provider->content() != nullptr; }));
    EXPECT_EQ(provider->property("initialized").toInt(), 1);
    // The provider is still alive here, so dispose must not have run yet.
    EXPECT_EQ(provider->property("disposed").toInt(), 0);
}
