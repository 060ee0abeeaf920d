#include "tools/song_compiler/synthesis_math.h"

#include <cmath>

double SynthSine(double radians)
{
    // Brought into -pi..pi, where the series up to x^23 is exact far below 8-bit steps.
    double x = radians - 2 * kPi * std::floor(radians / (2 * kPi) + 0.5);
    double square = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 11; ++n) {
        term *= -square / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double SynthExp(double x)
{
    // exp(x) = exp(x / 2^k)^(2^k), with the small argument's series.
    int halvings = 0;
    while (x > 0.5 || x < -0.5) {
        x /= 2;
        ++halvings;
    }
    double term = 1;
    double sum = 1;
    for (int n = 1; n <= 14; ++n) {
        term *= x / n;
        sum += term;
    }
    for (; halvings > 0; --halvings)
        sum *= sum;
    return sum;
}

double NoiseSource::Next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
}
