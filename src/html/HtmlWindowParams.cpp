#include "html/HtmlWindowParams.h"

#include <cwchar>
#include <iterator>

namespace {

enum class Parse { kSigned, kUnsigned, kSwitch };

struct OptionKey {
    const wchar_t* key;
    Parse parse;
    int32_t CHtmlWindowParams::*signedField;
    uint32_t CHtmlWindowParams::*unsignedField;
};

constexpr OptionKey kOptionKeys[] = {
    {L"cx", Parse::kSigned, &CHtmlWindowParams::cx, nullptr},
    {L"cy", Parse::kSigned, &CHtmlWindowParams::cy, nullptr},
    {L"min_cx", Parse::kSigned, &CHtmlWindowParams::min_cx, nullptr},
    {L"min_cy", Parse::kSigned, &CHtmlWindowParams::min_cy, nullptr},
    {L"track", Parse::kSwitch, &CHtmlWindowParams::track, nullptr},
    {L"flags", Parse::kSigned, nullptr, &CHtmlWindowParams::flags},
    {L"timeout", Parse::kUnsigned, nullptr, &CHtmlWindowParams::timeout},
    {L"bkgnd", Parse::kUnsigned, nullptr, &CHtmlWindowParams::bkgnd},
    {L"setasdefaults", Parse::kSwitch, &CHtmlWindowParams::setasdefaults, nullptr},
    {L"nopopups", Parse::kSwitch, &CHtmlWindowParams::nopopups, nullptr},
    {L"showcmd", Parse::kSigned, &CHtmlWindowParams::showcmd, nullptr},
};

void Assign(CHtmlWindowParams& params, const OptionKey& option, const CString& value)
{
    // wcstol and wcstoul: leading blanks and a sign, digits up to the first other character.
    if (option.parse == Parse::kUnsigned) {
        params.*option.unsignedField = uint32_t(wcstoul(value, nullptr, 10));
        return;
    }
    const int32_t number = int32_t(wcstol(value, nullptr, 10));
    if (option.unsignedField) params.*option.unsignedField = uint32_t(number);
    else params.*option.signedField = option.parse == Parse::kSwitch ? (number ? 1 : 0) : number;
}

struct StyleBit {
    uint32_t flag;
    DWORD addStyle;
    DWORD removeStyle;
    DWORD addExStyle;
    DWORD removeExStyle;
};

constexpr StyleBit kStyleBits[] = {
    {kWindowCaption, WS_CAPTION, 0, 0, 0},
    {kWindowSizable, WS_THICKFRAME, 0, 0, 0},
    {kWindowMinimizeBox, WS_MINIMIZEBOX, 0, 0, WS_EX_TOOLWINDOW},
    {kWindowMaximizeBox, WS_MAXIMIZEBOX, 0, 0, WS_EX_TOOLWINDOW},
    {kWindowTaskbarButton, 0, 0, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW},
    {kWindowChild, WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, 0},
    {kWindowClickThrough, 0, 0, WS_EX_TRANSPARENT, 0},
};

} // namespace

void CHtmlWindowParams::Parse(const wchar_t* options)
{
    if (!options) return;
    const wchar_t* item = options;
    while (true) {
        const wchar_t* end = wcschr(item, L'&');
        const CString piece = end ? CString(item, int(end - item)) : CString(item);
        const int colon = piece.Find(L':');
        const CString key = colon < 0 ? piece : piece.Left(colon);
        const CString value = colon < 0 ? CString() : piece.Mid(colon + 1);
        for (const OptionKey& option : kOptionKeys)
            if (key == option.key) Assign(*this, option, value);
        if (!end) break;
        item = end + 1;
    }
}

HtmlWindowStyleChange HtmlWindowStyles(uint32_t flags)
{
    HtmlWindowStyleChange change;
    if (!flags) return change;
    if ((flags & kWindowBorder) && !(flags & kWindowCaption)) change.addStyle |= WS_BORDER;
    // Applied as (style AND NOT remove) OR add: what a bit adds survives the child's removal.
    for (const StyleBit& bit : kStyleBits) {
        if (!(flags & bit.flag)) continue;
        change.addStyle |= bit.addStyle;
        change.removeStyle |= bit.removeStyle;
        change.addExStyle |= bit.addExStyle;
        change.removeExStyle |= bit.removeExStyle;
    }
    return change;
}
