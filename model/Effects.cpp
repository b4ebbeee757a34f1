// The effects model: closed-form scaling laws of the yield W (kilotons),
// with the windspeed entering only through the wind factor of the fallout
// contours.
//
// Precision: every law is evaluated in double. The fitted constants are held
// either in single precision (written as float literals, then widened) or in
// double, each as the fit was published; mixing them up moves the printed
// digits. A power x^y is exp(y * ln x) with the exponent as held, and every
// figure is stored in single precision.
#include "model/Effects.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace kestravo {

namespace {

// Evaluates the laws and keeps the first fault met.
class Evaluator {
public:
    // x^y as exp(y * ln x), for x > 0.
    double power(double x, double y) {
        if (!(x > 0.0)) note(EffectsFault::IllegalFunctionCall);
        return std::exp(y * std::log(x));
    }

    // The figure as stored: the nearest single-precision value. A value beyond
    // the single range is stored as an infinity and noted as an overflow.
    float store(double x) {
        if (std::isnan(x) || std::fabs(x) > double(FLT_MAX)) {
            note(EffectsFault::Overflow);
            if (std::isnan(x)) return NAN;
            return x > 0 ? INFINITY : -INFINITY;
        }
        const float stored = float(x);
        if (std::isinf(stored)) note(EffectsFault::Overflow);  // rounded up past the largest float
        return stored;
    }

    EffectsFault fault() const { return fault_; }

private:
    void note(EffectsFault fault) {
        if (fault_ == EffectsFault::None) fault_ = fault;
    }

