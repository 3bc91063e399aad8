// Item geometry: the nested-scene mappings, mirror and quarter-turn rules, and the
// transform that turns the stored placement into what the render engine draws.
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <optional>

#include "core/Matrix4.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/CriticalSection.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// ((value + 180) rem 360) - 180, the remainder keeping the dividend's sign: 370
// becomes 10, while -190 stays -190.
int32_t NormalizeDegrees(int32_t value) { return (value + 180) % 360 - 180; }

bool IsQuarterTurn(int32_t rotateCanvas)
{
    const int32_t angle = rotateCanvas % 360;
    return angle == 90 || angle == 270;
}

// 'rect' in unit coordinates of 'frame' into the frame's space, in place; nothing on a flat frame.
void PlaceInFrame(float rect[4], const float frame[4]) { UnitRectToRect(rect, rect, frame); }

// The inverse: 'rect' into unit coordinates of 'frame', in place.
void UnitInFrame(float rect[4], const float frame[4]) { RectToUnitRect(rect, rect, frame); }

// A crop's edges turned by quarter turns: 90 gives (bottom, left, top, right).
void TurnCrop(float crop[4], int32_t degrees)
{
    const int32_t angle = degrees % 360;
    if (angle != 90 && angle != 180 && angle != 270) return;
    const int shift = angle / 90;
    const float in[4] = {crop[0], crop[1], crop[2], crop[3]};
    for (int i = 0; i < 4; ++i) crop[i] = in[(i + 4 - shift) % 4];
}

// The share of the picture a crop keeps, each way.
void CropKeeps(const float crop[4], float& keepX, float& keepY)
{
    keepX = 1 - crop[0] - crop[2];
    keepY = 1 - crop[1] - crop[3];
}

// Centres the largest rectangle of the picture's aspect (relative to the output's)
// inside 'rect'; false when there is nothing to fit.
bool FitAspect(float rect[4], float width, float height, SIZE mixer)
{
    if (!(width > 0 && height > 0) || mixer.cx <= 0 || mixer.cy <= 0) return false;
    const float aspect = (width / height) / (static_cast<float>(mixer.cx) / static_cast<float>(mixer.cy));
    const float rw = rect[2] - rect[0], rh = rect[3] - rect[1];
    float fw = rw, fh = rh;
    if (rw < aspect * rh) fh = rw / aspect;
    else fw = aspect * rh;
    rect[0] += (rw - fw) / 2;
    rect[1] += (rh - fh) / 2;
    rect[2] = rect[0] + fw;
    rect[3] = rect[1] + fh;
    return true;
}

} // namespace

void FlipNormalizedRect(float rect[4], bool horizontal, bool vertical)
{
    if (horizontal) {
        const float left = 1 - rect[2], right = 1 - rect[0];
        rect[0] = left;
        rect[2] = right;
    }
    if (vertical) {
        const float top = 1 - rect[3], bottom = 1 - rect[1];
        rect[1] = top;
        rect[3] = bottom;
    }
}

void RotateNormalizedRect(float rect[4], int32_t degrees)
{
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    switch (degrees % 360) {
    case 90: rect[0] = 1 - b, rect[1] = l, rect[2] = 1 - t, rect[3] = r; break;
    case 180: rect[0] = 1 - r, rect[1] = 1 - b, rect[2] = 1 - l, rect[3] = 1 - t; break;
    case 270: rect[0] = t, rect[1] = 1 - r, rect[2] = b, rect[3] = 1 - l; break;
    default: break;
    }
}

SIZE CVideoItem::GetMixerSize() const
{
    const CCorvixMavrenDlg* owner = GetOwnerWindow();
    return owner ? owner->m_settings.RenderSize() : SIZE{0, 0};
}

void CVideoItem::GetMirrorFlags(int32_t rotateX, int32_t rotateY, bool& horizontal, bool& vertical) const
{
    const int32_t z = NormalizeDegrees(m_rotateZ);
    horizontal = vertical = z > 90 || z < -90;
    // Beyond a quarter turn either way (sx below 90 or above 270) the picture shows its back.
    const int32_t sx = (rotateX + 180) % 360;
    if (static_cast<uint32_t>(sx - 90) > 180) vertical = !vertical;
    const int32_t sy = (rotateY + 180) % 360;
    if (static_cast<uint32_t>(sy - 90) > 180) horizontal = !horizontal;
}

