// The file manager's page events and change watching. One FileAdded event (the
// file's facts, its FileData document, a callback that does nothing) against
// GetFileAttributesExW plus the same document built directly with MSXML; and
// 1,000 new files delivered through the watcher and its dispatcher against a
// raw ReadDirectoryChangesW loop that only counts them.
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BenchHarness.h"
#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "plugins/filemanager/DirectoryChangeWatcher.h"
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

void RawFileAdded(const CString& path)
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
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    CoUninitialize();
    return 0;
}
