// Device graphs of the preloaded sources: the slow-device guard, the shared
// engine object, external sources and the choice of the capture process.
#include <windows.h>
#include <tlhelp32.h>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixPreloadedSourceIsoloate.h"
#include "model/KnownCaptureDevices.h"
#include "model/VideoSourcePlace.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Handles.h"
#include "sources/KRMediaEnum.h"

namespace {

constexpr DWORD kSlowBuildMs = 5000;
constexpr HRESULT kDeviceGraphStarting = 0x00040267;
constexpr UINT kDeviceObjectMessage = 1035;
constexpr wchar_t kObjectTemplate[] = L"<object>\r\n\t<bitmapinfoheader />\r\n\t<event />\r\n</object>";

bool IsMoniker(const ExtSourceEntry& entry) { return entry.m_kind == L"moniker"; }
bool IsExternal(const ExtSourceEntry& entry) { return entry.m_kind == L"extsrc"; }

template <class Enumerator> bool DeviceListed(const CString& moniker)
{
    Enumerator devices;
    return !devices.FindByMoniker(moniker).m_displayName.IsEmpty();
}

bool DevicePresent(const CString& moniker)
{
    return DeviceListed<CKRMediaEnumVSrc>(moniker) || DeviceListed<CKRMediaEnumASrc>(moniker) ||
           DeviceListed<CKRMediaEnumWDMCap>(moniker);
}

// The "external" object's part: the description and the pipe it names.
HRESULT WriteExternalObject(CKRXMLParser2& xml, ExtSourceEntry& entry, const CVideoSourcePlace& settings)
{
    entry.m_externalState = 0;
    RETURN_IF_FAILED(xml.SetAttribute(L"type", L"external"));
    entry.m_description = CCorvixMavrenExtSrcXML();
    RETURN_HR_IF(E_FAIL, !LoadRecordXml(entry.m_description, settings.m_item, true));
    RETURN_HR_IF(E_INVALIDARG, entry.m_description.m_id.IsEmpty());
    CString pipe;
    RETURN_HR_IF(E_INVALIDARG, !entry.m_description.GetPipeName(pipe));
    RETURN_IF_FAILED(xml.SetAttribute(L"event\\lParam", FormatString(L"%d", int(entry.m_description.GetNoSignalTimeout()))));
    RETURN_IF_FAILED(xml.CreatePath(L"data"));
    return xml.SetAttribute(L"data\\filename", pipe);
}

} // namespace

bool IsProcessWithImageRunning(const wchar_t* imageName)
{
    if (!imageName || !*imageName) return false;
    CString tail = FormatString(L"\\%s", imageName);
    tail.MakeLower();
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t image[MAX_PATH];
        DWORD length = MAX_PATH;
        if (!process || !QueryFullProcessImageNameW(process.Get(), 0, image, &length)) continue;
        CString path(image);
        if (EndsWith(path.MakeLower(), tail)) return true;
    }
    return false;
}

CaptureGraphSettings CCorvixMavrenDlg::GetCaptureGraphSettings() const
{
    CaptureGraphSettings settings;
    settings.flags = m_graphFlags;
    settings.graphControl = m_graphControl;
    settings.rendererConfig = m_graphRendererConfig;
    for (int i = 0; i < 3; ++i) settings.soundDevices[i] = m_audioOutputs[i];
    settings.internalSplitter = m_internalSplitter;
    return settings;
}

uint8_t CCorvixMavrenDlg::EntryStateAfterStart(HRESULT started, uint8_t before)
{
    if (FAILED(started)) return 0;
    if (started == kDeviceGraphStarting) return 2;
    return started == S_FALSE ? before : 1;
}

HRESULT CCorvixMavrenDlg::StartDeviceSource(const CString& key, ExtSourceEntry& entry, const CVideoSourcePlace& settings)
{
    if (IsMoniker(entry) && !DevicePresent(settings.m_item)) entry.m_slow = false;
    if (entry.m_slow) return 1;
    const DWORD before = GetTickCount();
    const HRESULT built = BuildDeviceSourceGraph(key, entry, settings);
    // Only a slow start that did not make the device ready keeps it from trying again.
    if (IsMoniker(entry) && EntryStateAfterStart(built, entry.m_state) != 1 && GetTickCount() - before > kSlowBuildMs)
        entry.m_slow = true;
    return built;
}