void CVideoItem::MapRectFromSceneSource(float rect[4], int32_t rotateX, int32_t rotateY)
{
    if (!m_source || m_source->m_type != kSourceNestedScene) return;
    float bounds[4] = {0, 0, 1, 1};
    if (m_source->m_nestedScene) m_source->m_nestedScene->GetItemsBounds(bounds);
    PlaceInFrame(bounds, rect);
    std::copy(bounds, bounds + 4, rect);
    RotateNormalizedRect(rect, m_rotateCanvas);
    bool horizontal, vertical;
    GetMirrorFlags(rotateX, rotateY, horizontal, vertical);
    FlipNormalizedRect(rect, horizontal, vertical);
}

void CVideoItem::UnmapRectFromSceneSource(float rect[4], int32_t rotateX, int32_t rotateY)
{
    if (!m_source || m_source->m_type != kSourceNestedScene) return;
    float bounds[4] = {0, 0, 1, 1};
    if (m_source->m_nestedScene) m_source->m_nestedScene->GetItemsBounds(bounds);
    bool horizontal, vertical;
    GetMirrorFlags(rotateX, rotateY, horizontal, vertical);
    FlipNormalizedRect(rect, horizontal, vertical);
    RotateNormalizedRect(rect, 360 - m_rotateCanvas);
    // The frame in which the bounds have the unit coordinates 'rect'.
    const float mapped[4] = {rect[0], rect[1], rect[2], rect[3]};
    FrameForUnitRect(rect, mapped, bounds);
}

void CVideoItem::GetEffectiveRect(float rect[4])
{
    std::copy(std::begin(GetPresetPos()), std::end(GetPresetPos()), rect);
    MapRectFromSceneSource(rect, GetRotateXRef(), GetRotateYRef());
}

void CVideoItem::GetPlacementInfo(ItemPlacementInfo& info)
{
    SyncCurrentPreset();
    GetEffectiveRect(info.rect);
    const SIZE mixer = GetMixerSize();
    info.pixels = {LONG((info.rect[2] - info.rect[0]) * float(mixer.cx) + 0.5f),
                   LONG((info.rect[3] - info.rect[1]) * float(mixer.cy) + 0.5f)};
}

void CVideoItem::SetEffectiveRectFromScene(const float rect[4])
{
    float position[4];
    std::copy(rect, rect + 4, position);
    UnmapRectFromSceneSource(position, GetRotateXRef(), GetRotateYRef());
    std::copy(position, position + 4, GetPresetPos());
}

bool CVideoItem::GetNativeSize(float& width, float& height, int mode)
{
    SIZE native{};
    // The source applies its aspect ratio for modes 1 and 2; mode 0 is the raw size.
    if (!m_source || !m_source->GetNativeSize(native, mode)) return false;
    width = static_cast<float>(native.cx);
    height = static_cast<float>(native.cy);
    bool valid = true;
    if (mode == 1 || mode == 2) {
        float crop[4];
        if (mode == 1) std::copy(std::begin(GetCropRef()), std::end(GetCropRef()), crop);
        else GetAnimatedCrop(crop);
        float keepX, keepY;
        CropKeeps(crop, keepX, keepY);
        if (keepX >= 0 && keepY >= 0) {
            width *= keepX;
            height *= keepY;
            valid = keepX != 0 && keepY != 0 && width * height != 0;
        }
    }
    if (IsQuarterTurn(m_rotateCanvas)) std::swap(width, height);
    return valid;
}

bool CVideoItem::GetNativeSizeInt(SIZE& size, int mode)
{
    float width = 0, height = 0;
    const bool valid = GetNativeSize(width, height, mode);
    size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    return valid;
}

SIZE CVideoItem::GetFullPixelSize()
{
    const SIZE mixer = GetMixerSize();
    float rect[4];
    GetEffectiveRect(rect);
    float width = (rect[2] - rect[0]) * static_cast<float>(mixer.cx);
    float height = (rect[3] - rect[1]) * static_cast<float>(mixer.cy);
    if (IsQuarterTurn(m_rotateCanvas)) std::swap(width, height);
    float keepX, keepY;
    CropKeeps(GetCropRef(), keepX, keepY);
    if (keepX > 0) width /= keepX;
    if (keepY > 0) height /= keepY;
    return {static_cast<LONG>(width + 0.5f), static_cast<LONG>(height + 0.5f)};
}

