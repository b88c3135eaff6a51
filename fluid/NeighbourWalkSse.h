// The vector build's neighbour walks (SSE2). The filter tests four candidates at once and packs
// the ones within reach into the list without a branch per candidate; pass 2 forms the terms of
// four listed neighbours at once. Only the additions to the running sums go one at a time, in
// list order, so every sum is rounded as in the scalar build's one-at-a-time walk.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "fluid/ForceWorkspace.h"
#include "fluid/Neighbourhood.h"
#include "fluid/SphTerms.h"
#include "math/Vec4.h"

static_assert(kVectorBuild, "the SSE2 walks belong to the vector build");

namespace sse_walk {

// SSE2 has no instruction that packs the selected lanes of a register together, so this table
// does it: for each 4-bit mask of candidates within reach, the lanes to keep moved to the front,
// and how many there are. The filter stores all four slot numbers and advances by the count,
// without a branch per candidate (hence the 4 spare entries at the end of every list).
struct LanePack {
    alignas(16) std::int32_t offset[16][4];
    std::uint32_t count[16];
    constexpr LanePack() : offset{}, count{} {
        for (int bits = 0; bits < 16; ++bits) {
            int n = 0;
            for (int lane = 0; lane < 4; ++lane)
                if (bits & (1 << lane))
                    offset[bits][n++] = lane;
            count[bits] = static_cast<std::uint32_t>(n);
        }
    }
};
inline constexpr LanePack kLanePack;

// Fills the four entries after a list with the subject's own slot, so that the force walk may
// load a whole group of four past the end without reading outside the arrays.
inline void padList(std::uint32_t* list, std::uint32_t length, std::uint32_t self) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list + length),
                     _mm_set1_epi32(static_cast<int>(self)));
}

// Removes the subject's own slot from a list (the vector build's force walk takes only the
// others) and pads it; returns the new length.
inline std::uint32_t withoutSelf(std::uint32_t* list, std::uint32_t length, std::uint32_t self) {
    std::uint32_t kept = 0;
    for (std::uint32_t e = 0; e < length; ++e) {
        const std::uint32_t slot = list[e];
        list[kept] = slot;
        kept += slot != self;
    }
    padList(list, kept, self);
    return kept;
}

// The candidates of one neighbourhood copied into one run in walk order, shared by the particles
// of a cell: the density walk then goes through them four at a time without stopping at the
// ends of rows. Ends padded to a whole group of four.
struct Candidates {
    float* x;
    float* y;
    float* z;
    float* distanceSq;  // each candidate's squared distance from the subject being summed
    std::uint32_t* slot;
    std::uint32_t count;
};

inline Candidates candidatesOf(ForceWorkspace& work, unsigned part, std::uint32_t count) {
    return Candidates{work.candidateX[part],    work.candidateY[part],
                      work.candidateZ[part],    work.candidateDistanceSq[part],
                      work.candidateSlot[part], count};
}

// Rows are short (a dozen particles), so they are copied four at a time inline rather than
// through memcpy; a copy may run up to three entries past a row's end, which the next row or the
// padding overwrites (the slot arrays have room past the last particle for the reads).
inline void gatherCandidates(const ForceWorkspace& work, const Neighbourhood& n, Candidates& c) {
    const __m128i laneIndex = _mm_setr_epi32(0, 1, 2, 3);
    std::uint32_t k = 0;
    for (int row = 0; row < n.rows; ++row) {
        const std::uint32_t begin = n.begin[row];
        const std::uint32_t length = n.end[row] - begin;
        for (std::uint32_t e = 0; e < length; e += 4) {
            _mm_storeu_ps(c.x + k + e, _mm_loadu_ps(work.x + begin + e));
            _mm_storeu_ps(c.y + k + e, _mm_loadu_ps(work.y + begin + e));
            _mm_storeu_ps(c.z + k + e, _mm_loadu_ps(work.z + begin + e));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(c.slot + k + e),
                             _mm_add_epi32(_mm_set1_epi32(static_cast<int>(begin + e)), laneIndex));
        }
        k += length;
    }
    c.count = k;
    for (; k % 4 != 0; ++k) {
        c.x[k] = c.y[k] = c.z[k] = 0.0f;
        c.slot[k] = c.slot[0];
    }
}

