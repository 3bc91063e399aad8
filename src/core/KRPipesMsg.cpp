#include "core/KRPipesMsg.h"

#include <cstring>
#include <new>

CKRPipesMemData::~CKRPipesMemData()
{
    if (m_view) UnmapViewOfFile(m_view);
    if (m_viewHandle) CloseHandle(m_viewHandle);
    if (m_mapping) CloseHandle(m_mapping);
}

HRESULT CKRPipesMemData::Create(const wchar_t* name, DWORD size, CKRPipesMemData** block)
{
    if (!name || !block) return E_POINTER;
    *block = nullptr;
    if (!*name || size == 0) return E_INVALIDARG;
    ComPtr<CKRPipesMemData> created(new (std::nothrow) CKRPipesMemData());
    if (!created) return E_OUTOFMEMORY;
    created->m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (!created->m_mapping) return HRESULT_FROM_WIN32(GetLastError());
    if (GetLastError() == ERROR_ALREADY_EXISTS) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    created->m_size = size;
    created->m_name = name;
    *block = created.Detach();
    return S_OK;
}

bool CKRPipesMemData::LockView()
{
    ScopedLock lock(m_lock);
    if (m_viewLocks > 0) {
        ++m_viewLocks;
        return true;
    }
    if (!m_mapping) return false;
    HANDLE viewHandle = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), m_mapping, GetCurrentProcess(), &viewHandle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return false;
    void* view = MapViewOfFile(viewHandle, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    MEMORY_BASIC_INFORMATION info{};
    if (!view || !VirtualQuery(view, &info, sizeof(info)) || info.RegionSize == 0) {
        if (view) UnmapViewOfFile(view);
        CloseHandle(viewHandle);
        return false;
    }
    m_view = static_cast<BYTE*>(view);
    m_mappedSize = info.RegionSize < m_size ? info.RegionSize : m_size;
    m_viewHandle = viewHandle;
    m_viewLocks = 1;
    return true;
}

void CKRPipesMemData::UnlockView()
{
    ScopedLock lock(m_lock);
    if (m_viewLocks <= 0 || --m_viewLocks > 0) return;
    UnmapViewOfFile(std::exchange(m_view, nullptr));
    CloseHandle(std::exchange(m_viewHandle, nullptr));
    m_mappedSize = 0;
}

bool CKRPipesMemDataAutoLock::Attach(CKRPipesMemData* block)
{
    if (m_block) {
        m_block->UnlockView();
        m_block.Reset();
    }
    if (!block || !block->LockView()) return false;
    m_block = block;
    return true;
}

HRESULT CKRPipesMsg::BuildTagged(DWORD tag, const wchar_t* text, size_t payloadLength, BYTE** payload)
{
    if (!text) return E_POINTER;
    const size_t textBytes = (wcslen(text) + 1) * sizeof(wchar_t);
    const size_t size = 4 + textBytes + payloadLength;
    if (size < payloadLength) return E_OUTOFMEMORY;
    try {
        if (m_head.size() != size) m_head.resize(size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    WriteLe32(m_head.data(), tag);
    memcpy(m_head.data() + 4, text, textBytes);
    if (payload) *payload = m_head.data() + 4 + textBytes;
    return S_OK;
}

HRESULT CKRPipesMsg::Build(const wchar_t* command, size_t payloadLength, BYTE** payload)
{
    return BuildTagged(m_memData ? kPipeTagShared : kPipeTagMessage, command, payloadLength, payload);
}

uint64_t CKRPipesMsg::GetLength() const
{
    uint64_t length = m_head.size();
    for (const CKRPipesMsgChunk& chunk : m_chunks) length += chunk.Length();
    return length;
}

bool CKRPipesMsg::GetChunk(uint64_t offset, const BYTE** data, uint64_t* length) const
{
    if (offset < m_head.size()) {
        *data = m_head.data() + offset;
        *length = m_head.size() - offset;
        return true;
    }
    offset -= m_head.size();
    for (const CKRPipesMsgChunk& chunk : m_chunks) {
        if (offset < chunk.Length()) {
            *data = chunk.Data() + offset;
            *length = chunk.Length() - offset;
            return true;
        }
        offset -= chunk.Length();
    }
    return false;
}

bool CKRPipesMsg::Flatten(std::vector<BYTE>& body) const
{
    const uint64_t length = GetLength();
    if (length > SIZE_MAX) return false;
    try {
        body.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t at = 0;
    const BYTE* data = nullptr;
    uint64_t piece = 0;
    while (at < body.size() && GetChunk(at, &data, &piece)) {
        memcpy(body.data() + at, data, size_t(piece));
        at += size_t(piece);
    }
    return true;
}
