#include "views/VideoThread.h"

DWORD CVideoThread::ThreadProc()
{
    DWORD request = 0;
    while (!CheckRequest(&request)) WaitForSingleObject(RequestEvent(), INFINITE);
    Reply(0);
    return 0;
}
