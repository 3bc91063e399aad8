#include "common/Test.h"

#include "model/SourceGrantXml.h"

// The grant attribute goes wherever it stands and however it is quoted; text
// that only looks like it stays.
TEST(SourceGrantXml, GrantsAreTakenOutOfJoinedCopies)
{
    const struct {
        const wchar_t* text;
        const wchar_t* without;
    } cases[] = {
        {L"<item a=\"1\" DllGrant=\"g\" b=\"2\"/>", L"<item a=\"1\" b=\"2\"/>"},
        {L"<item DllGrant='g'/><item dllgrant = \"g\">x</item>", L"<item/><item>x</item>"},
        {L"note <item\n\tDllGrant=\"g\"/>", L"note <item/>"},
        {L"<item xDllGrant=\"g\" DllGrantText=\"g\"/>", L"<item xDllGrant=\"g\" DllGrantText=\"g\"/>"},
        {L"<item DllGrant=\"unterminated", L"<item"},
        {L"DllGrant=\"g\"", L"DllGrant=\"g\""},  // no element to belong to
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutDllGrants(c.text), CString(c.without)) << c.text;
}
