// The Add button's menu and the camera and game menus: what can become a new
// item of the view's current scene, and the add of the entry chosen.
#include <windows.h>
#include <strmif.h>

#include "core/ProcessQueries.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "model/CorvixGameSourceXML.h"
#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/PopupMenu.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/KRMediaEnum.h"
#include "sources/VideoSource.h"
#include "views/PropsDlg.h"

namespace {

constexpr wchar_t kElgatoClsid[] = L"{39F50F4C-99E1-464A-B6F9-D605B4FB5918}";
constexpr wchar_t kRealSenseClsid[] = L"{4D8A1B18-1868-4893-9692-8ABBB161649D}";
constexpr CLSID kElgatoFilter = corvix_uuid::Parse("39F50F4C-99E1-464A-B6F9-D605B4FB5918");
constexpr CLSID kRealSenseFilter = corvix_uuid::Parse("4D8A1B18-1868-4893-9692-8ABBB161649D");
constexpr wchar_t kElgatoName[] = L"Elgato Game Capture HD";
constexpr wchar_t kRealSenseName[] = L"Intel RealSense Green Screen";
constexpr wchar_t kRealSenseCamera[] = L"Intel(R) RealSense(TM) 3D Camera";

// Fixed ids of the Add menu; devices and games follow from kFirstDevice on.
enum : UINT { kMediaFile = 1, kScreenRegion = 2, kLiveStream = 3, kTitle = 4, kSwfPlugin = 5, kFirstDevice = 6 };

// A row leaves a device out of the lists its bits name.
enum DeviceList : unsigned { kAddVideo = 1, kAddAudio = 2, kCameraMenu = 4 };
struct DeviceRule {
    enum Test { kNameIs, kNameStarts, kUpperMonikerIs, kUpperMonikerStarts } test;
    const wchar_t* text;
    unsigned lists;
};
constexpr DeviceRule kLeftOut[] = {
    {DeviceRule::kNameIs, L"", kAddVideo | kAddAudio},
    {DeviceRule::kNameStarts, L"CorvixMavren", kAddVideo | kAddAudio | kCameraMenu},  // our own virtual camera
    {DeviceRule::kNameStarts, L"Intel(R) RealSense(TM) 3D Camera Virtual Driver", kAddVideo},
    {DeviceRule::kUpperMonikerStarts, L"@DEVICE:PNP:\\\\?\\USB#VID_8086&PID_0A66&MI_02#", kAddVideo},
    {DeviceRule::kUpperMonikerIs,
     L"@DEVICE:SW:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{778ABFB2-E87B-48A2-8D33-675150FCF8A2}", kAddVideo},
    {DeviceRule::kNameIs, L"KRScrCap", kCameraMenu},  // our own screen-capture device
};

std::vector<const CKRMediaEnumDev*> DevicePointers(const CKRMediaEnum& devices)
{
    std::vector<const CKRMediaEnumDev*> pointers;
    for (const CKRMediaEnumDev& device : devices.Devices()) pointers.push_back(&device);
    return pointers;
}

bool IsOffered(const CKRMediaEnumDev& device, DeviceList list)
{
    CString moniker = device.m_displayName;
    moniker.MakeUpper();
    for (const DeviceRule& rule : kLeftOut) {
        if (!(rule.lists & list)) continue;
        const CString& field = rule.test == DeviceRule::kNameIs || rule.test == DeviceRule::kNameStarts ? device.m_name
                                                                                                          : moniker;
        const bool whole = rule.test == DeviceRule::kNameIs || rule.test == DeviceRule::kUpperMonikerIs;
        if (whole ? field == rule.text : StringStartsWith(field, rule.text)) return false;
    }
    return true;
}

// A vendor filter is offered only where its class can be made.
bool CanCreateFilter(REFCLSID clsid)
{
    ComPtr<IBaseFilter> filter;
    return SUCCEEDED(filter.CreateInstance(clsid, nullptr, CLSCTX_ALL));
}

// The hooked games the menus offer, fresh from the main window.
std::vector<CCorvixGameSourceXML_src> HookedGames(CCorvixMavrenDlg& owner)
{
    CCorvixGameSourceXML games;
    owner.PruneGameSourceList(games, true);
    return std::move(games.m_sources);
}

// The entry of a game in both game menus: its program, pid, handle and graphics interface.
CString GameEntryText(const CCorvixGameSourceXML_src& game)
{
    CString image;
    CString program = L"<unknown>";
    if (GetProcessImageFileName(game.m_pid, image) && !image.IsEmpty()) {
        const int slash = image.ReverseFind(L'\\');
        program = slash < 0 ? image : image.Mid(slash + 1);
    }
    return FormatString(L"%s (PID: %u), handle: %I64u (%s)\n", program, unsigned(game.m_pid),
                        static_cast<unsigned long long>(game.m_handle), game.m_gapiType);
}

// Game n gets the id first + n.
UniqueMenu GameMenu(const std::vector<CCorvixGameSourceXML_src>& games, UINT first)
{
    UniqueMenu menu(::CreatePopupMenu());
    for (size_t n = 0; menu && n < games.size(); ++n)
        ::AppendMenuW(menu.Get(), MF_STRING, first + UINT(n), GameEntryText(games[n]));
    return menu;
}

void AppendSubmenu(HMENU menu, UniqueMenu submenu, const wchar_t* text)
{
    if (::AppendMenuW(menu, MF_POPUP, UINT_PTR(submenu.Get()), text)) submenu.Release();  // the menu owns it now
}

// Where a menu opens: the given screen point, else the main window's client top-left.
POINT MenuPlace(const CCorvixMavrenDlg& owner, const POINT* at)
{
    if (at) return *at;
    POINT corner{0, 0};
    ::ClientToScreen(owner.m_hWnd, &corner);
    return corner;
}

} // namespace

