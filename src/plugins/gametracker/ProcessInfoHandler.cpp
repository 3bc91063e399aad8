#include "plugins/gametracker/ProcessInfoHandler.h"

#include <vector>

#include "core/StringHelpers.h"
#include "plugins/gametracker/ProcessInspection.h"

void ProcessInfoHandler::Handle(GameFingerprintDetails& details, HANDLE process)
{
    {
        ScopedLock hold(m_lock);
        details.process.Is64Bit = IsProcess64Bit(process);
        const CString commandLine = GetProcessCommandLine(process, details.ProcessId);
        if (!commandLine.IsEmpty()) details.process.CommandLine = GetArgumentsOfCommandLine(commandLine);
        details.process.IntegrityLevel = GetIntegrityLevelName(GetProcessIntegrityLevel(process));
        std::vector<CString> paths;
        SplitToVector(paths, GetProcessModules(details.ProcessId), L'|');
        for (const CString& path : paths)
            if (!path.IsEmpty()) details.modules.emplace_back(CString(), GetFileNameOfPath(path));
    }
    PassOn(details, process);
}
