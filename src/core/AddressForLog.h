// Addresses as log lines may show them: stream addresses carry passwords and
// stream keys, and pages supply addresses of their choosing.
#pragma once

#include "platform/String.h"

// 'address' without its secrets, for the log. In a "scheme://" address: the
// user information is left out ("rtsp://user:pass@host/x" gives "rtsp://host/x"),
// a stream key that a "+" joins to it becomes "+***", the last path segment of
// an rtmp address after its application ("rtmp://h/app/key") becomes "***", and
// so do the values of the query names key, passphrase, streamid, password and
// token (any letter case). Control characters are escaped as the log escapes
// outside text. Other texts (paths, device names) are only escaped.
CString AddressForLog(const wchar_t* address);
