// What the tests of a client's studio share: a hidden studio started as a client
// starts it, and small COM objects of one interface that the test holds.
#pragma once

#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

#include "app/CorvixMavrenProxy.h"
#include "common/RecordingSink.h"
#include "mainwindow/MainDlgTesting.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"

// A hidden studio of the client's own with a fresh store (a studio before saved
// its presentation there); 'prepare' runs before the window is made.
inline void StartClientStudio(ComPtr<ICorvixMavren>& client, const TestRegistryKey& registry, const wchar_t* channel,
                              const std::function<void()>& prepare = nullptr)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, registry.Path());
    ASSERT_EQ(CCorvixMavrenProxy::CreateInstance(nullptr, IID_ICorvixMavren, client.PutVoid()), S_OK);
    ASSERT_EQ(client->put_Property(BStr(L"registrykey"), BStr(registry.Path())), S_OK);
    ASSERT_EQ(client->put_Property(BStr(L"vcamchannel"), BStr(TestChannel(channel))), S_OK);
    if (prepare) prepare();
    ASSERT_EQ(client->put_Property(BStr(L"visible"), BStr(L"0")), S_OK);
}

// A recording sink advised through the client's connection point; none when it cannot be.
inline ComPtr<CRecordingSink> AdviseRecordingSink(ICorvixMavren* client)
{
    ComPtr<CRecordingSink> sink;
    sink.Attach(new CRecordingSink());
    ComPtr<IConnectionPointContainer> points;
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    if (FAILED(client->QueryInterface(IID_IConnectionPointContainer, points.PutVoid())) ||
        FAILED(points->FindConnectionPoint(DIID__ICorvixMavrenEvents, point.Put())) ||
        FAILED(point->Advise(sink.Get(), &cookie)))
        return nullptr;
    return sink;
}

// A minimal COM object of one interface, counted, on the test's stack.
template <class Interface> class Fake : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(Interface)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--references); }
    long references = 1;  // held by the test
};
