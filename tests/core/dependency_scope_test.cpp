/*
 * Checks the order in which a dependency scope runs module initializers and disposers, and how a
 * registry turns a name and arguments into a module. The steps write to a shared journal, and
 * initializers suspend at gates, so a test can look at the journal in the middle of a sequence.
 * Most checks compare the whole journal, which catches a repeated, missing or misplaced step
 * alike.
 */
#include "app/di/dependency_scope.h"
#include "app/di/module_registry.h"
#include "tests/support/gate.h"
#include "tests/support/run_task.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace korvane;
using korvane::test::spinUntil;

namespace {

// Held through shared pointers, because an initializer may still write its end after the scope has
// been deleted.
struct Journal {
    QStringList entries;
};

// The parameters are taken by value so that they are kept in the coroutine's frame; references
// could dangle while it is suspended at the gate.
QCoro::Task<> noteAround(std::shared_ptr<Journal> journal, QString name, std::shared_ptr<test::Gate> gate)
{
    journal->entries << name + QStringLiteral(" start");
    co_await gate->pass();
    journal->entries << name + QStringLiteral(" end");
}

// An initializer that notes its start, waits until the test opens `gate` and notes its end.
ModuleInitializer noting(std::shared_ptr<Journal> journal, QString name, std::shared_ptr<test::Gate> gate)
{
    // The lambda is not a coroutine itself. It passes copies to noteAround, so a suspended run
    // does not depend on the lambda's captures staying alive.
    return [journal, name, gate](ServiceLocator&) { return noteAround(journal, name, gate); };
}

// An initializer step that notes its start and fails once the test opens `gate`.
QCoro::Task<> failAfter(std::shared_ptr<Journal> journal, std::shared_ptr<test::Gate> gate)
{
    journal->entries << QStringLiteral("failing start");
    co_await gate->pass();
    // Thrown after the wait, so the error reaches the scope through the awaited task and not from
    // the call that started it.
    throw std::runtime_error("broken module");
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
    // the second could end at once: it still waits for the first
    const auto first = std::make_shared<test::Gate>();
    const auto second = std::make_shared<test::Gate>();
    second->open();
    // The factory returns a raw pointer and the test takes ownership of it.
    std::unique_ptr<DependencyScope> scope(DependencyScope::forModules(
        {noting(journal, QStringLiteral("a"), first), noting(journal, QStringLiteral("b"), second)},
        {notingDispose(journal, QStringLiteral("a")), notingDispose(journal, QStringLiteral("b"))}, locator));
    scope->start();
    // A second start must change nothing; running the list again would put another "a start" into
    // the journal.
    scope->start();
    test::drainEvents();
    EXPECT_FALSE(scope->isFinished());
    EXPECT_EQ(journal->entries, QStringList{"a start"});
    first->open();
    ASSERT_TRUE(spinUntil([&] { return scope->isFinished(); }));
    scope->dispose();
    // Destroying a scope that is already disposed must not run the disposers again: the expected
    // journal holds each dispose entry once.
    scope.reset();
    EXPECT_EQ(journal->entries, (QStringList{"a start", "a end", "b start", "b end", "a dispose", "b dispose"}));
}

TEST(DependencyScope, FailingInitializerStillFinishesAndStopsTheSequence)
{
    ServiceLocator locator;
    auto journal = std::make_shared<Journal>();
    const auto gate = std::make_shared<test::Gate>();
    ModuleInitializer failing = [journal, gate](ServiceLocator&) { return failAfter(journal, gate); };
    std::unique_ptr<DependencyScope> scope(
        DependencyScope::forModules({failing, noting(journal, QStringLiteral("b"), gate)}, {}, locator));
    int finishedSignals = 0;
    // Connected before start so that the signal cannot be missed. The count shows that a failure
    // still ends in exactly one finished.
    QObject::connect(scope.get(), &DependencyScope::finished, [&] { ++finishedSignals; });
    scope->start();
    gate->open();
    ASSERT_TRUE(spinUntil([&] { return scope->isFinished(); }));
    EXPECT_EQ(finishedSignals, 1);
    EXPECT_EQ(journal->entries, QStringList{"failing start"});
}

TEST(DependencyScope, DestroyedWhileInitializingDisposesOnceAndLetsTheInitializerEnd)
{
    ServiceLocator locator;
    auto journal = std::make_shared<Journal>();
    const auto gate = std::make_shared<test::Gate>();
    // Kept as a raw pointer because the test deletes the scope at a chosen moment, while the
    // initializer is suspended.
    auto* scope = DependencyScope::forModule(
        ScopedModule{noting(journal, QStringLiteral("m"), gate), notingDispose(journal, QStringLiteral("m"))}, locator);
    scope->start();
    scope->dispose();
    delete scope;
    gate->open();
    // The third entry can only be "m end", written by the initializer after its scope is gone.
    ASSERT_TRUE(spinUntil([&] { return journal->entries.size() == 3; }));
    EXPECT_EQ(journal->entries, (QStringList{"m start", "m dispose", "m end"}));
}

TEST(ModuleRegistry, BindsTheViewsArgumentsAndUnknownNamesAreAbsent)
{
    ModuleRegistry registry;
    ServiceLocator locator;
    auto received = std::make_shared<QVariantList>();
    registry.add(QStringLiteral("deviceDetails"),
        ModuleRegistry::Initializer([received](ServiceLocator& target, QVariantList arguments) -> QCoro::Task<> {
            *received = arguments;
            // value(0) gives an invalid QVariant for an empty list, so a view without arguments
            // would register an empty text instead of reading out of range.
            target.registerSingleton<QString>(std::make_shared<QString>(arguments.value(0).toString()));
            co_return;
        }),
        [](ServiceLocator& target) { target.unregister<QString>(); });
    EXPECT_FALSE(registry.module(QStringLiteral("dfu")).has_value());

    // The arguments are bound here, at the lookup. initialize takes only the locator, so the
    // module has to carry them to the initializer.
    auto module = registry.module(QStringLiteral("deviceDetails"), {QStringLiteral("AA:BB:CC:DD:EE:FF")});
    ASSERT_TRUE(module.has_value());
    korvane::test::runTask(module->initialize(locator));
    EXPECT_EQ(*received, QVariantList{QStringLiteral("AA:BB:CC:DD:EE:FF")});
    EXPECT_EQ(*locator.get<QString>(), QStringLiteral("AA:BB:CC:DD:EE:FF"));
    module->dispose(locator);
    EXPECT_FALSE(locator.isRegistered<QString>());
}
