#pragma once
// Interface identifiers of the Windows Runtime types the Windows share dialog uses, each with the
// signature it comes from: a plain interface's signature is its identifier; an instance of a
// parameterised interface has the identifier derived from its signature (a name-based UUID,
// version 5, in the Windows Runtime's namespace 11f47ad5-7b73-42c0-abae-878b1e16adee). Kept free
// of Windows headers, so the derivation is checked on every platform.
#include <array>
#include <cstdint>

namespace korvane::winrt {

struct TypeId {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
    const char* signature;
};

// Windows.Storage.IStorageItem: 4207a996-ca2f-42f7-bde8-8b10457a7f30
inline constexpr TypeId storageItem{0x4207a996, 0xca2f, 0x42f7, {0xbd, 0xe8, 0x8b, 0x10, 0x45, 0x7a, 0x7f, 0x30},
    "{4207a996-ca2f-42f7-bde8-8b10457a7f30}"};
// Windows.Storage.IStorageFile: fa3f6186-4214-428c-a64c-14c9ac7315ea
inline constexpr TypeId storageFile{0xfa3f6186, 0x4214, 0x428c, {0xa6, 0x4c, 0x14, 0xc9, 0xac, 0x73, 0x15, 0xea},
    "{fa3f6186-4214-428c-a64c-14c9ac7315ea}"};
// Windows.Storage.IStorageFileStatics: 5984c710-daf2-43c8-8bb4-a4d3eacfd03f
inline constexpr TypeId storageFileStatics{0x5984c710, 0xdaf2, 0x43c8, {0x8b, 0xb4, 0xa4, 0xd3, 0xea, 0xcf, 0xd0, 0x3f},
    "{5984c710-daf2-43c8-8bb4-a4d3eacfd03f}"};
// Windows.ApplicationModel.DataTransfer.IDataTransferManager: a5caee9b-8708-49d1-8d36-67d25a8da00c
inline constexpr TypeId dataTransferManager{0xa5caee9b, 0x8708, 0x49d1,
    {0x8d, 0x36, 0x67, 0xd2, 0x5a, 0x8d, 0xa0, 0x0c}, "{a5caee9b-8708-49d1-8d36-67d25a8da00c}"};
// IDataTransferManagerInterop (desktop windows): 3a3dcd6c-3eab-43dc-bcde-45671ce800c8
inline constexpr TypeId dataTransferManagerInterop{0x3a3dcd6c, 0x3eab, 0x43dc,
    {0xbc, 0xde, 0x45, 0x67, 0x1c, 0xe8, 0x00, 0xc8}, "{3a3dcd6c-3eab-43dc-bcde-45671ce800c8}"};
// IUnknown: 00000000-0000-0000-c000-000000000046
inline constexpr TypeId unknownObject{0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46},
    "{00000000-0000-0000-c000-000000000046}"};
// IInspectable: af86e2e0-b12d-4c6a-9c5a-d7aa65101e90
inline constexpr TypeId inspectableObject{0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90},
    "{af86e2e0-b12d-4c6a-9c5a-d7aa65101e90}"};
// IAgileObject (callable from any thread): 94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90
inline constexpr TypeId agileObject{0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90},
    "{94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90}"};
// IIterable<IStorageItem>: bb8b8418-65d1-544b-b083-6d172f568c73
inline constexpr TypeId iterableOfStorageItem{0xbb8b8418, 0x65d1, 0x544b,
    {0xb0, 0x83, 0x6d, 0x17, 0x2f, 0x56, 0x8c, 0x73},
    "pinterface({faa585ea-6214-4217-afda-7f46de5869b3};{4207a996-ca2f-42f7-bde8-8b10457a7f30})"};
// IIterator<IStorageItem>: 05b487c2-3830-5d3c-98da-25fa11542dbd
inline constexpr TypeId iteratorOfStorageItem{0x05b487c2, 0x3830, 0x5d3c,
    {0x98, 0xda, 0x25, 0xfa, 0x11, 0x54, 0x2d, 0xbd},
    "pinterface({6a79e863-4300-459a-9966-cbb660963ee1};{4207a996-ca2f-42f7-bde8-8b10457a7f30})"};
// IAsyncOperation<StorageFile>: 5e52f8ce-aced-5a42-95b4-f674dd84885e
inline constexpr TypeId asyncOperationOfStorageFile{0x5e52f8ce, 0xaced, 0x5a42,
    {0x95, 0xb4, 0xf6, 0x74, 0xdd, 0x84, 0x88, 0x5e},
    "pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};rc(Windows.Storage.StorageFile;{fa3f6186-4214-428c-a64c-"
    "14c9ac7315ea}))"};
// AsyncOperationCompletedHandler<StorageFile>: e521c894-2c26-5946-9e61-2b5e188d01ed
inline constexpr TypeId completedHandlerOfStorageFile{0xe521c894, 0x2c26, 0x5946,
    {0x9e, 0x61, 0x2b, 0x5e, 0x18, 0x8d, 0x01, 0xed},
    "pinterface({fcdcf02c-e5d8-4478-915a-4d90b74b83a5};rc(Windows.Storage.StorageFile;{fa3f6186-4214-428c-a64c-"
    "14c9ac7315ea}))"};
// TypedEventHandler<DataTransferManager, DataRequestedEventArgs>: ec6f9cc8-46d0-5e0e-b4d2-7d7773ae37a0
inline constexpr TypeId dataRequestedHandler{0xec6f9cc8, 0x46d0, 0x5e0e,
    {0xb4, 0xd2, 0x7d, 0x77, 0x73, 0xae, 0x37, 0xa0},
    "pinterface({9de1c534-6ae1-11e0-84e1-18a905bcc53f};rc(Windows.ApplicationModel.DataTransfer.DataTransferManager;{"
    "a5caee9b-8708-49d1-8d36-67d25a8da00c});rc(Windows.ApplicationModel.DataTransfer.DataRequestedEventArgs;{cb8ba807-"
    "6ac5-43c9-8ac5-9ba232163182}))"};

inline constexpr std::array<const TypeId*, 13> allTypeIds{&unknownObject, &inspectableObject, &storageItem,
    &storageFile, &storageFileStatics, &dataTransferManager, &dataTransferManagerInterop, &agileObject,
    &iterableOfStorageItem, &iteratorOfStorageItem, &asyncOperationOfStorageFile, &completedHandlerOfStorageFile,
    &dataRequestedHandler};

} // namespace korvane::winrt
