// Page, movie and model content: it keeps rendering while hidden and tells its
// size itself once loaded.
#pragma once

#include <cstdint>

#include "sources/VideoSource.h"

inline bool IsContentSource(uint32_t type)
{
    return type == kSourceFlash || type == kSourceWebPage || type == kSourceModel3d;
}

// Content that has not told its size yet.
inline bool ContentSizePending(const CVideoSource& source)
{
    return IsContentSource(source.m_type) && (source.m_contentSize.cx < 1 || source.m_contentSize.cy < 1);
}
