// The workspace's keyboard commands for its selected items. With the main
// window's "viewhotkeys" set the view carries a command out itself (direct
// mode); otherwise it reports the command as "OnHotkeyEvent" and the pages or
// automation clients carry it out. Ctrl, Escape, the slide keys and the
// geometry keys compute the same in both modes.
#include <algorithm>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

namespace {

constexpr int kAnyModifiers = -1;

// 2 for Ctrl, plus 4 for Alt, plus 1 for Shift, as the key went down.
int ModifierCode()
{
    const auto down = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
    return (down(VK_CONTROL) ? 2 : 0) + (down(VK_MENU) ? 4 : 0) + (down(VK_SHIFT) ? 1 : 0);
}

CString IdOf(const CVideoItem& item)
{
    CString id;
    FormatGuid(id, item.m_id);
    return id;
}

CString RectText(const float rect[4])
{
    return FormatString(L"%.9e,%.9e,%.9e,%.9e", double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3]));
}

void RoundRect(float rect[4])
{
    for (int n = 0; n < 4; ++n) rect[n] = RoundToDecimals(rect[n], 6);
}

} // namespace

// One row per key command: the keys it takes (a range), the modifier code it
// needs, when it applies, and either a report text (then the operation runs in
// direct mode only; "%s" texts go out once per selected item with its id) or
// none (the operation runs in both modes and reports what it has to itself).
struct CVideoDlg::KeyCommand {
    UINT firstKey, lastKey;
    int modifiers;  // the exact code, or kAnyModifiers
    bool (CVideoDlg::*applies)() const;  // none: always
    void (CVideoDlg::*operation)(const KeyPress& press);
    const wchar_t* report;
    bool perItem;
};

const CVideoDlg::KeyCommand CVideoDlg::kKeyCommands[] = {
    {VK_CONTROL, VK_CONTROL, kAnyModifiers, &CVideoDlg::IsNotDragging, &CVideoDlg::RefreshHoverByKey, nullptr, false},
    {VK_ESCAPE, VK_ESCAPE, kAnyModifiers, nullptr, &CVideoDlg::DropSelectionByKey, nullptr, false},
    {VK_LEFT, VK_DOWN, kAnyModifiers, &CVideoDlg::HasSelection, &CVideoDlg::NudgeSelection, nullptr, false},
    {VK_DELETE, VK_DELETE, kAnyModifiers, &CVideoDlg::IsFreeToDelete, &CVideoDlg::DeleteSelection, L"delete,id:%s", true},
    {'0', '9', kAnyModifiers, &CVideoDlg::HasOneMovableItem, &CVideoDlg::SizeSelectedItem, nullptr, false},
    {VK_OEM_3, VK_OEM_3, kAnyModifiers, &CVideoDlg::HasOneMovableItem, &CVideoDlg::SizeSelectedItem, nullptr, false},
    {'C', 'C', 2, nullptr, &CVideoDlg::CopySelection, L"copy", false},
    {'V', 'V', 2, nullptr, &CVideoDlg::PasteClipboard, L"paste_link", false},
    {'V', 'V', 3, nullptr, &CVideoDlg::PasteClipboard, L"paste_clone", false},
    {VK_F5, VK_F5, kAnyModifiers, nullptr, &CVideoDlg::RefreshSelection, L"refresh,id:%s", true},
};

LRESULT CVideoDlg::OnKeyCommand(WPARAM key, LPARAM)
{
    const KeyPress press{UINT(key), ModifierCode(), m_view.m_owner && m_view.m_owner->m_viewHotKeys != 0};
    for (const KeyCommand& command : kKeyCommands) {
        if (press.key < command.firstKey || press.key > command.lastKey) continue;
        if (command.modifiers != kAnyModifiers && command.modifiers != press.modifiers) continue;
        if (command.applies && !(this->*command.applies)()) break;
        if (!command.report || press.direct) {
            (this->*command.operation)(press);
        } else if (!command.perItem) {
            NotifyHotkey(command.report);
        } else {
            for (const ComPtr<CVideoItem>& item : std::vector<ComPtr<CVideoItem>>(m_view.m_selection))
                NotifyHotkey(FormatString(command.report, IdOf(*item)));
        }
        break;
    }
    return Default();
}

