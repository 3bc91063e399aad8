#include "app/SingleInstanceMutex.h"

void SingleInstanceMutex::Release()
{
    if (m_mutex.IsValid()) ReleaseMutex(m_mutex.Get());
    m_mutex.Reset();
}

int SingleInstanceMutex::Acquire(const wchar_t* name)
{
    Release();
    SetLastError(ERROR_SUCCESS);
    UniqueHandle created(CreateMutexW(nullptr, TRUE, name));
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        if (created.Get()) ReleaseMutex(created.Get());
        return 1;
    }
    if (!created.Get()) return HRESULT_FROM_WIN32(error);
    m_mutex = std::move(created);
    return 0;
}
