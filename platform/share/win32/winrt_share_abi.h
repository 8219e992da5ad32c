#pragma once
// The few Windows Runtime interfaces the share dialog needs, declared at their binary interface
// (the layout the system's objects have: IUnknown, IInspectable, then the methods in metadata
// order). Only the methods that are called are given their real parameter types; the others are
// placeholders that keep the slots in place. Instances of a parameterised interface have the
// interface identifier derived from their signature (written beside each one; the derivation is
// checked by tests/core/winrt_type_ids_test.cpp).
#include "platform/share/winrt_type_ids.h"

#include <windows.h>

#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>

namespace korvane::winrt {

constexpr GUID guid(const TypeId& id)
{
    return GUID{id.data1, id.data2, id.data3,
        {id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]}};
}

// Windows.Foundation.AsyncStatus
enum class AsyncStatus : int { started = 0, completed = 1, canceled = 2, error = 3 };

struct IStorageItem : IInspectable {
    // methods not called
};

struct IIteratorOfStorageItem : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Current(IStorageItem** current) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasCurrent(boolean* hasCurrent) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveNext(boolean* hasCurrent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 capacity, IStorageItem** items, UINT32* actual) = 0;
};

struct IIterableOfStorageItem : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE First(IIteratorOfStorageItem** first) = 0;
};

struct IAsyncOperationOfStorageFile;

struct IAsyncOperationCompletedHandlerOfStorageFile : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperationOfStorageFile* operation, AsyncStatus status) = 0;
};

struct IAsyncOperationOfStorageFile : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IAsyncOperationCompletedHandlerOfStorageFile* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IAsyncOperationCompletedHandlerOfStorageFile** handler) = 0;
    // the StorageFile's default interface, IStorageFile
    virtual HRESULT STDMETHODCALLTYPE GetResults(IInspectable** file) = 0;
};

// Windows.Storage.IStorageFileStatics
struct IStorageFileStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetFileFromPathAsync(HSTRING path, IAsyncOperationOfStorageFile** operation) = 0;
    // GetFileFromApplicationUriAsync, CreateStreamedFileAsync, ReplaceWithStreamedFileAsync,
    // CreateStreamedFileFromUriAsync, ReplaceWithStreamedFileFromUriAsync: not called
};

// Windows.ApplicationModel.DataTransfer.IDataPackagePropertySet
struct IDataPackagePropertySet : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING* title) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Title(HSTRING title) = 0;
    // Description, Thumbnail, FileTypes, ApplicationName, ApplicationListingUri: not called
};

// Windows.ApplicationModel.DataTransfer.IDataPackage
struct IDataPackage : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetView(IInspectable** view) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Properties(IDataPackagePropertySet** properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestedOperation(int* operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RequestedOperation(int operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_OperationCompleted(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_OperationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Destroyed(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetData(HSTRING formatId, IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDataProvider(HSTRING formatId, IUnknown* delayRenderer) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetText(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUri(IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHtmlFormat(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResourceMap(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRtf(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBitmap(IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStorageItemsReadOnly(IIterableOfStorageItem* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStorageItems(IIterableOfStorageItem* value, boolean readOnly) = 0;
};

// Windows.ApplicationModel.DataTransfer.IDataRequest
struct IDataRequest : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Data(IDataPackage** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Data(IDataPackage* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Deadline(INT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FailWithDisplayText(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(IInspectable** value) = 0;
};

// Windows.ApplicationModel.DataTransfer.IDataRequestedEventArgs
struct IDataRequestedEventArgs : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Request(IDataRequest** value) = 0;
};

// TypedEventHandler<DataTransferManager, DataRequestedEventArgs>
struct IDataRequestedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IInspectable* sender, IDataRequestedEventArgs* args) = 0;
};

// Windows.ApplicationModel.DataTransfer.IDataTransferManager
struct IDataTransferManager : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE add_DataRequested(IDataRequestedHandler* handler, EventRegistrationToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DataRequested(EventRegistrationToken token) = 0;
    // TargetApplicationChosen: not used
};

// The desktop application's door to the data transfer manager of one of its windows.
struct IDataTransferManagerInterop : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetForWindow(HWND window, REFIID iid, void** manager) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowShareUIForWindow(HWND window) = 0;
};

} // namespace korvane::winrt
