// Commands that add content to a scene or take it out: devices, files,
// addresses, screens, item descriptions, collections, groups and pastes.
#include <psapi.h>

#include <cwchar>
#include <cwctype>
#include <vector>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "model/CorvixGameSourceXML.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/FailureWords.h"
#include "mainwindow/MainDlgCommands.h"
#include "model/SourceGrantXml.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/KRMediaEnum.h"
#include "sources/VideoSource.h"

namespace {

// The colon arguments of an add: a view (it overrides "v:" and "s:") and the
// new item's GUID (it overrides "id:"); then the acting view's scene when none
// is chosen.
HRESULT ChooseAddTarget(CommandCall& call)
{
    CString field;
    if (call.Field(1, field)) RETURN_IF_FAILED(call.ChooseView(_wtoi(field)));
    if (call.Field(2, field)) {
        RETURN_IF_FAILED(IIDFromString(field, &call.id));
        call.params.itemId = &call.id;
    }
    return call.FallBackToActingScene();
}

// Adds one item and marks the presentation modified; the add's own result.
// What a caller below the grant level adds is not the program's own content.
HRESULT AddAndMark(CommandCall& call, const wchar_t* path, const wchar_t* name, uint32_t type)
{
    const CCallerSourceXml callerXml(call.level);
    const HRESULT hr = call.scene->AddItem(call.AddParams(), path, name, type);
    call.dlg.OnPresentationModified();
    return hr;
}

// "mode:value"; no text is "pos" without a value; any mode but "dev" is "pos".
bool SplitMode(const wchar_t* text, CString& value)
{
    const CString whole(text);
    const int colon = whole.Find(L':');
    value = colon < 0 ? CString() : whole.Mid(colon + 1);
    return text && colon >= 0 && whole.Left(colon) == L"dev";
}

// "x,y[,flags]": the point when both are given, and the flags.
void ReadMenuPlace(const CString& value, POINT& point, bool& hasPoint, uint32_t& flags)
{
    std::vector<CString> fields;
    int start = 0;
    for (int comma; (comma = value.Find(L',', start)) >= 0; start = comma + 1) fields.push_back(value.Mid(start, comma - start));
    if (!value.IsEmpty()) fields.push_back(value.Mid(start));
    hasPoint = fields.size() >= 2;
    if (hasPoint) point = POINT{_wtoi(fields[0]), _wtoi(fields[1])};
    flags = fields.size() >= 3 ? uint32_t(_wtoi(fields[2])) : 0;
}

// Whether an address names more than its scheme: something past "://" other
// than slashes ("file:///C:/clip.mp4" does, "http://" does not), or anything at all.
bool NamesSomething(const wchar_t* address)
{
    const wchar_t* rest = wcsstr(address, L"://");
    rest = rest ? rest + 3 : address;
    while (*rest == L'/' || iswspace(*rest)) ++rest;
    return *rest != L'\0';
}

CPropsDlg& Panel(CommandCall& call) { return call.View(call.ActingView())->m_props; }

// Completes a screen description from its window: the process image, title and class.
void FillWindowAttributes(CKRXMLParser2& document)
{
    const HWND window = HWND(intptr_t(_wtoi64(document.GetAttributeValue(L"hwnd"))));
    CString value;
    if (document.GetAttribute(L"module", value) != S_OK) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        wchar_t image[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId)) {
            if (!QueryFullProcessImageNameW(process, 0, image, &length)) image[0] = 0;
            CloseHandle(process);
        }
        const wchar_t* slash = wcsrchr(image, L'\\');
        document.SetAttribute(L"module", slash ? slash + 1 : image);
    }
    if (document.GetAttribute(L"window", value) != S_OK) {
        wchar_t title[512] = {};
        GetWindowTextW(window, title, 512);
        document.SetAttribute(L"window", title);
    }
    if (document.GetAttribute(L"class", value) != S_OK) {
        wchar_t className[256] = {};
        GetClassNameW(window, className, 256);
        document.SetAttribute(L"class", className);
    }
}

} // namespace

