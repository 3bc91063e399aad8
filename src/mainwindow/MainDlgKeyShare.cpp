// The show on the settings key while the studio runs: written a little after
// each change, so that a studio ended without a word (killed, or left by a
// client that died) keeps it; and the other studios on the same key, whose
// shows are kept aside rather than written over.
#include <atomic>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/ErrorInfo.h"

namespace {

// Beside the show: the studio that saved it, in words.
constexpr wchar_t kSavedByValue[] = L"Placements saved by";
constexpr wchar_t kOtherStudioPrefix[] = L"Placements (another studio's ";

// The key's name for the marker: key names do not tell case apart, and a
// backslash would make the marker's name a path.
CString KeyMarkerName(CString root)
{
    root.MakeLower();
    root.TrimRight(L"\\");
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (int index = 0; index < root.GetLength(); ++index) {
        hash ^= uint64_t(root[index]);
        hash *= 1099511628211ull;
    }
    return FormatString(L"CorvixMavren-SettingsKey-%016I64X", hash);
}

} // namespace

void CCorvixMavrenDlg::MarkKeyInUse()
{
    // Studios of one process may share their number (a channel of their own
    // numbers them apart) and their second of start: the count tells them apart.
    static std::atomic<unsigned> studiosMade{0};
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    m_keyShare.studioName =
        FormatString(L"studio #%d of process %lu, started %02d:%02d:%02d, its studio %u", int(m_instance),
                     ::GetCurrentProcessId(), now.wHour, now.wMinute, now.wSecond, ++studiosMade);
    m_keyShare.showOnKey = m_settings.m_placements;  // as read, before an unreadable one is set aside
    const HANDLE marker = ::CreateMutexW(nullptr, FALSE, KeyMarkerName(m_registryRoot));
    const DWORD made = ::GetLastError();
    m_keyShare.marker.Reset(marker);
    if (!m_keyShare.marker || made != ERROR_ALREADY_EXISTS) return;
    StudioNotice notice;
    notice.text = FormatString(
        L"Another studio is running on the settings key HKEY_CURRENT_USER\\%s. Both studios save their show there, "
        L"and neither loses it: before this studio saves, a show the other saved since is kept aside, and you are "
        L"told where.",
        EscapeControlChars(m_registryRoot).GetString());
    notice.forPages = L"Another studio is running on the same settings. Both studios save their show there, and "
                      L"neither loses it: before this studio saves, a show the other saved since is kept aside.";
    AddStartupNotice(notice);
}

void CCorvixMavrenDlg::WriteShowToKey()
{
    // A load that runs messages half way is waited for (the settled timer
    // comes again): a studio killed then keeps the show it had before the load.
    if (!m_presentationReady) return;
    if ((m_flags & kFlagNoRegistry) || !m_startup.storedPresentationRead) return;
    BuildPresentationXmlIfChanged();
    SendShowToKey();
}

void CCorvixMavrenDlg::SendShowToKey()
{
    if (!ShowDiffersFromKey()) return;
    NoteShowSent();
    // The writer joins the text's pieces, off the window's thread.
    if (m_showText && m_showWriter.Start([this](const CString& text) { WriteShowText(text); })) {
        m_showWriter.Hand(m_showText);
        return;
    }
    ScopedLock write(m_showWriter.WriteLock());
    WriteShowText(PresentationXml());
}

