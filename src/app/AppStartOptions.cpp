#include "app/AppStartOptions.h"

#include "core/PictureLoader.h"
#include "platform/Handles.h"

namespace {

const OptionBit kOptionBits[] = {
    {L"re3", L"re2", L"enablere3", 0x1, false},
    {L"evr", L"no-evr", L"enableevr", 0x2, false},
    {L"copyf", L"no-copyf", L"enablecopyf", 0x4, true},  // the bit means: copy path off
    {L"w8scmipmaps", L"no-w8scmipmaps", L"enablew8scmipmaps", 0x8, false},
    {L"mf", L"no-mf", L"enablemf", 0x10, false},
    {L"htmlprop", L"no-htmlprop", L"enablehtmlprop", 0x20, false},
    {L"htmlpanel", L"no-htmlpanel", L"enablehtmlpanel", 0x80, false},
    {L"me", L"no-me", L"enableme", 0x100, false},
    {L"evrhwcap", L"no-evrhwcap", L"enableevrhwcap", 0x200, false},
    {L"dx11r", L"no-dx11r", L"enabledx11r", 0x800, false},
    {L"dx11s", L"no-dx11s", L"enabledx11rs", 0x1000, false},
};

void SetBit(uint32_t& flags, const OptionBit& option, bool on)
{
    if (on != option.inverted) flags |= option.bit;
    else flags &= ~option.bit;
}

class CSystemPicHashOutput : public IPicHashOutput {
public:
    void Show(uint32_t hash) override
    {
        const CString text = FormatString(L"%u", unsigned(hash));
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            const size_t bytes = (size_t(text.GetLength()) + 1) * sizeof(wchar_t);
            UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
            if (void* locked = memory ? GlobalLock(memory.Get()) : nullptr) {
                memcpy(locked, text.GetString(), bytes);
                GlobalUnlock(memory.Get());
                if (SetClipboardData(CF_UNICODETEXT, memory.Get())) memory.Release();
            }
            CloseClipboard();
        }
        MessageBoxW(nullptr, FormatString(L"hash: %u", unsigned(hash)), nullptr, MB_OK);
    }
};

} // namespace

bool ApplyOptionWord(const CString& word, uint32_t& flags)
{
    for (const OptionBit& option : kOptionBits) {
        if (word == option.onWord || word == option.offWord) {
            SetBit(flags, option, word == option.onWord);
            return true;
        }
    }
    return false;
}

bool ApplyOptionKey(const CString& key, const CString& value, uint32_t& flags)
{
    for (const OptionBit& option : kOptionBits) {
        if (key == option.key) {
            SetBit(flags, option, _wtoi(value) != 0);
            return true;
        }
    }
    return false;
}

IPicHashOutput& SystemPicHashOutput()
{
    static CSystemPicHashOutput output;
    return output;
}

void CAppStartOptions::ApplyProperty(const CString& key, const CString& value)
{
    if (ApplyOptionKey(key, value, engineFlags)) return;
    if (key == L"uicolors") colourScheme = value;
    else if (key == L"vcamchannel") vcamChannel = value;
    else properties.emplace_back(key, value);
}

bool CAppStartOptions::ApplyWords(const std::vector<CKRCommandLine::Word>& words, IPicHashOutput& picHash)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const CString& word = words[i].text;
        if (ApplyOptionWord(word, engineFlags) || word == L"runtest") continue;
        if (word == L"stdsrc" || word == L"no-stdsrc") {
            denySourceFilters = word == L"stdsrc";
        } else if (word == L"htmlindex" || word == L"no-htmlindex") {
            htmlIndex = word == L"htmlindex";
        } else if (word == L"gs") {
            gameCapture = true;
        } else if (word == L"pichash") {
            if (i + 1 < words.size()) {
                CPictureLoader picture(words[i + 1].text, CPictureLoader::kComputeHash);
                picHash.Show(picture.Hash());
            }
            return false;
        } else if (word.Find(L"p:") == 0) {
            const CString pair = word.Mid(2);
            const int equals = pair.Find(L'=');
            if (equals >= 1) ApplyProperty(pair.Left(equals), pair.Mid(equals + 1));
        } else if (word.Find(L"indexcmdshow=") == 0) {
            indexCmdShow = _wtoi(word.Mid(word.Find(L'=') + 1));
        } else if (word.Find(L"waitpid:") == 0) {
            const int colon = word.Find(L':');
            const int next = word.Find(L':', colon + 1);
            const CString id = next < 0 ? word.Mid(colon + 1) : word.Mid(colon + 1, next - colon - 1);
            const DWORD processId = DWORD(wcstoul(id, nullptr, 10));
            if (processId) {
                UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
                if (process) WaitForSingleObject(process.Get(), 5000);
            }
        }
    }
    return true;
}
