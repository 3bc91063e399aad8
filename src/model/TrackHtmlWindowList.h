// Where the HTML shell and its windows were left, by window name, persisted as a
// document (root "config", one "window" per name) in a file or in the string
// value "wpconfig" of a key under HKEY_CURRENT_USER.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

#include "platform/CriticalSection.h"
#include "platform/String.h"

class CXMLSerializeContext;

class CTrackHtmlWindow {
public:
    virtual ~CTrackHtmlWindow() = default;
    // "showCmd" (default 5), then the normal-position rectangle; always true. The
    // other placement fields are not stored.
    virtual bool Serialize(CXMLSerializeContext& context);
    // Places the window as recorded, then pulls it onto its monitor (the primary
    // one when it has none); nothing when the placement cannot be set.
    void Apply(HWND window) const;

    WINDOWPLACEMENT m_placement{sizeof(WINDOWPLACEMENT), 0, 0, {}, {}, {}};
};

// Where a window rectangle goes to lie on a monitor: at most the monitor's size;
// moved inside it when they overlap, else centred on it.
RECT FitWindowToMonitor(const RECT& window, const RECT& monitor);

class CTrackHtmlWindowList {
public:
    virtual ~CTrackHtmlWindowList() = default;
    // Takes no lock: callers hold Lock() around it.
    virtual bool Serialize(CXMLSerializeContext& context);

    // Writes the document to the file and/or the registry value, whichever is set;
    // failures are not reported.
    void Save();
    // Records where the window is under its name, then saves the list.
    void Capture(const wchar_t* name, HWND window);
    // Puts the window where its name was recorded; nothing for an unknown name.
    void Restore(const wchar_t* name, HWND window);
    // Each saves the list to its current place, empties it, makes 'path' the one
    // place (clearing the other) and loads from there; a missing or broken
    // document leaves the list empty.
    void SetFile(const wchar_t* path);
    void SetRegistryKey(const wchar_t* keyPath);

    CriticalSection& Lock() { return m_lock; }

    std::map<CString, CTrackHtmlWindow> m_windows;

private:
    void MoveTo(const wchar_t* file, const wchar_t* registryKey);
    void LoadFromCurrentPlace();

    CriticalSection m_lock;
    CString m_file;
    CString m_registryKey;
};

bool ExchangeTrackHtmlWindowMap(std::map<CString, CTrackHtmlWindow>& windows, CXMLSerializeContext& context,
                                const wchar_t* name);
