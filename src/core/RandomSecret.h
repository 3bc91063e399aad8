// Secrets of one installation, drawn from the system's cryptographic generator.
#pragma once

#include <cstddef>

#include "platform/String.h"

// 'bytes' random bytes as lowercase hexadecimal digits; false, with 'text'
// empty, when the generator is not available.
bool MakeRandomHexText(CString& text, size_t bytes);
