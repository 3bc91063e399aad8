#include "plugins/filemanager/SystemMessage.h"

CString SystemMessageText(DWORD code)
{
    if (code == 0) return L"No error";
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0x400, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    CString message(text ? text : L"", int(length));
    LocalFree(text);
    return message;
}
