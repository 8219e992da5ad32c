/*
 * Offers files to the Windows share dialog, and uses the clipboard when either activation factory
 * cannot be obtained. shareFiles checks the paths, registers a data request handler for the
 * current window and starts one asynchronous lookup per file. Each completion is posted to the UI
 * thread, where State::found collects the items and opens the dialog after the last one. The
 * dialog's request comes back through DataRequestedHandler to State::answer, which hands over the
 * collected items. Callbacks hold State weakly, so one that arrives after the service is gone does
 * nothing.
 */
#include "platform/share/win32/windows_share_service.h"

#include "platform/share/win32/winrt_share_abi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWindow>

#include <roapi.h>
#include <winstring.h>

#include <atomic>
#include <functional>
#include <type_traits>
#include <vector>

Q_LOGGING_CATEGORY(lcWindowsShare, "korvane.share.windows")

namespace korvane {

using namespace winrt;

namespace {

    // An owned reference to a COM object.
    template <typename T> class Ref {
    public:
        Ref() = default;
        // Takes over a reference the caller already holds and adds none. This fits objects made
        // with new, since Implements starts its count at 1.
        explicit Ref(T* adopted)
            : m_object(adopted)
        {
        }
        // No move constructor is declared, so std::move on a Ref ends up here too: it adds a
        // reference and the source keeps its own.
        Ref(const Ref& other)
            : m_object(other.m_object)
        {
            if (m_object != nullptr) {
                m_object->AddRef();
            }
        }
        Ref& operator=(Ref other)
        {
            // The parameter leaves with the old object and releases it in its destructor.
            // Assigning a Ref to itself works because the parameter holds a reference of its own.
            std::swap(m_object, other.m_object);
            return *this;
        }
        ~Ref()
        {
            if (m_object != nullptr) {
                m_object->Release();
            }
        }
        T* get() const { return m_object; }
        T* operator->() const { return m_object; }
        explicit operator bool() const { return m_object != nullptr; }
        // the slot an out parameter fills (any earlier object is released first)
        T** put()
        {
            *this = Ref();
            return &m_object;
        }
        // The cast checks nothing, so the interface identifier passed along with this slot must be
        // the one of T.
        void** putVoid() { return reinterpret_cast<void**>(put()); }

    private:
        T* m_object = nullptr;
    };

    // A Windows Runtime string for the length of a call.
    class HString {
    public:
        // A failed creation leaves a null handle, which the Windows Runtime reads as the empty
        // string; callers get no error from here.
        explicit HString(const QString& text)
        {
            const std::wstring wide = text.toStdWString();
            if (FAILED(::WindowsCreateString(wide.c_str(), UINT32(wide.size()), &m_string))) {
                m_string = nullptr;
            }
        }
        ~HString() { ::WindowsDeleteString(m_string); }
        // A copy would delete the same string handle a second time.
        HString(const HString&) = delete;
        HString& operator=(const HString&) = delete;
        HSTRING get() const { return m_string; }

    private:
        HSTRING m_string = nullptr;
    };

    // E_BOUNDS, which not every Windows header set names
    constexpr HRESULT boundsError = HRESULT(0x8000000BL);

    // Pads to eight lower-case hexadecimal digits: boundsError reads 0x8000000b.
    QString hresultText(HRESULT result) { return QStringLiteral("0x%1").arg(quint32(result), 8, 16, QLatin1Char('0')); }

    bool sameId(REFIID iid, const TypeId& id) { return ::IsEqualGUID(iid, guid(id)) != FALSE; }