LRESULT CVideoDlg::OnKeyUp(WPARAM key, LPARAM)
{
    if (key == VK_CONTROL && IsNotDragging()) RefreshHover();
    return Default();
}

bool CVideoDlg::IsNotDragging() const { return !m_mouse.dragging; }

bool CVideoDlg::HasSelection() const { return !m_view.m_selection.empty(); }

// The content holding a button keeps Delete for itself.
bool CVideoDlg::IsFreeToDelete() const { return !m_mouse.dragging && !m_mouse.contentCapture; }

bool CVideoDlg::HasOneMovableItem() const
{
    return m_view.m_selection.size() == 1 && m_view.m_selection.front() && !m_view.m_selection.front()->m_lockMove;
}

void CVideoDlg::RefreshHoverByKey(const KeyPress&) { RefreshHover(); }

void CVideoDlg::DropSelectionByKey(const KeyPress&)
{
    if (!m_view.m_selection.empty()) SelectItem(nullptr);
    RefreshHover();
}

void CVideoDlg::GetItemEffectiveViewRect(CVideoItem& item, float rect[4])
{
    item.GetEffectiveRect(rect);
    MapRectToView(item, rect);
}

// Arrow keys: 10 pixels, 1 with Shift, none with other modifiers; by as much as
// keeps every selected item's centre inside the frame. A locked item holds the
// whole selection; a single locked slide item steps its slides instead.
void CVideoDlg::NudgeSelection(const KeyPress& press)
{
    const std::vector<ComPtr<CVideoItem>> selection = m_view.m_selection;
    const bool locked = std::any_of(selection.begin(), selection.end(),
                                    [](const ComPtr<CVideoItem>& item) { return item->m_lockMove != 0; });
    if (!locked) MoveSelectionBy(press, selection);
    StepSlides(press.key);
}

void CVideoDlg::MoveSelectionBy(const KeyPress& press, const std::vector<ComPtr<CVideoItem>>& selection)
{
    const bool horizontal = press.key == VK_LEFT || press.key == VK_RIGHT;
    const bool backward = press.key == VK_LEFT || press.key == VK_UP;
    const int axis = horizontal ? 0 : 1;
    const int step = press.modifiers == 1 ? 1 : press.modifiers == 0 ? 10 : 0;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const LONG side = horizontal ? client.right : client.bottom;
    // A window of no size measures no step.
    float offset = side > 0 ? float(backward ? -step : step) / float(side) : 0.0f;
    for (const ComPtr<CVideoItem>& item : selection) {
        float rect[4];
        GetItemEffectiveViewRect(*item, rect);
        const float half = (rect[axis + 2] - rect[axis]) / 2;
        float low = rect[axis] + offset, high = rect[axis + 2] + offset;
        if (low < -half) high += -half - low, low = -half;
        if (high > 1 + half) low -= high - (1 + half), high = 1 + half;
        const float actual = low - rect[axis];
        offset = backward ? std::min(0.0f, std::max(offset, actual)) : std::max(0.0f, std::min(offset, actual));
    }
    static const wchar_t* const kDirections[] = {L"left", L"up", L"right", L"down"};
    const wchar_t* direction = kDirections[press.key - VK_LEFT];
    for (const ComPtr<CVideoItem>& item : selection) {
        float rect[4];
        GetItemEffectiveViewRect(*item, rect);
        rect[axis] += offset;
        rect[axis + 2] += offset;
        RoundRect(rect);
        if (!press.direct) {
            NotifyHotkey(FormatString(L"move,id:%s,dir:%s,newpos:%s", IdOf(*item), direction, RectText(rect)));
            continue;
        }
        std::vector<CVideoPlaceConfig*> changed;
        WriteViewRect(*item, rect, changed);
        item->UpdateTransform();
        if (m_view.m_currentScene) m_view.m_currentScene->NotifySceneChanged();
    }
}