void CPropsDlg::ShowAddSourceMenu()
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    CKRMediaEnum video, audio;
    video.EnumCategory(kCategoryVideoInput);
    audio.EnumCategory(kCategoryAudioInput);
    const std::vector<const CKRMediaEnumDev*> videoDevices = DevicePointers(video), audioDevices = DevicePointers(audio);

    UniqueMenu cameras(::CreatePopupMenu()), menu(::CreatePopupMenu());
    if (!cameras || !menu) return;
    // Ids count every enumerated device, offered or not; one id after the
    // vendor entries is kept for RealSense whether it is offered or not.
    const UINT videoCount = UINT(videoDevices.size());
    bool cameraEntries = false, realSenseCamera = false;
    for (UINT n = 0; n < videoCount; ++n) {
        const CKRMediaEnumDev& device = *videoDevices[n];
        if (!IsOffered(device, kAddVideo)) continue;
        ::AppendMenuW(cameras.Get(), MF_STRING, kFirstDevice + n, device.m_name);
        cameraEntries = true;
        if (StringStartsWith(device.m_name, kRealSenseCamera)) realSenseCamera = true;
    }
    const bool elgato = CanCreateFilter(kElgatoFilter);
    const UINT elgatoId = kFirstDevice + videoCount, realSenseId = elgatoId + (elgato ? 1 : 0);
    if (elgato) {
        ::AppendMenuW(cameras.Get(), MF_STRING, elgatoId, kElgatoName);
        cameraEntries = true;
    }
    if (realSenseCamera && CanCreateFilter(kRealSenseFilter)) {
        ::AppendMenuW(cameras.Get(), MF_STRING, realSenseId, kRealSenseName);
        cameraEntries = true;
    }
    const UINT firstAudio = realSenseId + 1, audioCount = UINT(audioDevices.size());
    bool separated = !cameraEntries;
    for (UINT n = 0; n < audioCount; ++n) {
        if (!IsOffered(*audioDevices[n], kAddAudio)) continue;
        if (!separated) ::AppendMenuW(cameras.Get(), MF_SEPARATOR, 0, nullptr);
        separated = true;
        ::AppendMenuW(cameras.Get(), MF_STRING, firstAudio + n, audioDevices[n]->m_name);
        cameraEntries = true;
    }

    const std::vector<CCorvixGameSourceXML_src> games = HookedGames(*owner);
    const UINT firstGame = firstAudio + audioCount;
    const bool client = owner->m_automationOwner != nullptr;
    if (cameraEntries) AppendSubmenu(menu.Get(), std::move(cameras), L"Add camera");
    ::AppendMenuW(menu.Get(), MF_STRING, kMediaFile, L"Add media file...");
    ::AppendMenuW(menu.Get(), MF_STRING, kScreenRegion, L"Add screen region...");
    if (client) {
        ::AppendMenuW(menu.Get(), MF_STRING, kLiveStream, L"Add live stream...");
        ::AppendMenuW(menu.Get(), MF_STRING, kTitle, L"Add title...");
    }
    if (!games.empty()) AppendSubmenu(menu.Get(), GameMenu(games, firstGame), L"Add game");
    if (client) ::AppendMenuW(menu.Get(), MF_STRING, kSwfPlugin, L"Add SWF plugin...");

    // It unfolds upward from the panel's top edge.
    RECT panel{};
    ::GetWindowRect(m_hWnd, &panel);
    const UINT chosen = UINT(RunPopupMenu(menu.Get(), TPM_BOTTOMALIGN | TPM_VERNEGANIMATION | TPM_RETURNCMD, panel.left,
                                          panel.top, owner->m_hWnd));

    const ItemAddParams request = ItemAddParams::ForCommand(L"user_add");
    const auto addDevice = [&](const CKRMediaEnumDev& device) {
        owner->Call(FormatString(L"v:%u|e:user_add|addcamera", unsigned(m_view.m_index)),
                    FormatString(L"dev:%s", device.m_displayName), 255);
    };
    const auto addFilter = [&](const wchar_t* clsid, const wchar_t* name) {
        m_view.m_video.AddSourceToScene(request, FormatString(L"clsid:%s", clsid), name, kSourceDevice);
        owner->OnPresentationModified();
    };
    if (chosen == kMediaFile) AddMediaFile(request);
    else if (chosen == kScreenRegion) PickScreenRegion(request);
    else if (chosen == kLiveStream) owner->m_appEvents.FireShowSettings(L"File:AddLiveStream");
    else if (chosen == kTitle) owner->m_appEvents.FireShowSettings(L"File:AddTitle");
    else if (chosen == kSwfPlugin) owner->m_appEvents.FireShowSettings(L"File:AddSwfPlugin");
    else if (chosen >= kFirstDevice && chosen < elgatoId) addDevice(*videoDevices[chosen - kFirstDevice]);
    else if (elgato && chosen == elgatoId) addFilter(kElgatoClsid, kElgatoName);
    else if (chosen == realSenseId) addFilter(kRealSenseClsid, kRealSenseName);
    else if (chosen >= firstAudio && chosen < firstGame) addDevice(*audioDevices[chosen - firstAudio]);
    else if (chosen >= firstGame && chosen - firstGame < games.size()) {
        const int32_t trackActive = ::GetKeyState(VK_SHIFT) < 0 ? 1 : 0;
        m_view.m_video.AddWindowSourceItem(request, games[chosen - firstGame], trackActive, nullptr);
        owner->OnPresentationModified();
    }
}

