// The file operations on an instance's files; each answers E_NOTIMPL until it is built.
#include "plugins/filemanager/FileManager.h"

HRESULT FileManager::DeleteFile(BSTR, BOOL, BSTR*) { return E_NOTIMPL; }
HRESULT FileManager::RenameFile(BSTR, BSTR, BSTR*) { return E_NOTIMPL; }
HRESULT FileManager::OpenFileLocation(BSTR) { return E_NOTIMPL; }
HRESULT FileManager::GetAssociatedPrograms(BSTR, BSTR*) { return E_NOTIMPL; }
HRESULT FileManager::OpenFileWith(BSTR, BSTR) { return E_NOTIMPL; }
HRESULT FileManager::WriteMetadata(BSTR, BSTR) { return E_NOTIMPL; }
HRESULT FileManager::SavePresentation(BSTR, const void*, UINT, const wchar_t*, BSTR*) { return E_NOTIMPL; }
HRESULT FileManager::SaveScreenshotToFile(BSTR, BSTR, const wchar_t*, BSTR*) { return E_NOTIMPL; }
