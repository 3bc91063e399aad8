// Which of its graphs a road of the source acts on. A shared device holds two:
// the capture graph that runs it and, for a hardware dump, the reader graph that
// plays the dump back. The choice lives here so that every road agrees.
#include "sources/VideoSource.h"

IGraphBuilderEngine* CVideoSource::GetRunningGraph() const
{
    return m_secondGraph ? m_secondGraph.Get() : m_sourceGraph.Get();
}

IGraphBuilderEngine* CVideoSource::GetDumpReaderGraph() const
{
    return m_secondGraph ? m_sourceGraph.Get() : nullptr;
}

IGraphBuilderEngine* CVideoSource::GetPictureGraph() const
{
    IGraphBuilderEngine* reader = GetDumpReaderGraph();
    return reader ? reader : GetRunningGraph();
}
