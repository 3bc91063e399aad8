// The process-tag object: an outside component that start-up hands one text
// naming this process ("pid-<id>"). Entry numbers count the three IUnknown entries.
//
// Choices where the numbering leaves the form open:
// - Entries 3 to 10 are not used by the program and are reserved.
// - Entry 11, which takes the one text, is named SetTag.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_ProcessTag = corvix_uuid::Parse("A45F5100-4436-493D-8FB6-6802A478219C");

struct IProcessTag : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    CORVIX_RESERVED_SLOT(7)
    CORVIX_RESERVED_SLOT(8)
    CORVIX_RESERVED_SLOT(9)
    CORVIX_RESERVED_SLOT(10)
    virtual HRESULT STDMETHODCALLTYPE SetTag(BSTR tag) = 0;  // 11
};
CORVIX_DECLARE_UUID(IProcessTag, "EDB46B17-0C0A-4171-AC25-5BB4EC4C2890")

// The drag-and-drop wrapper, created at start-up and released at exit; the
// program reaches it through the page functions only.
inline constexpr CLSID CLSID_DragDropWrapper = corvix_uuid::Parse("89786ADD-D780-4686-A834-13FC06151A7A");
inline constexpr IID IID_DragDropWrapper = corvix_uuid::Parse("701CE257-2A4E-48D2-B9C8-ECA9B155196A");
