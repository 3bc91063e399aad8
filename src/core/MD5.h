// MD5 message digests (RFC 1321), for fingerprints and key derivation.
#pragma once

#include <windows.h>

#include <cstddef>

class CMD5 {
public:
    static constexpr size_t kDigestSize = 16;

    CMD5();

    void Update(const void* data, size_t length);
    // Pads, appends the bit count and writes the digest; the object is spent afterwards.
    void Final(BYTE digest[kDigestSize]);

private:
    void Transform(const BYTE block[64]);

    UINT32 m_count[2];  // bytes hashed so far, low half first
    UINT32 m_state[4];
    BYTE m_buffer[64];
};

// The digest of one block of bytes.
void ComputeMD5(const void* data, size_t length, BYTE digest[CMD5::kDigestSize]);
