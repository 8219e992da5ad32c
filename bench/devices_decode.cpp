// Decoding one manufacturer payload: runs for every payload of every device at every snapshot.
#include "app/features/device/data/decoder/bytes_protocol_decoder.h"

#include <benchmark/benchmark.h>

using namespace korvane;

static void BM_DecodeMakerFrame(benchmark::State& state)
{
    // Adjacent literals join into one string before fromHex runs, so the line breaks only set
    // groups of bytes apart: 48 digits give 24 bytes. The company id is passed separately, to pick
    // the config.
    const QByteArray payload = QByteArray::fromHex("000000"
                                                   "01"
                                                   "09"
                                                   "00015180"
                                                   "1e"
                                                   "0c"
                                                   "8a"
                                                   "6c"
                                                   "e4"
                                                   "07"
                                                   "012c"
                                                   "11c6"
                                                   "0866"
                                                   "000190");
    for (auto _ : state) {
        // The config lookup and the decoder's construction are inside the loop, so the time covers
        // them as well as decode(); only the payload is prepared beforehand.
        FieldMap fields = BytesProtocolDecoder(protocolConfigForCompany(kKorvaneCompanyId)).decode(payload);
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_DecodeMakerFrame);

static void BM_DecodeIBeaconFrame(benchmark::State& state)
{
    // 0x15 announces the 21 bytes that follow it: 16 of UUID, 2 of major, 2 of minor and 1 of
    // signal power.
    const QByteArray payload = QByteArray::fromHex("0215"
                                                   "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
                                                   "0001"
                                                   "0002"
                                                   "c5");
    for (auto _ : state) {
        FieldMap fields = BytesProtocolDecoder(protocolConfigForCompany(kIBeaconCompanyId)).decode(payload);
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_DecodeIBeaconFrame);

// This main creates no Qt application object; a benchmark added here that needs an event loop
// would need one.
BENCHMARK_MAIN();