// The lanes of a last group of four that hold candidates, by how many do.
inline constexpr int kLanesLeft[4] = {0x0, 0x1, 0x3, 0x7};

// The filter of withinReach over a cell's candidates, four at a time, keeping each candidate's
// squared distance; then the density sum over the listed ones in walk order, each term formed
// from that same squared distance exactly as one at a time. Returns the length of the
// neighbour list (slots, the subject left out) written to out.
inline std::uint32_t densityWalk(const Candidates& c, const sph::Subject& s,
                                 const sph::Kernel& kernel, std::uint32_t* out, float& density) {
    const __m128 xi = _mm_set1_ps(s.x), yi = _mm_set1_ps(s.y), zi = _mm_set1_ps(s.z),
                 reach = _mm_set1_ps(kernel.hSq);
    const float* __restrict cx = c.x;
    const float* __restrict cy = c.y;
    const float* __restrict cz = c.z;
    float* __restrict distances = c.distanceSq;
    std::uint32_t* __restrict list = out;
    std::uint32_t count = 0;
    // Tests candidates j..j+3, of which only the lanes in `lanes` exist.
    const auto group = [&](std::uint32_t j, int lanes) {
        const __m128 dx = _mm_sub_ps(xi, _mm_load_ps(cx + j));
        const __m128 dy = _mm_sub_ps(yi, _mm_load_ps(cy + j));
        const __m128 dz = _mm_sub_ps(zi, _mm_load_ps(cz + j));
        const __m128 rSq =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        _mm_store_ps(distances + j, rSq);
        const int bits = _mm_movemask_ps(_mm_cmpngt_ps(rSq, reach)) & lanes;
        const __m128i packed =
            _mm_add_epi32(_mm_set1_epi32(static_cast<int>(j)),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(kLanePack.offset[bits])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(list + count), packed);
        count += kLanePack.count[bits];
    };
    std::uint32_t j = 0;
    for (; j + 4 <= c.count; j += 4)
        group(j, 0xF);
    if (j < c.count)
        group(j, kLanesLeft[c.count - j]);
    // The sum in list order; the list turns from candidates into slots, the subject left out.
    float sum = 0.0f;
    std::uint32_t kept = 0;
    for (std::uint32_t e = 0; e < count; ++e) {
        const std::uint32_t k = list[e];
        sum = sph::addDensityTerm(sum, distances[k], s, kernel);
        const std::uint32_t slot = c.slot[k];
        list[kept] = slot;
        kept += slot != s.slot;
    }
    padList(out, kept, s.slot);
    density = sum;
    return kept;
}

// Four floats from scattered slots into one register, lane k from slot idx[k].
inline __m128 gatherLanes(const float* field, const std::uint32_t* idx) {
    const __m128 a = _mm_unpacklo_ps(_mm_load_ss(field + idx[0]), _mm_load_ss(field + idx[1]));
    const __m128 b = _mm_unpacklo_ps(_mm_load_ss(field + idx[2]), _mm_load_ss(field + idx[3]));
    return _mm_movelh_ps(a, b);
}

