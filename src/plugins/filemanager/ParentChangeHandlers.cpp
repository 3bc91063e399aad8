#include "plugins/filemanager/ChangeHandlers.h"
#include "plugins/filemanager/FileManager.h"

void ParentCurrentChangeHandler::OnRemoved(const CString& path)
{
    if (path == Target()) Owner()->QueueReaction(FileManager::Reaction::kCurrentDirectoryRemoved, path);
}

void ParentCurrentChangeHandler::OnRenamed(const CString& oldPath, const CString& newPath)
{
    if (oldPath == Target()) Owner()->QueueReaction(FileManager::Reaction::kCurrentDirectoryMoved, oldPath, newPath);
}

void ParentRootChangeHandler::OnRemoved(const CString& path)
{
    if (path == Target()) Owner()->RaiseRootDirectoryInvalid();
}

void ParentRootChangeHandler::OnRenamed(const CString& oldPath, const CString& newPath)
{
    if (oldPath != Target()) return;
    SetTarget(newPath);
    Owner()->QueueReaction(FileManager::Reaction::kRootMoved, oldPath, newPath);
}