void CVideoItem::MapRectOutOfNestedScene(float rect[4])
{
    if (!m_source || m_source->m_type != kSourceNestedScene) return;
    float bounds[4] = {0, 0, 1, 1};
    if (m_source->m_nestedScene) m_source->m_nestedScene->GetItemsBounds(bounds);
    UnitInFrame(rect, bounds);
    RotateNormalizedRect(rect, m_rotateCanvas);
    bool horizontal, vertical;
    GetMirrorFlags(GetRotateXRef(), GetRotateYRef(), horizontal, vertical);
    FlipNormalizedRect(rect, horizontal, vertical);
    PlaceInFrame(rect, m_displayedRect);
}

void CVideoItem::MapRectIntoNestedScene(float rect[4])
{
    if (!m_source || m_source->m_type != kSourceNestedScene) return;
    float bounds[4] = {0, 0, 1, 1};
    if (m_source->m_nestedScene) m_source->m_nestedScene->GetItemsBounds(bounds);
    UnitInFrame(rect, m_displayedRect);
    bool horizontal, vertical;
    GetMirrorFlags(GetRotateXRef(), GetRotateYRef(), horizontal, vertical);
    FlipNormalizedRect(rect, horizontal, vertical);
    RotateNormalizedRect(rect, 360 - m_rotateCanvas);
    PlaceInFrame(rect, bounds);
}

void CVideoItem::ToSceneSourceSpace()
{
    MapRectFromSceneSource(m_position, m_rotateX, m_rotateY);
    for (const ComPtr<CVideoItemPreset>& preset : m_presets)
        MapRectFromSceneSource(preset->m_position, preset->m_rotateX, preset->m_rotateY);
}

void CVideoItem::FromSceneSourceSpace()
{
    UnmapRectFromSceneSource(m_position, m_rotateX, m_rotateY);
    for (const ComPtr<CVideoItemPreset>& preset : m_presets)
        UnmapRectFromSceneSource(preset->m_position, preset->m_rotateX, preset->m_rotateY);
}

void CVideoItem::RotateCropOut(float crop[4])
{
    TurnCrop(crop, m_rotateCanvas);
    bool horizontal, vertical;
    GetMirrorFlags(GetRotateXRef(), GetRotateYRef(), horizontal, vertical);
    if (horizontal) std::swap(crop[0], crop[2]);
    if (vertical) std::swap(crop[1], crop[3]);
}

void CVideoItem::RotateCropIn(float crop[4])
{
    bool horizontal, vertical;
    GetMirrorFlags(GetRotateXRef(), GetRotateYRef(), horizontal, vertical);
    if (horizontal) std::swap(crop[0], crop[2]);
    if (vertical) std::swap(crop[1], crop[3]);
    TurnCrop(crop, 360 - m_rotateCanvas);
}

