// The file manager's page events and change watching. One FileAdded event (the
// file's facts, its FileData document, a callback that does nothing) against
// GetFileAttributesExW plus the same document built directly with MSXML; and
// 1,000 new files delivered through the watcher and its dispatcher against a
// raw ReadDirectoryChangesW loop that only counts them; and a load of a
// 1,000-entry folder to a page that keeps every callback against a
// FindFirstFileW/FindNextFileW walk building the same documents with MSXML; and
// the metadata collector's walk of 200 files against the shell's thumbnail of
// each saved as PNG by GDI+.
#include <objbase.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BenchHarness.h"
#include "core/FrameImageEncoder.h"
#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "plugins/filemanager/DirectoryChangeWatcher.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/FileManagerClient.h"

namespace {

constexpr int kEvents = 2000;
constexpr int kFiles = 1000;

class NullContext : public ICorvixScriptDllContext {
public:
    STDMETHODIMP QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t*, BSTR*, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown*) override { return E_NOTIMPL; }
};

// Keeps the name and first argument of every callback made on the thread that
// created it (the collector's records, from its own thread, are not the load's).
class JournalingContext : public NullContext {
public:
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override
    {
        if (GetCurrentThreadId() == m_thread)
            lines.push_back(CString(function) + (count ? CString(parameters[0]) : CString()));
        return S_OK;
    }
    std::vector<CString> lines;

private:
    const DWORD m_thread = GetCurrentThreadId();
};

// Counts the records and the ends of walks, from any thread.
class WalkCountingContext : public NullContext {
public:
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR*, UINT) override
    {
        if (!wcscmp(function, L"FileUpdated")) ++records;
        if (!wcscmp(function, L"ListUpdated")) ++walks;
        return S_OK;
    }
    std::atomic<int> records{0}, walks{0};
};

// What the collector does for a file's picture, done directly: the shell's
// thumbnail and a GDI+ PNG of it.
bool RawThumbnail(const std::wstring& path, const CLSID& png)
{
    ComPtr<IShellItemImageFactory> factory;
    if (FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItemImageFactory, factory.PutVoid())))
        return false;
    HBITMAP bitmap = nullptr;
    if (FAILED(factory->GetImage(SIZE{256, 256}, SIIGBF_BIGGERSIZEOK, &bitmap))) return false;
    GdiplusBitmap picture;
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(nullptr, 0));
    const bool saved = Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, picture.Put()) == Gdiplus::Ok &&
                       Gdiplus::DllExports::GdipSaveImageToStream(picture.Get(), stream.Get(), &png, nullptr) ==
                           Gdiplus::Ok;
    DeleteObject(bitmap);
    return saved;
}

CString RawFileAdded(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    GetFileAttributesExW(path, GetFileExInfoStandard, &facts);
    ComPtr<IXMLDOMDocument> document;
    CreateDomDocument(kClsidFreeThreadedDomDocument30, document);
    ComPtr<IXMLDOMProcessingInstruction> declaration;
    ComPtr<IXMLDOMNode> appended;
    document->createProcessingInstruction(BStr(L"xml"), BStr(L"version='1.0' encoding='UTF-8'"), declaration.Put());
    document->appendChild(declaration.Get(), appended.Put());
    ComPtr<IXMLDOMElement> root, event;
    document->createElement(BStr(L"FileData"), root.Put());
    document->appendChild(root.Get(), appended.Put());
    document->createElement(BStr(L"FileAdded"), event.Put());
    root->appendChild(event.Get(), appended.Put());
    const wchar_t* names[] = {L"fullpath", L"filename", L"extension", L"isdirectory", L"istemporary",
                              L"creationtime", L"lastmodifiedtime", L"filesize"};
    for (const wchar_t* name : names) {
        ComPtr<IXMLDOMElement> element;
        document->createElement(BStr(name), element.Put());
        element->put_text(BStr(FormatString(L"%I64u", ULONGLONG(facts.nFileSizeLow))));
        event->appendChild(element.Get(), appended.Put());
    }
    BStr xml;
    document->get_xml(xml.Put());
    return xml.ToString();
}

class CountingHandler : public DirectoryChangeHandler {
public:
    void OnAdded(const CString&) override { ++added; }
    void OnRemoved(const CString&) override {}
    void OnRenamed(const CString&, const CString&) override {}
    void OnModified(const CString&) override {}
    void OnWatchStarted(DWORD, const CString&) override {}
    void OnWatchStopped(const CString&) override {}
    std::atomic<int> added{0};
};

void CreateFiles(const std::filesystem::path& folder, int round)
{
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(folder / (std::to_wstring(round) + L"-" + std::to_wstring(i) + L".txt"), std::ios::binary) << i;
}

