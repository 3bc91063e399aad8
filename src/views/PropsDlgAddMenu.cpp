// The Add button's menu and the camera and game menus: what can become a new
// item of the view's current scene, and the add of the entry chosen.
#include <windows.h>
#include <strmif.h>

#include <utility>
#include <vector>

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

// Capture devices that need a filter of their own vendor; offered where the
// class can be made (RealSense only beside one of its cameras).
struct VendorFilter {
    CLSID clsid;
    const wchar_t* clsidText;
    const wchar_t* name;
};
constexpr VendorFilter kElgato{corvix_uuid::Parse("39F50F4C-99E1-464A-B6F9-D605B4FB5918"),
                               L"{39F50F4C-99E1-464A-B6F9-D605B4FB5918}", L"Elgato Game Capture HD"};
constexpr VendorFilter kRealSense{corvix_uuid::Parse("4D8A1B18-1868-4893-9692-8ABBB161649D"),
                                  L"{4D8A1B18-1868-4893-9692-8ABBB161649D}", L"Intel RealSense Green Screen"};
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

// The Add menu's "Add camera" submenu. Ids count every enumerated device,
// offered or not: video device n is kFirstDevice + n, then the vendor filters
// (one id always kept for RealSense), then audio device n.
struct CameraMenu {
    CameraMenu(const CKRMediaEnum& videoDevices, const CKRMediaEnum& audioDevices)
        : menu(::CreatePopupMenu()), video(DevicePointers(videoDevices)), audio(DevicePointers(audioDevices))
    {
        if (!menu) return;
        bool realSenseCamera = false;
        for (UINT n = 0; n < video.size(); ++n) {
            if (!IsOffered(*video[n], kAddVideo)) continue;
            Append(kFirstDevice + n, video[n]->m_name);
            if (StringStartsWith(video[n]->m_name, kRealSenseCamera)) realSenseCamera = true;
        }
        elgatoId = kFirstDevice + UINT(video.size());
        elgato = CanCreateFilter(kElgato.clsid);
        realSenseId = elgatoId + (elgato ? 1 : 0);
        realSense = realSenseCamera && CanCreateFilter(kRealSense.clsid);
        if (elgato) Append(elgatoId, kElgato.name);
        if (realSense) Append(realSenseId, kRealSense.name);
        firstAudio = realSenseId + 1;
        bool separated = !entries;  // a separator only after the cameras and vendor entries
        for (UINT n = 0; n < audio.size(); ++n) {
            if (!IsOffered(*audio[n], kAddAudio)) continue;
            if (!std::exchange(separated, true)) ::AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
            Append(firstAudio + n, audio[n]->m_name);
        }
    }
    // The offered device an id stands for; none for any other id.
    const CKRMediaEnumDev* DeviceOf(UINT id) const
    {
        if (id >= kFirstDevice && id < elgatoId && IsOffered(*video[id - kFirstDevice], kAddVideo))
            return video[id - kFirstDevice];
        if (id >= firstAudio && id - firstAudio < audio.size() && IsOffered(*audio[id - firstAudio], kAddAudio))
            return audio[id - firstAudio];
        return nullptr;
    }
    const VendorFilter* FilterOf(UINT id) const
    {
        if (elgato && id == elgatoId) return &kElgato;
        if (realSense && id == realSenseId) return &kRealSense;
        return nullptr;
    }

    UniqueMenu menu;
    std::vector<const CKRMediaEnumDev*> video, audio;
    bool entries = false, elgato = false, realSense = false;
    UINT elgatoId = 0, realSenseId = 0, firstAudio = 0;

private:
    void Append(UINT id, const wchar_t* text)
    {
        ::AppendMenuW(menu.Get(), MF_STRING, id, text);
        entries = true;
    }
};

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
    CameraMenu cameras(video, audio);
    const std::vector<CCorvixGameSourceXML_src> games = HookedGames(*owner);
    const UINT firstGame = cameras.firstAudio + UINT(cameras.audio.size());
    const bool client = owner->m_automationOwner != nullptr;

    UniqueMenu menu(::CreatePopupMenu());
    if (!menu || !cameras.menu) return;
    if (cameras.entries) AppendSubmenu(menu.Get(), std::move(cameras.menu), L"Add camera");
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
    const UINT chosen = UINT(RunViewMenu(owner, menu.Get(), TPM_BOTTOMALIGN | TPM_VERNEGANIMATION | TPM_RETURNCMD,
                                         POINT{panel.left, panel.top}));

    const ItemAddParams request = ItemAddParams::ForCommand(L"user_add");
    const wchar_t* const dialogs[] = {L"File:AddLiveStream", L"File:AddTitle", L"File:AddSwfPlugin"};
    if (chosen == kMediaFile) {
        AddMediaFileForUser(request);
    } else if (chosen == kScreenRegion) {
        PickScreenRegion(request);
    } else if (client && chosen >= kLiveStream && chosen <= kSwfPlugin) {
        owner->m_appEvents.FireShowSettings(dialogs[chosen - kLiveStream]);
    } else if (const CKRMediaEnumDev* device = cameras.DeviceOf(chosen)) {
        owner->Call(FormatString(L"v:%u|e:user_add|addcamera", unsigned(m_view.m_index)),
                    FormatString(L"dev:%s", device->m_displayName), 255);
    } else if (const VendorFilter* filter = cameras.FilterOf(chosen)) {
        m_view.m_video.AddSourceToScene(request, FormatString(L"clsid:%s", filter->clsidText), filter->name,
                                        kSourceDevice);
        owner->OnPresentationModified();
    } else if (chosen >= firstGame && chosen - firstGame < games.size()) {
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
    const int chosen = RunViewMenu(owner, menu.Get(), flags | TPM_RETURNCMD, MenuPlace(*owner, at));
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
    const int chosen = RunViewMenu(owner, menu.Get(), flags | TPM_RETURNCMD, MenuPlace(*owner, at));
    if (chosen < 1 || size_t(chosen) > devices.size()) return;
    const CKRMediaEnumDev& device = *devices[size_t(chosen) - 1];
    m_view.m_video.AddSourceToScene(options, device.m_displayName, device.m_name, kSourceDevice);
    owner->OnPresentationModified();
    owner->StartSourceGraph(nullptr);  // the new device's graph starts if the add left it pending
}