void CVideoItem::CopyPlacementTo(CVideoItem& child)
{
    // The replacement keeps its own crop and colour correction.
    child.m_cropAn = 0;
    child.m_ccBrightnessAn = child.m_ccContrastAn = child.m_ccHueAn = child.m_ccSaturationAn = 0;
    // Rotations before the position: the child unmaps the position with them.
    child.m_rotateXAn = m_rotateXAn;
    child.m_rotateYAn = m_rotateYAn;
    child.GetRotateXRef() = GetRotateXRef();
    child.GetRotateYRef() = GetRotateYRef();
    child.m_rotateZ = m_rotateZ;
    child.m_rotateCanvas = m_rotateCanvas;
    child.m_posAn = m_posAn;
    float target[4];
    GetEffectiveRect(target);
    child.SetEffectiveRectFromScene(target);
    child.m_keepAr = m_keepAr;
    child.m_visibleAn = m_visibleAn;
    child.GetVisibleRef() = GetVisibleRef();
    child.m_alphaAn = m_alphaAn;
    child.GetPresetAlpha() = GetPresetAlpha();
    child.m_border = m_border;
    child.m_offsetX = m_offsetX;
    child.m_offsetY = m_offsetY;
    child.m_transitionId = m_transitionId;
    child.m_transitionTime = m_transitionTime;
    child.m_edgeEffectId = m_edgeEffectId;
    child.m_edgeEffectCfg = m_edgeEffectCfg;
    child.m_edgeEffectMask = m_edgeEffectMask;
    child.m_edgeEffectMaskMode = m_edgeEffectMaskMode;
    child.m_id = m_id;
    child.m_highlight = m_highlight;
    child.m_selectedOutline = m_selectedOutline;
    child.m_transitionProgress = m_transitionProgress;
    child.m_transitionNow = m_transitionNow;
    child.m_transitionStart = m_transitionStart;
    child.m_transitionDuration = m_transitionDuration;
    child.m_transitionFlags = m_transitionFlags;
    child.m_transitionMode = m_transitionMode;
    child.m_transitionEasing = m_transitionEasing;
    child.m_fromState = m_fromState;
    child.m_itemTransitionRunning = m_itemTransitionRunning;
    std::copy(&m_itemTransitionRegisters[0][0], &m_itemTransitionRegisters[0][0] + 8, &child.m_itemTransitionRegisters[0][0]);
    child.m_effectStartTime = m_effectStartTime;
    child.m_effectEndTime = m_effectEndTime;
    if (!m_source || !child.m_source) return;
    CVideoSource& from = *m_source;
    CVideoSource& to = *child.m_source;
    to.m_volume = from.m_volume;
    to.m_mute = from.m_mute;
    to.m_soundDev = from.m_soundDev;
    to.m_mipmaps = from.m_mipmaps;
    to.m_swfWrapper = from.m_swfWrapper;
    to.m_id = from.m_id;
    to.m_invisible = from.m_invisible;
    to.m_minFilter = from.m_minFilter;
    to.m_magFilter = from.m_magFilter;
}

void CVideoItem::SyncChildPlacements()
{
    for (const ComPtr<CVideoItem>& child : m_children) CopyPlacementTo(*child);
}

namespace {

// k = (w/h) / (dw/dh); false when a size is not positive.
bool AspectFactor(float w, float h, float dw, float dh, float& k)
{
    if (!(w > 0 && h > 0 && dw > 0 && dh > 0)) return false;
    k = (w / h) / (dw / dh);
    return true;
}

} // namespace

void AspectHeightFromWidth(float& x, float& y, float w, float h, float dw, float dh)
{
    float k;
    if (AspectFactor(w, h, dw, dh, k)) y = x / k;
}

void AspectWidthFromHeight(float& x, float& y, float w, float h, float dw, float dh)
{
    float k;
    if (AspectFactor(w, h, dw, dh, k)) x = k * y;
}

void AspectFitInside(float& x, float& y, float w, float h, float dw, float dh)
{
    float k;
    if (!AspectFactor(w, h, dw, dh, k)) return;
    if (k * y > x) y = x / k;
    else x = k * y;
}

void AspectFitOutside(float& x, float& y, float w, float h, float dw, float dh)
{
    float k;
    if (!AspectFactor(w, h, dw, dh, k)) return;
    if (x < k * y) x = k * y;
    else y = x / k;
}

