#include "ModelTestXml.h"

#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"

CXMLSerializeContext LoadElement(const wchar_t* xml, const wchar_t* root)
{
    CXMLSerializeContext context(1, 0);
    EXPECT_TRUE(context.Load(xml, false)) << xml;
    return context.Child(root);
}

CXMLSerializeContext NewElement(int format, const wchar_t* root)
{
    CXMLSerializeContext context(0, format);
    EXPECT_EQ(context.NewDocument(), S_OK);
    return context.Child(root, CXMLSerializeContext::kElement, true);
}

CString WithoutLayout(const CString& xml)
{
    CString out;
    const int length = xml.GetLength();
    for (int i = 0; i < length; ++i) {
        if (xml[i] == L'>') {
            int next = i + 1;
            while (next < length && iswspace(xml[next])) ++next;
            if (next < length && xml[next] == L'<') {
                out += L'>';
                i = next - 1;
                continue;
            }
        }
        out += xml[i];
    }
    return out.Trim();
}

CString ReadFixture(const wchar_t* name)
{
    const std::string bytes = ReadFileBytes(CString(L"data\\") + name);
    EXPECT_FALSE(bytes.empty()) << "missing fixture";
    return FromUtf8(bytes.c_str(), int(bytes.size()));
}
