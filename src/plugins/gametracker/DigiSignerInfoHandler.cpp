#include "plugins/gametracker/DigiSignerInfoHandler.h"

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// A signer information record is small; anything larger is not one.
constexpr DWORD kMaxSignerInfoBytes = 1 << 20;

} // namespace

bool DigiSignerInfoHandler::OpenSigner(const CString& path)
{
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.GetString(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, &m_store, &m_message,
                            nullptr))
        return false;
    DWORD size = 0;
    if (!::CryptMsgGetParam(m_message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) || size == 0 ||
        size > kMaxSignerInfoBytes)
        return false;
    m_signerInfo = std::make_unique<BYTE[]>(size);
    if (!::CryptMsgGetParam(m_message, CMSG_SIGNER_INFO_PARAM, 0, m_signerInfo.get(), &size)) return false;
    const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(m_signerInfo.get());
    CERT_INFO wanted{};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    m_certificate = ::CertFindCertificateInStore(m_store, kEncoding, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
    return m_certificate != nullptr;
}

CString DigiSignerInfoHandler::GetSignerName(bool issuer) const
{
    const DWORD flags = issuer ? CERT_NAME_ISSUER_FLAG : 0;
    const DWORD length = ::CertGetNameStringW(m_certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, nullptr, 0);
    if (length <= 1) return CString();
    std::wstring name(length, L'\0');
    ::CertGetNameStringW(m_certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, name.data(), length);
    name.resize(wcsnlen(name.c_str(), name.size()));
    return CString(std::move(name));
}

void DigiSignerInfoHandler::CloseSigner()
{
    m_signerInfo.reset();
    if (m_store) ::CertCloseStore(m_store, 0);
    if (m_message) ::CryptMsgClose(m_message);
    if (m_certificate) ::CertFreeCertificateContext(m_certificate);
    m_store = nullptr;
    m_message = nullptr;
    m_certificate = nullptr;
}

void DigiSignerInfoHandler::Handle(GameFingerprintDetails& details, HANDLE process)
{
    {
        ScopedLock hold(m_lock);
        if (OpenSigner(details.fileex.FullPath)) {
            details.signature.Subject = GetSignerName(false);
            details.signature.Issuer = GetSignerName(true);
        }
        CloseSigner();
    }
    PassOn(details, process);
}
