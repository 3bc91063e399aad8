#include "core/StringEncryptor.h"

#include <cstring>
#include <vector>

#include "core/MD5.h"
#include "platform/CriticalSection.h"
#include "platform/HResult.h"

namespace {

// Every encryption of the process runs under this one lock.
CriticalSection& EncryptionLock()
{
    static CriticalSection lock;
    return lock;
}

void WipeText(CString& text)
{
    if (!text.IsEmpty()) SecureZeroMemory(text.Str().data(), text.Str().size() * sizeof(wchar_t));
    text.Empty();
}

} // namespace

HRESULT MakeEncryptionKeyText(CString& text, const char* salt)
{
    BYTE digests[2 * CMD5::kDigestSize] = {};
    ComputeMD5(text.GetString(), size_t(text.GetLength()) * sizeof(wchar_t), digests);
    if (salt) ComputeMD5(salt, strlen(salt), digests + CMD5::kDigestSize);
    BYTE key[CMD5::kDigestSize];
    ComputeMD5(digests, sizeof(digests), key);

    wchar_t wide[CMD5::kDigestSize];
    const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, reinterpret_cast<const char*>(key),
                                           int(sizeof(key)), wide, int(CMD5::kDigestSize));
    RETURN_LAST_ERROR_IF(length == 0);
    text = CString(wide, length);
    return S_OK;
}

CStringEncryptor::CStringEncryptor(const wchar_t* passPhrase)
    : m_passPhrase(passPhrase ? passPhrase : kDefaultPassPhrase)
{
    m_ready = CryptAcquireContextW(m_provider.Put(), nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, 0);
    // A user without a default key container still gets a provider: the keys made
    // here are derived and never stored, so an ephemeral context serves the same.
    if (!m_ready && GetLastError() == DWORD(NTE_BAD_KEYSET))
        m_ready = CryptAcquireContextW(m_provider.Put(), nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL,
                                       CRYPT_VERIFYCONTEXT);
}

CStringEncryptor::~CStringEncryptor() { Release(); }

void CStringEncryptor::Release()
{
    DestroyKey();
    m_provider.Reset();
    m_ready = FALSE;
    WipeText(m_passPhrase);
}

HRESULT CStringEncryptor::Encrypt(const wchar_t* text, const wchar_t* keyText, BSTR* out)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_ready);
    RETURN_HR_IF(E_POINTER, !text || !keyText || !out);
    return Crypt(reinterpret_cast<const BYTE*>(text), wcslen(text) * sizeof(wchar_t), keyText, true, out);
}

HRESULT CStringEncryptor::Decrypt(BSTR cipherText, const wchar_t* keyText, BSTR* out)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_ready);
    RETURN_HR_IF(E_POINTER, !cipherText || !keyText || !out);
    // RC4 output can hold U+0000, so the BSTR's own length counts, not its first zero.
    return Crypt(reinterpret_cast<const BYTE*>(cipherText), SysStringLen(cipherText) * sizeof(wchar_t), keyText,
                 false, out);
}

HRESULT CStringEncryptor::Crypt(const BYTE* input, size_t byteCount, const wchar_t* keyText, bool encrypt,
                                BSTR* out)
{
    *out = nullptr;
    // A fresh key for every call, so each call starts the key stream from its beginning.
    RETURN_HR_IF(E_FAIL, FAILED(DeriveKey(keyText)));
    const HRESULT hr = ComBoundary([&]() -> HRESULT {
        const size_t chunkSize = 1000 - 1000 % kBlockSize;
        std::vector<BYTE> buffer(chunkSize + kBlockSize);
        std::vector<wchar_t> result(byteCount / sizeof(wchar_t));
        BYTE* write = reinterpret_cast<BYTE*>(result.data());
        size_t done = 0;
        do {
            const size_t take = byteCount - done < chunkSize ? byteCount - done : chunkSize;
            const BOOL final = done + take == byteCount;
            if (take) memcpy(buffer.data(), input + done, take);
            DWORD length = DWORD(take);
            BOOL ok;
            if (encrypt) {
                ScopedLock hold(EncryptionLock());
                ok = CryptEncrypt(m_key.Get(), 0, final, 0, buffer.data(), &length, DWORD(buffer.size()));
            } else {
                ok = CryptDecrypt(m_key.Get(), 0, final, 0, buffer.data(), &length);
            }
            // A stream cipher gives back as many bytes as it took.
            RETURN_HR_IF(E_FAIL, !ok || length != take);
            if (take) memcpy(write + done, buffer.data(), take);
            done += take;
        } while (done < byteCount);

        *out = SysAllocStringLen(result.data(), UINT(result.size()));
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, *out);
        return S_OK;
    });
    DestroyKey();
    return hr;
}

HRESULT CStringEncryptor::DeriveKey(const wchar_t* keyText)
{
    DestroyKey();
    return ComBoundary([&]() -> HRESULT {
        CString material(keyText);
        material += m_passPhrase;
        // The digest covers as many bytes as the material has UTF-16 units (half of
        // its bytes); keys of earlier installations were made this way.
        const BOOL hashed =
            CryptCreateHash(m_provider.Get(), CALG_MD5, 0, 0, m_hash.Put()) &&
            CryptHashData(m_hash.Get(), reinterpret_cast<const BYTE*>(material.GetString()),
                          DWORD(material.GetLength()), 0) &&
            CryptDeriveKey(m_provider.Get(), kAlgorithm, m_hash.Get(), kKeyFlags, m_key.Put());
        const HRESULT result = hashed ? S_OK : HResultFromLastError();
        WipeText(material);
        if (FAILED(result)) m_hash.Reset();
        return result;
    });
}

void CStringEncryptor::DestroyKey()
{
    m_hash.Reset();
    m_key.Reset();
}
