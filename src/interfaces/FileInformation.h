// The file-information object: an outside component that describes a media
// file, picture or page file in one text. Entry numbers count the three IUnknown
// entries.
//
// Choices where the numbering leaves the form open:
// - IFileInformation has one entry of its own, GetFileInformation (3): the
//   path in, the information text out.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_FileInformation = corvix_uuid::Parse("A1BBBA9C-809E-43E4-950D-8F71C00FA961");

struct IFileInformation : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFileInformation(BSTR path, BSTR* information) = 0;  // 3
};
CORVIX_DECLARE_UUID(IFileInformation, "4F47CA64-8F5F-4FB4-8A76-62AFD747CA3B")
