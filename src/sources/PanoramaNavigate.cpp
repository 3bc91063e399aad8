#include "sources/PanoramaNavigate.h"

#include <windowsx.h>
#undef SubclassWindow  // the macro would rename CWnd::SubclassWindow

#include <algorithm>
#include <new>

#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr float kRadiansPerPixel = 0.017453292f;  // one degree per pixel at scale 1
constexpr float kHalfTurn = 3.1415925f;
constexpr float kFullTurn = 6.283185f;
constexpr float kQuarterTurn = 1.5707963f;

// Pixels of the picture per degree of view: a 360-degree picture is about 537
// degree-steps wide and 268 high at scale 1; 10 when the size is not known.
void PixelsPerDegree(CVideoItem& item, float& sx, float& sy)
{
    sx = sy = 10;
    SIZE size{};
    CVideoSource* source = item.GetSource();
    if (source && source->GetNativeSize(size, 0) && size.cx != 0 && size.cy != 0) {
        sx = static_cast<float>(size.cx) / 537;
        sy = static_cast<float>(size.cy) / 268;
    }
}

} // namespace

HRESULT CPanoramaNavigate::Create(ComPtr<CPanoramaNavigate>& place)
{
    place.Reset();
    CPanoramaNavigate* created = new (std::nothrow) CPanoramaNavigate();
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    created->NonDelegatingAddRef();
    place.Attach(created);
    return S_OK;
}

HRESULT CPanoramaNavigate::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICefBrowser)) return GetInterface(static_cast<ICefBrowser*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CPanoramaNavigate::Create(BSTR) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::GetDefaultConfiguration(BSTR*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::SetCallback(ICefBrowserCB*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::SetRenderCallback(ICefBrowserRenderCB*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::Resize(LONG, LONG) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::GetWindowHandle(HWND*) { return E_NOTIMPL; }

HRESULT CPanoramaNavigate::LoadUrl(BSTR url) { return LoadUrlWithHeaders(url, nullptr, nullptr); }

HRESULT CPanoramaNavigate::LoadUrlWithHeaders(BSTR url, BSTR referrer, BSTR headers)
{
    return LoadRequest(url, referrer, headers, nullptr);
}

HRESULT CPanoramaNavigate::LoadHtml(BSTR baseUrl, BSTR html) { return LoadRequest(baseUrl, nullptr, nullptr, html); }

HRESULT CPanoramaNavigate::SendInputMessage(DWORD, UINT message, WPARAM wParam, LPARAM lParam, DWORD)
{
    OnMouseMessage(message, wParam, lParam);
    return S_OK;
}

void CPanoramaNavigate::PushRegisters()
{
    // The per-frame register update carries the new angles to the panorama pass.
    m_item->UpdatePostProcessRegisters();
}

LRESULT CPanoramaNavigate::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Client coordinates: the signed halves of lParam.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        m_dragging = 1;
        m_lastX = x, m_lastY = y;
        break;
    case WM_LBUTTONUP:
        m_dragging = 0;
        break;
    case WM_MOUSEMOVE: {
        if (!m_dragging || !m_item) break;
        float sx, sy;
        PixelsPerDegree(*m_item, sx, sy);
        float(&pan)[3] = m_item->m_panConfig;  // R, la, fi
        float& la = pan[1];
        la -= static_cast<float>(x - m_lastX) * kRadiansPerPixel / (sx * pan[0]);
        while (la > kHalfTurn) la -= kFullTurn;
        while (la < -kHalfTurn) la += kFullTurn;
        float& fi = pan[2];
        fi -= static_cast<float>(y - m_lastY) * kRadiansPerPixel / (sy * pan[0]);
        fi = std::clamp(fi, -kQuarterTurn, kQuarterTurn);
        m_lastX = x, m_lastY = y;
        PushRegisters();
        break;
    }
    case WM_MOUSEWHEEL: {
        if (!m_item) break;
        float& zoom = m_item->m_panConfig[0];
        zoom += static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) * 0.2f / 120;
        zoom = std::max(zoom, 1.0f);
        PushRegisters();
        break;
    }
    default:
        break;
    }
    return 0;
}
HRESULT CPanoramaNavigate::ExecuteScript(BSTR) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::ExecuteScriptInFrame(BSTR, BSTR) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::SetScaleFactor(float) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::GetScaleFactor(float*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::SendProcessMessage(BSTR, BSTR, SAFEARRAY*) { return E_NOTIMPL; }

HRESULT CPanoramaNavigate::LoadRequest(BSTR, BSTR, BSTR, BSTR) { return E_NOTIMPL; }