void CCorvixMavrenDlg::WriteShowText(const CString& text)
{
    // The writer writes only what is new of this studio's: the show it knows,
    // made again, would replace a newer one another studio saved since. The
    // window's own write (its end's) carries the show whatever the key holds.
    const bool same = text == m_keyShare.showOnKey;
    const bool asStarted = !m_keyShare.showAsStarted.IsEmpty() && text == m_keyShare.showAsStarted;
    if ((same || asStarted) && ::GetCurrentThreadId() == m_showWriter.ThreadId()) {
        m_keyShare.failedShowWrites = 0;
        return;
    }
    // Studios name themselves beside the show after writing it: while the name
    // is this studio's, the key holds the show it wrote last. Another name, or
    // none (before this studio's first write: a studio's name is the same at
    // each of its saves, so a name read at start tells nothing of its later
    // ones), and the show is read back.
    const CString savedBy = ShowSaverOnKey();
    const bool known = savedBy == m_keyShare.studioName || KeyHoldsKnownShowElseKeepIt(savedBy);
    if (known && same) return;  // the window's end: the key holds it already
    const HRESULT written = m_registry.WriteString(kShowValue, text);
    if (SUCCEEDED(written)) {
        NoteShowWritten(text);
        m_keyShare.failedShowWrites = 0;
        return;
    }
    LogPrintf(L"The show could not be written to HKEY_CURRENT_USER\\%s (0x%08X)", m_registryRoot, unsigned(written));
    ++m_keyShare.failedShowWrites;
}

CString CCorvixMavrenDlg::ShowSaverOnKey()
{
    CString savedBy;
    m_registry.ReadString(kSavedByValue, savedBy, L"");
    return savedBy;
}

bool CCorvixMavrenDlg::KeyHoldsKnownShowElseKeepIt(const CString& savedBy)
{
    CString onKey;
    // A value that is missing or not text has nothing of a studio's show to lose
    // (one that was there at start was set aside then).
    if (m_registry.ReadString(kShowValue, onKey, L"") != S_OK) return false;
    if (onKey == m_keyShare.showOnKey) return true;
    if (onKey.IsEmpty()) return false;
    CString& kept = m_keyShare.keptByStudio[savedBy];
    if (kept.IsEmpty() || savedBy.IsEmpty()) kept = NewKeptValueName(kOtherStudioPrefix);
    const HRESULT copied = m_registry.CopyValue(kShowValue, kept);
    const CString key = EscapeControlChars(m_registryRoot);
    StudioNotice notice;
    if (SUCCEEDED(copied)) {
        notice.text.Format(L"A show that another studio on the settings key HKEY_CURRENT_USER\\%s saved there was "
                           L"kept aside as \"%s\", so that this studio's save does not replace it. %s",
                           key.GetString(), KeptValuePath(kept).GetString(), KeptShowAdvice(kept, false).GetString());
        notice.keptValue = KeptValuePath(kept);
        notice.forPages = L"A show that another studio on the same settings saved there was kept aside, so that this "
                          L"studio's save does not replace it.";
    } else {
        notice.text.Format(L"A show that another studio on the settings key HKEY_CURRENT_USER\\%s saved there could "
                           L"not be kept aside (%s, 0x%08X): this studio's save replaced it.",
                           key.GetString(), SystemFailureText(copied).GetString(), unsigned(copied));
        notice.forPages = L"A show that another studio on the same settings saved there could not be kept aside: this "
                          L"studio's save replaced it.";
    }
    // The studio's end tells it in the log only: its window and its client are gone.
    if (!WindowForNotices()) {
        WriteLogLine(notice.text);
        return false;
    }
    // Told on the next message: the save holds the writer's lock here.
    AddStartupNotice(notice, true);
    ShowNoticesWhenSeen();
    return false;
}

bool CCorvixMavrenDlg::ShowDiffersFromKey()
{
    if (m_keyShare.failedShowWrites) return true;
    if (m_keyShare.versionSent == m_keyShare.textVersion) return false;
    // A text made anew may be the one sent before, byte for byte: its scenes'
    // pieces are then the same ones. One not sent in pieces (the text read at
    // start) the writer compares whole, off this thread.
    if (!m_keyShare.piecesSent || !m_showText || !m_showText->SameTextAs(*m_keyShare.piecesSent)) return true;
    NoteShowSent();
    return false;
}

void CCorvixMavrenDlg::NoteShowSent()
{
    m_keyShare.piecesSent = m_showText;
    m_keyShare.versionSent = m_keyShare.textVersion;
}

void CCorvixMavrenDlg::NoteShowWritten(const CString& text)
{
    m_keyShare.showOnKey = text;
    m_keyShare.showAsStarted.Empty();  // the key holds this studio's show now
    m_registry.WriteString(kSavedByValue, m_keyShare.studioName);
}
