#include "outputs/StreamingOutput.h"

void CUsePtr::Attach(CCorvixStreamingOutput* object)
{
    if (m_object) InterlockedDecrement(&m_object->m_useCount);
    m_object = object;
    if (m_object) InterlockedIncrement(&m_object->m_useCount);
}
