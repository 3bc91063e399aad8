// The item's side of preset transitions: the eased progress and the readers that
// blend the from state into the effective values.
#include <algorithm>
#include <cstdlib>

#include "core/RandomUnit.h"
#include "scenes/EasingCurves.h"
#include "scenes/VideoItem.h"

float CVideoItem::EaseTransitionProgress(float x) const
{
    if (m_transitionMode != kTransitionEase) return x;
    const EasingCurve curve = m_transitionEasing.empty() ? nullptr : FindEasingCurve(m_transitionEasing.c_str());
    return curve ? static_cast<float>(curve(static_cast<double>(x))) : x;
}

void CVideoItem::AdvanceTransition(int64_t now)
{
    m_transitionNow = now;
    const int64_t duration = std::max<int64_t>(m_transitionDuration, 1);
    const float progress = static_cast<float>(now - m_transitionStart) / static_cast<float>(duration);
    m_transitionProgress = EaseTransitionProgress(std::clamp(progress, 0.0f, 1.0f));
}

bool CVideoItem::AnimatesLook() const
{
    return m_ccBrightnessAn || m_ccContrastAn || m_ccHueAn || m_ccSaturationAn || m_alphaAn;
}

bool CVideoItem::AnimatesPlacement() const
{
    return m_posAn || m_cropAn || m_rotateXAn || m_rotateYAn;
}

void CVideoItem::BeginShowHideEffect(float startValue, float direction, int64_t start, int64_t end)
{
    float(&registers)[2][4] = m_itemTransitionRegisters;
    registers[0][0] = startValue;
    registers[0][1] = startValue;
    registers[0][2] = direction;
    registers[0][3] = 1.0f - startValue;
    registers[1][0] = RandomUnit();
    registers[1][1] = RandomUnit();
    m_effectStartTime = start;
    m_effectEndTime = end;
    m_itemTransitionRunning = 1;
}

bool CVideoItem::AnimateFrame(int64_t now, bool& running)
{
    bool sceneChanged = false;
    if (m_transitionFlags) {
        AdvanceTransition(now);
        if (AnimatesLook()) RefreshLook();
        if (AnimatesPlacement()) UpdateTransform();
        sceneChanged = true;
        // The getters show the end values from here on, with or without the
        // mask; keeping it would rebuild the scene in every frame for ever.
        const int64_t end = m_transitionMode == kTransitionStep
                                ? m_transitionStart
                                : m_transitionStart + std::max<int64_t>(m_transitionDuration, 1);
        if (now >= end) m_transitionFlags = 0;
    }
    if (m_itemTransitionRunning) {
        float(&registers)[2][4] = m_itemTransitionRegisters;
        const float direction = registers[0][2];
        const double length = double(std::max<int32_t>(m_transitionTime, 1)) * 10000.0;
        const float progress =
            std::clamp(float(double(now - m_effectStartTime) / length * direction + registers[0][0]), 0.0f, 1.0f);
        registers[0][1] = progress;
        const bool over = m_effectEndTime ? now >= m_effectEndTime
                                          : (progress == 0.0f && direction < 0) || (progress == 1.0f && direction > 0);
        if (over) {
            m_itemTransitionRunning = 0;
            UpdateRenderObject();
            sceneChanged = true;
        } else {
            registers[1][0] = RandomUnit();
            registers[0][3] = 1.0f - progress;
            SyncChildPlacements();
            UpdatePostProcessRegisters();
        }
    }
    running = m_transitionFlags != 0 || m_itemTransitionRunning != 0;
    return sceneChanged;
}

int32_t CVideoItem::AnimatedValue(int32_t flag, uint32_t transitionBit, int32_t& target, int32_t from)
{
    SyncCurrentPreset();
    if (!flag || !(m_transitionFlags & transitionBit)) return target;
    if (m_transitionMode == kTransitionStep) return m_transitionNow < m_transitionStart ? from : target;
    return static_cast<int32_t>(static_cast<float>(target - from) * m_transitionProgress + static_cast<float>(from));
}

int32_t CVideoItem::GetAnimatedVisible()
{
    return AnimatedValue(m_visibleAn, kTransitionVisible, GetVisibleRef(), m_fromState.m_visible);
}
int32_t CVideoItem::GetAnimatedBrightness()
{
    return AnimatedValue(m_ccBrightnessAn, kTransitionPresetValues, GetPresetBrightness(), m_fromState.m_ccBrightness);
}
int32_t CVideoItem::GetAnimatedContrast()
{
    return AnimatedValue(m_ccContrastAn, kTransitionPresetValues, GetPresetContrast(), m_fromState.m_ccContrast);
}
int32_t CVideoItem::GetAnimatedHue()
{
    return AnimatedValue(m_ccHueAn, kTransitionPresetValues, GetPresetHue(), m_fromState.m_ccHue);
}
int32_t CVideoItem::GetAnimatedSaturation()
{
    return AnimatedValue(m_ccSaturationAn, kTransitionPresetValues, GetPresetSaturation(), m_fromState.m_ccSaturation);
}
int32_t CVideoItem::GetAnimatedRotateX()
{
    return AnimatedValue(m_rotateXAn, kTransitionPresetValues, GetRotateXRef(), m_fromState.m_rotateX);
}
int32_t CVideoItem::GetAnimatedRotateY()
{
    return AnimatedValue(m_rotateYAn, kTransitionPresetValues, GetRotateYRef(), m_fromState.m_rotateY);
}

void CVideoItem::InterpolateRect(float result[4], const float from[4], const float target[4]) const
{
    if (m_transitionMode == kTransitionStep) {
        std::copy(from, from + 4, result);
        if (m_transitionNow >= m_transitionStart) std::copy(target, target + 4, result);
        return;
    }
    for (int i = 0; i < 4; ++i) result[i] = from[i] + (target[i] - from[i]) * m_transitionProgress;
}

void CVideoItem::GetAnimatedCrop(float crop[4])
{
    const float(&target)[4] = GetCropRef();
    if (m_cropAn && (m_transitionFlags & kTransitionPresetValues)) InterpolateRect(crop, m_fromState.m_crop, target);
    else std::copy(target, target + 4, crop);
}

void CVideoItem::GetAnimatedRect(float rect[4])
{
    const int32_t rotateX = GetRotateXRef();
    const int32_t rotateY = GetRotateYRef();
    float target[4];
    std::copy(std::begin(GetPresetPos()), std::end(GetPresetPos()), target);
    MapRectFromSceneSource(target, rotateX, rotateY);
    if (!m_posAn || !(m_transitionFlags & kTransitionPresetValues)) {
        std::copy(target, target + 4, rect);
        return;
    }
    float from[4];
    std::copy(std::begin(m_fromState.m_position), std::end(m_fromState.m_position), from);
    MapRectFromSceneSource(from, rotateX, rotateY);
    InterpolateRect(rect, from, target);
}
