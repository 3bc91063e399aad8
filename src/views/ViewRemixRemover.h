// Remix workspaces: a view's workspace rendered again at another size, frame
// time or colour format for a caller that needs it so. Callers asking for the
// same remix share its engine object, which lives while one of their removers
// does (render duplicates hand theirs to their own engine object).
#pragma once

#include <cstdint>
#include <map>

#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CCorvixMavrenView;

// The remixes of one view by id with their count of removers.
struct CViewRemixes {
    struct Remix {
        CString id;
        uint32_t width = 0, height = 0;
        int64_t frameTime = 0;   // 100-ns units
        uint32_t colorCode = 0;
        int32_t watermark = 0;   // as asked; the id carries it as 0 or 1
        ComPtr<IRenderEngineObject> object;
        CString parameters;      // the object's bitmap-header and parameter lines
        int users = 0;           // live removers
    };
    CriticalSection lock;
    std::map<CString, Remix> live;
};

class CViewRemixRemover : public IUnknown, public CUnknown {
public:
    // A remover of the remix 'id', which the view's workspace window lists with
    // its engine object. It holds the view, and so the list, while it lives.
    static HRESULT Create(CCorvixMavrenView& view, const CString& id, ComPtr<CViewRemixRemover>& place);
    CORVIX_DECLARE_IUNKNOWN
    // The control interface goes to the remix's engine object.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;
    // The last remover of a remix drops its engine object.
    ~CViewRemixRemover() override;

private:
    CViewRemixRemover() : CUnknown(L"remix remover", nullptr) {}
    CString m_id;
    ComPtr<CCorvixMavrenView> m_view;
    ComPtr<IRenderEngineObject> m_object;
};
