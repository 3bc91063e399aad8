// CCorvixMavrenVideoItem: the automation object that stands for one scene item
// and its source. Clients read and write the item's named properties, hold the
// item against updates, batch change notifications, and reach the controls and
// graphs behind the source by interface id. Made only by the automation object.
#pragma once

#include "CorvixMavrenLib.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/TypeLibDispatch.h"
#include "platform/Unknown.h"

class CCorvixMavrenDlg;
class CVideoItem;

inline constexpr CLSID CLSID_CorvixMavrenVideoItem = corvix_uuid::Parse("EC38F8D5-2163-4755-A5F1-C4CDBB1B2C1C");

class CCorvixMavrenVideoItem : public CTypeLibDispatch<ICorvixMavrenVideoItem, &IID_ICorvixMavrenVideoItem>,
                               public ISupportErrorInfo,
                               public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new object over 'item' queried for 'iid' into 'object'. E_INVALIDARG for
    // no item or one that is not in the studio.
    static HRESULT CreateInstance(CVideoItem* item, REFIID iid, void** object);

    // ICorvixMavrenVideoItem: each failure also in words, through the error object.
    STDMETHODIMP get_Property(BSTR name, BSTR* value) override;
    STDMETHODIMP put_Property(BSTR name, BSTR value) override;
    STDMETHODIMP get_Interface(BSTR id, IUnknown** object) override;
    STDMETHODIMP put_Interface(BSTR id, IUnknown* object) override;

    HRESULT OnGetProperty(BSTR name, BSTR* value);
    HRESULT OnPutProperty(BSTR name, BSTR value);
    HRESULT OnGetInterface(BSTR id, IUnknown** object);
    // ISupportErrorInfo
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

    // The wrapped item; null after "remove" or once its studio ended (an item
    // removed otherwise is let go of at the object's next property call).
    CVideoItem* Item() const { return m_item.Get(); }
    // While an event about the item is told, the object answers for it even
    // though it left the show (OnItemRemoved names such an item).
    void SetNamedByEvent(bool named) { m_namedByEvent = named; }
    // Every object over an item of 'owner' tells its pending change and lets go
    // of its item, as at "remove": for the studio's end, while the window the
    // items point back at is whole.
    static void DetachAll(const CCorvixMavrenDlg* owner);

private:
    CCorvixMavrenVideoItem() : CUnknown(L"automation video item", nullptr) {}
    ~CCorvixMavrenVideoItem() override;

    HRESULT Answer(HRESULT hr, int kind, const wchar_t* member, const wchar_t* name) const;
    // Every member of the interface runs its operation here: the object is held
    // for the call, which counts as a frame of ours on the thread, so that what
    // a client lets go of in an event the call fires goes once it has returned.
    template <class Operation> HRESULT Serve(int kind, const wchar_t* member, const wchar_t* name,
                                             Operation&& operation);
    void Detach();
    // Whether the wrapped item is in the show, or named by the event being
    // told. A view's own item (the page overlay, in a scene of the view's)
    // counts as long as it is bound there.
    bool StandsForItemInShow() const;
    // Whether the object still stands for an item of the studio: one that left
    // the show by another road than "remove" (the studio's "removesrc", its
    // scene or group deleted, another show loaded) is let go of here, as at
    // "remove", unless an event being told names it.
    bool KeepsItem();

    HRESULT FinalConstruct();
    void FinalRelease() override;
    HRESULT ApplyLockUpdate();
    HRESULT CommitModified();
    // Holds or gives back this object's one count on the item's update lock.
    void TakeLock();
    void DropLock();
    HRESULT ItemProperty(const wchar_t* name, CString& value, bool read);
    // The source's object for one of the four ids it serves while the item is in
    // the show; false for any other, or once the item left it.
    bool QueryItemInterface(REFIID iid, void** object);

    ComPtr<CVideoItem> m_item;
    int32_t m_modified = 0;
    int32_t m_lockRequested = 0;
    int32_t m_lockApplied = 0;
    bool m_namedByEvent = false;
    // Why the item refused the value of the call being served (empty when its
    // code says it all); set and read on the thread the calls come on.
    CString m_refusal;
};
