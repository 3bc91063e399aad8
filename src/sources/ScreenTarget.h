// What the check of a screen source's window target needs, kept between checks:
// the fields read from the source's description (read again only when its text
// changes) and what one timer tick learns of the windows, shared among its
// screen sources. Under Wine every window call is a trip to the server, and
// reading or writing a description builds an XML document: neither belongs in
// each check, nor in each tick of a source whose target did not change.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <vector>

#include "model/ScreenSourceXML.h"
#include "platform/String.h"

struct ScreenTarget {
    bool read = false;               // 'description' below has been read
    CString description;             // the text the fields were read from
    HRESULT loaded = E_INVALIDARG;   // S_OK when it holds a screen record
    CScreenSourceXML record;         // the record read from it
    HWND window = nullptr;
    CString windowClass;
    CString module;                  // lower case
    CString title;
    DWORD processId = 0;             // the last window process asked for its image
    CString processImage;            // its lower-cased image name
    HRESULT described = E_FAIL;      // S_OK when 'name' could be made
    CString name;                    // the text the source shows

    // The last search's rewrite of the description: from this text, with these
    // fields, the rewrite gave 'rewritten' (and 'rewriteResult'); the same
    // input gives the same text without building a document again.
    CString rewriteFrom;
    std::vector<CString> rewriteFields;
    CString rewritten;
    HRESULT rewriteResult = E_FAIL;
};

// A window a screen source may capture, with the texts the search compares.
struct ScreenWindowCandidate {
    HWND window = nullptr;
    CString image;        // lower case
    CString title;
    CString windowClass;
};

// What the checks ask of one window.
struct ScreenWindowFacts {
    bool visible = false;
    DWORD processId = 0;
    CString title;
};

// The windows as they were when first asked in one tick. A handle not among the
// top-level windows listed (a child window, or one that is gone) is asked of
// the system itself, so the answer is the system's either way. Each window's
// facts, each process's image and the capturable windows are asked once.
class WindowSnapshot {
public:
    bool IsWindow(HWND window);
    bool IsTopLevel(HWND window);
    const ScreenWindowFacts& Facts(HWND window);
    // The lower-cased image name of the window's process ("" for none).
    const CString& ImageOf(HWND window);
    const std::vector<ScreenWindowCandidate>& Candidates();

private:
    bool Listed(HWND window);

    bool m_listed = false;
    std::vector<HWND> m_windows;  // the top-level windows, sorted
    std::map<HWND, ScreenWindowFacts> m_facts;
    std::map<HWND, CString> m_images;
    std::optional<std::vector<ScreenWindowCandidate>> m_candidates;
};
