#include "app/features/dfu/dfu_module.h"

#include "app/features/dfu/data/dfu_repository.h"
#include "app/features/dfu/data/dfu_type_data_source.h"
#include "app/features/dfu/presentation/dfu_bloc.h"

namespace korvane {

QCoro::Task<> initializeDfuModlue(ServiceLocator& locator)
{
    if (!locator.isRegistered<IDfuRepository>()) {
        locator.registerLazySingleton<IDfuRepository>([&locator]() -> std::shared_ptr<IDfuRepository> {
            auto central = locator.get<BleCentral>();
            return std::make_shared<DfuRepository>(std::make_shared<DfuTypeDataSource>(central), central);
        });
    }
    if (!locator.isRegistered<DfuBloc>()) {
        locator.registerLazySingleton<DfuBloc>(
            [&locator] { return std::make_shared<DfuBloc>(locator.get<IDfuRepository>(), locator.get<FilePicker>()); });
    }
    co_return;
}

void disposeDfuModlue(ServiceLocator& locator)
{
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