template <class Done> void WaitFor(Done done)
{
    for (const ULONGLONG deadline = GetTickCount64() + 30000; !done() && GetTickCount64() < deadline;) Sleep(1);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"corvix-bench-watch";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const CString sample = (folder / L"sample clip.mp4").wstring().c_str();
    std::ofstream(sample.GetString(), std::ios::binary) << "frames";

    NullContext context;
    auto client = CreateFileManagerClient(&context);
    FileManagerEventData data;
    data.paths.push_back(sample);
    const double event = BestSeconds([&] {
        for (int i = 0; i < kEvents; ++i) client->Notify(kEventFileAdded, &data);
    }) / kEvents;
    const double rawEvent = BestSeconds([&] {
        for (int i = 0; i < kEvents; ++i) RawFileAdded(sample);
    }) / kEvents;
    ReportFigure("filemanager FileAdded event", event * 1e6, "us", event / rawEvent);

    // Each round writes 1,000 new files while the folder is watched.
    int round = 0, delivered = 0, counted = 0;
    const double watched = BestSeconds([&] {
        DirectoryChangeWatcher watcher;
        auto handler = std::make_shared<CountingHandler>();
        watcher.Watch(folder.wstring().c_str(), FILE_NOTIFY_CHANGE_FILE_NAME, handler);
        CreateFiles(folder, ++round);
        WaitFor([&] { return handler->added >= kFiles; });
        delivered = handler->added;
        watcher.Unwatch(handler.get());
    }, 3);
    const double raw = BestSeconds([&] {
        HANDLE directory = CreateFileW(folder.wstring().c_str(), FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        std::atomic<int> added{0};
        std::atomic<bool> stop{false};
        std::thread reader([&] {
            alignas(DWORD) BYTE buffer[4096];
            OVERLAPPED overlapped{};
            overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            while (!stop) {
                DWORD bytes = 0;
                ResetEvent(overlapped.hEvent);
                if (!ReadDirectoryChangesW(directory, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, &bytes,
                                           &overlapped, nullptr))
                    break;
                while (!stop && WaitForSingleObject(overlapped.hEvent, 50) == WAIT_TIMEOUT) {
                }
                if (stop) break;
                GetOverlappedResult(directory, &overlapped, &bytes, FALSE);
                for (DWORD offset = 0; bytes;) {
                    const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
                    if (record->Action == FILE_ACTION_ADDED) ++added;
                    if (!record->NextEntryOffset) break;
                    offset += record->NextEntryOffset;
                }
            }
            DWORD ended = 0;
            if (CancelIoEx(directory, &overlapped)) GetOverlappedResult(directory, &overlapped, &ended, TRUE);
            CloseHandle(overlapped.hEvent);
        });
        Sleep(50);  // the first read is pending
        CreateFiles(folder, ++round);
        WaitFor([&] { return added >= kFiles; });
        counted = added;
        stop = true;
        reader.join();
        CloseHandle(directory);
    }, 3);
    printf("(delivered %d of %d through the watcher, %d counted by the raw loop)\n", delivered, kFiles, counted);
    ReportFigure("filemanager 1000 new files delivered", watched * 1e3, "ms", watched / raw);

    // A load of the folder's 1,000 entries as ChangeDirectory "\\" runs it.
    const std::filesystem::path listed = folder / L"listed";
    std::filesystem::create_directories(listed);
    for (int i = 0; i < kFiles; ++i) std::ofstream(listed / (L"clip " + std::to_wstring(i) + L".mp4")) << i;
    const std::wstring root = listed.wstring();
    constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Tessaly\\Dorvel";
    RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation", REG_SZ, root.c_str(),
                    DWORD((root.size() + 1) * sizeof(wchar_t)));
    JournalingContext page;
    size_t events = 0, built = 0;
    {
        FileManager manager(&page, L"mp4");
        BStr error;
        manager.SetRoot(BStr(root.c_str()), error.Put());
        const double load = BestSeconds([&] {
            page.lines.clear();
            manager.ChangeDirectory(BStr(L"\\"), error.Put());
            events = page.lines.size();
        });
        const double rawLoad = BestSeconds([&] {
            std::vector<CString> lines;
            WIN32_FIND_DATAW found{};
            const HANDLE search = FindFirstFileW((root + L"\\*").c_str(), &found);
            do {
                if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L"..")) continue;
                lines.push_back(L"FileAdded" + RawFileAdded(CString(root.c_str()) + L"\\" + found.cFileName));
            } while (FindNextFileW(search, &found));
            FindClose(search);
            built = lines.size();
        });
        printf("(%zu page events per load, %zu raw documents)\n", events, built);
        ReportFigure("filemanager 1000-entry load", load * 1e3, "ms", load / rawLoad);
    }

    // The collector's walk of 200 files, per entry, against the raw thumbnail of each.
    constexpr int kCollected = 200;
    const std::filesystem::path collected = folder / L"collected";
    std::filesystem::create_directories(collected);
    std::vector<std::wstring> clips;
    for (int i = 0; i < kCollected; ++i) {
        clips.push_back((collected / (L"clip " + std::to_wstring(i) + L".mp4")).wstring());
        std::ofstream(std::filesystem::path(clips.back()), std::ios::binary) << std::string(1024, char('a' + i % 26));
    }
    {
        WalkCountingContext counting;
        FileManager manager(&counting, L"mp4");
        int records = 0;
        const double walk = BestSeconds([&] {
            counting.records = 0;
            counting.walks = 0;
            manager.Collector().SetDirectory(collected.wstring().c_str());
            WaitFor([&] { return counting.walks >= 1; });
            records = counting.records;
        }, 3) / kCollected;
        EnsureGdiplusStarted();
        CLSID png{};
        GetEncoderClsid(L"image/png", png);
        int thumbnails = 0;
        const double rawWalk = BestSeconds([&] {
            thumbnails = 0;
            for (const std::wstring& clip : clips) thumbnails += RawThumbnail(clip, png) ? 1 : 0;
        }, 3) / kCollected;
        printf("(%d records per walk, %d raw thumbnails)\n", records, thumbnails);
        ReportFigure("filemanager metadata per entry (200 files)", walk * 1e3, "ms", walk / rawWalk);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kPluginKey);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    CoUninitialize();
    return 0;
}
