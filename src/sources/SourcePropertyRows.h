// The source's property tables, one per topic. Only the source dispatcher and
// its table files include this.
#pragma once

#include <span>

#include "platform/HResult.h"
#include "scenes/PropertyTable.h"
#include "sources/VideoSource.h"

using SourceRows = std::span<const PropertyRow<CVideoSource>>;

// In the order they are searched.
SourceRows SourceContentRows();  // identity, content, DLL grants
SourceRows SourceAudioRows();    // sound, stream and live device
SourceRows SourceVideoRows();    // video and engine, media file
SourceRows SourceCaptureRows();  // web page and Flash, screen and game capture
SourceRows SourceReplayRows();   // a replay output's picture

// "presproperty:" and a key: the record's script properties.
HRESULT DispatchPresProperty(CVideoSource& source, CString& value, int get, const PropertyRequest& request);

// "BrowserProp:" and a page function's name: the page's or movie's getter or setter.
HRESULT DispatchContentProperty(CVideoSource& source, const wchar_t* pageName, CString& value, int get);

// "reconnect", "noreconnect" and "refresh"; kPropertyNotFound for other names.
HRESULT DispatchSourceCommand(CVideoSource& source, const wchar_t* name, int get);

// A refresh step made of a setter that reports nothing.
template <void (*Apply)(CVideoSource&)> HRESULT RunSetter(CVideoSource& source)
{
    Apply(source);
    return S_OK;
}

// The source's own command "refresh" (a set through the source's property
// interface at full access), run after a setting that needs a rebuild.
HRESULT RefreshSource(CVideoSource& source);