void CPropsDlg::ShowGameSourceMenu(const ItemAddParams& options, const POINT* at, uint32_t flags, bool trackActive)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    const std::vector<CCorvixGameSourceXML_src> games = HookedGames(*owner);
    if (games.empty()) return;
    UniqueMenu menu = GameMenu(games, 1);
    if (!menu) return;
    const POINT place = MenuPlace(*owner, at);
    const int chosen = RunPopupMenu(menu.Get(), flags | TPM_RETURNCMD, place.x, place.y, owner->m_hWnd);
    if (chosen < 1 || size_t(chosen) > games.size()) return;
    const CCorvixGameSourceXML_src game = games[size_t(chosen) - 1];
    m_view.m_video.AddWindowSourceItem(options, game, trackActive ? 1 : 0, nullptr);
    owner->OnPresentationModified();
}

void CPropsDlg::ShowCameraMenu(const ItemAddParams& options, const POINT* at, uint32_t flags)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    CKRMediaEnum video;
    if (FAILED(video.EnumCategory(kCategoryVideoInput))) return;
    const std::vector<const CKRMediaEnumDev*> devices = DevicePointers(video);
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    for (size_t n = 0; n < devices.size(); ++n)
        if (IsOffered(*devices[n], kCameraMenu)) ::AppendMenuW(menu.Get(), MF_STRING, UINT(n) + 1, devices[n]->m_name);
    const POINT place = MenuPlace(*owner, at);
    const int chosen = RunPopupMenu(menu.Get(), flags | TPM_RETURNCMD, place.x, place.y, owner->m_hWnd);
    if (chosen < 1 || size_t(chosen) > devices.size()) return;
    const CKRMediaEnumDev& device = *devices[size_t(chosen) - 1];
    m_view.m_video.AddSourceToScene(options, device.m_displayName, device.m_name, kSourceDevice);
    owner->OnPresentationModified();
    owner->SyncPreloadedSources();  // the new device's graph starts
}
