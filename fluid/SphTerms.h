// The SPH rule of the force passes, with no walk or schedule around it: the kernels' constants,
// the particle being summed for, and its density and force terms one neighbour at a time.
//
// Density uses the poly6 kernel, the pressure force the spiky kernel's gradient and the
// viscosity force the viscosity kernel's Laplacian; gravity is added last. Every term is formed
// and added in the order written here: the two arithmetic builds and the vector walk all give
// these bits, so the sums are rounded as in a plain one-at-a-time walk.
#pragma once

#include <cmath>
#include <cstdint>

#include "fluid/ForceWorkspace.h"
#include "math/CRandom.h"
#include "math/Precision.h"

namespace sph {

constexpr float kPoly6Numerator = 315.0f;
constexpr float kSixtyFourPi = 201.06194f;
constexpr float kPi = 3.1415927f;
constexpr float kSpikyGradientFactor = -45.0f;
constexpr float kViscosityLaplacianFactor = 45.0f;
constexpr float kGravityY = -9.82f;

struct Kernel {
    float h;
    float hSq;
    float density;    // poly6 coefficient
    float pressure;   // spiky gradient coefficient
    float viscosity;  // viscosity Laplacian coefficient
};

// The coefficients for support radius h.
inline Kernel kernelFor(float h) {
    Kernel kernel{h, h * h, kPoly6Numerator / (powRounded(h, 9.0) * kSixtyFourPi), 0.0f, 0.0f};
    const float c = 1.0f / (powRounded(h, 6.0) * kPi);
    kernel.pressure = c * kSpikyGradientFactor;
    kernel.viscosity = c * kViscosityLaplacianFactor;
    return kernel;
}

// The particle being summed for, as the walks need it.
struct Subject {
    std::uint32_t slot;
    float x, y, z;
    float vx, vy, vz;
    float mass;
    float pressureTerm;  // p_i / rho_i^2
};

inline Subject subjectAt(const ForceWorkspace& work, std::uint32_t slot) {
    return Subject{slot,          work.x[slot],  work.y[slot],    work.z[slot], work.vx[slot],
                   work.vy[slot], work.vz[slot], work.mass[slot], 0.0f};
}

// One neighbour's density term, from its squared distance; zero at or beyond h.
inline float addDensityTerm(float sum, float distanceSq, const Subject& s, const Kernel& kernel) {
    const float q = kernel.hSq - distanceSq;
    if (q > 0.0f)
        sum = (((q * q) * q) * kernel.density) * s.mass + sum;
    return sum;
}

// Density from the listed neighbours: the poly6 term of every one strictly inside h.
inline float densitySum(const ForceWorkspace& work, const std::uint32_t* list, std::uint32_t length,
                        const Subject& s, const Kernel& kernel) {
    float sum = 0.0f;
    for (std::uint32_t e = 0; e < length; ++e) {
        const std::uint32_t j = list[e];
        const float dx = s.x - work.x[j];
        const float dy = s.y - work.y[j];
        const float dz = s.z - work.z[j];
        sum = addDensityTerm(sum, (dx * dx + dy * dy) + dz * dz, s, kernel);
    }
    return sum;
}

// Running sums of the pressure and viscosity terms.
struct ForceSums {
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
};

// Pressure and viscosity sums over the listed neighbours, the subject itself skipped. A
// coincident neighbour (distance not positive) pushes along a random direction drawn from the
// shared generator; with drawJitter false the sums stop there and false is returned, leaving
// the particle to be finished in storage order.
template <bool drawJitter>
bool forceSums(const ForceWorkspace& work, const std::uint32_t* list, std::uint32_t length,
               const Subject& s, const Kernel& kernel, ForceSums& f) {
    for (std::uint32_t e = 0; e < length; ++e) {
        const std::uint32_t j = list[e];
        if (j == s.slot)
            continue;
        const float dx = s.x - work.x[j];
        const float dy = s.y - work.y[j];
        const float dz = s.z - work.z[j];
        const float d = std::sqrt((dx * dx + dy * dy) + dz * dz);
        float gx, gy, gz;
        if (d > 0.0f) {
            const float g = (((kernel.h - d) * (kernel.h - d)) / d) * kernel.pressure;
            gx = g * dx;
            gy = g * dy;
            gz = g * dz;
        } else {
            if (!drawJitter)
                return false;
            const float jx = randomJitter();
            const float jy = randomJitter();
            const float jz = randomJitter();
            gx = kernel.pressure * jx;
            gy = kernel.pressure * jy;
            gz = kernel.pressure * jz;
        }
        const float w = (work.pressureTerm[j] + s.pressureTerm) * work.mass[j];
        f.px = f.px + w * gx;
        f.py = f.py + w * gy;
        f.pz = f.pz + w * gz;
        const float laplacian = kernel.viscosity * (kernel.h - d);
        const float scale = work.invDensity[j];
        const float mj = work.mass[j];
        f.vx = f.vx + (((work.vx[j] - s.vx) * scale) * mj) * laplacian;
        f.vy = f.vy + (((work.vy[j] - s.vy) * scale) * mj) * laplacian;
        f.vz = f.vz + (((work.vz[j] - s.vz) * scale) * mj) * laplacian;
    }
    return true;
}

// force = (-rho) P + mu V + rho g, added as whole vectors.
inline void storeForce(ForceWorkspace& work, std::uint32_t slot, const ForceSums& f,
                       float viscosity) {
    const float rho = work.density[slot];
    const float negRho = -rho;
    // rho * 0 is the x and z of rho * gravity: kept, it turns a -0 sum into +0 and carries a NaN
    // or infinite density into the force exactly as the whole-vector formula does.
    work.forceX[slot] = (negRho * f.px + viscosity * f.vx) + rho * 0.0f;
    work.forceY[slot] = (negRho * f.py + viscosity * f.vy) + rho * kGravityY;
    work.forceZ[slot] = (negRho * f.pz + viscosity * f.vz) + rho * 0.0f;
}

}  // namespace sph
