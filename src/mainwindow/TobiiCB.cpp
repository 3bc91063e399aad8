#include "mainwindow/TobiiCB.h"

#include <new>

CTobiiCB::CTobiiCB() : CUnknown(L"eye-tracker callback", nullptr), m_validEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

HRESULT CTobiiCB::CreateInstance(ComPtr<CTobiiCB>& place)
{
    place.Reset();
    place = new (std::nothrow) CTobiiCB();
    return place ? S_OK : E_OUTOFMEMORY;
}
