// The few functions of the synthesis, written with additions and multiplications only, so
// that the same recipe gives the same samples on every machine and with every C library.
#pragma once
#include <cstdint>

inline constexpr double kPi = 3.14159265358979323846;

double SynthSine(double radians);
double SynthExp(double x);

// A small deterministic noise source (xorshift), answering values in [-1, 1).
struct NoiseSource {
    uint32_t state;
    double Next();
};
