// Tells the pages of the item's source that one of its local properties changed.
#include "core/StringHelpers.h"
#include "platform/HResult.h"
#include "scenes/PropertyTable.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

HRESULT CVideoItem::UpdateLocalProperty(const wchar_t* name, const wchar_t* value)
{
    RETURN_HR_IF(E_INVALIDARG, !name || !*name);
    CVideoSource* source = GetSource();
    CString text = value ? value : L"";
    CString itemId;
    if (!value) {
        HRESULT hr = source ? source->PropertyCall(name, text, 1, 255) : kPropertyNotFound;
        if (hr == kPropertyNotFound) hr = PropertyCall(name, text, 1, 255);
        RETURN_IF_FAILED(hr);
        FormatGuid(itemId, m_id);
    }
    if (source) source->NotifyLocalProperty(name, text, itemId);
    return S_OK;
}
