#include "base/async/timeout.h"
#include "app/di/dependency_scope.h"
#include "app/di/module_registry.h"
#include "tests/support/run_task.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace korvane;
using namespace std::chrono_literals;
using korvane::test::spinUntil;

namespace {

struct Journal {
    QStringList entries;
};

// An initializer that notes its start, waits `delay` and notes its end.
ModuleInitializer noting(std::shared_ptr<Journal> journal, QString name, std::chrono::milliseconds delay)
{
    return [journal, name, delay](ServiceLocator&) -> QCoro::Task<> {
        journal->entries << name + QStringLiteral(" start");
        co_await sleepFor(delay);
        journal->entries << name + QStringLiteral(" end");
    };
}

ModuleDisposer notingDispose(std::shared_ptr<Journal> journal, QString name)
{
    return [journal, name](ServiceLocator&) { journal->entries << name + QStringLiteral(" dispose"); };
}

} // namespace

TEST(DependencyScope, InitializersRunStrictlyInOrderAndDisposersInListOrder)
{
    ServiceLocator locator;
    auto journal = std::make_shared<Journal>();
    // the first is the slower one: the second must still wait for it
    std::unique_ptr<DependencyScope> scope(DependencyScope::forModules(
        {noting(journal, QStringLiteral("a"), 30ms), noting(journal, QStringLiteral("b"), 1ms)},
        {notingDispose(journal, QStringLiteral("a")), notingDispose(journal, QStringLiteral("b"))}, locator));
    scope->start();
    scope->start();
    EXPECT_FALSE(scope->isFinished());
    ASSERT_TRUE(spinUntil([&] { return scope->isFinished(); }));
    scope->dispose();
    scope.reset();
    EXPECT_EQ(journal->entries, (QStringList{"a start", "a end", "b start", "b end", "a dispose", "b dispose"}));
}

TEST(DependencyScope, FailingInitializerStillFinishesAndStopsTheSequence)
{
    ServiceLocator locator;
    auto journal = std::make_shared<Journal>();
    ModuleInitializer failing = [journal](ServiceLocator&) -> QCoro::Task<> {
        journal->entries << QStringLiteral("failing start");
        co_await sleepFor(1ms);
        throw std::runtime_error("broken module");
    };
    std::unique_ptr<DependencyScope> scope(DependencyScope::forModules(
        {failing, noting(journal, QStringLiteral("b"), 1ms)}, {}, locator));
    int finishedSignals = 0;
    QObject::connect(scope.get(), &DependencyScope::finished, [&] { ++finishedSignals; });
    scope->start();
    ASSERT_TRUE(spinUntil([&] { return scope->isFinished(); }));
    EXPECT_EQ(finishedSignals, 1);
    EXPECT_EQ(journal->entries, QStringList{"failing start"});
}

TEST(DependencyScope, DestroyedWhileInitializingDisposesOnceAndLetsTheInitializerEnd)
{
    ServiceLocator locator;
    auto journal = std::make_shared<Journal>();
    auto* scope = DependencyScope::forModule(
        ScopedModule{noting(journal, QStringLiteral("m"), 20ms), notingDispose(journal, QStringLiteral("m"))}, locator);
    scope->start();
    scope->dispose();
    delete scope;
    ASSERT_TRUE(spinUntil([&] { return journal->entries.size() == 3; }));
    EXPECT_EQ(journal->entries, (QStringList{"m start", "m dispose", "m end"}));
}

TEST(ModuleRegistry, BindsTheViewsArgumentsAndUnknownNamesAreAbsent)
{
    ModuleRegistry registry;
    ServiceLocator locator;
    auto received = std::make_shared<QVariantList>();
    registry.add(
        QStringLiteral("deviceDetails"),
        ModuleRegistry::Initializer([received](ServiceLocator& target, QVariantList arguments) -> QCoro::Task<> {
            *received = arguments;
            target.registerSingleton<QString>(std::make_shared<QString>(arguments.value(0).toString()));
            co_return;
        }),
        [](ServiceLocator& target) { target.unregister<QString>(); });
    EXPECT_FALSE(registry.module(QStringLiteral("dfu")).has_value());

    auto module = registry.module(QStringLiteral("deviceDetails"), {QStringLiteral("AA:BB:CC:DD:EE:FF")});
    ASSERT_TRUE(module.has_value());
    korvane::test::runTask(module->initialize(locator));
    EXPECT_EQ(*received, QVariantList{QStringLiteral("AA:BB:CC:DD:EE:FF")});
    EXPECT_EQ(*locator.get<QString>(), QStringLiteral("AA:BB:CC:DD:EE:FF"));
    module->dispose(locator);
    EXPECT_FALSE(locator.isRegistered<QString>());
}