    // Reference counting and interface lookup for our own objects handed to the system: the one
    // interface they implement, IUnknown, IInspectable when they are one, and IAgileObject (they
    // may be called on any thread).
    template <typename Interface> class Implements : public Interface {
    public:
        explicit Implements(const TypeId& id)
            : m_id(id)
        {
        }
        // Release deletes through this class, so the destructor must be virtual for the derived
        // class's members to be destroyed.
        virtual ~Implements() = default;

        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
        {
            if (object == nullptr) {
                return E_POINTER;
            }
            // Only the collections derive from IInspectable. The two event handlers derive
            // straight from IUnknown and must refuse it, because their method table lacks its
            // three methods.
            const bool inspectable = std::is_base_of_v<IInspectable, Interface> && sameId(iid, inspectableObject);
            if (sameId(iid, m_id) || sameId(iid, unknownObject) || sameId(iid, agileObject) || inspectable) {
                *object = static_cast<Interface*>(this);
                AddRef();
                return S_OK;
            }
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
        ULONG STDMETHODCALLTYPE Release() override
        {
            // The decision rests on the value this decrement returned. Reading m_references again
            // could see another thread's change, and after the delete it no longer exists.
            const ULONG left = --m_references;
            if (left == 0) {
                delete this;
            }
            return left;
        }

    protected:
        const TypeId& id() const { return m_id; }

    private:
        // A reference, not a copy: the identifier must outlive the object, as the namespace-level
        // constants passed by the classes below do.
        const TypeId& m_id;
        // The initial 1 belongs to the creator: a Ref built from new adopts it, and
        // ItemList::First passes it on to its caller.
        std::atomic<ULONG> m_references{1};
    };

    // A collection the share dialog reads: IInspectable's own methods on top of the above.
    template <typename Interface> class ImplementsInspectable : public Implements<Interface> {
    public:
        using Implements<Interface>::Implements;

        HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override
        {
            // The caller frees this array with CoTaskMemFree, so it has to come from the matching
            // allocator.
            auto* list = static_cast<IID*>(::CoTaskMemAlloc(sizeof(IID)));
            if (list == nullptr) {
                return E_OUTOFMEMORY;
            }
            *list = guid(this->id());
            *count = 1;
            *iids = list;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override
        {
            *name = nullptr;
            return E_NOTIMPL;
        }
        HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override
        {
            *level = BaseTrust;
            return S_OK;
        }
    };

    using Items = std::vector<Ref<IStorageItem>>;

    // Walks its own copy of the list, so each iterator has an independent position and keeps the
    // items alive even after the ItemList is released. m_next runs from 0 to the number of items,
    // where the latter means the end.
    class ItemIterator final : public ImplementsInspectable<IIteratorOfStorageItem> {
    public:
        explicit ItemIterator(Items items)
            : ImplementsInspectable(iteratorOfStorageItem)
            , m_items(std::move(items))
        {
        }
        HRESULT STDMETHODCALLTYPE get_Current(IStorageItem** current) override
        {
            if (m_next >= m_items.size()) {
                *current = nullptr;
                return boundsError;
            }
            *current = m_items[m_next].get();
            (*current)->AddRef();
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE get_HasCurrent(boolean* hasCurrent) override
        {
            *hasCurrent = m_next < m_items.size();
            return S_OK;
        }
        // Stays at the end once there. With two items the first call moves to index 1 and reports
        // true, the second moves to index 2 and reports false, and later calls change nothing.
        HRESULT STDMETHODCALLTYPE MoveNext(boolean* hasCurrent) override
        {
            if (m_next < m_items.size()) {
                ++m_next;
            }
            return get_HasCurrent(hasCurrent);
        }
        // Hands out items from the current position and moves past them, each with a reference for
        // the caller. With three items and a capacity of 2, successive calls give 2, 1 and 0
        // items; running short is not an error.
        HRESULT STDMETHODCALLTYPE GetMany(UINT32 capacity, IStorageItem** items, UINT32* actual) override
        {
            UINT32 count = 0;
            for (; count < capacity && m_next < m_items.size(); ++count, ++m_next) {
                items[count] = m_items[m_next].get();
                items[count]->AddRef();
            }
            *actual = count;
            return S_OK;
        }

    private:
        Items m_items;
        std::size_t m_next = 0;
    };

    class ItemList final : public ImplementsInspectable<IIterableOfStorageItem> {
    public:
        explicit ItemList(Items items)
            : ImplementsInspectable(iterableOfStorageItem)
            , m_items(std::move(items))
        {
        }
        // Every call starts a new pass from the first item; the caller owns the returned iterator.
        HRESULT STDMETHODCALLTYPE First(IIteratorOfStorageItem** first) override
        {
            *first = new ItemIterator(m_items);
            return S_OK;
        }

    private:
        Items m_items;
    };

} // namespace

// What the service and the handlers it gave the system share. Touched on the UI thread only.
struct WindowsShareService::State {
    // The two factories are kept as a pair: the constructor clears both if either fails, and
    // shareFiles then takes the clipboard path.
    Ref<IDataTransferManagerInterop> interop;
    Ref<IStorageFileStatics> files;
    // The window that manager and token belong to. It is null before the first successful
    // registration and after a failed one, which makes the next share register again.
    HWND window = nullptr;
    Ref<IDataTransferManager> manager;
    EventRegistrationToken token{};
    // the files of the latest share whose items are all found, answered at the next data request
    Items ready;
    QString title;
    // a running lookup: one slot per file, filled as each is found
    struct Lookup {
        // Sized for all paths at the start, so results may arrive in any order and still end up in
        // the order of the paths.
        Items items;
        // Lookups that have not reported yet. Failures count down too, so 0 means that all have
        // answered.
        std::size_t waiting = 0;
        bool failed = false;
    };
    // Identifies the latest share; found compares its lookup with this one to drop the results of
    // an overtaken share.
    std::shared_ptr<Lookup> running;

    void answer(IDataRequestedEventArgs* args);
    void found(const std::shared_ptr<Lookup>& lookup, std::size_t index, Ref<IStorageItem> item, const QString& path);
};

namespace {

    // Called by the data transfer manager on the UI thread when its dialog wants the data.
    class DataRequestedHandler final : public Implements<IDataRequestedHandler> {
    public:
        explicit DataRequestedHandler(std::weak_ptr<WindowsShareService::State> state)
            : Implements(dataRequestedHandler)
            , m_state(std::move(state))
        {
        }
        HRESULT STDMETHODCALLTYPE Invoke(IInspectable*, IDataRequestedEventArgs* args) override
        {
            if (const auto state = m_state.lock()) {
                state->answer(args);
            }
            return S_OK;
        }

    private:
        // Weak because State holds the manager and the manager holds this handler: a strong
        // pointer would close a cycle and keep all three alive.
        std::weak_ptr<WindowsShareService::State> m_state;
    };

    // Called when a file's lookup ends, on any thread: the result goes to the UI thread.
    class FileFoundHandler final : public Implements<IAsyncOperationCompletedHandlerOfStorageFile> {
    public:
        using Done = std::function<void(Ref<IStorageItem>)>;
        explicit FileFoundHandler(Done done)
            : Implements(completedHandlerOfStorageFile)
            , m_done(std::move(done))
        {
        }
        HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperationOfStorageFile* operation, AsyncStatus status) override
        {
            // Stays empty if the operation was canceled or failed, or if one of the calls below
            // fails. found takes an empty item as a failed lookup.
            Ref<IStorageItem> item;
            Ref<IInspectable> file;
            if (status == AsyncStatus::completed && operation != nullptr && SUCCEEDED(operation->GetResults(file.put()))
                && file) {
                // The operation yields the file's default interface, while the shared collection
                // consists of IStorageItem pointers, so that interface has to be asked for.
                file->QueryInterface(guid(storageItem), item.putVoid());
            }
            // The lambda copies m_done and item because this handler may be released before the
            // queued call runs. Queuing also means that done does not run inside Invoke, even when
            // the lookup ends on the UI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done = m_done, item] { done(item); }, Qt::QueuedConnection);
            return S_OK;
        }

    private:
        Done m_done;
    };

    // The native top-level window of the application: the focused one, else the first visible.
    HWND applicationWindow()
    {
        // There is no focus window while another application has the focus, hence the search
        // below.
        QWindow* window = QGuiApplication::focusWindow();
        if (window == nullptr) {
            for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
                if (candidate->isVisible()) {
                    window = candidate;
                    break;
                }
            }
        }
        if (window == nullptr) {
            return nullptr;
        }
        // inside the runner Qt's window is a child of the runner's top-level window
        return ::GetAncestor(reinterpret_cast<HWND>(window->winId()), GA_ROOT);
    }

} // namespace

// Fills the package of one data request from ready and title. A request is either given the files
// or failed with a text, except when the request object itself cannot be obtained.
void WindowsShareService::State::answer(IDataRequestedEventArgs* args)
{
    Ref<IDataRequest> request;
    if (args == nullptr || FAILED(args->get_Request(request.put())) || !request) {
        return;
    }
    Ref<IDataPackage> data;
    Ref<IDataPackagePropertySet> properties;
    // Starting from a failure lets an empty list or a missing object take the same path as a
    // failing call; the log then shows 0x80004005.
    HRESULT result = E_FAIL;
    if (!ready.empty() && SUCCEEDED(request->get_Data(data.put())) && data
        && SUCCEEDED(data->get_Properties(properties.put())) && properties) {
        // the dialog refuses a package without a title
        const HString titleText(title);
        result = properties->put_Title(titleText.get());
        if (SUCCEEDED(result)) {
            // ItemList copies ready, so a later share can replace that list while the dialog still
            // reads this one. Our reference ends with the block.
            const Ref<IIterableOfStorageItem> list(new ItemList(ready));
            result = data->SetStorageItems(list.get(), TRUE);
        }
    }
    if (FAILED(result)) {
        qCWarning(lcWindowsShare).noquote() << "The share dialog could not be given the files:" << hresultText(result);
        const HString reason(QStringLiteral("Nothing to share"));
        request->FailWithDisplayText(reason.get());
    }
}

// Takes the result of one file's lookup. For three files waiting goes from 3 to 2, 1 and 0, and
// only the call that reaches 0 can open the dialog. One failed file is enough to keep it closed:
// there is no partial share.
void WindowsShareService::State::found(
    const std::shared_ptr<Lookup>& lookup, std::size_t index, Ref<IStorageItem> item, const QString& path)
{
    if (!item) {
        qCWarning(lcWindowsShare).noquote() << "Sharing: the system could not open" << path;
        lookup->failed = true;
    } else {
        lookup->items[index] = std::move(item);
    }
    // The countdown must stay first in this condition, so that it also happens for failed and
    // overtaken lookups.
    if (--lookup->waiting > 0 || lookup->failed || lookup != running) {
        return; // still looking, failed, or overtaken by a later share
    }
    running.reset();
    // Must be in place before the dialog is opened, since its data request is answered from this
    // list.
    ready = lookup->items;
    const HRESULT shown = interop->ShowShareUIForWindow(window);
    if (FAILED(shown)) {
        qCWarning(lcWindowsShare).noquote() << "The share dialog could not be opened:" << hresultText(shown);
    }
}

WindowsShareService::WindowsShareService()
    : m_state(std::make_shared<State>())
{
    const HString managerClass(QStringLiteral("Windows.ApplicationModel.DataTransfer.DataTransferManager"));
    const HString fileClass(QStringLiteral("Windows.Storage.StorageFile"));
    const IID interopId = guid(dataTransferManagerInterop);
    const IID staticsId = guid(storageFileStatics);
    // The second factory may fail after the first was obtained, which is why both are cleared
    // below.
    if (FAILED(::RoGetActivationFactory(managerClass.get(), interopId, m_state->interop.putVoid()))
        || FAILED(::RoGetActivationFactory(fileClass.get(), staticsId, m_state->files.putVoid()))) {
        qCInfo(lcWindowsShare) << "No share dialog on this system: files are shared through the clipboard";
        m_state->interop = {};
        m_state->files = {};
    }
}

WindowsShareService::~WindowsShareService()
{
    // Removes the handler from the system's manager. Lookups still running are not canceled; their
    // callbacks find the weak pointer expired.
    if (m_state->manager) {
        m_state->manager->remove_DataRequested(m_state->token);
    }
}

void WindowsShareService::shareFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    // All paths are checked before any state changes, so a missing file leaves the registration
    // and a running share as they were. A directory is refused as well.
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile()) {
            throw ShareError(("Nothing to share: no file " + path).toStdString());
        }
    }
    State& state = *m_state;
    if (!state.interop || !state.files) {
        ClipboardShareService().shareFiles(paths);
        return;
    }
    const HWND window = applicationWindow();
    if (window == nullptr) {
        throw ShareError("No window to share from");
    }
    // The registration belongs to one window and is reused while that window stays the same. On a
    // change the old handler is removed first, because the token is only valid for the manager
    // that issued it.
    if (window != state.window) {
        if (state.manager) {
            state.manager->remove_DataRequested(state.token);
            state.manager = {};
        }
        const IID managerId = guid(dataTransferManager);
        HRESULT result = state.interop->GetForWindow(window, managerId, state.manager.putVoid());
        if (SUCCEEDED(result)) {
            const Ref<IDataRequestedHandler> handler(new DataRequestedHandler(m_state));
            result = state.manager->add_DataRequested(handler.get(), &state.token);
        }
        if (FAILED(result)) {
            // Both are cleared together. A manager kept here would later be asked to remove a
            // registration it never made, and the old window's handle would make a share from that
            // window skip registering, although its handler is already removed.
            state.manager = {};
            state.window = nullptr;
            throw ShareError(
                ("The share dialog is not available for this window: " + hresultText(result)).toStdString());
        }
        state.window = window;
    }

    auto lookup = std::make_shared<State::Lookup>();
    lookup->items.resize(std::size_t(paths.size()));
    // Set to the full count before the first lookup starts, so that an early result cannot bring
    // it to 0.
    lookup->waiting = std::size_t(paths.size());
    // This overtakes an earlier share: its lookups still finish, but found no longer matches them.
    state.running = lookup;
    state.title = QFileInfo(paths.first()).fileName();
    const std::weak_ptr<State> weakState = m_state;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        const auto index = std::size_t(i);
        // Shares ownership of the lookup, so the slots exist until the last callback is gone, even
        // for an overtaken share. The path is only for the log.
        auto done = [weakState, lookup, index, path](Ref<IStorageItem> item) {
            if (const auto owner = weakState.lock()) {
                owner->found(lookup, index, std::move(item), path);
            }
        };
        // The lookup needs an absolute path with backslashes, whereas Qt paths use forward slashes
        // and may be relative.
        const HString nativePath(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
        Ref<IAsyncOperationOfStorageFile> operation;
        HRESULT result = state.files->GetFileFromPathAsync(nativePath.get(), operation.put());
        if (SUCCEEDED(result)) {
            const Ref<IAsyncOperationCompletedHandlerOfStorageFile> handler(new FileFoundHandler(done));
            result = operation->put_Completed(handler.get());
        }
        if (FAILED(result)) {
            // Lookups already started for earlier files go on, but with running empty found
            // ignores them, so no dialog opens for part of the files.
            state.running.reset();
            throw ShareError(("The system could not open " + path + ": " + hresultText(result)).toStdString());
        }
    }
}

} // namespace korvane
