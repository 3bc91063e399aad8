// Hardware identifiers inside DirectShow device monikers and Core Audio instance
// identifiers. Every operation works on a lower-cased copy of its input, so its
// results are lower case; a failure leaves the outputs as they were.
#pragma once

#include <map>
#include <vector>

#include "platform/String.h"

// "@device:pnp:\\?\pci#...ven_XXXX...dev_XXXX...": the four characters after the
// first "ven_" and "dev_" (fewer at the text's end). E_FAIL otherwise.
HRESULT ParsePciIds(const wchar_t* moniker, CString& vendor, CString& device);
// The same for "@device:pnp:\\?\usb#" with "vid_" and "pid_".
HRESULT ParseUsbIds(const wchar_t* moniker, CString& vendor, CString& product);
// The instance path between "@device:pnp:\\?\" and the first "#{", with '#' as '\'.
HRESULT GetPnpInstancePath(const wchar_t* moniker, CString& path);
// "USB\VID_046D&PID_0825&MI_02\6&1234&0&0002": the second part's "key_value"
// pieces as pairs, the third part's pieces in order. E_INVALIDARG unless the text
// has exactly three parts and the first is "usb".
HRESULT ParseUsbInstanceId(const wchar_t* instanceId, std::map<CString, CString>& pairs, std::vector<CString>& pieces);
