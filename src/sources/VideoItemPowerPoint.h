// CVideoItemPowerPoint: the slide show of a PowerPoint source. It starts
// PowerPoint through its automation objects (called by member name through
// their dispatch interfaces, as the program publishes them), opens the
// presentation without a document window, runs the show in a window whose frame
// the source captures, moves between slides and answers the source's slide
// properties.
#pragma once

#include <oaidl.h>

#include "platform/ComPtr.h"
#include "sources/VideoSourcePlugin.h"

class CVideoSource;

class CVideoItemPowerPoint final : public CVideoSourcePlugin {
public:
    explicit CVideoItemPowerPoint(CVideoSource* source) : m_source(source) {}
    // Closes the presentation and, when no other one is open, ends PowerPoint.
    ~CVideoItemPowerPoint() override;
    CVideoItemPowerPoint(const CVideoItemPowerPoint&) = delete;
    CVideoItemPowerPoint& operator=(const CVideoItemPowerPoint&) = delete;

    // S_OK when the show runs; S_FALSE when PowerPoint or the show failed (what
    // was obtained before the failure stays held).
    HRESULT Start(const wchar_t* path);
    // HRESULT_FROM_WIN32(ERROR_NOT_FOUND) without a presentation.
    HRESULT GetSlideCount(LONG& count);
    // HRESULT_FROM_WIN32(ERROR_BAD_ARGUMENTS) outside 1..count.
    HRESULT GoToSlide(LONG slide);
    // "PptSlide", "PptNumOfSlides", "NextSlide", "PrevSlide", "itemavail".
    HRESULT CallProperty(const wchar_t* name, CString& value, bool get) override;

    // The parent of the slide-show window once the show runs; what the source captures.
    HWND FrameWindow() const { return m_frameWindow; }

private:
    HRESULT RunShow(const wchar_t* path);

    ComPtr<IDispatch> m_application;
    ComPtr<IDispatch> m_presentation;
    ComPtr<IDispatch> m_showWindow;
    ComPtr<IDispatch> m_showView;
    HWND m_frameWindow = nullptr;
    LONG m_currentSlide = 1;
    CVideoSource* m_source;  // owns the plug-in
};
