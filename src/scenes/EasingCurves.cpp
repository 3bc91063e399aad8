#include "scenes/EasingCurves.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double c1 = 1.70158;
constexpr double c2 = c1 * 1.525;
constexpr double c3 = c1 + 1;
constexpr double c4 = (2 * kPi) / 3;
constexpr double c5 = (2 * kPi) / 4.5;

double Power(double x, int n)
{
    double result = 1;
    for (int i = 0; i < n; ++i) result *= x;
    return result;
}

// The in, out and in-out forms of x^n.
template <int N> double EaseIn(double x) { return Power(x, N); }
template <int N> double EaseOut(double x) { return 1 - Power(1 - x, N); }
template <int N> double EaseInOut(double x)
{
    return x < 0.5 ? Power(2.0, N - 1) * Power(x, N) : 1 - Power(2 - 2 * x, N) / 2;
}

double EaseInSine(double x) { return 1 - std::cos(x * kPi / 2); }
double EaseOutSine(double x) { return std::sin(x * kPi / 2); }
double EaseInOutSine(double x) { return -(std::cos(kPi * x) - 1) / 2; }

// The exact comparisons below are intended: only the end points themselves are special.
double EaseInExpo(double x) { return x == 0 ? 0 : std::pow(2.0, 10 * x - 10); }
double EaseOutExpo(double x) { return x == 1 ? 1 : 1 - std::pow(2.0, -10 * x); }
double EaseInOutExpo(double x)
{
    if (x == 0) return 0;
    if (x == 1) return 1;
    return x < 0.5 ? std::pow(2.0, 20 * x - 10) / 2 : (2 - std::pow(2.0, 10 - 20 * x)) / 2;
}

double EaseInCirc(double x) { return 1 - std::sqrt(1 - x * x); }
double EaseOutCirc(double x) { return std::sqrt(1 - (x - 1) * (x - 1)); }
double EaseInOutCirc(double x)
{
    return x < 0.5 ? (1 - std::sqrt(1 - (2 * x) * (2 * x))) / 2 : (std::sqrt(1 - (2 - 2 * x) * (2 - 2 * x)) + 1) / 2;
}

double EaseInBack(double x) { return c3 * x * x * x - c1 * x * x; }
double EaseOutBack(double x) { return 1 + c3 * Power(x - 1, 3) + c1 * Power(x - 1, 2); }
double EaseInOutBack(double x)
{
    return x < 0.5 ? (2 * x) * (2 * x) * ((c2 + 1) * 2 * x - c2) / 2
                   : ((2 * x - 2) * (2 * x - 2) * ((c2 + 1) * (2 * x - 2) + c2) + 2) / 2;
}

double EaseInElastic(double x)
{
    if (x == 0) return 0;
    if (x == 1) return 1;
    return -std::pow(2.0, 10 * x - 10) * std::sin((10 * x - 10.75) * c4);
}
double EaseOutElastic(double x)
{
    if (x == 0) return 0;
    if (x == 1) return 1;
    return std::pow(2.0, -10 * x) * std::sin((10 * x - 0.75) * c4) + 1;
}
double EaseInOutElastic(double x)
{
    if (x == 0) return 0;
    if (x == 1) return 1;
    return x < 0.5 ? -(std::pow(2.0, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                   : std::pow(2.0, 10 - 20 * x) * std::sin((20 * x - 11.125) * c5) / 2 + 1;
}

double EaseOutBounce(double x)
{
    constexpr double n = 7.5625, d = 2.75;
    if (x < 1 / d) return n * x * x;
    if (x < 2 / d) return n * (x - 1.5 / d) * (x - 1.5 / d) + 0.75;
    if (x < 2.5 / d) return n * (x - 2.25 / d) * (x - 2.25 / d) + 0.9375;
    return n * (x - 2.625 / d) * (x - 2.625 / d) + 0.984375;
}
double EaseInBounce(double x) { return 1 - EaseOutBounce(1 - x); }
double EaseInOutBounce(double x)
{
    return x < 0.5 ? (1 - EaseOutBounce(1 - 2 * x)) / 2 : (1 + EaseOutBounce(2 * x - 1)) / 2;
}

} // namespace

void BuildEasingMap(EasingMap& map)
{
    map = {
        {"easeInQuad", EaseIn<2>},        {"easeOutQuad", EaseOut<2>},        {"easeInOutQuad", EaseInOut<2>},
        {"easeInCubic", EaseIn<3>},       {"easeOutCubic", EaseOut<3>},       {"easeInOutCubic", EaseInOut<3>},
        {"easeInQuart", EaseIn<4>},       {"easeOutQuart", EaseOut<4>},       {"easeInOutQuart", EaseInOut<4>},
        {"easeInQuint", EaseIn<5>},       {"easeOutQuint", EaseOut<5>},       {"easeInOutQuint", EaseInOut<5>},
        {"easeInSine", EaseInSine},       {"easeOutSine", EaseOutSine},       {"easeInOutSine", EaseInOutSine},
        {"easeInExpo", EaseInExpo},       {"easeOutExpo", EaseOutExpo},       {"easeInOutExpo", EaseInOutExpo},
        {"easeInCirc", EaseInCirc},       {"easeOutCirc", EaseOutCirc},       {"easeInOutCirc", EaseInOutCirc},
        {"easeInBack", EaseInBack},       {"easeOutBack", EaseOutBack},       {"easeInOutBack", EaseInOutBack},
        {"easeInElastic", EaseInElastic}, {"easeOutElastic", EaseOutElastic}, {"easeInOutElastic", EaseInOutElastic},
        {"easeInBounce", EaseInBounce},   {"easeOutBounce", EaseOutBounce},   {"easeInOutBounce", EaseInOutBounce},
    };
}

const EasingMap& GetEasingMap()
{
    static const EasingMap map = [] {
        EasingMap built;
        BuildEasingMap(built);
        return built;
    }();
    return map;
}

EasingCurve FindEasingCurve(const char* name)
{
    if (!name || !*name) return nullptr;
    const EasingMap& map = GetEasingMap();
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}
