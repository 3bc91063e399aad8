// The test signing root that the build writes beside the signed test plug-ins
// (tests/app/sign-test-plugins.sh), trusted for the current user of the tests'
// own prefix only, so that the signed copies verify there.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline bool TrustTestRoot(const std::wstring& pemPath)
{
    std::ifstream file{std::filesystem::path(pemPath)};
    std::stringstream pem;
    pem << file.rdbuf();
    const std::string text = pem.str();
    DWORD size = 0;
    if (text.empty() ||
        !CryptStringToBinaryA(text.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(text.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return false;
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!root) return false;
    const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(root, 0);
    return added != FALSE;
}
