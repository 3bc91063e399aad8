// The page whose call runs on this thread, for as long as one runs: the source
// that shows it and its rights. Script text that runs in a page takes that
// page's rights, so below full access it is set only on the caller's own
// source, unless the caller holds the grant; nor does a page call a function
// of a page with rights it lacks.
#pragma once

#include <windows.h>

#include "platform/String.h"

class CVideoSource;

// What a page may do beyond its own content, in rising order: the public
// plug-ins as the program's own page, then everything the grant opens.
enum class PageRights { kNone, kOwnPage, kGranted };

// The rights of the page a source shows.
PageRights RightsOfPage(CVideoSource& source);
// The rights the source's stored content earns, shown or not: its grant, or a
// page of the program's own origin that full access stored.
PageRights StoredRightsOfPage(const CVideoSource& source);

// The identity a page caller of that origin hands on: its origin, or
// kNoOriginIdentity for a page without one or with a scheme's alone ("data:").
// The program's own origin is handed
// on only for content the program or a full-access caller stored
// ('localTrusted'): what a lower caller put at the program's address is
// nobody in particular, not the user's own pages.
CString PageCallerIdentity(const CString& origin, bool localTrusted);

class CPageCallerScope {
public:
    // 'own' is the caller's source, or none (a dialog page); 'identity' who
    // the caller is (a page's origin, a dialog's identity) and 'level' the
    // level it acts at.
    CPageCallerScope(const CVideoSource* own, PageRights rights, const CString& identity, UINT level);
    ~CPageCallerScope();
    CPageCallerScope(const CPageCallerScope&) = delete;
    CPageCallerScope& operator=(const CPageCallerScope&) = delete;

    // Whether the caller on this thread, at 'level', may set the script that
    // runs in the page of 'target'. Below full access without a page caller: no.
    static bool MaySetScriptOf(const CVideoSource& target, int level);
    // Whether the caller on this thread may call a function of the page of
    // 'target': its own, or one without rights it lacks. Without a page caller
    // (the program, the automation clients): yes.
    static bool MayCallInto(CVideoSource& target);
    // Whether the caller on this thread, below full access, may change the
    // configuration of the content 'target' stores: the page itself while it
    // shows what earns those rights, or a caller holding the grant; any caller
    // for content that earns no rights.
    static bool MayReconfigure(const CVideoSource& target);
    // What a dialog opened at 'level' acts as: for a page caller below full
    // access on this thread, no higher than that caller and under its
    // identity; otherwise as asked, without identity.
    static void LimitToCaller(UINT& level, CString& identity);

private:
    const CPageCallerScope* m_outer;
    const CVideoSource* m_own;
    PageRights m_rights;
    CString m_identity;
    UINT m_level;
};
