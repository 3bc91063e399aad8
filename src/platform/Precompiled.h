// The headers nearly every translation unit needs, read first by every unit.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <msxml2.h>
// Before anything that may bring in ksmedia.h, whose definitions clash with a later strmif.h.
#include <strmif.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
