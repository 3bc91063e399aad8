#include "views/VideoShaders.h"

#include <cstring>
#include <string>

#include "core/Base64Codec.h"
#include "platform/HResult.h"

namespace {

constexpr VideoShaderRow kShaders[] = {
#include "views/VideoShaderTexts.inc"
};

} // namespace

std::span<const VideoShaderRow> VideoShaderTable()
{
    return kShaders;
}

HRESULT DecodeShaderProgram(const char* base64, CString& program)
{
    RETURN_HR_IF_NULL(E_POINTER, base64);
    std::string text;
    RETURN_IF_FAILED(CBase64Codec().Decode(base64, strlen(base64), text));
    program = CString(text.c_str());
    return S_OK;
}
