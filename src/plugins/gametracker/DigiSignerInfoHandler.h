// The third handler: the subject and issuer of the certificate that signed the
// executable (an embedded signature only; trust is not judged here).
#pragma once

#include <wincrypt.h>

#include <memory>

#include "plugins/gametracker/DetailsAbstractHandler.h"

class DigiSignerInfoHandler : public DetailsAbstractHandler {
public:
    void Handle(GameFingerprintDetails& details, HANDLE process) override;

private:
    // True with the store, message, signer information and certificate open.
    bool OpenSigner(const CString& path);
    // The certificate's simple display name: the subject's (false) or the issuer's (true).
    CString GetSignerName(bool issuer) const;
    void CloseSigner();

    HCERTSTORE m_store = nullptr;
    HCRYPTMSG m_message = nullptr;
    std::unique_ptr<BYTE[]> m_signerInfo;
    PCCERT_CONTEXT m_certificate = nullptr;
};
