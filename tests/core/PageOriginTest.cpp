// Page origins of web addresses as the page browser reads them: the authority
// ends at the first '/', '\', '?' or '#', the host follows its last '@', and a
// port after an IPv6 host's ']' counts. Hosts the browser would rewrite first
// (percent escapes, short IPv4 forms) count as foreign, never as local.
#include "common/Test.h"
#include "core/PageOrigin.h"

namespace {

TEST(PageOrigin, WebAddressesAreReadAsTheBrowserReadsThem)
{
    const struct {
        const wchar_t* address;
        const wchar_t* origin;
    } cases[] = {
        {L"http://evil.example\\@127.0.0.1/", L"http://evil.example"},
        {L"http://127.0.0.1\\@evil.example/", kLocalPageOrigin},
        {L"http://a@b@evil.example/x", L"http://evil.example"},
        {L"http://127.0.0.1@evil.example/", L"http://evil.example"},
        {L"http://evil.example?@127.0.0.1/", L"http://evil.example"},
        {L"http://evil.example#@127.0.0.1/", L"http://evil.example"},
        {L"HTTP://EVIL.example:80/", L"http://evil.example"},
        {L"https://h:8443/x", L"https://h:8443"},
        {L"http://[::1]:81/x", L"http://[::1]:81"},
        {L"http://127.0.0.1:80/", kLocalPageOrigin},
        {L"http://127.0.0.1:8080/", L"http://127.0.0.1:8080"},
        {L"http://127.0.0.1.evil.example/", L"http://127.0.0.1.evil.example"},
        {L"http://%31%32%37.0.0.1/", L"http://%31%32%37.0.0.1"},
        {L"http://127.1/", L"http://127.1"},
        {L"http:127.0.0.1/", L"http:"},
        {L"about:blank", L""},
    };
    for (const auto& one : cases) EXPECT_EQ(PageOriginOf(one.address), one.origin) << one.address;
}

} // namespace