namespace commands {

HRESULT AddCamera(CommandCall& call)
{
    RETURN_IF_FAILED(ChooseAddTarget(call));
    CString value;
    if (!SplitMode(call.text, value)) {
        POINT point{};
        bool hasPoint = false;
        uint32_t flags = 0;
        ReadMenuPlace(value, point, hasPoint, flags);
        Panel(call).ShowCameraMenu(call.AddParams(), hasPoint ? &point : nullptr, flags);
        return S_OK;
    }
    // Named from the list a page chose the device from.
    CKRMediaEnum video;
    EnumVideoInputDevices(video);
    CKRMediaEnumASrc audio;
    CString name = video.FindByMoniker(value).m_displayName.IsEmpty() ? CString() : video.FindByMoniker(value).m_name;
    if (name.IsEmpty() && !audio.FindByMoniker(value).m_displayName.IsEmpty()) name = audio.FindByMoniker(value).m_name;
    if (name.IsEmpty()) name = L"video device";
    return AddAndMark(call, value, name, kSourceDevice);
}

HRESULT AddGameSource(CommandCall& call)
{
    RETURN_IF_FAILED(ChooseAddTarget(call));
    CString text(call.text);
    bool trackActive = false;
    if (text == L"trackactive") {
        trackActive = true;
        text.Empty();
    } else if (StringStartsWith(text, L"trackactive,")) {
        trackActive = true;
        text = text.Mid(12);
    }
    CString value;
    if (!SplitMode(text.IsEmpty() ? nullptr : text.GetString(), value)) {
        POINT point{};
        bool hasPoint = false;
        uint32_t flags = 0;
        ReadMenuPlace(value, point, hasPoint, flags);
        Panel(call).ShowGameSourceMenu(call.AddParams(), hasPoint ? &point : nullptr, flags, trackActive);
        return S_OK;
    }
    // The value is the game's "src" record; its root may also carry the item's
    // options ("desc", "imagename" ...), so the whole text goes along.
    CCorvixGameSourceXML_src game;
    if (!LoadRecordXml(game, value, false, L"src")) return S_OK;
    call.scene->AddWindowSourceItem(call.AddParams(), game, trackActive ? 1 : 0, value);
    call.dlg.OnPresentationModified();
    return S_OK;
}

HRESULT AddFile(CommandCall& call)
{
    RETURN_IF_FAILED(ChooseAddTarget(call));
    if (!call.text) {
        Panel(call).AddMediaFile(call.AddParams());
        return S_OK;
    }
    const HRESULT hr = AddAndMark(call, call.text, nullptr, kSourceMediaFile);
    // The client hears the code the add answered, with the words the window's box would show.
    if (FAILED(hr)) call.dlg.m_refusal = FailureWords(WhyFileNotAdded(call.text, hr));
    return hr;
}

HRESULT AddUrl(CommandCall& call)
{
    RETURN_IF_FAILED(ChooseAddTarget(call));
    if (!call.text) {
        Panel(call).AddLiveStream(call.AddParams());
        return S_OK;
    }
    // An item over no address would stand in the scene showing nothing, ever.
    if (!NamesSomething(call.text)) {
        call.dlg.m_refusal = L"\"" + CString(call.text) + L"\" is no address: it names no server or file";
        return E_INVALIDARG;
    }
    return AddAndMark(call, call.text, call.text, kSourceMediaFile);
}

HRESULT AddScreen(CommandCall& call)
{
    RETURN_IF_FAILED(ChooseAddTarget(call));
    if (!call.text || !*call.text) {
        Panel(call).PickScreenRegion(call.AddParams(), call.scene.Get());
        return S_OK;
    }
    CKRXMLParser2 document;
    if (FAILED(document.LoadXml(call.text))) return S_OK;  // a text that does not parse adds nothing
    FillWindowAttributes(document);
    CString screenXml;
    RETURN_IF_FAILED(document.GetXml(screenXml));
    const HRESULT hr = call.scene->AddScreenItem(call.AddParams(), screenXml, nullptr);
    call.dlg.OnPresentationModified();
    return hr;
}

// Item XML from a caller below the grant level brings no plug-in grant in.
HRESULT AddItem(CommandCall& call)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, call.text);
    RETURN_IF_FAILED(call.FallBackToActingScene());
    const CCallerSourceXml callerXml(call.level);
    return AddAndMark(call, call.text, nullptr, kAddItemXml);
}

HRESULT AddCollection(CommandCall& call)
{
    // Only with no view chosen does the scene fall back to view 0's.
    if (call.viewIndex < 0 && call.sceneKey.index == SceneKey::kNone) {
        RETURN_HR_IF(E_INVALIDARG, call.dlg.m_views.empty());
        RETURN_IF_FAILED(call.ChooseView(0));
    }
    RETURN_HR_IF(E_FAIL, !call.scene);
    const CCallerSourceXml callerXml(call.level);
    const HRESULT hr = call.scene->AddItemsFromConfiguration(call.text ? call.text : L"", call.AddParams().eventType,
                                                              call.params.itemId, call.params.shareSource);
    call.dlg.OnPresentationModified();
    return hr;
}

