// Replays arbitrary bytes as a box frame log, with the device name record type registered.
// Every input must end in a usable prefix or a clear BoxStoreError; what was read must encode
// again into frames that replay to the same entries (the re-encoding is a fixed point).
// fuzz-links: korvane_device_user_data
#include "app/features/device_user_data/data/device_user_data_adapter.h"
#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_frame.h"
#include "platform/box_store/box_type_registry.h"

#include <cstdlib>
#include <map>

using namespace korvane;
using namespace korvane::boxstore;

namespace {

const BoxTypeRegistry& registry()
{
    static const BoxTypeRegistry instance = [] {
        BoxTypeRegistry made;
        made.registerAdapter(std::make_shared<DeviceUserDataAdapter>());
        return made;
    }();
    return instance;
}

using Index = std::map<BoxKey, BoxValue>;

qint64 replayInto(QByteArrayView bytes, Index& index)
{
    return replayFrames(bytes, registry(), [&](BoxFrame&& frame) {
        if (frame.value) {
            index.insert_or_assign(frame.key, std::move(*frame.value));
        } else {
            index.erase(frame.key);
        }
    });
}

QByteArray encodeAll(const Index& index)
{
    QByteArray bytes;
    for (const auto& [key, value] : index) {
        try {
            bytes += encodeFrame(key, value, registry());
        } catch (const BoxStoreError&) {
            // a key made longer by replacing invalid UTF-8 cannot be written back: skip it
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Index index;
    qint64 usable = 0;
    try {
        usable = replayInto(bytes, index);
    } catch (const BoxStoreError&) {
        return 0;
    }
    if (usable < 0 || usable > bytes.size()) {
        std::abort();
    }
    const QByteArray once = encodeAll(index);
    Index again;
    if (replayInto(once, again) != once.size()) {
        std::abort(); // our own frames must all be usable
    }
    if (encodeAll(again) != once) {
        std::abort();
    }
    return 0;
}
