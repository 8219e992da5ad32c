/*
 * Registers the update page's services in the locator and takes them out again. Set-up calls
 * registerLasting first, because the factories for the repository and the bloc fetch the objects
 * it registers. Each locator registration is guarded by isRegistered, so a repeated set-up keeps
 * the instances already there. Tear-down removes just the repository and the bloc.
 */
#include "app/features/dfu/dfu_module.h"

#include "app/features/dfu/data/dfu_repository.h"
#include "app/features/dfu/data/dfu_type_data_source.h"
#include "app/features/dfu/data/firmware_folder.h"
#include "app/features/dfu/data/firmware_samples.h"
#include "app/features/dfu/data/running_updates.h"
#include "app/features/dfu/presentation/dfu_bloc.h"
#include "platform/ble/simulated/simulated_ble_central.h"

namespace korvane {

namespace {

    // Kept for the whole run (the module goes with the page): the devices being updated and the
    // file dialog's folder.
    void registerLasting(ServiceLocator& locator)
    {
        if (!locator.isRegistered<RunningUpdates>()) {
            locator.registerSingleton<RunningUpdates>(std::make_shared<RunningUpdates>());
        }
        // The folder object is built once, with the preferences and the radio found at that
        // moment; registering either of them later does not change it.
        if (!locator.isRegistered<FirmwareFolder>()) {
            auto preferences = locator.isRegistered<SharedPreferencesWithCache>()
                ? locator.get<SharedPreferencesWithCache>()
                : nullptr;
            // on the simulated radio the dialog first opens on the samples its devices take
            const bool simulated = locator.isRegistered<BleCentral>()
                && dynamic_cast<SimulatedBleCentral*>(locator.get<BleCentral>().get()) != nullptr;
            // Stays empty on a real radio, which makes startFolder() give an empty string when no
            // folder is remembered.
            std::function<QString()> firstFolder;
            if (simulated) {
                // The samples are written when the dialog needs its fallback folder, not during
                // set-up. A failed write gives an empty path, so the dialog chooses for itself.
                firstFolder = [] { return writeFirmwareSamples(firmwareSamplesFolder()); };
            }
            locator.registerSingleton<FirmwareFolder>(
                std::make_shared<FirmwareFolder>(std::move(preferences), std::move(firstFolder)));
        }
    }

} // namespace

QCoro::Task<> initializeDfuModlue(ServiceLocator& locator)
{
    registerLasting(locator);
    if (!locator.isRegistered<IDfuRepository>()) {
        // The factory keeps a reference to the locator, so the locator must outlive this
        // registration; the same holds for the bloc below.
        locator.registerLazySingleton<IDfuRepository>([&locator]() -> std::shared_ptr<IDfuRepository> {
            auto central = locator.get<BleCentral>();
            return std::make_shared<DfuRepository>(std::make_shared<DfuTypeDataSource>(central), central, DfuTimings{},
                systemClock(), locator.get<RunningUpdates>());
        });
    }
    if (!locator.isRegistered<DfuBloc>()) {
        locator.registerLazySingleton<DfuBloc>([&locator] {
            return std::make_shared<DfuBloc>(
                locator.get<IDfuRepository>(), locator.get<FilePicker>(), locator.get<FirmwareFolder>());
        });
    }
    // Nothing is awaited, but this statement is what makes the function a coroutine that returns a
    // task.
    co_return;
}

void disposeDfuModlue(ServiceLocator& locator)
{
    // The checks let the tear-down run after a partial set-up or a second time without
    // unregistering something absent.
    if (locator.isRegistered<IDfuRepository>()) {
        locator.unregister<IDfuRepository>();
    }
    if (locator.isRegistered<DfuBloc>()) {
        locator.unregister<DfuBloc>();
    }
}

void registerDfuModule(ModuleRegistry& registry)
{
    registry.add(QStringLiteral("dfu"), ModuleInitializer(initializeDfuModlue), ModuleDisposer(disposeDfuModlue));
}

} // namespace korvane
