// Messages of the pipe transport and the shared-memory blocks that carry large
// payloads by name ('msg2').
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

// Body tags, little-endian on the wire.
constexpr DWORD kPipeTagMessage = 0x6D736720;   // 'msg ': payload inline
constexpr DWORD kPipeTagShared = 0x6D736732;    // 'msg2': payload in a named file mapping
constexpr DWORD kPipeTagAck = 0x6D736761;       // 'msga': a 'msg2' was consumed

// A named file mapping sent by name; the sender keeps it until the peer acknowledges it.
class CKRPipesMemData : public CUnknown, public IUnknown {
public:
    CKRPipesMemData() : CUnknown(L"CKRPipesMemData", nullptr) {}
    ~CKRPipesMemData() override;
    CORVIX_DECLARE_IUNKNOWN

    // A new page-file backed block of 'size' bytes under 'name'.
    static HRESULT Create(const wchar_t* name, DWORD size, CKRPipesMemData** block);

    // Maps the whole block (read and write) on the first lock; later locks only count.
    bool LockView();
    void UnlockView();
    BYTE* View() const { return m_view; }
    SIZE_T MappedSize() const { return m_mappedSize; }
    DWORD Size() const { return m_size; }
    const CString& Name() const { return m_name; }

private:
    HANDLE m_mapping = nullptr;
    DWORD m_size = 0;
    CString m_name;
    CriticalSection m_lock;
    LONG m_viewLocks = 0;
    BYTE* m_view = nullptr;
    SIZE_T m_mappedSize = 0;
    HANDLE m_viewHandle = nullptr;
};

// Keeps one block's view mapped while it holds the block.
class CKRPipesMemDataAutoLock : public CUnknown, public IUnknown {
public:
    CKRPipesMemDataAutoLock() : CUnknown(L"CKRPipesMemDataAutoLock", nullptr) {}
    ~CKRPipesMemDataAutoLock() override { Attach(nullptr); }
    CORVIX_DECLARE_IUNKNOWN

    // Releases the block held, then locks 'block'; false (holding nothing) when it cannot be mapped.
    bool Attach(CKRPipesMemData* block);
    CKRPipesMemData* Block() const { return m_block.Get(); }

private:
    ComPtr<CKRPipesMemData> m_block;
};

// A piece of a message body after its head: owned bytes, or outside bytes kept
// valid by a holder.
struct CKRPipesMsgChunk {
    std::vector<BYTE> owned;
    const BYTE* outside = nullptr;
    DWORD outsideLength = 0;
    ComPtr<IUnknown> holder;

    const BYTE* Data() const { return owned.empty() ? outside : owned.data(); }
    uint64_t Length() const { return owned.empty() ? outsideLength : owned.size(); }
};

class CKRPipesMsg : public CUnknown, public IUnknown {
public:
    CKRPipesMsg() : CUnknown(L"CKRPipesMsg", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    // Writes the tag ('msg2' with a block, else 'msg '), the command and its
    // terminator; 'payload' receives where the payload bytes go.
    HRESULT Build(const wchar_t* command, size_t payloadLength, BYTE** payload);
    // As Build with a tag of the caller's choice.
    HRESULT BuildTagged(DWORD tag, const wchar_t* text, size_t payloadLength, BYTE** payload);

    void AppendChunk(const CKRPipesMsgChunk& chunk) { m_chunks.push_back(chunk); }
    void SetMemData(CKRPipesMemData* block) { m_memData = block; }
    CKRPipesMemData* MemData() const { return m_memData.Get(); }

    // Body length: the head and every chunk.
    uint64_t GetLength() const;
    // The piece holding the byte at 'offset' from there to its end; false beyond the body.
    bool GetChunk(uint64_t offset, const BYTE** data, uint64_t* length) const;
    // The whole body in one buffer.
    bool Flatten(std::vector<BYTE>& body) const;

private:
    std::vector<BYTE> m_head;
    std::vector<CKRPipesMsgChunk> m_chunks;
    ComPtr<CKRPipesMemData> m_memData;
};

// Reads a little-endian 32-bit value.
inline DWORD ReadLe32(const BYTE* bytes)
{
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}
inline void WriteLe32(BYTE* bytes, DWORD value)
{
    for (int i = 0; i < 4; ++i) bytes[i] = BYTE(value >> (8 * i));
}
