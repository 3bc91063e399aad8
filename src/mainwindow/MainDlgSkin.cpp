// The interface colours: the attributes of the one element of the "uicolors" text.
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

struct SkinColourKey {
    const wchar_t* name;
    int index;      // of m_skinColors
    bool signed64;  // a signed 64-bit decimal, else an unsigned 32-bit one
};

constexpr SkinColourKey kSkinColourKeys[] = {
    {L"MainDlg", 2, true}, {L"Bkgnd", 0, true},     {L"Static", 1, true},    {L"volch", 7, false},
    {L"volsel", 3, false}, {L"volselamp", 4, false}, {L"volmtrch", 5, false}, {L"volmtramp", 6, false}};

} // namespace

HRESULT CCorvixMavrenDlg::LoadMainDialogSkin(const wchar_t* colourText)
{
    if (!colourText || !*colourText) return E_INVALIDARG;
    CKRXMLParser2 document;
    const HRESULT hr = document.LoadXml(colourText);
    if (FAILED(hr)) return hr;
    for (const SkinColourKey& key : kSkinColourKeys) {
        CString value;
        if (document.GetAttribute(key.name, value) != S_OK) continue;
        m_skinColors[key.index] = key.signed64 ? COLORREF(_wtoi64(value.GetString()))
                                               : COLORREF(wcstoul(value.GetString(), nullptr, 10));
    }
    return S_OK;
}
