#include "html/ItemAttachSlot.h"

#include "scenes/VideoItem.h"

CItemAttachSlot::~CItemAttachSlot()
{
    ScopedLock lock(m_lock);
    if (m_item && m_held) InterlockedDecrement(&m_item->m_updateLock);
    m_held = 0;
    m_item.Reset();
}

ComPtr<CVideoItem> CItemAttachSlot::GetObject()
{
    ScopedLock lock(m_lock);
    return m_item;
}

void CItemAttachSlot::Attach(CVideoItem* item)
{
    ComPtr<CVideoItem> released;
    ScopedLock lock(m_lock);
    released = ReleaseLocked();
    m_item = item;
    SyncCountLocked();
}

void CItemAttachSlot::SetWanted(bool wanted)
{
    ScopedLock lock(m_lock);
    m_wanted = wanted ? 1 : 0;
    SyncCountLocked();
}

void CItemAttachSlot::SyncCount()
{
    ScopedLock lock(m_lock);
    SyncCountLocked();
}

void CItemAttachSlot::GiveBackHeld()
{
    ScopedLock lock(m_lock);
    if (m_item && m_held) InterlockedDecrement(&m_item->m_updateLock);
    m_held = 0;
}

void CItemAttachSlot::Detach(CVideoItem* item)
{
    ComPtr<CVideoItem> released;
    ScopedLock lock(m_lock);
    if (item && m_item.Get() == item) released = ReleaseLocked();
}

ComPtr<CVideoItem> CItemAttachSlot::ReleaseLocked()
{
    if (m_item && m_held) InterlockedDecrement(&m_item->m_updateLock);
    m_held = 0;
    return std::move(m_item);
}

void CItemAttachSlot::SyncCountLocked()
{
    if (!m_item) {
        m_held = 0;
        return;
    }
    if (m_wanted == m_held) return;
    if (m_wanted) InterlockedIncrement(&m_item->m_updateLock);
    else InterlockedDecrement(&m_item->m_updateLock);
    m_held = m_wanted;
}

bool CItemAttachSlot::IsWanted()
{
    ScopedLock lock(m_lock);
    return m_wanted != 0;
}
