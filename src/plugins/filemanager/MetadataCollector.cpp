#include "plugins/filemanager/MetadataCollector.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <vector>

#include "core/Base64Codec.h"
#include "core/FrameImageEncoder.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/PathFunctions.h"
#include "plugins/filemanager/ShellCalls.h"

namespace {

struct ThumbnailSize {
    const wchar_t* name;
    int pixels;
};
constexpr ThumbnailSize kThumbnailSizes[] = {{L"small", 16}, {L"medium", 48}, {L"large", 96}, {L"extralarge", 256}};

// The written comment is read back after 1, 2 and 4 more seconds at most.
constexpr DWORD kFirstCheckMs = 1000;
constexpr DWORD kLastCheckMs = 4000;

// A property's key and the file's store, opened read-write as for writing (a
// file that another program writes yields nothing).
HRESULT OpenProperty(const wchar_t* property, const CString& path, PROPERTYKEY& key, ComPtr<IPropertyStore>& store)
{
    const ShellCalls& shell = CurrentShellCalls();
    RETURN_IF_FAILED(shell.PSGetPropertyKeyFromName(property, &key));
    return shell.SHGetPropertyStoreFromParsingName(path, nullptr, GPS_READWRITE, IID_IPropertyStore, store.PutVoid());
}

class PropVariant {
public:
    PropVariant() { PropVariantInit(&m_value); }
    ~PropVariant() { PropVariantClear(&m_value); }
    PropVariant(const PropVariant&) = delete;
    PropVariant& operator=(const PropVariant&) = delete;
    PROPVARIANT* Put() { return &m_value; }
    const PROPVARIANT& Get() const { return m_value; }

private:
    PROPVARIANT m_value;
};

} // namespace

MetadataCollector::MetadataCollector(FileManager* owner)
    : CAMThread2(TRUE, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE),
      m_owner(owner),
      m_stopEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_wakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    Create();
}

MetadataCollector::~MetadataCollector()
{
    SetEvent(m_stopEvent.Get());
    Close(0);
}

int MetadataCollector::ThumbnailPixels(const wchar_t* sizeName)
{
    for (const ThumbnailSize& size : kThumbnailSizes)
        if (wcscmp(size.name, sizeName) == 0) return size.pixels;
    return 0;
}

void MetadataCollector::SetDirectory(const CString& folder)
{
    {
        ScopedLock lock(m_lock);
        m_directory = folder;
    }
    SetEvent(m_wakeEvent.Get());
}

CString MetadataCollector::Directory()
{
    ScopedLock lock(m_lock);
    return m_directory;
}

HRESULT MetadataCollector::CollectFor(const CString& fullPath)
{
    const CString folder = Directory();
    const CString name = FileNameOf(fullPath);
    // A change reported for a folder listed before names a file of that folder, not of this one.
    RETURN_HR_IF(E_INVALIDARG, folder.IsEmpty() || name.IsEmpty() || _wcsicmp(JoinPath(folder, name), fullPath) != 0);
    return Collect(folder, name);
}

HRESULT MetadataCollector::Collect(const CString& folder, const CString& name)
{
    const CString path = JoinPath(folder, name);
    FileMetadataRecord record;
    for (const wchar_t* property : kProperties) {
        CString& text = record.properties[property];
        ReadProperty(property, path, text);
    }
    MakeThumbnail(path, ThumbnailPixels(kThumbnailSize), record.thumbnail);
    record.fileName = name;
    // The page has moved on to another folder: the record is not one of its files.
    RETURN_HR_IF(E_ABORT, Directory() != folder);
    m_owner->RaiseFileUpdated(record);
    return S_OK;
}

HRESULT MetadataCollector::ReadProperty(const wchar_t* property, const CString& path, CString& text)
{
    PROPERTYKEY key{};
    ComPtr<IPropertyStore> store;
    RETURN_IF_FAILED(OpenProperty(property, path, key, store));
    PropVariant value;
    RETURN_IF_FAILED(store->GetValue(key, value.Put()));
    PWSTR display = nullptr;
    RETURN_IF_FAILED(CurrentShellCalls().PSFormatForDisplayAlloc(key, value.Get(), PDFF_DEFAULT, &display));
    text = display ? display : L"";
    CoTaskMemFree(display);
    return S_OK;
}

HRESULT MetadataCollector::WriteProperty(const wchar_t* property, const CString& path, const CString& text)
{
    PROPERTYKEY key{};
    ComPtr<IPropertyStore> store;
    RETURN_IF_FAILED(OpenProperty(property, path, key, store));
    PropVariant value;
    value.Put()->vt = VT_LPWSTR;
    RETURN_IF_FAILED(SHStrDupW(text, &value.Put()->pwszVal));
    RETURN_IF_FAILED(store->SetValue(key, value.Get()));
    return store->Commit();
}

HRESULT MetadataCollector::MakeThumbnail(const CString& path, int pixels, std::string& base64)
{
    ComPtr<IShellItemImageFactory> factory;
    RETURN_IF_FAILED(SHCreateItemFromParsingName(path, nullptr, IID_IShellItemImageFactory, factory.PutVoid()));
    HBITMAP picture = nullptr;
    RETURN_IF_FAILED(factory->GetImage(SIZE{pixels, pixels}, SIIGBF_BIGGERSIZEOK, &picture));
    const UniqueGdiObject owned(picture);
    std::vector<BYTE> png;
    RETURN_IF_FAILED(EncodeBitmapAsPng(picture, png));
    return CBase64Codec().Encode(png.data(), png.size(), base64);
}

HRESULT MetadataCollector::WriteComment(const CString& name, const CString& comment)
{
    const CString path = JoinPath(Directory(), name);
    IFileManagerClient* client = m_owner->Client();
    // The write and its checks change the file: the page hears nothing of them.
    if (client) client->DisableAllEvents();
    if (SUCCEEDED(WriteProperty(kProperties[5], path, comment))) {
        for (DWORD sleep = kFirstCheckMs; sleep <= kLastCheckMs; sleep *= 2) {
            Sleep(sleep);
            CString shown;
            if (SUCCEEDED(ReadProperty(kProperties[5], path, shown)) && shown == comment) break;
        }
    }
    if (client) client->EnableAllEvents();
    return S_OK;
}

DWORD MetadataCollector::ThreadProc()
{
    const HANDLE events[] = {m_wakeEvent.Get(), m_stopEvent.Get()};
    for (;;) {
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) return 0;
        const CString folder = Directory();
        WalkEnd end = WalkEnd::kFinished;
        const HRESULT walked = EnumerateDirectory(folder, [&](const wchar_t* name) {
            Collect(folder, name);
            const DWORD woken = WaitForMultipleObjects(2, events, FALSE, 0);
            if (woken == WAIT_OBJECT_0) end = WalkEnd::kNewFolder;
            else if (woken == WAIT_OBJECT_0 + 1) end = WalkEnd::kStop;
            return end == WalkEnd::kFinished;
        });
        if (FAILED(walked)) continue;
        switch (end) {
        case WalkEnd::kNewFolder: SetEvent(m_wakeEvent.Get()); break;
        case WalkEnd::kStop: SetEvent(m_stopEvent.Get()); break;
        case WalkEnd::kFinished: m_owner->RaiseListUpdated(); break;
        }
    }
}
