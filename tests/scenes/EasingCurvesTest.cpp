#include "common/Test.h"

#include <cmath>

#include "scenes/EasingCurves.h"

namespace {

double Ease(const char* name, double x)
{
    const EasingCurve curve = FindEasingCurve(name);
    EXPECT_NE(curve, nullptr) << name;
    return curve ? curve(x) : -1;
}

TEST(EasingCurves, ThirtyCurvesFromZeroToOne)
{
    const EasingMap& map = GetEasingMap();
    ASSERT_EQ(map.size(), 30u);
    for (const auto& [name, curve] : map) {
        EXPECT_NEAR(curve(0), 0, 1e-9) << name;
        EXPECT_NEAR(curve(1), 1, 1e-9) << name;
    }
}

TEST(EasingCurves, ValuesInsideTheInterval)
{
    struct Case { const char* name; double x, expected; };
    const Case cases[] = {
        {"easeInQuad", 0.5, 0.25},
        {"easeOutQuad", 0.5, 0.75},
        {"easeInOutCubic", 0.25, 0.0625},
        {"easeInOutCubic", 0.75, 0.9375},
        {"easeInOutQuint", 0.25, 16 * 0.25 * 0.25 * 0.25 * 0.25 * 0.25},
        {"easeInOutSine", 0.5, 0.5},
        {"easeInExpo", 0.5, 0.03125},
        {"easeOutBounce", 0.2, 7.5625 * 0.04},
        {"easeOutBounce", 0.5, 7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75},
        {"easeInOutBounce", 0.5, 0.5},
        {"easeInOutCirc", 0.5, 0.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(Ease(c.name, c.x), c.expected, 1e-12) << c.name << " at " << c.x;
}

TEST(EasingCurves, EndPointsAreExactAndBackCurvesOvershoot)
{
    EXPECT_EQ(Ease("easeOutExpo", 1.0), 1.0);                                // not 1 - 2^-10
    EXPECT_NEAR(Ease("easeOutExpo", 0.999999), 1 - std::pow(2.0, -9.99999), 1e-15);
    EXPECT_EQ(Ease("easeInElastic", 0.0), 0.0);
    EXPECT_GT(Ease("easeOutBack", 0.7), 1.0);
    EXPECT_GT(Ease("easeInOutBack", 0.8), 1.0);
    EXPECT_LT(Ease("easeInBack", 0.3), 0.0);
}

TEST(EasingCurves, LookupIsExactAndCaseSensitive)
{
    EXPECT_EQ(FindEasingCurve("easeinquad"), nullptr);
    EXPECT_EQ(FindEasingCurve("linear"), nullptr);
    EXPECT_EQ(FindEasingCurve(""), nullptr);
    EXPECT_EQ(FindEasingCurve(nullptr), nullptr);
}

} // namespace
