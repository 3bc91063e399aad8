// CShockwaveflash: the Shockwave Flash ActiveX control, in-place active in a
// child window of ours that carries the control id. The window is the
// control's site; the control's events (ready state and the movie's external
// calls) reach the handler given at creation.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <oleidl.h>

#include "platform/ComPtr.h"
#include "platform/ComUuid.h"
#include "platform/RuntimeClass.h"
#include "platform/String.h"
#include "platform/Wnd.h"

inline constexpr CLSID CLSID_ShockwaveFlash = corvix_uuid::Parse("D27CDB6E-AE6D-11CF-96B8-444553540000");
// The control's event interface (a dispinterface).
inline constexpr IID DIID_ShockwaveFlashControlEvents = corvix_uuid::Parse("D27CDB6D-AE6D-11CF-96B8-444553540000");

class CShockwaveflash : public CWnd {
public:
    static constexpr DISPID kMovie = 102;
    static constexpr DISPID kCallFunction = 198;
    static constexpr DISPID kSetReturnValue = 199;
    static constexpr DISPID kReadyStateChange = -609;
    static constexpr DISPID kFlashCall = 197;

    // What the owner does with the control's events, on the thread that raises them.
    class IEvents {
    public:
        virtual BOOL OnFlashReadyStateChange(long state) = 0;
        virtual BOOL OnFlashCall(BSTR request) = 0;

    protected:
        ~IEvents() = default;
    };

    CShockwaveflash() = default;
    ~CShockwaveflash() override;

    // Dynamic creation: a new wrapper, not yet a window, and the class's record.
    static std::unique_ptr<CWnd> CreateObject();
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const { return &kRuntimeClass; }

    // The site window and the control in it; false (no window kept) when the
    // control cannot be created or activated.
    BOOL Create(const wchar_t* windowName, DWORD style, const RECT& rect, HWND parent, UINT id, IEvents* events);
    BOOL DestroyWindow() override;

    HRESULT put_Movie(const wchar_t* path);
    // The control's answer to an external-interface request; empty when it fails.
    CString CallFunction(const wchar_t* request);
    HRESULT SetReturnValue(const wchar_t* value);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class CSite;
    class CSink;
    void Release();

    ComPtr<IOleObject> m_control;
    ComPtr<IDispatch> m_dispatch;
    ComPtr<IUnknown> m_site;
    ComPtr<IConnectionPoint> m_connection;
    ComPtr<IDispatch> m_sink;  // a CSink; cut off from the handler on release
    DWORD m_cookie = 0;
};
