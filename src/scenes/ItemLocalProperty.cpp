// Calls into the content of the item's source: a changed local property for its
// pages and movie, and the border colour as a movie's background.
#include "core/StringHelpers.h"
#include "platform/DispatchCall.h"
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

HRESULT CVideoItem::SendBackgroundColorToFlash()
{
    for (const ComPtr<CVideoItem>& child : std::vector<ComPtr<CVideoItem>>(m_children)) {
        CopyPlacementTo(*child);
        RETURN_IF_FAILED(child->SendBackgroundColorToFlash());
    }
    CVideoSource* source = GetSource();
    if (!source || !source->m_flashControl) return S_FALSE;
    const uint32_t border = uint32_t(m_border);
    // Byte 0, 1 and 2 of the border in that order; an opaque alpha is no transparency.
    const CString colour = FormatString(L"%02X%02X%02X", border & 0xFF, (border >> 8) & 0xFF, (border >> 16) & 0xFF);
    const CString request =
        FormatString(L"<invoke name=\"SetBackgroundColor\" returntype=\"xml\"><arguments><string>%s</string>%s"
                     L"</arguments></invoke>",
                     colour, (border & 0x80000000u) ? L"<false />" : L"<true />");
    return dispatch::Call(source->m_flashControl.Get(), L"CallFunction", {Variant(request)});
}
