// One step of a drag in the workspace: rotating, moving the selection,
// resizing or cropping the pressed item, with snapping and limits. Each step
// writes the items and refreshes every scene it changed once.
#include <algorithm>
#include <cmath>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"
#include "views/VideoDlgHandles.h"

using workspace_handles::kHandles;

namespace {

constexpr float kMinimumPixels = 20.0f;

void AddOnce(std::vector<CVideoPlaceConfig*>& scenes, CVideoPlaceConfig* scene)
{
    if (scene && std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
}

} // namespace

float RoundToDecimals(float value, int decimals)
{
    const float scale = std::pow(10.0f, float(decimals));
    const float whole = std::trunc(value);
    const float half = value >= 0 ? 0.5f : -0.5f;
    return whole + std::trunc((value - whole) * scale + half) / scale;
}

void CVideoDlg::StartDrag(CVideoItem& pressed, POINT point)
{
    CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    if (m_mouse.onHandle) {
        // The handles sit on the drawn rectangle: the drag starts from it.
        pressed.SetEffectiveRectFromScene(pressed.m_displayedRect);
        pressed.UpdateTransform();
        pressed.SetHighlight(1);
        if (scene) scene->NotifySceneChanged();
    }
    m_mouse.axisLock = 0;
    m_mouse.dragging = 1;
    m_mouse.settled = m_mouse.pressSelected;
    m_mouse.start = point;
    pressed.GetEffectiveRect(m_mouse.startRect);
    MapRectToView(pressed, m_mouse.startRect);
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    const float outputWidth = owner ? float(owner->m_settings.m_renderWidth) : 0;
    const float outputHeight = owner ? float(owner->m_settings.m_renderHeight) : 0;
    m_mouse.startSize[0] = (m_mouse.startRect[2] - m_mouse.startRect[0]) * outputWidth;
    m_mouse.startSize[1] = (m_mouse.startRect[3] - m_mouse.startRect[1]) * outputHeight;
    std::copy(pressed.GetCropRef(), pressed.GetCropRef() + 4, m_mouse.startCrop);
    m_mouse.startRotate[0] = pressed.GetRotateXRef();
    m_mouse.startRotate[1] = pressed.GetRotateYRef();

    std::vector<ComPtr<CVideoItem>> moving;
    if (m_mouse.singleItem) moving.push_back(m_view.m_highlightedItem);
    else moving = m_view.m_selection;
    // A group whose items move is pinned to where it is drawn first.
    for (const ComPtr<CVideoItem>& item : moving) {
        if (!item) continue;
        if (const ComPtr<CVideoItem> group = GroupItemOf(*item)) {
            group->SetEffectiveRectFromScene(group->m_displayedRect);
            group->UpdateTransform();
            if (scene) scene->NotifySceneChanged();
        }
    }
    // Items of a group that moves itself go with their group.
    const auto inMovingGroup = [&moving](const ComPtr<CVideoItem>& item) {
        return std::any_of(moving.begin(), moving.end(), [&item](const ComPtr<CVideoItem>& group) {
            const CVideoPlaceConfig* nested = group ? NestedSceneOf(*group) : nullptr;
            return nested && item->m_scene == nested;
        });
    };
    m_mouse.moved.clear();
    for (const ComPtr<CVideoItem>& item : moving) {
        if (!item || inMovingGroup(item)) continue;
        MouseState::StartRects start{item, {}, {}};
        item->GetEffectiveRect(start.effective);
        MapRectToView(*item, start.effective);
        GetItemViewRect(*item, start.displayed);
        m_mouse.moved.push_back(std::move(start));
    }
    ::SetCapture(m_hWnd);
}

void CVideoDlg::DragStep(UINT flags, POINT point, SIZE client)
{
    const bool guidesShown = (m_snapGuides[0].flags | m_snapGuides[1].flags) != 0;
    m_snapGuides[0].flags = m_snapGuides[1].flags = 0;
    const int dxp = point.x - m_mouse.start.x, dyp = point.y - m_mouse.start.y;
    if (dxp || dyp || m_mouse.pendingClick) m_mouse.settled = 1;
    CVideoItem* dragged = m_mouse.singleItem ? m_view.m_highlightedItem.Get() : m_mouse.pressTarget.Get();
    std::vector<CVideoPlaceConfig*> changed;
    if (dragged && !m_mouse.pendingClick) {
        const CCorvixMavrenDlg* owner = m_view.m_owner;
        const float dx = float(dxp) / float(client.cx), dy = float(dyp) / float(client.cy);
        const bool snap = ((flags & MK_CONTROL) != 0) != (owner && owner->m_pages.snapEnable);
        const bool keepAspect = (dragged->m_keepAr != 0) != ((flags & MK_SHIFT) != 0);
        if (m_mouse.rotateMode) RotateStep(*dragged, dxp, dyp);
        else if (m_mouse.cropMode) CropStep(*dragged, dx, dy, snap, client, changed);
        else if (!m_mouse.onHandle) MoveStep(*dragged, dx, dy, snap, client, changed);
        else ResizeStep(*dragged, dx, dy, snap, keepAspect, client, changed);
        if (m_mouse.rotateMode) AddOnce(changed, dragged->m_scene);
    }
    // The guides drawn over the scene follow the snap, shown or gone.
    if (guidesShown || (m_snapGuides[0].flags | m_snapGuides[1].flags)) AddOnce(changed, m_view.m_currentScene.Get());
    for (CVideoPlaceConfig* scene : changed) scene->NotifySceneChanged();
}

void CVideoDlg::RotateStep(CVideoItem& dragged, int dxp, int dyp)
{
    const bool group = NestedSceneOf(dragged) != nullptr;
    if (group) dragged.ToSceneSourceSpace();
    int32_t rotateX = m_mouse.startRotate[0], rotateY = m_mouse.startRotate[1];
    if (m_mouse.rotateMode == 1) {
        rotateX += dyp;
        rotateY -= dxp;
    } else {
        // One axis at a time: the one with the larger offset reached so far.
        const int reach = std::max(std::abs(dxp), std::abs(dyp));
        if (reach > std::abs(m_mouse.axisLock)) m_mouse.axisLock = std::abs(dxp) < std::abs(dyp) ? -reach : reach;
        if (m_mouse.axisLock < 0) rotateX += dyp;
        else rotateY -= dxp;
    }
    dragged.GetRotateXRef() = rotateX;
    dragged.GetRotateYRef() = rotateY;
    if (group) dragged.FromSceneSourceSpace();
    dragged.UpdateTransform();
}

void CVideoDlg::WriteViewRect(CVideoItem& item, float rect[4], std::vector<CVideoPlaceConfig*>& changed)
{
    if (const ComPtr<CVideoItem> group = GroupItemOf(item)) group->MapRectIntoNestedScene(rect);
    item.SetEffectiveRectFromScene(rect);
    AddOnce(changed, item.m_scene);
}

void CVideoDlg::MoveStep(CVideoItem& dragged, float dx, float dy, bool snap, SIZE client,
                         std::vector<CVideoPlaceConfig*>& changed)
{
    std::vector<CVideoItem*> moving;
    if (m_mouse.singleItem) moving.push_back(m_view.m_highlightedItem.Get());
    else
        for (const ComPtr<CVideoItem>& item : m_view.m_selection) moving.push_back(item.Get());
    std::vector<const MouseState::StartRects*> starts;
    for (CVideoItem* item : moving)
        for (const MouseState::StartRects& start : m_mouse.moved)
            if (start.item.Get() == item) starts.push_back(&start);
    const float* bounds = dragged.m_posBounds;
    const bool bounded = bounds[2] > bounds[0] && bounds[3] > bounds[1];
    float offset[2] = {dx, dy}, lowest[2], highest[2];
    bool clamped[2];
    for (int axis = 0; axis < 2; ++axis) {
        // Each item may leave the frame by half its size, or stay within the bounds.
        float low = -1e30f, high = 1e30f;
        for (const MouseState::StartRects* start : starts) {
            const float a = start->displayed[axis], b = start->displayed[axis + 2], half = (b - a) * 0.5f;
            low = std::max(low, (bounded ? bounds[axis] : -half) - a);
            high = std::min(high, (bounded ? bounds[axis + 2] : 1 + half) - b);
        }
        lowest[axis] = std::min(0.0f, low);
        highest[axis] = std::max(0.0f, high);
        const float within = std::clamp(offset[axis], lowest[axis], highest[axis]);
        clamped[axis] = within != offset[axis];
        offset[axis] = within;
    }
    const int clientSize[2] = {int(client.cx), int(client.cy)};
    for (int axis = 0; axis < 2 && snap; ++axis) {
        if (clamped[axis]) continue;
        bool found = false;
        float best = 0;
        SnapGuide winner;
        for (const MouseState::StartRects* start : starts) {
            const float a = start->displayed[axis], b = start->displayed[axis + 2];
            float low = a + offset[axis], high = b + offset[axis];
            SnapGuide guide;
            guide.flags = SnapMovingRect(low, high, a + lowest[axis], b + highest[axis], clientSize[axis], axis, guide,
                                         moving);
            const float correction = low - (a + offset[axis]);
            if (guide.flags && (!found || std::fabs(correction) < std::fabs(best))) {
                found = true;
                best = correction;
                winner = guide;
            }
        }
        if (!found) continue;
        m_snapGuides[axis] = winner;
        offset[axis] += best;
    }
    for (const MouseState::StartRects* start : starts) {
        float rect[4];
        for (int n = 0; n < 4; ++n) {
            const float displayed = RoundToDecimals(start->displayed[n] + offset[n % 2], 6);
            rect[n] = start->effective[n] + (displayed - start->displayed[n]);
        }
        WriteViewRect(*start->item, rect, changed);
    }
    for (CVideoItem* item : moving)
        if (item) item->UpdateTransform();
}

void CVideoDlg::ResizeStep(CVideoItem& dragged, float dx, float dy, bool snap, bool keepAspect, SIZE client,
                           std::vector<CVideoPlaceConfig*>& changed)
{
    const workspace_handles::Handle& handle = kHandles[m_mouse.handle & 7];
    float l = m_mouse.startRect[0], t = m_mouse.startRect[1], r = m_mouse.startRect[2], b = m_mouse.startRect[3];
    const float mw = kMinimumPixels / float(client.cx), mh = kMinimumPixels / float(client.cy);
    if (r - l < mw) r = l + mw;
    if (b - t < mh) b = t + mh;
    if (r - l > 1) r = l + 1;
    if (b - t > 1) b = t + 1;
    if (r > 1) l -= r - 1, r = 1;
    if (b > 1) t -= b - 1, b = 1;
    l = std::max(l, 0.0f), t = std::max(t, 0.0f), r = std::min(r, 1.0f), b = std::min(b, 1.0f);
    // The edge that stays decides how far the moving one may go.
    float widthMax = handle.left ? r : 1 - l, heightMax = handle.top ? b : 1 - t;
    if (dragged.m_sizeBounds[0] > 0 && dragged.m_sizeBounds[0] < widthMax) widthMax = dragged.m_sizeBounds[0];
    if (dragged.m_sizeBounds[1] > 0 && dragged.m_sizeBounds[1] < heightMax) heightMax = dragged.m_sizeBounds[1];
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    const float outputWidth = owner ? float(owner->m_settings.m_renderWidth) : 0;
    const float outputHeight = owner ? float(owner->m_settings.m_renderHeight) : 0;
    float contentWidth = m_mouse.startSize[0], contentHeight = m_mouse.startSize[1];
    SIZE native{};
    if (keepAspect && dragged.GetNativeSizeInt(native, 0) && native.cx > 0 && native.cy > 0)
        contentWidth = float(native.cx), contentHeight = float(native.cy);
    if (keepAspect) AspectFitInside(widthMax, heightMax, contentWidth, contentHeight, outputWidth, outputHeight);
    widthMax = std::max(widthMax, mw);
    heightMax = std::max(heightMax, mh);

    SnapGuide& xGuide = m_snapGuides[0];
    SnapGuide& yGuide = m_snapGuides[1];
    if (handle.top) {
        t += dy;
        if (snap) yGuide.flags = SnapLowEdge(t, b, int(client.cy), 1, yGuide, &dragged);
        if (b - t > heightMax) t = b - heightMax;
        if (b - t < mh) t = b - mh;
    }
    if (handle.bottom) {
        b += dy;
        if (snap) yGuide.flags = SnapHighEdge(t, b, int(client.cy), 1, yGuide, &dragged);
        if (b - t > heightMax) b = t + heightMax;
        if (b - t < mh) b = t + mh;
    }
    if (handle.left) {
        l += dx;
        if (snap) xGuide.flags = SnapLowEdge(l, r, int(client.cx), 0, xGuide, &dragged);
        if (r - l > widthMax) l = r - widthMax;
        if (r - l < mw) l = r - mw;
    }
    if (handle.right) {
        r += dx;
        if (snap) xGuide.flags = SnapHighEdge(l, r, int(client.cx), 0, xGuide, &dragged);
        if (r - l > widthMax) r = l + widthMax;
        if (r - l < mw) r = l + mw;
    }
    if (keepAspect) {
        float width = std::min(r - l, widthMax), height = std::min(b - t, heightMax);
        if (workspace_handles::IsCorner(handle))
            AspectFitOutside(width, height, contentWidth, contentHeight, outputWidth, outputHeight);
        else if (handle.top || handle.bottom)
            AspectWidthFromHeight(width, height, contentWidth, contentHeight, outputWidth, outputHeight);
        else
            AspectHeightFromWidth(width, height, contentWidth, contentHeight, outputWidth, outputHeight);
        width = std::max(std::min(width, widthMax), mw);
        height = std::max(std::min(height, heightMax), mh);
        if (handle.left) l = r - width;
        else r = l + width;
        if (handle.top) t = b - height;
        else b = t + height;
    }
    float rect[4] = {RoundToDecimals(std::max(l, 0.0f), 6), RoundToDecimals(std::max(t, 0.0f), 6),
                     RoundToDecimals(std::min(r, 1.0f), 6), RoundToDecimals(std::min(b, 1.0f), 6)};
    WriteViewRect(dragged, rect, changed);
    dragged.UpdateTransform();
}

void CVideoDlg::CropStep(CVideoItem& dragged, float dx, float dy, bool snap, SIZE client,
                         std::vector<CVideoPlaceConfig*>& changed)
{
    const workspace_handles::Handle& handle = kHandles[m_mouse.handle & 7];
    const ComPtr<CVideoItem> group = GroupItemOf(dragged);
    float crop[4];
    std::copy(m_mouse.startCrop, m_mouse.startCrop + 4, crop);
    dragged.RotateCropOut(crop);
    if (group) group->RotateCropOut(crop);
    const float* start = m_mouse.startRect;
    float rect[4];
    std::copy(start, start + 4, rect);
    const float offset[2] = {dx, dy};
    const float minimum[2] = {kMinimumPixels / float(client.cx), kMinimumPixels / float(client.cy)};
    const int clientSize[2] = {int(client.cx), int(client.cy)};
    // The visible window slides over the content: each edge may reach the
    // content's border and no closer to the other edge than the minimum size.
    for (int axis = 0; axis < 2; ++axis) {
        const bool lowMoves = axis ? handle.top : handle.left, highMoves = axis ? handle.bottom : handle.right;
        const float cutLow = crop[axis], cutHigh = crop[axis + 2], visible = 1 - cutLow - cutHigh;
        const float size = start[axis + 2] - start[axis];
        SnapGuide& guide = m_snapGuides[axis];
        float& low = rect[axis];
        float& high = rect[axis + 2];
        if (lowMoves && visible > 0) {
            const float full = size * (1 - cutHigh) / visible, least = std::min(minimum[axis], full);
            const float lowest = std::min(std::max(0.0f, high - full), 1 - least);
            const float highest = std::min(std::max(0.0f, high - least), 1 - least);
            low = std::min(std::max(start[axis] + offset[axis], lowest), highest);
            if (snap) guide.flags = SnapValueInRange(low, lowest, highest, clientSize[axis], axis, guide, &dragged);
            if (low < 0) low = 0;
        }
        if (highMoves && visible > 0) {
            const float full = size * (1 - cutLow) / visible, least = std::min(minimum[axis], full);
            const float lowest = std::min(std::max(least, low + least), 1.0f);
            const float highest = std::min(std::max(least, low + full), 1.0f);
            high = std::min(std::max(lowest, start[axis + 2] + offset[axis]), highest);
            if (snap) guide.flags = SnapValueInRange(high, lowest, highest, clientSize[axis], axis, guide, &dragged);
            if (high > 1) high = 1;
        }
    }
    for (float& edge : rect) edge = RoundToDecimals(edge, 6);
    for (int axis = 0; axis < 2; ++axis) {
        const float size = start[axis + 2] - start[axis];
        const float scale = size > 0 ? (1 - crop[axis] - crop[axis + 2]) / size : 0;
        crop[axis] += (rect[axis] - start[axis]) * scale;
        crop[axis + 2] -= (rect[axis + 2] - start[axis + 2]) * scale;
    }
    WriteViewRect(dragged, rect, changed);
    if (group) group->RotateCropIn(crop);
    dragged.RotateCropIn(crop);
    std::copy(crop, crop + 4, dragged.GetCropRef());
    dragged.UpdateTransform();
}