// forceSums<false> four listed neighbours at a time. The terms of a group of four are formed
// in the lanes of one register per quantity, with the same operations in the same order as the
// one-at-a-time walk; they are then turned into one (x, y, z) vector per neighbour and added to
// the running sums one neighbour after the other in list order, so every sum is rounded exactly
// as in that walk. The list holds the other particles only (the subject is left out when it is
// made); lanes past its end are left out of the sums. With uniformMass every neighbour's mass is
// the subject's, so it is not gathered. Returns false, with the sums unfinished, when the list
// holds a coincident neighbour.
template <bool uniformMass>
inline bool forceSumsWide(const ForceWorkspace& work, const std::uint32_t* list,
                          std::uint32_t length, const sph::Subject& s, const sph::Kernel& kernel,
                          sph::ForceSums& f) {
    const __m128 xi = _mm_set1_ps(s.x), yi = _mm_set1_ps(s.y), zi = _mm_set1_ps(s.z);
    const __m128 vxi = _mm_set1_ps(s.vx), vyi = _mm_set1_ps(s.vy), vzi = _mm_set1_ps(s.vz);
    const __m128 h = _mm_set1_ps(kernel.h), pressureCoefficient = _mm_set1_ps(kernel.pressure),
                 viscosityCoefficient = _mm_set1_ps(kernel.viscosity),
                 subjectTerm = _mm_set1_ps(s.pressureTerm), zero = _mm_setzero_ps();
    const __m128 sharedMass = _mm_set1_ps(s.mass);
    __m128 pressureSum = zero, viscositySum = zero;
    for (std::uint32_t e = 0; e < length; e += 4) {
        const std::uint32_t* idx = list + e;
        __m128 x = _mm_load_ps(work.positionRecord + 4 * idx[0]);
        __m128 y = _mm_load_ps(work.positionRecord + 4 * idx[1]);
        __m128 z = _mm_load_ps(work.positionRecord + 4 * idx[2]);
        __m128 pressureTerm = _mm_load_ps(work.positionRecord + 4 * idx[3]);
        _MM_TRANSPOSE4_PS(x, y, z, pressureTerm);
        __m128 vx = _mm_load_ps(work.velocityRecord + 4 * idx[0]);
        __m128 vy = _mm_load_ps(work.velocityRecord + 4 * idx[1]);
        __m128 vz = _mm_load_ps(work.velocityRecord + 4 * idx[2]);
        __m128 invDensity = _mm_load_ps(work.velocityRecord + 4 * idx[3]);
        _MM_TRANSPOSE4_PS(vx, vy, vz, invDensity);
        const __m128 mass = uniformMass ? sharedMass : gatherLanes(work.mass, idx);

        const __m128 dx = _mm_sub_ps(xi, x);
        const __m128 dy = _mm_sub_ps(yi, y);
        const __m128 dz = _mm_sub_ps(zi, z);
        const __m128 d = _mm_sqrt_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
        const __m128 reachLeft = _mm_sub_ps(h, d);
        const __m128 g =
            _mm_mul_ps(_mm_div_ps(_mm_mul_ps(reachLeft, reachLeft), d), pressureCoefficient);
        const __m128 w = _mm_mul_ps(_mm_add_ps(pressureTerm, subjectTerm), mass);
        __m128 px = _mm_mul_ps(w, _mm_mul_ps(g, dx));
        __m128 py = _mm_mul_ps(w, _mm_mul_ps(g, dy));
        __m128 pz = _mm_mul_ps(w, _mm_mul_ps(g, dz));
        const __m128 laplacian = _mm_mul_ps(viscosityCoefficient, reachLeft);
        __m128 ux =
            _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(vx, vxi), invDensity), mass), laplacian);
        __m128 uy =
            _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(vy, vyi), invDensity), mass), laplacian);
        __m128 uz =
            _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(vz, vzi), invDensity), mass), laplacian);

        const std::uint32_t left = length - e;
        const int use = left >= 4 ? 0xF : (1 << left) - 1;
        if (use & ~_mm_movemask_ps(_mm_cmpgt_ps(d, zero)))
            return false;

        __m128 p3 = zero, u3 = zero;
        _MM_TRANSPOSE4_PS(px, py, pz, p3);
        _MM_TRANSPOSE4_PS(ux, uy, uz, u3);
        if (use == 0xF) {
            pressureSum = _mm_add_ps(pressureSum, px);
            viscositySum = _mm_add_ps(viscositySum, ux);
            pressureSum = _mm_add_ps(pressureSum, py);
            viscositySum = _mm_add_ps(viscositySum, uy);
            pressureSum = _mm_add_ps(pressureSum, pz);
            viscositySum = _mm_add_ps(viscositySum, uz);
            pressureSum = _mm_add_ps(pressureSum, p3);
            viscositySum = _mm_add_ps(viscositySum, u3);
        } else {
            const __m128 pLane[4] = {px, py, pz, p3};
            const __m128 uLane[4] = {ux, uy, uz, u3};
            for (std::uint32_t lane = 0; lane < left; ++lane) {
                pressureSum = _mm_add_ps(pressureSum, pLane[lane]);
                viscositySum = _mm_add_ps(viscositySum, uLane[lane]);
            }
        }
    }
    alignas(16) float p[4], u[4];
    _mm_store_ps(p, pressureSum);
    _mm_store_ps(u, viscositySum);
    f.px = p[0];
    f.py = p[1];
    f.pz = p[2];
    f.vx = u[0];
    f.vy = u[1];
    f.vz = u[2];
    return true;
}

}  // namespace sse_walk

