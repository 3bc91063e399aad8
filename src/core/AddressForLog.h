// Addresses as log lines may show them: stream addresses carry passwords and
// stream keys, and pages supply addresses of their choosing.
#pragma once

#include "platform/String.h"

// 'address' with the user information of a "scheme://" address left out
// ("rtsp://user:pass@host/x" gives "rtsp://host/x") and the stream key that a
// "+" joins to it replaced by "+***"; control characters escaped as the log
// escapes outside text. Other texts (paths, device names) are only escaped.
CString AddressForLog(const wchar_t* address);
