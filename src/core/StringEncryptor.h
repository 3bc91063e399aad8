// The string encryptor behind the pages' "EncryptString" and "DecryptString":
// RC4 through the enhanced cryptographic provider, with a key derived from the
// caller's key text and the encryptor's pass phrase. Callers make one encryptor
// per call and use it on one thread.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "platform/Handles.h"
#include "platform/String.h"

// Turns an identity text into the encryptor's key text, in place: the 16 bytes of
// MD5(MD5(identity as UTF-16LE) + MD5(salt)) read in the thread's ANSI code page.
// Without a salt its digest is 16 zero bytes. The key text may hold U+0000.
HRESULT MakeEncryptionKeyText(CString& text, const char* salt);

class CStringEncryptor {
public:
    // Texts encrypted by earlier installations need this same default.
    static constexpr const wchar_t* kDefaultPassPhrase = L"QorbelTundraWispFennelJaq";

    // 'passPhrase' null: the default.
    explicit CStringEncryptor(const wchar_t* passPhrase = nullptr);
    ~CStringEncryptor();
    CStringEncryptor(const CStringEncryptor&) = delete;
    CStringEncryptor& operator=(const CStringEncryptor&) = delete;

    BOOL IsReady() const { return m_ready; }

    // Encrypts 'text' up to its first U+0000. The cipher text may hold any
    // 16-bit unit, U+0000 included.
    HRESULT Encrypt(const wchar_t* text, const wchar_t* keyText, BSTR* out);
    // Decrypts the whole BSTR, whatever units it holds.
    HRESULT Decrypt(BSTR cipherText, const wchar_t* keyText, BSTR* out);

    // Gives the provider back and forgets the pass phrase; the encryptor is then not ready.
    void Release();

private:
    HRESULT Crypt(const BYTE* input, size_t byteCount, const wchar_t* keyText, bool encrypt, BSTR* out);
    HRESULT DeriveKey(const wchar_t* keyText);
    void DestroyKey();

    CString m_passPhrase;
    static constexpr ALG_ID kAlgorithm = CALG_RC4;
    static constexpr DWORD kKeyFlags = 128 << 16;  // key length in bits in the upper half, no other flags
    static constexpr DWORD kBlockSize = 8;
    UniqueCryptProvider m_provider;
    BOOL m_ready = FALSE;
    UniqueCryptHash m_hash;
    UniqueCryptKey m_key;
};
