#include "plugins/filemanager/ShellCalls.h"

ShellCalls& CurrentShellCalls()
{
    static ShellCalls calls{
        &SHAssocEnumHandlers,
        &AssocQueryStringW,
        &SHLoadIndirectString,
        &SHOpenFolderAndSelectItems,
    };
    return calls;
}