// Left and Right turn the slides of a single locked item whose source runs a slide show.
void CVideoDlg::StepSlides(UINT key)
{
    if ((key != VK_LEFT && key != VK_RIGHT) || m_view.m_selection.size() != 1) return;
    CVideoItem& item = *m_view.m_selection.front();
    CVideoSource* source = item.GetSource();
    if (!item.m_lockMove || !source || !source->m_plugin) return;
    CString value;
    source->m_plugin->CallProperty(key == VK_LEFT ? L"PrevSlide" : L"NextSlide", value, false);
}

// '1' to '9' and '0' (10): the item becomes 1/n of the frame both ways from its
// top-left corner, kept inside the frame; '`' is '1'.
void CVideoDlg::SizeSelectedItem(const KeyPress& press)
{
    const ComPtr<CVideoItem> item = m_view.m_selection.front();
    const int n = press.key == VK_OEM_3 ? 1 : press.key == '0' ? 10 : int(press.key - '0');
    const float side = 1.0f / float(n);
    float rect[4];
    GetItemEffectiveViewRect(*item, rect);
    for (int axis = 0; axis < 2; ++axis) {
        float& low = rect[axis];
        float& high = rect[axis + 2];
        low = std::max(low, 0.0f);
        high = low + side;
        if (high > 1) low -= high - 1, high = 1;
    }
    RoundRect(rect);
    if (const ComPtr<CVideoItem> group = GroupItemOf(*item)) group->MapRectIntoNestedScene(rect);
    if (!press.direct) {
        NotifyHotkey(FormatString(L"size,id:%s,scale:%d,newpos:%s", IdOf(*item), n, RectText(rect)));
        return;
    }
    item->SetEffectiveRectFromScene(rect);
    item->UpdateTransform();
    if (m_view.m_currentScene) m_view.m_currentScene->NotifySceneChanged();
}

// Each selected item leaves the scene that holds it: the current scene, or the
// nested scene of one of its groups, which stays.
void CVideoDlg::DeleteSelection(const KeyPress&)
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    for (const ComPtr<CVideoItem>& item : std::vector<ComPtr<CVideoItem>>(m_view.m_selection)) {
        const ComPtr<CVideoPlaceConfig> current = m_view.m_currentScene;
        if (!current) return;
        const bool inGroup = item->m_scene != current.Get() && GroupItemOf(*item);
        if (item->m_scene != current.Get() && !inGroup) continue;
        const ComPtr<CVideoPlaceConfig> holder(item->m_scene);
        current->AnnounceItemRemoval(*item);
        holder->RemoveItemAndRefresh(item.Get());
        if (inGroup) {
            // The views refresh the scenes they show directly; this one shows the group.
            ForgetItem(item.Get());
            RefreshSourcesListUnselected();
            holder->NotifySceneChanged();
            current->NotifySceneChanged();
        }
        if (owner) owner->OnPresentationModified();
    }
}

// Ctrl+C: the selection goes to the clipboard in ascending "zorder", the
// first item replacing what was there; nothing without the item format.
void CVideoDlg::CopySelection(const KeyPress&)
{
    if (!m_view.m_owner || !m_view.m_owner->m_clipboardFormat) return;
    std::vector<ComPtr<CVideoItem>> items = m_view.m_selection;
    std::stable_sort(items.begin(), items.end(), CompareItemsByZOrder);
    for (size_t n = 0; n < items.size(); ++n)
        if (FAILED(items[n]->PropertySet(n == 0 ? L"copy" : L"copy+", L"", 255))) break;
}

// Ctrl+V shares the copied items' sources, Ctrl+Shift+V makes new ones.
void CVideoDlg::PasteClipboard(const KeyPress& press)
{
    if (m_view.m_currentScene) m_view.m_currentScene->PasteItems(L"user_paste", nullptr, press.modifiers == 2 ? 1 : 0);
}

void CVideoDlg::RefreshSelection(const KeyPress&)
{
    for (const ComPtr<CVideoItem>& item : std::vector<ComPtr<CVideoItem>>(m_view.m_selection)) {
        CString value;
        item->PropertyCall(L"refresh", value, 0, 255);
    }
}
