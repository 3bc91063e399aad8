// Gathers the shell properties and a thumbnail of every entry of the listed
// folder on a thread of its own (in the multithreaded apartment), and of single
// files at once on the caller's thread; writes a file's comment.
#pragma once

#include <windows.h>

#include <string>

#include "core/AMThread2.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"

class FileManager;

class MetadataCollector : public CAMThread2 {
public:
    // The properties of every record, in order.
    static constexpr const wchar_t* kProperties[] = {
        L"System.Media.Duration",       L"System.Video.FrameWidth", L"System.Video.FrameHeight",
        L"System.Image.HorizontalSize", L"System.Image.VerticalSize", L"System.Comment",
    };

    // Starts the thread; it waits for a folder.
    explicit MetadataCollector(FileManager* owner);
    // Ends the thread after the entry it is on.
    ~MetadataCollector() override;

    // The folder to walk: a walk in progress stops after its current entry and the new one starts.
    void SetDirectory(const CString& folder);
    CString Directory();
    // Collects one file of the collector's folder, given by its full path, and
    // raises its record. A file of any other folder is not read: E_INVALIDARG.
    HRESULT CollectFor(const CString& fullPath);
    // Writes the comment of a file of the folder with the page's events off, then
    // reads it back until it shows; S_OK whatever happened (the page learns the
    // comment from the file's next record).
    HRESULT WriteComment(const CString& name, const CString& comment);

    // One property's display text.
    static HRESULT ReadProperty(const wchar_t* property, const CString& path, CString& text);
    static HRESULT WriteProperty(const wchar_t* property, const CString& path, const CString& text);
    // A picture of the file, 'pixels' square or larger, as base64 PNG text.
    static HRESULT MakeThumbnail(const CString& path, int pixels, std::string& base64);
    // The pixels of a thumbnail size name ("small" ... "extralarge"); 0 for others.
    static int ThumbnailPixels(const wchar_t* sizeName);

private:
    enum class WalkEnd { kFinished, kNewFolder, kStop };

    DWORD ThreadProc() override;
    // Collects a file of 'folder' and raises its record unless the folder was left
    // meanwhile (E_ABORT then).
    HRESULT Collect(const CString& folder, const CString& name);

    FileManager* m_owner;
    CString m_directory;
    static constexpr const wchar_t* kThumbnailSize = L"extralarge";
    CriticalSection m_lock;
    UniqueHandle m_stopEvent, m_wakeEvent;
};
