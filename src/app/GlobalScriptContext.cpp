#include "app/GlobalScriptContext.h"

#include <cwchar>
#include <new>

#include "core/MD5.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

CGlobalScriptContext::CGlobalScriptContext(CCorvixMavrenDlg* owner)
    : CUnknown(L"script context", nullptr), m_page(owner, owner)
{
}

HRESULT CGlobalScriptContext::CreateInstance(ComPtr<CGlobalScriptContext>& place, CCorvixMavrenDlg* owner)
{
    place = new (std::nothrow) CGlobalScriptContext(owner);
    return place ? S_OK : E_OUTOFMEMORY;
}

HRESULT CGlobalScriptContext::LoadScriptDlls() { return S_OK; }

void CGlobalScriptContext::SetGrant(const wchar_t* grant)
{
    ScopedLock lock(m_lock);
    m_grant = grant;
}

void CGlobalScriptContext::SetDllList(const wchar_t* list)
{
    ScopedLock lock(m_lock);
    m_dllList = list;
}

void CGlobalScriptContext::SetPageText(const wchar_t* text)
{
    ScopedLock lock(m_lock);
    m_pageText = text;
}

CString CGlobalScriptContext::GetGrant()
{
    ScopedLock lock(m_lock);
    return m_grant;
}

CString CGlobalScriptContext::GetDllList()
{
    ScopedLock lock(m_lock);
    return m_dllList;
}

CString CGlobalScriptContext::GetPageText()
{
    ScopedLock lock(m_lock);
    return m_pageText;
}

int CGlobalScriptContext::CallPlugins(const wchar_t*, BSTR*, UINT, BSTR* reply)
{
    if (reply) *reply = nullptr;
    return 0;
}

CString MD5HexOfText(const wchar_t* text)
{
    BYTE digest[CMD5::kDigestSize];
    ComputeMD5(text ? text : L"", (text ? wcslen(text) : 0) * sizeof(wchar_t), digest);
    CString hex;
    for (const BYTE byte : digest) hex.AppendFormat(L"%02x", unsigned(byte));
    return hex;
}

CString ComputeDllGrant(const wchar_t* identity, const wchar_t* fixedText)
{
    CString both = MD5HexOfText(identity);
    both += MD5HexOfText(fixedText);
    return MD5HexOfText(both);
}

CString ComputeDllGrant(const wchar_t* identity, const CCorvixMavrenDlg* owner)
{
    return ComputeDllGrant(identity, owner ? owner->m_settings.m_dllGrantText.GetString() : kDefaultDllGrantText);
}

HRESULT MakeScriptDllGrant(CGlobalScriptContext& context, CString& grant)
{
    ScopedLock lock(context.m_lock);
    RETURN_HR_IF(E_UNEXPECTED, context.m_pageText.IsEmpty());
    grant = ComputeDllGrant(context.m_pageText, context.m_page.m_owner);
    return S_OK;
}

HRESULT CheckScriptDllGrant(CGlobalScriptContext& context)
{
    ScopedLock lock(context.m_lock);
    RETURN_HR_IF(E_UNEXPECTED, context.m_pageText.IsEmpty());
    return context.m_grant == ComputeDllGrant(context.m_pageText, context.m_page.m_owner) ? S_OK : S_FALSE;
}
