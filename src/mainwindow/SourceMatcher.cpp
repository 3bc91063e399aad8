#include "mainwindow/SourceMatcher.h"

#include <cstring>

bool CSourceMatcher::GuidLess::operator()(const GUID& a, const GUID& b) const
{
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

CString CSourceMatcher::PathKey(const CVideoSource& source) const
{
    CString key;
    if (!*source.GetSourceKind()) return key;
    key.Format(L"%u:%s", source.m_type, source.m_item);
    key.MakeLower();
    return key;
}

void CSourceMatcher::Add(CVideoSource& source)
{
    m_byId.emplace(source.m_id, &source);
    const CString key = PathKey(source);
    if (!key.IsEmpty()) m_idsByPath.emplace(key, source.m_id);
}

void CSourceMatcher::TakeIdOfSamePath(CVideoSource& source)
{
    const CString key = PathKey(source);
    if (key.IsEmpty()) return;
    const auto known = m_idsByPath.emplace(key, source.m_id);
    if (!known.second) source.m_id = known.first->second;
}

CVideoSource* CSourceMatcher::Find(const GUID& id) const
{
    const auto found = m_byId.find(id);
    return found != m_byId.end() ? found->second.Get() : nullptr;
}
