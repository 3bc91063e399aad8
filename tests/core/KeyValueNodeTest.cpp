#include "common/Test.h"

#include "core/KeyValueNode.h"

namespace {

CKeyValueNode Leaf(const wchar_t* name, const wchar_t* value)
{
    CKeyValueNode node;
    node.m_name = name;
    node.m_value = value;
    return node;
}

void ExpectSameTree(const CKeyValueNode& a, const CKeyValueNode& b)
{
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_value, b.m_value);
    ASSERT_EQ(a.m_children.size(), b.m_children.size()) << a.m_name.GetString();
    auto child = b.m_children.begin();
    for (const CKeyValueNode& node : a.m_children) ExpectSameTree(node, *child++);
}

TEST(KeyValueNode, ParsesTextsIntoTrees)
{
    CKeyValueNode parsed;
    CString text = L" \r\n a \n= b {c=d ,\r\n e=f{g=h}\n }";
    int position = 0;
    ASSERT_EQ(parsed.Parse(text, position), S_OK);
    EXPECT_EQ(position, text.GetLength());
    EXPECT_EQ(parsed.m_name, L"a");
    EXPECT_EQ(parsed.m_value, L" b ") << "values keep their white space";
    ASSERT_EQ(parsed.m_children.size(), 2u);
    EXPECT_EQ(parsed.m_children.front().m_value, L"d ");
    const CKeyValueNode& e = parsed.m_children.back();
    EXPECT_EQ(e.m_name, L"e");
    ASSERT_EQ(e.m_children.size(), 1u);
    EXPECT_EQ(e.m_children.front().m_value, L"h");

    // A leaf stops at the delimiter that ends its value.
    text = L"x=1,y=2";
    position = 0;
    ASSERT_EQ(parsed.Parse(text, position), S_OK);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(parsed.m_value, L"1");
    position = 4;
    ASSERT_EQ(parsed.Parse(text, position), S_OK);
    EXPECT_EQ(parsed.m_name, L"y");
}

TEST(KeyValueNode, RejectsMalformedTexts)
{
    const wchar_t* texts[] = {
        L"a=b{c=d",       // list not closed
        L"a=b{c=d \r\n",  // ... even with white space after the last child
        L"a{=b",          // delimiter before "="
        L"a,b=c",
        L"a=b{c=d{e=f} x}",
        L"a=b{}",
        L"no equals",
        L"",
    };
    for (const wchar_t* text : texts) {
        CKeyValueNode node;
        int position = 0;
        EXPECT_EQ(node.Parse(text, position), E_INVALIDARG) << text;
    }
    CKeyValueNode node;
    int position = 9;
    EXPECT_EQ(node.Parse(L"a=b", position), E_INVALIDARG) << "position beyond the end";
    position = -1;
    EXPECT_EQ(node.Parse(L"a=b", position), E_INVALIDARG);
}

TEST(KeyValueNode, FormatsAndParsesBackWithEveryEscape)
{
    struct Case { CKeyValueNode tree; const wchar_t* formatted; };
    CKeyValueNode nested = Leaf(L"a", L"b");
    nested.m_children.push_back(Leaf(L"c", L"d"));
    nested.m_children.push_back(Leaf(L"e", L"f"));
    nested.m_children.back().m_children.push_back(Leaf(L"g", L""));
    CKeyValueNode escaped = Leaf(L"n=a{m}e,&", L"v&eq;={},&amp;");
    escaped.m_children.push_back(Leaf(L"x", L" spaced value "));
    escaped.m_children.push_back(Leaf(L"x", L"&sep;"));
    const Case cases[] = {
        {Leaf(L"a", L"b"), L"a=b"},
        {Leaf(L"a", L""), L"a="},
        {nested, L"a=b{c=d,e=f{g=}}"},
        {escaped, L"n&eq;a&ba;m&ea;e&sep;&amp;=v&amp;eq;&eq;&ba;&ea;&sep;&amp;amp;{x= spaced value ,x=&amp;sep;}"},
    };
    for (const Case& c : cases) {
        CString text;
        ASSERT_EQ(c.tree.Format(text), S_OK);
        EXPECT_EQ(text, c.formatted);
        CKeyValueNode back;
        int position = 0;
        ASSERT_EQ(back.Parse(text, position), S_OK) << text.GetString();
        ExpectSameTree(back, c.tree);
    }
    EXPECT_EQ(KeyValueUnescape(L"&amp;eq;&eq;"), L"&eq;=");
}

TEST(KeyValueNode, LooksUpAndCreatesByPath)
{
    CKeyValueNode root;
    int position = 0;
    ASSERT_EQ(root.Parse(L"r={x=1,x=12abc{y=7},z=none}", position), S_OK);
    EXPECT_EQ(root.FindChild(nullptr), &root);
    CString value;
    EXPECT_TRUE(root.GetValue(L"x 1\\y", value, L"dflt"));
    EXPECT_EQ(value, L"7");
    EXPECT_FALSE(root.GetValue(L"x 2", value, L"dflt"));
    EXPECT_EQ(value, L"dflt");
    int number = -5;
    EXPECT_TRUE(root.GetInt(L"x 1", number));
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(root.GetInt(L"z", number));
    EXPECT_EQ(number, 0);
    number = -5;
    EXPECT_FALSE(root.GetInt(L"missing", number));
    EXPECT_EQ(number, -5);
    EXPECT_EQ(root.FindChild(L"x -1"), nullptr);

    EXPECT_TRUE(root.SetInt(L"x 1\\y", -3));
    EXPECT_TRUE(root.SetValue(L"w 2\\deep", L"v"));  // appends three children named w
    EXPECT_FALSE(root.SetValue(L"x -1", L"v"));
    CString text;
    root.Format(text);
    EXPECT_EQ(text, L"r={x=1,x=12abc{y=-3},z=none,w=,w=,w={deep=v}}");
}

// "n=v{" 'levels' times, a leaf, and the closing braces.
CString NestedText(int levels)
{
    CString text;
    for (int level = 0; level < levels; ++level) text += L"n=v{";
    text += L"n=v";
    for (int level = 0; level < levels; ++level) text += L"}";
    return text;
}

int Depth(const CKeyValueNode& node)
{
    int depth = 0;
    for (const CKeyValueNode* at = &node; !at->m_children.empty(); at = &at->m_children.front()) ++depth;
    return depth;
}

TEST(KeyValueNode, NestingDeeperThanTheLimitIsRefusedWithNothingBuilt)
{
    struct Case { int levels; HRESULT result; int depth; };
    const Case cases[] = {
        {kKeyValueMaxDepth, S_OK, kKeyValueMaxDepth},
        {kKeyValueMaxDepth + 1, E_INVALIDARG, 0},
        {20000, E_INVALIDARG, 0},  // would have overflowed the stack
    };
    for (const Case& c : cases) {
        const CString text = NestedText(c.levels);
        CKeyValueNode node;
        node.m_name = L"before";
        int position = 0;
        EXPECT_EQ(node.Parse(text, position), c.result) << c.levels;
        EXPECT_EQ(Depth(node), c.depth) << c.levels;
        if (FAILED(c.result)) EXPECT_TRUE(node.m_name.IsEmpty()) << c.levels;
        else EXPECT_EQ(position, text.GetLength());
    }
    // Siblings do not add depth.
    CString wide = L"r=v{";
    for (int i = 0; i < 1000; ++i) wide += L"a=b{c=d},";
    wide += L"z=y}";
    CKeyValueNode node;
    int position = 0;
    ASSERT_EQ(node.Parse(wide, position), S_OK);
    EXPECT_EQ(node.m_children.size(), 1001u);
}

} // namespace