HRESULT CCorvixMavrenDlg::BuildDeviceSourceGraph(const CString& key, ExtSourceEntry& entry,
                                                 const CVideoSourcePlace& settings)
{
    return ComBoundary([&]() -> HRESULT {
        if (settings.m_type == 2) entry.m_audioOnly = DeviceListed<CKRMediaEnumASrc>(settings.m_item);
        ComPtr<IUnknown>& object = entry.m_objects[ExtSourceEntry::kEngineObject];
        if (!object) {
            CKRXMLParser2 xml;
            RETURN_IF_FAILED(xml.LoadXml(kObjectTemplate));
            RETURN_IF_FAILED(xml.SetAttribute(L"id", key));
            RETURN_IF_FAILED(xml.SetAttribute(L"params\\mipmaps", settings.m_mipmaps ? L"1" : L"0"));
            RETURN_IF_FAILED(xml.SetAttributeInt64(L"event\\hWnd", int64_t(reinterpret_cast<INT_PTR>(GetSafeHwnd()))));
            RETURN_IF_FAILED(xml.SetAttributeInt(L"event\\Msg", int(kDeviceObjectMessage)));
            RETURN_IF_FAILED(xml.SetAttribute(L"event\\wParam", FormatString(L"%I64u", entry.m_instance)));
            if (IsMoniker(entry)) {
                RETURN_IF_FAILED(xml.SetAttribute(L"type", L"video"));
                if (settings.m_liveSrcMode != 1 && StartsWithNoCase(settings.m_item, L"@device:pnp:\\\\?\\decklink#avstream#"))
                    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\alpha", 0));
            } else if (IsExternal(entry)) {
                RETURN_IF_FAILED(WriteExternalObject(xml, entry, settings));
            } else {
                return E_NOTIMPL;
            }
            RETURN_HR_IF_NULL(E_UNEXPECTED, m_renderEngine);
            CString text;
            RETURN_IF_FAILED(xml.GetXml(text));
            ComPtr<IRenderEngineObject> created;
            RETURN_IF_FAILED(m_renderEngine->CreateObject(BStr(text), nullptr, created.Put()));
            object = created;
            entry.m_objectId = key;
        }
        if (IsExternal(entry)) {
            const auto& apps = entry.m_description.m_apps;
            if ((entry.m_externalState == 0 || entry.m_externalState == 3) && !apps.empty() &&
                !apps.front().m_imageName.IsEmpty())
                entry.m_externalState = IsProcessWithImageRunning(apps.front().m_imageName) ? 0 : 3;
            return 1;
        }
        return BuildCaptureGraph(key, entry, settings);
    });
}

HRESULT CCorvixMavrenDlg::StartIsolatedCapture(ExtSourceEntry& entry, const CVideoSourcePlace& settings)
{
    ComPtr<IUnknown>& held = entry.m_objects[ExtSourceEntry::kIsolation];
    ComPtr<CCorvixPreloadedSourceIsoloate> isolation(static_cast<CCorvixPreloadedSourceIsoloate*>(
        static_cast<IUnknown*>(held.Get())));
    if (isolation && isolation->HasEnded()) {
        held.Reset();
        isolation.Reset();
    }
    CString upper(settings.m_item);
    if (entry.m_audioOnly || isolation ||
        !DeviceMonikerHasFlags(GetKnownCaptureDeviceMap(), upper.MakeUpper(), kDeviceOwnProcess))
        return S_OK;
    RETURN_IF_FAILED(StartCaptureHelper(settings.m_item, m_captureHelperStartWait, kCaptureHelperStopWait, isolation));
    held = static_cast<IUnknown*>(isolation.Get());
    return S_OK;
}
