#include "common/Test.h"

#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

// A COM object of the program's kind with one interface of its own.
struct ITestCounter : public IUnknown {
    virtual int STDMETHODCALLTYPE Next() = 0;
};
CORVIX_DECLARE_UUID(ITestCounter, "6C1F2B1E-8E0A-4C7B-9B2D-2E1D5A0C7F11")

namespace {

class CTestCounter : public CUnknown, public ITestCounter {
public:
    explicit CTestCounter(IUnknown* outer, bool* destroyed) : CUnknown(L"test counter", outer), m_destroyed(destroyed) {}
    ~CTestCounter() override { *m_destroyed = true; }

    CORVIX_DECLARE_IUNKNOWN

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(ITestCounter)) return GetInterface(static_cast<ITestCounter*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    int STDMETHODCALLTYPE Next() override { return ++m_value; }

private:
    bool* m_destroyed;
    int m_value = 0;
};

IUnknown* AsUnknown(CTestCounter* object) { return object->GetNonDelegatingUnknown(); }

TEST(Com, ObjectLivesWhileReferencedAndAnswersItsInterfaces)
{
    bool destroyed = false;
    const LONG before = CUnknown::ObjectCount();
    {
        ComPtr<IUnknown> unknown(AsUnknown(new CTestCounter(nullptr, &destroyed)));
        EXPECT_EQ(CUnknown::ObjectCount(), before + 1);
        ComPtr<ITestCounter> counter;
        ASSERT_EQ(unknown.As(counter), S_OK);
        EXPECT_EQ(counter->Next(), 1);
        ComPtr<ITestCounter> copy = counter;
        counter.Reset();
        EXPECT_EQ(copy->Next(), 2);
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(unknown.As(dispatch), E_NOINTERFACE);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CUnknown::ObjectCount(), before);
}

TEST(Com, AggregatedObjectForwardsIUnknownToItsOuterObject)
{
    bool outerDestroyed = false, innerDestroyed = false;
    auto* outer = new CTestCounter(nullptr, &outerDestroyed);
    outer->NonDelegatingAddRef();
    auto* inner = new CTestCounter(AsUnknown(outer), &innerDestroyed);
    inner->NonDelegatingAddRef();

    ITestCounter* innerInterface = nullptr;
    ASSERT_EQ(inner->NonDelegatingQueryInterface(__uuidof(ITestCounter), reinterpret_cast<void**>(&innerInterface)), S_OK);
    // The reference taken through the inner interface is the outer object's.
    EXPECT_EQ(innerInterface->AddRef(), 3u);
    innerInterface->Release();
    innerInterface->Release();
    EXPECT_EQ(inner->GetOwner(), AsUnknown(outer));

    inner->NonDelegatingRelease();
    EXPECT_TRUE(innerDestroyed);
    outer->NonDelegatingRelease();
    EXPECT_TRUE(outerDestroyed);
}

TEST(Com, BstrAndVariantOwnTheirValues)
{
    BStr text(L"tab\tline");
    EXPECT_EQ(text.Length(), 8u);
    BStr copy = text;
    EXPECT_NE(copy.Get(), text.Get());
    EXPECT_EQ(copy.ToString(), L"tab\tline");
    EXPECT_TRUE(BStr().IsEmpty());

    Variant number(int32_t(42));
    EXPECT_EQ(number.ToString(), L"42");
    Variant words(L"hello");
    Variant moved(std::move(words));
    EXPECT_EQ(words.vt, VT_EMPTY);
    EXPECT_EQ(moved.ToString(), L"hello");
    EXPECT_EQ(Variant(true).ToString(), L"-1");
}

TEST(Com, BoundaryTurnsOutOfMemoryIntoAnHResult)
{
    EXPECT_EQ(ComBoundary([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(ComBoundary([] { return S_FALSE; }), S_FALSE);
}

} // namespace