    EffectsFault fault_ = EffectsFault::None;
};

// One third as held in single precision, the exponent of the cube-root laws.
constexpr float kOneThird = 1.0f / 3.0f;  // 0.333333343267440796

// The idealized dose-rate contours: downwind a * W^0.45, width b * W^p and
// ground-zero width c * W^q, all single constants.
struct ContourLaw {
    float a, b, p, c, q;
};
constexpr ContourLaw kContourLaws[kContourCount] = {
    {0.95f, 0.0076f, 0.86f, 0.026f, 0.58f},  // 3000 R/HR
    {1.8f, 0.036f, 0.76f, 0.06f, 0.57f},     // 1000 R/HR
    {4.5f, 0.13f, 0.66f, 0.2f, 0.48f},       // 300 R/HR
    {8.9f, 0.38f, 0.6f, 0.39f, 0.42f},       // 100 R/HR
    {16.0f, 0.76f, 0.56f, 0.53f, 0.41f},     // 30 R/HR
    {24.0f, 1.4f, 0.53f, 0.68f, 0.41f},      // 10 R/HR
    {30.0f, 2.2f, 0.5f, 0.89f, 0.41f},       // 3 R/HR
    {40.0f, 3.3f, 0.48f, 1.5f, 0.41f},       // 1 R/HR
};
constexpr float kDownwindExponent = 0.45f;

double promptDoseLaw(Evaluator& eval, double doseRad, float yieldKt) {
    const double prefactor = 1.16451978683472 - 0.102436013519764 * std::log(doseRad);
    const double exponent = 0.12064716219902 * eval.power(doseRad, 0.053974319249392);
    return prefactor * eval.power(yieldKt, exponent);
}

// Widening of the fallout pattern with the windspeed: slope 1/60 up to
// 15 mph, 1/30 above; 1 at 15 mph.
float windFactorOf(Evaluator& eval, float windMph) {
    const double v = windMph;
    const double slope = windMph <= 15.0f ? double(60.0f) : double(30.0f);
    return eval.store((v - double(15.0f)) / slope + double(1.0f));
}

void fillDisplayYield(const Scenario& scenario, EffectsResult& result) {
    // Megatons are the yield divided by 1000 in double and then stored; that
    // equals the correctly rounded single-precision quotient (1000 -> 1,
    // 150000 -> 150 exactly).
    if (scenario.yieldKt < 1000.0f) {
        result.yieldUnitText = " KILOTONS";
        result.displayYield = scenario.yieldKt;
    } else {
        result.yieldUnitText = " MEGATONS";
        result.displayYield = float(double(scenario.yieldKt) / double(1000.0f));
    }
}

void fillContours(Evaluator& eval, double w, EffectsResult& result) {
    const double factor = result.windFactor;
    const double downwindPower = eval.power(w, kDownwindExponent);
    for (int i = 0; i < kContourCount; ++i) {
        const ContourLaw& law = kContourLaws[i];
        FalloutContour& contour = result.falloutContours[std::size_t(i)];
        contour.downwindMiles = eval.store(double(law.a) * downwindPower * factor);
        contour.widthMiles = eval.store(double(law.b) * eval.power(w, law.p) * factor);
        contour.gzWidthMiles = eval.store(double(law.c) * eval.power(w, law.q) * factor);
    }
}

void fillFireballFigures(Evaluator& eval, double w, EffectsResult& result) {
    const double cubeRoot = eval.power(w, kOneThird);
    result.fireballRadiusFt = eval.store(double(150.0f) * cubeRoot);
    result.casualtyRadiusMiles = eval.store(1308.115356445312 * eval.power(w, 0.4059277181243897) / 1610.0);
    result.noLocalFalloutHeightFt = eval.store(double(180.0f) * cubeRoot);
    result.breakawayRadiusAirFt = eval.store(double(90.0f) * cubeRoot);
    result.breakawayRadiusSurfaceFt = eval.store(double(145.0f) * cubeRoot);
}

void fillBlastAndThermal(Evaluator& eval, double w, EffectsResult& result) {
    result.onePsiMiles = eval.store(1.4020357 * eval.power(w, 0.5134242f));
    result.windAtOneMileMph = eval.store(double(47.52f) * eval.power(w, 0.4734f));
    result.secondDegreeBurnMiles = eval.store(double(0.5895426f) * eval.power(w, 0.3908723f));
}

void fillPromptDoses(Evaluator& eval, float yieldKt, EffectsResult& result) {
    for (int k = 0; k < kPromptDoseLevels; ++k)
        result.promptDoseMiles[std::size_t(k)] = eval.store(promptDoseLaw(eval, kPromptDoseRad[k], yieldKt));
}

void fillCloud(Evaluator& eval, double w, EffectsResult& result) {
    result.cloudTopFt = eval.store(14378.8379 * eval.power(w, 0.224791f));
    result.cloudBottomFt = eval.store(double(8226.051f) * eval.power(w, 0.23547f));
    result.cloudRadiusFt = eval.store(double(5121.6f) * eval.power(w, 0.42f));
}

EffectsResult evaluate(const Scenario& scenario, Evaluator& eval) {
    EffectsResult result;
    const double w = scenario.yieldKt;
    fillDisplayYield(scenario, result);
    result.windFactor = windFactorOf(eval, scenario.windMph);
    fillContours(eval, w, result);
    fillFireballFigures(eval, w, result);
    fillBlastAndThermal(eval, w, result);
    fillPromptDoses(eval, scenario.yieldKt, result);
    fillCloud(eval, w, result);
    return result;
}

}  // namespace

EffectsResult effectsOf(const Scenario& scenario) { return evaluateEffects(scenario).result; }

EffectsOutcome evaluateEffects(const Scenario& scenario) {
    Evaluator eval;
    EffectsResult result = evaluate(scenario, eval);
    return {std::move(result), eval.fault()};
}

CraterFigures craterFigures(float yieldKt) {
    const double c = std::exp(double(kOneThird) * std::log(double(yieldKt)));
    const auto feet = [c](float coefficient) { return wholeNumber(double(coefficient) * c); };
    return {feet(100.0f), feet(22.0f), feet(400.0f)};
}

const char* faultMessage(EffectsFault fault) {
    switch (fault) {
    case EffectsFault::IllegalFunctionCall:
        return "Illegal function call";
    case EffectsFault::Overflow:
        return "Overflow";
    case EffectsFault::None:
        break;
    }
    return "";
}

float wholeNumber(double value) { return float(std::floor(value + 0.5)); }

}  // namespace kestravo
