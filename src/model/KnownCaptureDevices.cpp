#include "model/KnownCaptureDevices.h"

#include "core/StringHelpers.h"

namespace {

KnownCaptureDeviceMap& DeviceMap()
{
    static KnownCaptureDeviceMap map;
    return map;
}

constexpr wchar_t kSoftwareVideoInputPrefix[] = L"@DEVICE:SW:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\";

struct DeviceRow {
    const wchar_t* filter;  // a filter CLSID under the prefix, or a full key
    bool fullKey;
    const wchar_t* audio;
    uint32_t flags;
};

constexpr DeviceRow kDevices[] = {
    {L"{44A8B5C7-13B6-4211-BD40-35B629D9E6DF}", false, L"{AAA22F7E-5AA0-49D9-8C8D-B52B1AA92EB7}", 1},
    {L"{CE3FF814-04C1-4827-9F18-426203E9B1B3}", false, L"{1BCC3EF4-724F-4A45-B61D-8D4BBF32C5BF}", 1},
    {L"{20722FC4-9EBC-47B9-80B4-6A2ED4D27ECF}", false, L"{BC90EE8C-F8DC-4776-8DCF-24929C13F9D2}", 1},
    {L"{B3980D18-10D4-4045-9AF7-91EF330AEBF2}", false, L"{1EF51542-B849-4337-B7AE-C980C13F86BF}", 1},
    {L"{929CE8E6-96DB-4FE0-980A-83DAB2D2AF31}", false, L"{DE6DB48D-66EE-477a-BE4B-522B2253CD95}", 1},
    {L"{681439FF-EB76-45DD-BF51-80D7C60F5727}", false, L"{B8E0C8A1-777D-4727-A542-6DF0DF1E1D1C}", 1},
    {L"{DE5D8755-421A-43F2-8847-E5A9ACB44D04}", false, L"{ED1441F5-A132-44e7-9027-14DB5674149B}", 1},
    {L"{976AC924-E89A-4A20-B692-482346E24C71}", false, L"{37BD18AA-F5BD-434c-B0C5-7AE570C377A5}", 1},
    {L"{43D9805A-5EA9-4F81-97B1-C71889154A75}", false, L"{04D8F1C7-96B5-4991-A9E1-1F07D8E8BE6F}", 1},
    {L"{651A64B6-4675-4220-9DC2-9E5F84832036}", false, L"{12BA1627-B2CF-47b4-BA5F-04F2900A849C}", 1},
    {L"{6AF011C1-6576-40B6-8070-F6B65C42E291}", false, L"{CB71FDBC-6304-463d-8B7F-96F8BEDA6F7A}", 1},
    {L"{8A599218-FBF6-40B5-909D-5D14F70E88E3}", false, L"{D092C151-A35A-4995-9741-CA3E0B06A0B2}", 1},
    {L"{8AE58702-3ADF-430D-8AB3-C978B2327722}", false, L"{D8034EE1-6A0D-4bed-9AA9-2EEF2713823E}", 1},
    {L"{9AE1A80D-7265-47F7-A31C-791CBA439CD4}", false, L"{EECE0424-B1E1-4037-81C4-ADCD9C36A10A}", 1},
    {L"{A8A62D5F-9CEA-484A-8E8D-46F8499D65BF}", false, L"{F2C0ECE2-96CA-49d5-A723-CDA8003A7327}", 1},
    {L"{B47B720F-6F80-404F-A029-F31F16D92466}", false, L"{F5FFFBDC-BFC7-4fc9-9E0D-8363286DA900}", 1},
    {L"CLSID:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}", true, L"", 2},
    {L"{857B8E90-0E40-4959-8654-982F6710B236}", false, L"", 0},
    {L"CLSID:{4D8A1B18-1868-4893-9692-8ABBB161649D}", true, L"", 0},
    {L"{3403512D-FE5D-4D68-B053-E86D662E4D58}", false, L"", 4},
    {L"{AC2E07A0-CABA-4418-B47A-B3A612C1B4E4}", false, L"", 0},
    {L"{EFA40093-85B3-4F57-8508-FB07AD0007EA}", false, L"", 0},
    {L"{4A68ABEC-9BE8-4B68-93BB-BD1F821E3DC2}", false, L"", 0},
    {L"{B34F50C2-E7E1-4187-8238-0C998F730783}", false, L"", 0},
    {L"{1C5F1162-834E-47D6-AE96-258BAE067FA3}", false, L"", 0},
    {L"{581CFA4D-19AA-4F69-A053-CF510AA31AC5}", false, L"", 0},
};

} // namespace

void BuildKnownCaptureDeviceMap()
{
    KnownCaptureDeviceMap& map = DeviceMap();
    if (!map.empty()) return;
    for (const DeviceRow& row : kDevices) {
        CString key = row.fullKey ? CString(row.filter) : CString(kSoftwareVideoInputPrefix) + row.filter;
        CString audio(row.audio);
        map.emplace(key.MakeUpper(), KnownCaptureDevice{audio.MakeUpper(), row.flags});
    }
}

const KnownCaptureDeviceMap& GetKnownCaptureDeviceMap()
{
    static const bool built = (BuildKnownCaptureDeviceMap(), true);
    (void)built;
    return DeviceMap();
}

const wchar_t* ClassifySourcePath(uint32_t sourceType, const CString& path)
{
    CString upper(path);
    upper.MakeUpper();
    if (sourceType == 2 && (StringStartsWith(upper, L"@DEVICE:PNP:") || StringStartsWith(upper, L"@DEVICE:CM:") ||
                            GetKnownCaptureDeviceMap().count(upper) != 0))
        return L"moniker";
    if (sourceType == 1 && EndsWith(upper, L".CMX")) return L"extsrc";
    return L"";
}

bool NormalizeDeckLinkMoniker(CString& moniker)
{
    if (!StartsWithNoCase(moniker, L"@device:pnp:\\\\?\\decklink#avstream#")) return false;
    const int brace = moniker.Find(L'{');
    if (brace >= 0) moniker = moniker.Left(brace);
    return true;
}

bool DeviceMonikerHasFlags(const KnownCaptureDeviceMap& map, const wchar_t* moniker, uint32_t bits)
{
    if (!moniker) return false;
    const auto found = map.find(CString(moniker));
    return found != map.end() && (found->second.flags & bits) == bits;
}