HRESULT CVideoItem::UpdateTransform()
{
    std::optional<ScopedLock> hold;
    if (CriticalSection* lock = GetOwnerLock()) hold.emplace(*lock);
    SyncChildPlacements();
    for (const ComPtr<CVideoItem>& child : m_children) RETURN_IF_FAILED(child->UpdateTransform());
    const SIZE mixer = GetMixerSize();

    float current[4], target[4];
    GetAnimatedRect(current);
    GetEffectiveRect(target);
    float fittedCurrent[4], fittedTarget[4];
    std::copy(current, current + 4, fittedCurrent);
    std::copy(target, target + 4, fittedTarget);
    bool currentFitted = false;
    if (m_source && (m_source->m_engineObject || m_source->m_type == kSourceWorkspace)) {
        float crop[4];
        GetAnimatedCrop(crop);
        float width = 0, height = 0;
        // A crop beyond the whole picture leaves nothing to fit.
        if (crop[0] + crop[2] <= 1 && crop[1] + crop[3] <= 1 && GetNativeSize(width, height, 2))
            currentFitted = FitAspect(fittedCurrent, width, height, mixer);
        if (GetNativeSize(width, height, 1)) FitAspect(fittedTarget, width, height, mixer);
    }
    if (m_fitToNativeSize && currentFitted) {
        m_fitToNativeSize = 0;
        SetEffectiveRectFromScene(fittedCurrent);
    }

    std::copy(target, target + 4, m_targetRect);
    const float* displayed = m_keepAr ? fittedCurrent : current;
    std::copy(m_keepAr ? fittedTarget : target, (m_keepAr ? fittedTarget : target) + 4, m_fittedTargetRect);
    std::copy(displayed, displayed + 4, m_displayedRect);
    const float* d = m_displayedRect;

    m_letterboxBars.clear();
    if ((static_cast<uint32_t>(m_border) >> 24) >= 0x80) {
        if (d[0] > current[0]) m_letterboxBars.push_back({current[0], current[1], d[0], current[3]});
        if (current[2] > d[2]) m_letterboxBars.push_back({d[2], current[1], current[2], current[3]});
        if (d[1] > current[1]) m_letterboxBars.push_back({d[0], current[1], d[2], d[1]});
        if (current[3] > d[3]) m_letterboxBars.push_back({d[0], d[3], d[2], current[3]});
    }

    const float dx = (current[2] - current[0]) * m_offsetX, dy = (current[3] - current[1]) * m_offsetY;
    m_displayedRect[0] += dx, m_displayedRect[2] += dx;
    m_displayedRect[1] += dy, m_displayedRect[3] += dy;
    for (std::array<float, 4>& bar : m_letterboxBars) bar[0] += dx, bar[2] += dx, bar[1] += dy, bar[3] += dy;

    int32_t& rotateX = GetRotateXRef();
    rotateX = NormalizeDegrees(rotateX);
    int32_t& rotateY = GetRotateYRef();
    rotateY = NormalizeDegrees(rotateY);

    m_rotationCentre[0] = (m_displayedRect[0] + m_displayedRect[2]) / 2;
    m_rotationCentre[1] = (m_displayedRect[1] + m_displayedRect[3]) / 2;
    m_quadVertices.clear();
    const int32_t turnX = GetAnimatedRotateX(), turnY = GetAnimatedRotateY();
    // Without an output size the turn about Z has no scale to work in: the item stays flat.
    if ((turnX || turnY || m_rotateZ) && mixer.cx > 0 && mixer.cy > 0) {
        m_rotateZ = NormalizeDegrees(m_rotateZ);
        const float toRadians = std::numbers::pi_v<float> / 180;
        const float w = static_cast<float>(mixer.cx), h = static_cast<float>(mixer.cy);
        Matrix4 turn, step;
        Matrix4Scaling(&turn, w, h, 1);
        Matrix4Multiply(&turn, &turn, Matrix4RotationZ(&step, static_cast<float>(m_rotateZ) * toRadians));
        Matrix4Multiply(&turn, &turn, Matrix4Scaling(&step, 1 / w, 1 / h, 1));
        Matrix4Multiply(&turn, &turn, Matrix4RotationX(&step, static_cast<float>(turnX) * toRadians));
        Matrix4Multiply(&turn, &turn, Matrix4RotationY(&step, static_cast<float>(turnY) * toRadians));
        std::vector<std::array<float, 4>> rects{{m_displayedRect[0], m_displayedRect[1], m_displayedRect[2], m_displayedRect[3]}};
        rects.insert(rects.end(), m_letterboxBars.begin(), m_letterboxBars.end());
        m_quadVertices.reserve(rects.size() * 12);
        for (const std::array<float, 4>& r : rects) {
            const float corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
            for (const auto& corner : corners) {
                const Vector3 point{corner[0] - m_rotationCentre[0], corner[1] - m_rotationCentre[1], 0};
                Vector4 moved;
                Matrix4TransformPoint(&moved, &point, &turn);
                m_quadVertices.insert(m_quadVertices.end(),
                                      {moved.x + m_rotationCentre[0], moved.y + m_rotationCentre[1], moved.z});
            }
        }
    }
    if (m_source) m_source->UpdateRegionOfInterest();
    return UpdateRenderObject();
}
