// CItemAttachSlot: an item that an HTML dialog's page works on. While the slot
// is wanted and holds an item, the item's update-lock counter is raised by one.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"

class CVideoItem;

class CItemAttachSlot {
public:
    CItemAttachSlot() = default;
    // Lowers the counter it raised and lets the item go.
    ~CItemAttachSlot();
    CItemAttachSlot(const CItemAttachSlot&) = delete;
    CItemAttachSlot& operator=(const CItemAttachSlot&) = delete;

    // The attached item with a reference, or null.
    ComPtr<CVideoItem> GetObject();
    // Lets the held item go (lowering its counter when the slot raised it) and
    // takes 'item' (none: the slot empties), raising its counter when wanted.
    void Attach(CVideoItem* item);
    // Sets the wanted flag and moves the counter to match.
    void SetWanted(bool wanted);
    // Moves the item's counter so it is raised exactly while wanted is set.
    void SyncCount();
    // Lowers the counter the slot raised, wanted or not, until the next SyncCount.
    void GiveBackHeld();
    // Lets 'item' go when it is still the attached one.
    void Detach(CVideoItem* item);
    bool IsWanted();

private:
    void SyncCountLocked();
    // Gives back a held count and hands the item over, leaving the slot empty.
    ComPtr<CVideoItem> ReleaseLocked();

    CriticalSection m_lock;
    ComPtr<CVideoItem> m_item;
    int32_t m_wanted = 0;
    int32_t m_held = 0;  // the slot raised the item's counter
};