namespace {

// What each grouping command asks of its items, for the words of a refusal.
const wchar_t* const kRegroupRules[2][2] = {
    {L"\"removefromgroup\" takes the items named out of the group named among them",
     L"\"removefromgroupall\" empties the group named, and the items named after it must be all of its items"},
    {L"\"addgroup\" makes a new group of items that are no groups (\"addtogroup\" puts items into a group)",
     L"\"addtogroup\" puts the items named into the one group named among them"},
};

// Why a grouping of 'ids' in the scene was refused, in a caller's terms.
CString RegroupRefusal(CVideoPlaceConfig& scene, const wchar_t* ids, bool group, bool second)
{
    CString text(ids);
    text.Trim();
    std::vector<CString> listed;
    if (!text.IsEmpty()) SplitToVector(listed, text, L',');
    if (listed.empty()) return L"no item is named: give the items' ids in braces, separated by commas";
    for (CString id : listed) {
        id.Trim();
        ComPtr<CVideoItem> item;
        if (!scene.FindItemById(item, id, true)) return L"the scene has no item with the id " + id;
    }
    return CString(L"these items cannot be grouped so: ") + kRegroupRules[group ? 1 : 0][second ? 1 : 0];
}

template <bool Group, bool Second> HRESULT Regroup(CommandCall& call)
{
    RETURN_IF_FAILED(call.FallBackToActingScene());
    const wchar_t* ids = call.text ? call.text : L"";
    ComPtr<CVideoItem> group;
    const HRESULT hr = Group ? call.scene->GroupItems(call.AddParams(), ids, Second, group)
                             : call.scene->UngroupItems(call.AddParams(), ids, Second, group);
    if (SUCCEEDED(hr)) call.dlg.OnPresentationModified();
    // A nesting too deep is told in its own words.
    if (hr == E_INVALIDARG && call.dlg.m_refusal.IsEmpty())
        call.dlg.m_refusal = RegroupRefusal(*call.scene, ids, Group, Second);
    return hr;
}

} // namespace

HRESULT AddGroup(CommandCall& call) { return Regroup<true, false>(call); }
HRESULT AddToGroup(CommandCall& call) { return Regroup<true, true>(call); }
HRESULT RemoveFromGroup(CommandCall& call) { return Regroup<false, false>(call); }
HRESULT RemoveFromGroupAll(CommandCall& call) { return Regroup<false, true>(call); }

HRESULT NumberedItem(CommandCall& call, CVideoPlaceConfig& scene, const CString& text, ComPtr<CVideoItem>& item)
{
    int32_t n = 0;
    const int32_t count = int32_t(scene.m_items.size());
    if (count == 0) {
        call.dlg.m_refusal = L"the scene has no item: add one first (as with \"addfile\" or \"addurl\")";
        return E_INVALIDARG;
    }
    // "abc" is no item: read as 0 it would name the first one.
    if (!property_text::ParseWholeNumber(text, n) || n < 0 || n >= count) {
        call.dlg.m_refusal = FormatString(L"\"%s\" is no item of the scene: it has %d, numbered from 0 (or an item "
                                          L"is named by its id in braces)",
                                          text.GetString(), count);
        return E_INVALIDARG;
    }
    item = *std::next(scene.m_items.begin(), n);
    return S_OK;
}

HRESULT RemoveSrc(CommandCall& call)
{
    int view = 0;
    const HRESULT viewArgument = call.ReadViewArgument(view);
    RETURN_IF_FAILED(viewArgument);
    if (viewArgument == S_OK) RETURN_IF_FAILED(call.ChooseView(view));
    RETURN_IF_FAILED(call.FallBackToActingScene());
    const CString text(call.text);
    if (text.IsEmpty()) {
        Panel(call).RemoveSelectedItems();
        return S_OK;
    }
    if (text[0] == L'{') {
        ComPtr<CVideoItem> item;
        if (!call.dlg.FindItemByGuidText(item, text)) {
            call.dlg.m_refusal = L"no item of the studio has the id " + text;
            return E_INVALIDARG;
        }
        call.dlg.m_scenes.RemoveItem(item.Get());
        call.dlg.OnPresentationModified();
        return S_OK;
    }
    ComPtr<CVideoItem> item;
    RETURN_IF_FAILED(NumberedItem(call, *call.scene, text, item));
    call.scene->RemoveItemAndRefresh(item.Get());
    call.dlg.OnPresentationModified();
    return S_OK;
}

HRESULT PasteSrc(CommandCall& call)
{
    RETURN_IF_FAILED(ChooseAddTarget(call));
    const CCallerSourceXml callerXml(call.level);
    return call.scene->PasteItems(call.AddParams().eventType, call.params.itemId, call.params.shareSource);
}

} // namespace commands
