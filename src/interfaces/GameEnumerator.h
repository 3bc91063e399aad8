// The game enumerator: an outside object that lists the running games and
// windows a game capture source can take.
//
// Choice where the form is open: entries 3 to 5 are reserved; the list is a
// "configuration" document read as the game list record.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_GameEnumerator = corvix_uuid::Parse("EE3CE4DC-3122-4B46-A1E9-91EF05F3B832");

struct IGameEnumerator : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    virtual HRESULT STDMETHODCALLTYPE SetSettings(BSTR settings) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE GetList(BSTR* listXml) = 0;      // 7
};
CORVIX_DECLARE_UUID(IGameEnumerator, "616D78EC-6DC5-4014-B756-5E256A0C741A")
