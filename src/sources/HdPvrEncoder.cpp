#include "sources/HdPvrEncoder.h"

#include <windows.h>

#include <cstring>

#include "platform/ComPtr.h"
#include "platform/HResult.h"

namespace {

constexpr ULONG kStatusBlockSize = 512;
constexpr int kModeReads = 20;
constexpr DWORD kModeReadWait = 500;
constexpr uint32_t kSubIndices[4] = {5, 3, 2, 1};
constexpr uint32_t kSingleCodes[4] = {kHdPvrSingle2, kHdPvrSingle3, kHdPvrSingleE, kHdPvrSingle2007};

// The video modes prepare writes, in write order.
struct ModeRow {
    uint32_t mode, width, height, rate;
};
constexpr ModeRow kModeTable[kHdPvrModeCount] = {
    {1, 720, 480, 59},    {3, 720, 480, 60},    {2, 720, 480, 59},    {4, 720, 480, 60},    {5, 720, 576, 50},
    {6, 720, 576, 50},    {7, 1280, 720, 50},   {8, 1280, 720, 59},   {9, 1280, 720, 60},   {15, 1920, 1080, 50},
    {17, 1920, 1080, 59}, {19, 1920, 1080, 60}, {10, 1920, 1080, 23}, {11, 1920, 1080, 24}, {12, 1920, 1080, 25},
    {13, 1920, 1080, 29}, {14, 1920, 1080, 30}, {16, 1920, 1080, 50}, {18, 1920, 1080, 59}, {20, 1920, 1080, 60},
};
// The order saved modes are read and written back.
constexpr uint32_t kSavedModeOrder[kHdPvrModeCount] = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// One command block: little-endian 32-bit fields, the size first.
class EncoderBlock {
public:
    EncoderBlock(uint32_t code, ULONG size, bool set) : m_code(code), m_size(size)
    {
        Put(0, size);
        if (set) Put(16, code);
    }
    EncoderBlock& Put(ULONG offset, uint32_t value)
    {
        memcpy(m_data + offset, &value, sizeof(value));
        return *this;
    }
    uint32_t Get(ULONG offset) const
    {
        uint32_t value = 0;
        memcpy(&value, m_data + offset, sizeof(value));
        return value;
    }
    // A set command: the encoder's answer is its HRESULT.
    HRESULT Set(IKsPropertySet* ks)
    {
        uint32_t instance[2] = {m_code, 0};
        return ks->Set(kHdPvrEncoderSet, kHdPvrEncoderProperty, instance, sizeof(instance), m_data, m_size);
    }
    HRESULT Get(IKsPropertySet* ks)
    {
        uint32_t instance[2] = {m_code, 0};
        DWORD returned = 0;
        return ks->Get(kHdPvrEncoderSet, kHdPvrEncoderProperty, instance, sizeof(instance), m_data, m_size, &returned);
    }

private:
    uint32_t m_code;
    ULONG m_size;
    BYTE m_data[kStatusBlockSize]{};
};

EncoderBlock ValueBlock(uint32_t code, bool set) { return EncoderBlock(code, code == kHdPvrAudio ? 36 : 28, set); }
EncoderBlock BitrateBlock(uint32_t sub, bool set)
{
    EncoderBlock block(kHdPvrTable, 76, set);
    block.Put(24, sub).Put(28, 35).Put(32, 2);
    return block;
}
EncoderBlock ModeBlock(uint32_t sub, uint32_t mode, bool set)
{
    EncoderBlock block(kHdPvrTable, 76, set);
    block.Put(24, sub).Put(28, mode).Put(32, 9);
    return block;
}

ComPtr<IKsPropertySet> PropertySetOf(IUnknown* encoder)
{
    ComPtr<IKsPropertySet> ks;
    if (encoder) encoder->QueryInterface(__uuidof(IKsPropertySet), ks.PutVoid());
    return ks;
}

HRESULT SetValue(IKsPropertySet* ks, uint32_t code, uint32_t value) { return ValueBlock(code, true).Put(24, value).Set(ks); }

HRESULT GetValue(IKsPropertySet* ks, uint32_t code, uint32_t& value)
{
    EncoderBlock block = ValueBlock(code, false);
    RETURN_IF_FAILED(block.Get(ks));
    value = block.Get(24);
    return S_OK;
}

HRESULT SetAudio(IKsPropertySet* ks, const uint32_t (&audio)[3])
{
    return ValueBlock(kHdPvrAudio, true).Put(24, audio[0]).Put(28, audio[1]).Put(32, audio[2]).Set(ks);
}

// A table entry at sub-index 5 and, unless legacy, at 3, 2 and 1 after it.
template <class Fill> HRESULT WriteTableEntry(IKsPropertySet* ks, bool legacy, Fill fill)
{
    for (uint32_t sub : kSubIndices) {
        EncoderBlock block = fill(sub);
        RETURN_IF_FAILED(block.Set(ks));
        if (legacy) break;
    }
    return S_OK;
}

HRESULT WriteMode(IKsPropertySet* ks, bool legacy, uint32_t mode, const HdPvrSavedSettings::Mode& size)
{
    return WriteTableEntry(ks, legacy, [&](uint32_t sub) {
        EncoderBlock block = ModeBlock(sub, mode, true);
        block.Put(36, size.width).Put(40, size.height).Put(56, size.rate);
        return block;
    });
}

HRESULT WriteSavedModes(IKsPropertySet* ks, const HdPvrSavedSettings& saved)
{
    for (uint32_t mode : kSavedModeOrder) RETURN_IF_FAILED(WriteMode(ks, saved.legacy, mode, saved.modes[mode - 1]));
    return S_OK;
}

HRESULT SetText(IKsPropertySet* ks, uint32_t code, const char* text)
{
    const ULONG length = ULONG(strlen(text));
    EncoderBlock block(code, 25 + length, true);
    block.Put(24, 0);
    // The text and its NUL end the block (the block was zeroed).
    for (ULONG i = 0; i < length; i += 4) {
        uint32_t word = 0;
        memcpy(&word, text + i, length - i < 4 ? length - i : 4);
        block.Put(24 + i, word);
    }
    return block.Set(ks);
}

// Reads the configuration mode until the device reports 'entered' (a non-zero
// mode) or left (mode 0), waiting after each read that does not.
bool WaitForConfigMode(IKsPropertySet* ks, bool entered)
{
    for (int read = 0; read < kModeReads; ++read) {
        EncoderBlock block(kHdPvrConfigMode, kStatusBlockSize, false);
        if (SUCCEEDED(block.Get(ks)) && int32_t(block.Get(12)) >= 0 && (block.Get(24) != 0) == entered) return true;
        Sleep(kModeReadWait);
    }
    return false;
}

HRESULT SaveSettings(IKsPropertySet* ks, HdPvrSavedSettings& saved)
{
    EncoderBlock audio = ValueBlock(kHdPvrAudio, false);
    RETURN_IF_FAILED(audio.Get(ks));
    for (int i = 0; i < 3; ++i) saved.audio[i] = audio.Get(ULONG(24 + 4 * i));
    for (int i = 0; i < 4; ++i) RETURN_IF_FAILED(GetValue(ks, kSingleCodes[i], saved.singles[i]));
    return S_OK;
}

HRESULT SaveTable(IKsPropertySet* ks, HdPvrSavedSettings& saved)
{
    for (int i = 0; i < 4; ++i) {
        EncoderBlock block = BitrateBlock(kSubIndices[i], false);
        RETURN_IF_FAILED(block.Get(ks));
        saved.bitrates[i] = block.Get(44) * 1000;
    }
    for (uint32_t mode : kSavedModeOrder) {
        EncoderBlock block = ModeBlock(5, mode, false);
        RETURN_IF_FAILED(block.Get(ks));
        saved.modes[mode - 1] = {block.Get(36), block.Get(40), block.Get(56)};
    }
    return S_OK;
}

HRESULT WriteIdentity(IKsPropertySet* ks)
{
    RETURN_IF_FAILED(SetText(ks, kHdPvrProductName, "HD PVR Rocket"));
    RETURN_IF_FAILED(SetText(ks, kHdPvrMakerName, "Hauppauge Computer Works"));
    RETURN_IF_FAILED(SetValue(ks, kHdPvrId5, 0x1100));
    RETURN_IF_FAILED(SetValue(ks, kHdPvrId6, 0x1011));
    return SetValue(ks, kHdPvrSingle2007, 0);
}

HRESULT Prepare(IKsPropertySet* ks, HdPvrSavedSettings& saved, bool& settingsSaved)
{
    settingsSaved = false;
    saved.legacy = FAILED(SetValue(ks, kHdPvrConfigMode, 1));
    if (!saved.legacy) RETURN_HR_IF(E_FAIL, !WaitForConfigMode(ks, true));
    RETURN_IF_FAILED(SaveSettings(ks, saved));
    if (!saved.legacy) RETURN_IF_FAILED(SaveTable(ks, saved));
    settingsSaved = true;
    if (!saved.legacy) RETURN_IF_FAILED(WriteIdentity(ks));
    for (const ModeRow& row : kModeTable)
        RETURN_IF_FAILED(WriteMode(ks, saved.legacy, row.mode, {row.width, row.height, row.rate}));
    SetValue(ks, kHdPvrFinishD, 0);
    SetValue(ks, kHdPvrFinish10, 1);
    return S_OK;
}

HRESULT Restore(IKsPropertySet* ks, const HdPvrSavedSettings& saved)
{
    RETURN_IF_FAILED(SetAudio(ks, saved.audio));
    for (int i = 0; i < 4; ++i) RETURN_IF_FAILED(SetValue(ks, kSingleCodes[i], saved.singles[i]));
    for (int i = 0; i < 4; ++i) {
        RETURN_IF_FAILED(BitrateBlock(kSubIndices[i], true).Put(44, saved.bitrates[i] / 1000).Set(ks));
        if (saved.legacy) break;
    }
    RETURN_IF_FAILED(WriteSavedModes(ks, saved));
    RETURN_IF_FAILED(SetValue(ks, kHdPvrConfigMode, 0));
    return WaitForConfigMode(ks, false) ? S_OK : E_FAIL;
}

} // namespace