inline constexpr bool kForceWalkReadsRecords = true;

inline std::uint32_t withinReach(const ForceWorkspace& work, const Neighbourhood& n,
                                 std::uint32_t self, float x, float y, float z, float hSq,
                                 std::uint32_t* out) {
    const __m128 xi = _mm_set1_ps(x), yi = _mm_set1_ps(y), zi = _mm_set1_ps(z),
                 reach = _mm_set1_ps(hSq);
    const __m128i laneIndex = _mm_setr_epi32(0, 1, 2, 3);
    // The runs' bounds are read once: the list's stores could otherwise be taken to change them.
    std::uint32_t count = 0;
    const int rows = n.rows;
    for (int row = 0; row < rows; ++row) {
        const std::uint32_t rowEnd = n.end[row];
        const __m128i end = _mm_set1_epi32(static_cast<int>(rowEnd));
        for (std::uint32_t j = n.begin[row]; j < rowEnd; j += 4) {
            const __m128 dx = _mm_sub_ps(xi, _mm_loadu_ps(work.x + j));
            const __m128 dy = _mm_sub_ps(yi, _mm_loadu_ps(work.y + j));
            const __m128 dz = _mm_sub_ps(zi, _mm_loadu_ps(work.z + j));
            const __m128 rSq =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
            const __m128i slots = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(j)), laneIndex);
            const __m128 inRun = _mm_castsi128_ps(_mm_cmplt_epi32(slots, end));
            const int bits = _mm_movemask_ps(_mm_and_ps(_mm_cmpngt_ps(rSq, reach), inRun));
            const __m128i packed = _mm_add_epi32(
                _mm_set1_epi32(static_cast<int>(j)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(sse_walk::kLanePack.offset[bits])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count), packed);
            count += sse_walk::kLanePack.count[bits];
        }
    }
    return sse_walk::withoutSelf(out, count, self);
}

class DensityWalk {
public:
    DensityWalk(ForceWorkspace& work, unsigned part)
        : work_(work), candidates_(sse_walk::candidatesOf(work, part, 0)) {}

    void enter(const Neighbourhood& n) { sse_walk::gatherCandidates(work_, n, candidates_); }

    std::uint32_t walk(const sph::Subject& s, const sph::Kernel& kernel, std::uint32_t* out,
                       float& density) {
        return sse_walk::densityWalk(candidates_, s, kernel, out, density);
    }

private:
    const ForceWorkspace& work_;
    sse_walk::Candidates candidates_;  // the thread's copy of the current neighbourhood
};

inline bool forceWalk(const ForceWorkspace& work, const std::uint32_t* list, std::uint32_t length,
                      const sph::Subject& s, const sph::Kernel& kernel, bool uniformMass,
                      sph::ForceSums& f) {
    return uniformMass ? sse_walk::forceSumsWide<true>(work, list, length, s, kernel, f)
                       : sse_walk::forceSumsWide<false>(work, list, length, s, kernel, f);
}
