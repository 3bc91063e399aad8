#include "FreedMemoryQuarantine.h"

#include <windows.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char kFreedFill = 0xDD;

std::atomic<int> g_keeping{0};
SRWLOCK g_lock = SRWLOCK_INIT;
// The kept blocks, in storage of malloc's own: operator new is not called from inside operator delete.
void** g_kept = nullptr;
size_t g_count = 0, g_capacity = 0;

void* Allocate(size_t size)
{
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void Release(void* block) noexcept
{
    if (!block) return;
    if (!g_keeping.load()) {
        std::free(block);
        return;
    }
    std::memset(block, kFreedFill, _msize(block));
    ::AcquireSRWLockExclusive(&g_lock);
    if (g_count == g_capacity) {
        const size_t capacity = g_capacity ? g_capacity * 2 : 4096;
        if (void** grown = static_cast<void**>(std::realloc(g_kept, capacity * sizeof(void*)))) {
            g_kept = grown;
            g_capacity = capacity;
        }
    }
    if (g_count < g_capacity) g_kept[g_count++] = block;
    else std::free(block);
    ::ReleaseSRWLockExclusive(&g_lock);
}

} // namespace

FreedMemoryQuarantine::FreedMemoryQuarantine()
{
    ++g_keeping;
}

FreedMemoryQuarantine::~FreedMemoryQuarantine()
{
    if (--g_keeping > 0) return;
    ::AcquireSRWLockExclusive(&g_lock);
    for (size_t i = 0; i < g_count; ++i) std::free(g_kept[i]);
    g_count = 0;
    ::ReleaseSRWLockExclusive(&g_lock);
}

size_t FreedMemoryQuarantine::WrittenAfterFree()
{
    size_t written = 0;
    ::AcquireSRWLockShared(&g_lock);
    for (size_t i = 0; i < g_count; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(g_kept[i]);
        const size_t size = _msize(g_kept[i]);
        for (size_t at = 0; at < size; ++at)
            if (bytes[at] != kFreedFill) {
                ++written;
                break;
            }
    }
    ::ReleaseSRWLockShared(&g_lock);
    return written;
}

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
