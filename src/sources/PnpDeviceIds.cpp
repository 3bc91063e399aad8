#include "sources/PnpDeviceIds.h"

#include <list>

#include "core/StringHelpers.h"
#include "platform/HResult.h"

namespace {

constexpr wchar_t kPnpPrefix[] = L"@device:pnp:\\\\?\\";

CString LowerCopy(const wchar_t* text)
{
    CString lower(text);
    return lower.MakeLower();
}

// The two ids after their markers in a moniker of one bus.
HRESULT ParseBusIds(const wchar_t* moniker, const wchar_t* prefix, const wchar_t* firstMarker,
                    const wchar_t* secondMarker, CString& first, CString& second)
{
    const CString lower = LowerCopy(moniker);
    const int firstAt = lower.Find(firstMarker);
    const int secondAt = lower.Find(secondMarker);
    RETURN_HR_IF(E_FAIL, !StringStartsWith(lower, prefix) || firstAt < 0 || secondAt < 0);
    first = lower.Mid(firstAt + 4, 4);
    second = lower.Mid(secondAt + 4, 4);
    return S_OK;
}

} // namespace

HRESULT ParsePciIds(const wchar_t* moniker, CString& vendor, CString& device)
{
    return ParseBusIds(moniker, L"@device:pnp:\\\\?\\pci#", L"ven_", L"dev_", vendor, device);
}

HRESULT ParseUsbIds(const wchar_t* moniker, CString& vendor, CString& product)
{
    return ParseBusIds(moniker, L"@device:pnp:\\\\?\\usb#", L"vid_", L"pid_", vendor, product);
}

HRESULT GetPnpInstancePath(const wchar_t* moniker, CString& path)
{
    const CString lower = LowerCopy(moniker);
    const int start = int(wcslen(kPnpPrefix));
    const int end = lower.Find(L"#{", start);
    RETURN_HR_IF(E_FAIL, !StringStartsWith(lower, kPnpPrefix) || end < 0);
    path = lower.Mid(start, end - start);
    path.Replace(L'#', L'\\');
    return S_OK;
}

HRESULT ParseUsbInstanceId(const wchar_t* instanceId, std::map<CString, CString>& pairs, std::vector<CString>& pieces)
{
    std::vector<CString> parts;
    if (instanceId) SplitToVector(parts, instanceId, L'\\');
    RETURN_HR_IF(E_INVALIDARG, parts.size() != 3 || parts[0].CompareNoCase(L"usb") != 0);
    std::list<CString> keyed;
    SplitToList(keyed, parts[1].MakeLower(), L'&');
    std::map<CString, CString> foundPairs;
    SplitPairsToMap(foundPairs, keyed, L'_');
    std::vector<CString> foundPieces;
    SplitToVector(foundPieces, parts[2].MakeLower(), L'&');
    pairs = std::move(foundPairs);
    pieces = std::move(foundPieces);
    return S_OK;
}
