#include "core/RandomSecret.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

#include "platform/Handles.h"

bool MakeRandomHexText(CString& text, size_t bytes)
{
    text.Empty();
    UniqueCryptProvider provider;
    if (!CryptAcquireContextW(provider.Put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    std::vector<BYTE> random(bytes);
    if (!CryptGenRandom(provider.Get(), DWORD(random.size()), random.data())) return false;
    for (const BYTE byte : random) text.AppendFormat(L"%02x", unsigned(byte));
    return true;
}
