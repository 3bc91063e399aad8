#include "scenes/CorvixMavrenEventHandlers.h"

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "scenes/PageEvents.h"
#include "scenes/TestSubscriber.h"

namespace {

class CHandlers : public CCorvixMavrenEventHandlers {};

using EventHandlers = StandinTest;

ComPtr<CTestSubscriber> NewSubscriber(bool withPage = true) { return ComPtr<CTestSubscriber>(new CTestSubscriber(withPage)); }


TEST_F(EventHandlers, DeliversOncePerCookieInSubscriptionOrder)
{
    CHandlers handlers;
    auto page = NewSubscriber();
    ASSERT_TRUE(page->m_page);
    EXPECT_EQ(handlers.AddEventHandler(page, BStr(L"top"), L""), S_OK);
    EXPECT_EQ(handlers.AddEventHandler(page, BStr(L"panel"), L""), S_OK);
    // The same pair again moves to the end instead of adding a second entry.
    EXPECT_EQ(handlers.AddEventHandler(page, BStr(L"top"), L""), S_OK);

    handlers.FireEvent(L"OnEvent('x');", L"");
    EXPECT_EQ(Deliveries(page), (std::vector<CString>{L"ExecuteScriptInFrame(OnEvent('x');, panel)",
                                                      L"ExecuteScriptInFrame(OnEvent('x');, top)"}));
    EXPECT_EQ(handlers.AddEventHandler(nullptr, BStr(L"top"), L""), E_POINTER);
}

TEST_F(EventHandlers, NamesAreSplitAtEveryComma)
{
    struct Case {
        const wchar_t* names;
        std::vector<const wchar_t*> subscribed, notSubscribed;
    } cases[] = {
        {L"a,,b", {L"a", L"", L"b"}, {L"c", L"a,,b"}},
        {L"", {L""}, {L"a"}},
        {L"a,", {L"a", L""}, {L"b"}},
    };
    for (const Case& c : cases) {
        CHandlers handlers;
        auto page = NewSubscriber();
        handlers.AddEventHandler(page, nullptr, c.names);
        for (const wchar_t* name : c.subscribed) EXPECT_TRUE(handlers.HasEventHandlers(name)) << c.names << " / " << name;
        for (const wchar_t* name : c.notSubscribed) EXPECT_FALSE(handlers.HasEventHandlers(name)) << c.names << " / " << name;
    }
}

TEST_F(EventHandlers, RemovingMatchesTheSubscriberAndTheExactCookie)
{
    CHandlers handlers;
    auto page = NewSubscriber();
    auto other = NewSubscriber();
    handlers.AddEventHandler(page, BStr(L"Frame"), L"a,b");
    handlers.AddEventHandler(other, BStr(L"Frame"), L"a");

    handlers.RemoveEventHandler(page, BStr(L"frame"), L"a,b");  // letter case differs
    handlers.RemoveEventHandler(page, BStr(L"Frame"), L"nothing");
    handlers.FireEvent(L"s", L"b");
    EXPECT_EQ(Deliveries(page).size(), 1u);

    handlers.RemoveEventHandler(page, BStr(L"Frame"), L"b");
    EXPECT_FALSE(handlers.HasEventHandlers(L"b"));
    EXPECT_TRUE(handlers.HasEventHandlers(L"a"));

    handlers.RemoveAllEventHandlers(page);
    handlers.FireEvent(L"t", L"a");
    EXPECT_EQ(Deliveries(page).size(), 1u);
    EXPECT_EQ(Deliveries(other).size(), 1u);
    handlers.RemoveAllEventHandlers(other);
    for (const wchar_t* name : {L"a", L"b", L""}) EXPECT_FALSE(handlers.HasEventHandlers(name));
}

TEST_F(EventHandlers, PagelessAndClosedSubscribersGetNothing)
{
    CHandlers handlers;
    auto pageless = NewSubscriber(false);
    auto closing = NewSubscriber();
    handlers.AddEventHandler(pageless, nullptr, L"");
    handlers.AddEventHandler(closing, nullptr, L"");
    handlers.FireEvent(L"s", L"");  // returns normally without a page to run in
    handlers.FireEvent(L"s", L"no such name");
    EXPECT_EQ(Deliveries(closing).size(), 1u);

    // A closed host stays subscribed until the next has-handlers test drops it.
    closing->m_closed = TRUE;
    pageless->m_closed = TRUE;
    handlers.FireEvent(L"s", L"");
    EXPECT_EQ(Deliveries(closing).size(), 2u);
    EXPECT_FALSE(handlers.HasEventHandlers(L""));
    handlers.FireEvent(L"s", L"");
    EXPECT_EQ(Deliveries(closing).size(), 2u);
}

// Every statement a page can hear is a row of the page-event table. A site at
// 10 hears a row's statement made once for every page only when the row carries
// none of the withheld kinds, and one its producer made for the site's level
// when the row says the producer does; the program's own pages hear them all.
// A statement no row names (an event added without its row) reaches full access only.
TEST_F(EventHandlers, ASiteHearsOnlyTheEventsThatCarryNothingWithheld)
{
    CHandlers handlers;
    auto site = NewSubscriber(), own = NewSubscriber();
    site->m_level = 10;
    handlers.AddEventHandler(site, BStr(L"top"), L"");
    handlers.AddEventHandler(own, BStr(L"top"), L"");
    const auto heard = [](CTestSubscriber* page, const CString& statement) {
        const std::vector<CString> runs = Deliveries(page);
        return !runs.empty() && runs.back().Find(statement) == int(wcslen(L"ExecuteScriptInFrame("));
    };
    for (const PageEventRow& row : PageEventRows()) {
        const wchar_t* name = row.name ? row.name : L"x";
        const CString statement = FormatString(L"%s('%s', 'C:\\\\Users\\\\u\\\\a.flv', 80);", row.function, name);
        SCOPED_TRACE(ToUtf8(statement));
        handlers.FireEvent(statement, L"");
        EXPECT_TRUE(heard(own, statement));
        EXPECT_EQ(heard(site, statement), row.carries == page_data::kNothingWithheld);
        if (!row.textPerLevel) continue;
        const CString withheld = FormatString(L"%s('%s', '');", row.function, name);
        handlers.FireEventForLevels([&](UINT level) { return level >= 255 ? statement : withheld; }, L"");
        EXPECT_TRUE(heard(own, statement));
        EXPECT_TRUE(heard(site, withheld));
    }
    const size_t before = Deliveries(site).size();
    handlers.FireEvent(L"OnSomethingNew('C:\\\\Users\\\\u');", L"");
    EXPECT_TRUE(heard(own, L"OnSomethingNew("));
    EXPECT_EQ(Deliveries(site).size(), before);
    // The withheld kinds are the statements' own: keys, the pointer, a recording's file.
    for (const wchar_t* statement : {L"AppOnKeyPress(80, 0);", L"OnInputHookEvent(512, 0, 0)",
                                     L"AppOnNewFile('C:\\\\a.flv', 0, 1, 'rec');"})
        EXPECT_NE(FindPageEvent(statement)->carries, unsigned(page_data::kNothingWithheld)) << ToUtf8(statement);
}

} // namespace