int PrepareHdPvrEncoder(IUnknown* encoder, HdPvrSavedSettings& saved, bool* settingsSaved)
{
    bool read = false;
    const ComPtr<IKsPropertySet> ks = PropertySetOf(encoder);
    const int done = ks && SUCCEEDED(Prepare(ks.Get(), saved, read)) ? 1 : 0;
    if (settingsSaved) *settingsSaved = read;
    return done;
}

int RestoreHdPvrEncoder(IUnknown* encoder, const HdPvrSavedSettings& saved)
{
    const ComPtr<IKsPropertySet> ks = PropertySetOf(encoder);
    return ks && SUCCEEDED(Restore(ks.Get(), saved)) ? 1 : 0;
}

HRESULT ConfigureHdPvrRocket(IUnknown* encoder, const HdPvrSavedSettings& saved)
{
    RETURN_HR_IF_NULL(E_POINTER, encoder);
    return RestoreHdPvrEncoder(encoder, saved) == 1 ? S_OK : E_FAIL;
}

HRESULT SetHdPvrBitrates(IUnknown* encoder, uint32_t bitsPerSecond, bool legacy)
{
    const ComPtr<IKsPropertySet> ks = PropertySetOf(encoder);
    RETURN_HR_IF_NULL(E_FAIL, ks);
    return WriteTableEntry(ks.Get(), legacy,
                           [&](uint32_t sub) { return BitrateBlock(sub, true).Put(44, bitsPerSecond / 1000); });
}

HRESULT SetHdPvrAudio(IUnknown* encoder, uint32_t first, uint32_t second, uint32_t third)
{
    const ComPtr<IKsPropertySet> ks = PropertySetOf(encoder);
    RETURN_HR_IF_NULL(E_FAIL, ks);
    return SetAudio(ks.Get(), {first, second, third});
}

HRESULT SetHdPvrSingle(IUnknown* encoder, uint32_t code, uint32_t value)
{
    const ComPtr<IKsPropertySet> ks = PropertySetOf(encoder);
    RETURN_HR_IF_NULL(E_FAIL, ks);
    return SetValue(ks.Get(), code, value);
}
