// A Flash source's movie player: the event sink advised, the movie with its
// variables and configuration loaded and started, and let go again. The player
// is called through its automation interface by member name, as it publishes.
#include <windows.h>
#include <ocidl.h>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/CorvixMavrenSwfXML.h"
#include "platform/DispatchCall.h"
#include "platform/HResult.h"
#include "sources/PictureProbe.h"
#include "sources/VideoItemFlashCB.h"
#include "sources/VideoSource.h"

namespace {

constexpr IID IID_ShockwaveFlash = corvix_uuid::Parse("D27CDB6C-AE6D-11CF-96B8-444553540000");
constexpr LONG kMovieLoaded = 4;

// The movie's "flashvars" from its side file: the first one given.
CString SideFileFlashVars(const CString& movie)
{
    CString sideFile;
    CCorvixMavrenSwfXML side;
    if (!GetSwfCompanionPath(movie, sideFile) || !LoadRecordXml(side, sideFile, true, L"config")) return CString();
    for (const CCorvixMavrenSwfXML_param& param : side.m_params)
        if (param.m_name == L"flashvars" && !param.m_value.IsEmpty()) return param.m_value;
    return CString();
}

// Waits while the player loads the movie, but no longer than the bound: a movie
// that never loads must not hold the UI thread. False when the state could not be
// read or the bound passed, as after a failed query.
bool WaitForMovie(IDispatch* player, DWORD bound)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        Variant state;
        if (FAILED(dispatch::Get(player, L"ReadyState", state)) || FAILED(state.ChangeType(VT_I4))) return false;
        if (state.lVal == kMovieLoaded) return true;
        if (GetTickCount64() - start >= bound) return false;
        Sleep(1);
    }
}

} // namespace

CString CVideoSource::GetSwfWrapperPath() { return CCorvixMavrenDlg::GetProgramFolder() + L"\\SwfWrapper.swf"; }

HRESULT CVideoSource::SetupFlashControl(const CString& path)
{
    m_contentSize = {0, 0};
    UpdateContentSize();
    ComPtr<IDispatch> player;
    if (FAILED(m_engineObject->QueryInterface(IID_ShockwaveFlash, player.PutVoid())) || !player) return S_OK;
    m_flashControl = player;
    m_engineObject->QueryInterface(IID_IOleInPlaceObjectWindowless, m_flashWindowless.PutVoid());

    RETURN_IF_FAILED(CVideoItemFlashCB::Create(this, m_flashSink));
    ComPtr<IConnectionPointContainer> container;
    RETURN_IF_FAILED(player->QueryInterface(IID_IConnectionPointContainer, container.PutVoid()));
    RETURN_IF_FAILED(container->FindConnectionPoint(DIID_ShockwaveFlashEvents, m_flashEvents.Put()));
    RETURN_IF_FAILED(m_flashEvents->Advise(static_cast<IDispatch*>(m_flashSink.Get()), &m_flashCookie));

    CString movie = path, configuration, variables;
    if (movie.Find(L'*') >= 0) SplitAtChar(movie, configuration, CString(movie), L'*');
    if (movie.Find(L'?') >= 0) SplitAtChar(movie, variables, CString(movie), L'?');
    RETURN_HR_IF(E_FAIL, !FileExists(movie));
    CString sideVariables;
    if (movie.GetLength() > 4 && EndsWith(CString(movie).MakeLower(), L".swf")) sideVariables = SideFileFlashVars(movie);

    bool wrapped = m_swfWrapper != 0;
    if (FileExists(movie + L".nowrapper")) {
        m_swfWrapper = 0;
        wrapped = false;
    }
    if (variables.IsEmpty()) variables = sideVariables;

    m_swfWrapped = false;
    const CString wrapper = GetSwfWrapperPath();
    if (wrapped && !StartsWithNoCase(movie, CCorvixMavrenDlg::GetProgramFolder()) && FileExists(wrapper)) {
        configuration = FormatString(L"%s*%s", movie, configuration);
        movie = wrapper;
        m_swfWrapped = true;
    }

    // Only a movie that was taken is waited for, looped and played; the movie
    // hears its configuration only when every step of its start went through.
    bool started = SUCCEEDED(dispatch::Put(player.Get(), L"FlashVars", Variant(variables)));
    if (SUCCEEDED(dispatch::Put(player.Get(), L"Movie", Variant(movie)))) {
        started = WaitForMovie(player.Get(), m_flashLoadWaitMs) && started;
        started = SUCCEEDED(dispatch::Put(player.Get(), L"Loop", Variant(true))) && started;
        started = SUCCEEDED(dispatch::Call(player.Get(), L"Play", {})) && started;
    } else {
        started = false;
    }
    if (!configuration.IsEmpty() && started)
        dispatch::Call(player.Get(), L"CallFunction",
                       {Variant(FlashInvokeRequest(L"SetConfiguration", {configuration.GetString()}))});
    dispatch::Put(player.Get(), L"AllowFullScreen", Variant(L"true"));
    return S_OK;
}

void CVideoSource::DetachFlashSink()
{
    if (m_flashEvents && m_flashCookie) m_flashEvents->Unadvise(m_flashCookie);
    m_flashCookie = 0;
    m_flashEvents.Reset();
    if (m_flashSink) m_flashSink->Detach();
}
