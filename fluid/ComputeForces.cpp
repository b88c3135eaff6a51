// SPH evaluation: pass 1 gives every particle its density, 1/density^2 and pressure with the
// poly6 kernel; pass 2 its force per unit volume from the spiky kernel's gradient (pressure), the
// viscosity kernel's Laplacian and gravity. Neighbours come only from the spatial hash.
//
// Each particle meets the particles of the 27 cells around its own, layer by layer (z), row by
// row (y), cell by cell (x), each cell's particles in descending storage order, and adds their
// contributions in exactly that order. The walk reads the particles' fields gathered in the
// hash's cell order (into the fluid's force workspace), in which a row of three cells is one
// contiguous run. It goes in two steps: a filter keeps, in walk order, the candidates within
// reach (r^2 not beyond h^2); then the terms of those are formed and added one by one. The list
// made in pass 1 serves pass 2 as well when the particle's pass-2 cell is the same. In the
// vector build the filter tests four candidates at once, and pass 2 forms the terms of four
// listed neighbours at once; only the additions to the running sums go one at a time, in list
// order, so every sum is rounded as in the one-at-a-time walk. Results are kept in slot order
// and written to the particle records in storage order at the end.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "fluid/Fluid.h"
#include "fluid/TwoEndedRange.h"
#include "math/CRandom.h"
#include "math/Precision.h"

namespace {
// The bits of a float; memcpy rather than std::bit_cast, which the WebAssembly build's standard
// library lacks.
std::uint32_t floatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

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

// The runs of slots holding the 27 cells around a cell: one run per row of three cells, rows in
// walk order, rows outside the grid left out.
struct Neighbourhood {
    std::uint32_t begin[9];
    std::uint32_t end[9];
    int rows = 0;
    std::uint32_t candidates = 0;
};

void findNeighbourhood(const SpaceHash& hash, CellCoord c, Neighbourhood& n) {
    n.rows = 0;
    n.candidates = 0;
    const std::int32_t x0 = std::max(c.x - 1, 0);
    const std::int32_t x1 = std::min(c.x + 1, hash.side - 1);
    for (std::int32_t z = c.z - 1; z <= c.z + 1; ++z) {
        if (z < 0 || z >= hash.side)
            continue;
        for (std::int32_t y = c.y - 1; y <= c.y + 1; ++y) {
            if (y < 0 || y >= hash.side)
                continue;
            const std::int32_t first = hash.cellIndex({x0, y, z});
            std::uint32_t b, e;
            hash.order.rowRun(first, first + (x1 - x0), b, e);
            if (b == e)
                continue;
            n.begin[n.rows] = b;
            n.end[n.rows] = e;
            n.candidates += e - b;
            ++n.rows;
        }
    }
}

bool sameCell(CellCoord a, CellCoord b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The position of a slot, as a vector for the cell coordinates (w is not used).
Vec4 slotPosition(const ForceWorkspace& work, std::uint32_t slot) {
    return Vec4{work.x[slot], work.y[slot], work.z[slot], 0.0f};
}

// The particle being summed for, as the walk needs it.
struct Subject {
    std::uint32_t slot;
    float x, y, z;
    float vx, vy, vz;
    float mass;
    float pressureTerm;  // p_i / rho_i^2
};

Subject subjectAt(const ForceWorkspace& work, std::uint32_t slot) {
    return Subject{slot,          work.x[slot],  work.y[slot],    work.z[slot], work.vx[slot],
                   work.vy[slot], work.vz[slot], work.mass[slot], 0.0f};
}

// Writes to out, in walk order, the slots of the neighbourhood whose squared distance from
// (x, y, z) is not beyond h^2 (the subject itself included); returns how many. out needs room
// for n.candidates + 4 entries.
#if FLUID_SIMD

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
constexpr LanePack kLanePack;

// Fills the four entries after a list with the subject's own slot, so that the force walk may
// load a whole group of four past the end without reading outside the arrays.
void padList(std::uint32_t* list, std::uint32_t length, std::uint32_t self) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list + length),
                     _mm_set1_epi32(static_cast<int>(self)));
}

// Removes the subject's own slot from a list (the vector build's force walk takes only the
// others) and pads it; returns the new length.
std::uint32_t withoutSelf(std::uint32_t* list, std::uint32_t length, std::uint32_t self) {
    std::uint32_t kept = 0;
    for (std::uint32_t e = 0; e < length; ++e) {
        const std::uint32_t slot = list[e];
        list[kept] = slot;
        kept += slot != self;
    }
    padList(list, kept, self);
    return kept;
}

std::uint32_t withinReach(const ForceWorkspace& work, const Neighbourhood& n, std::uint32_t self,
                          float x, float y, float z, float hSq, std::uint32_t* out) {
    const __m128 xi = _mm_set1_ps(x), yi = _mm_set1_ps(y), zi = _mm_set1_ps(z),
                 reach = _mm_set1_ps(hSq);
    const __m128i laneIndex = _mm_setr_epi32(0, 1, 2, 3);
    std::uint32_t count = 0;
    for (int row = 0; row < n.rows; ++row) {
        const __m128i end = _mm_set1_epi32(static_cast<int>(n.end[row]));
        for (std::uint32_t j = n.begin[row]; j < n.end[row]; j += 4) {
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
                _mm_load_si128(reinterpret_cast<const __m128i*>(kLanePack.offset[bits])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count), packed);
            count += kLanePack.count[bits];
        }
    }
    return withoutSelf(out, count, self);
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

Candidates candidatesOf(ForceWorkspace& work, unsigned part) {
    return Candidates{work.candidateX[part],    work.candidateY[part],
                      work.candidateZ[part],    work.candidateDistanceSq[part],
                      work.candidateSlot[part], 0};
}

// Rows are short (a dozen particles), so they are copied four at a time inline rather than
// through memcpy; a copy may run up to three entries past a row's end, which the next row or the
// padding overwrites (the slot arrays have room past the last particle for the reads).
void gatherCandidates(const ForceWorkspace& work, const Neighbourhood& n, Candidates& c) {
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
constexpr int kLanesLeft[4] = {0x0, 0x1, 0x3, 0x7};

// The filter of withinReach over a cell's candidates, four at a time, keeping each candidate's
// squared distance; then the density sum over the listed ones in walk order, each term formed
// from that same squared distance exactly as one at a time. Returns the length of the
// neighbour list (slots, the subject left out) written to out.
std::uint32_t densityWalk(const Candidates& c, const Subject& s, const Kernel& kernel,
                          std::uint32_t* out, float& density) {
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
        const float q = kernel.hSq - distances[k];
        if (q > 0.0f)
            sum = (((q * q) * q) * kernel.density) * s.mass + sum;
        const std::uint32_t slot = c.slot[k];
        list[kept] = slot;
        kept += slot != s.slot;
    }
    padList(out, kept, s.slot);
    density = sum;
    return kept;
}

#else

std::uint32_t withinReach(const ForceWorkspace& work, const Neighbourhood& n, std::uint32_t,
                          float x, float y, float z, float hSq, std::uint32_t* out) {
    std::uint32_t count = 0;
    for (int row = 0; row < n.rows; ++row) {
        for (std::uint32_t j = n.begin[row]; j < n.end[row]; ++j) {
            const float dx = x - work.x[j];
            const float dy = y - work.y[j];
            const float dz = z - work.z[j];
            const float rSq = (dx * dx + dy * dy) + dz * dz;
            out[count] = j;
            count += !(rSq > hSq);
        }
    }
    return count;
}

#endif

#if !FLUID_SIMD

// Density from the listed neighbours: the poly6 term of every one strictly inside h.
float densitySum(const ForceWorkspace& work, const std::uint32_t* list, std::uint32_t length,
                 const Subject& s, const Kernel& kernel) {
    float sum = 0.0f;
    for (std::uint32_t e = 0; e < length; ++e) {
        const std::uint32_t j = list[e];
        const float dx = s.x - work.x[j];
        const float dy = s.y - work.y[j];
        const float dz = s.z - work.z[j];
        const float q = kernel.hSq - ((dx * dx + dy * dy) + dz * dz);
        if (q > 0.0f)
            sum = (((q * q) * q) * kernel.density) * s.mass + sum;
    }
    return sum;
}

#endif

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

#if FLUID_SIMD

// Four floats from scattered slots into one register, lane k from slot idx[k].
__m128 gatherLanes(const float* field, const std::uint32_t* idx) {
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
bool forceSumsWide(const ForceWorkspace& work, const std::uint32_t* list, std::uint32_t length,
                   const Subject& s, const Kernel& kernel, ForceSums& f) {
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

#endif

// force = (-rho) P + mu V + rho g, added as whole vectors.
void storeForce(ForceWorkspace& work, std::uint32_t slot, const ForceSums& f, float viscosity) {
    const float rho = work.density[slot];
    const float negRho = -rho;
    // rho * 0 is the x and z of rho * gravity: kept, it turns a -0 sum into +0 and carries a NaN
    // or infinite density into the force exactly as the whole-vector formula does.
    work.forceX[slot] = (negRho * f.px + viscosity * f.vx) + rho * 0.0f;
    work.forceY[slot] = (negRho * f.py + viscosity * f.vy) + rho * kGravityY;
    work.forceZ[slot] = (negRho * f.pz + viscosity * f.vz) + rho * 0.0f;
}

// One call's shared state. The two threads share every stage by its cost: each takes the next
// chunk whenever it has finished one, the first thread from the front, the second from the back
// (TwoEndedRange.h), so a thread with dearer particles (fuller neighbourhoods, longer lists), less
// processor time or a late start simply takes fewer chunks, and each works through one contiguous
// run of slots: the neighbours it reads are mostly slots it gathered and summed itself, already
// in its own cache. Which thread handles a particle changes nothing in its results.
struct ForcePass {
    // Items per chunk by stage: a neighbour walk costs about a tenth of a microsecond per
    // slot, a copy a few nanoseconds, and every take moves the shared counter between the cores.
    static constexpr std::uint32_t kChunk[] = {256, 64, 64, 256};
    enum Stage : unsigned { kGather, kDensity, kForce, kWriteBack, kStages };

    Fluid* fluid = nullptr;
    Kernel kernel{};
    std::uint32_t count = 0;
    float reciprocalCellSize = 0.0f;  // pass 2's own reciprocal of the cell size
    std::uint32_t deferredCount[2] = {0, 0};
    bool uniformMass = false;                // every particle has the same mass (bit for bit)
    bool uniformMassPart[2] = {true, true};  // the same, within each thread's part of the gather
    TwoEndedRange untaken[kStages];          // slots (particles for the write-back) not yet taken

    void beginPasses(std::uint32_t items) {
        count = items;
        for (TwoEndedRange& range : untaken)
            range.reset(0, items);
    }

    // The next chunk [begin, end) of a stage for thread `part`; false when every item is taken.
    // Kept out of line: inlined into the passes it made the scalar build's density pass slower.
    [[gnu::noinline]] bool takeChunk(Stage stage, unsigned part, std::uint32_t& begin,
                                     std::uint32_t& end) {
        return untaken[stage].take(part, kChunk[stage], begin, end);
    }
};

// Pass 1, one thread's share: density and pressure. Every particle meets itself, so its density
// is at least its own contribution and 1/density^2 stays finite. Particles of one cell share
// their walk. Each thread keeps its lists in its own half of the list store.
void densityPass(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    Fluid& fluid = *pass.fluid;
    const SpaceHash& hash = fluid.hash;
    ForceWorkspace& work = fluid.forceWorkspace;
    const Kernel& kernel = pass.kernel;
    const std::uint32_t storeHalf = work.listCapacity / 2;
    std::uint32_t used = part * storeHalf;
    const std::uint32_t storeEnd = used + storeHalf;
    std::uint32_t* scratch = work.scratchList[part];
    Neighbourhood neighbourhood;
#if FLUID_SIMD
    Candidates candidates = candidatesOf(work, part);
#endif
    CellCoord current{-1, -1, -1};
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kDensity, part, begin, end)) {
        for (std::uint32_t slot = begin; slot < end; ++slot) {
            const CellCoord cell = hash.cellOf(slotPosition(work, slot), hash.invCellSize);
            if (!sameCell(cell, current)) {
                findNeighbourhood(hash, cell, neighbourhood);
#if FLUID_SIMD
                gatherCandidates(work, neighbourhood, candidates);
#endif
                current = cell;
            }
            const Subject subject = subjectAt(work, slot);
            std::uint32_t* list = scratch;
            work.listStart[slot] = ForceWorkspace::kNoList;
            if (used + neighbourhood.candidates + ForceWorkspace::kPadding <= storeEnd) {
                list = work.listEntries + used;
                work.listStart[slot] = used;
            }
#if FLUID_SIMD
            float s;
            const std::uint32_t length = densityWalk(candidates, subject, kernel, list, s);
#else
            const std::uint32_t length = withinReach(work, neighbourhood, slot, subject.x,
                                                     subject.y, subject.z, kernel.hSq, list);
            const float s = densitySum(work, list, length, subject, kernel);
#endif
            if (work.listStart[slot] != ForceWorkspace::kNoList)
                used += length;
            work.listLength[slot] = length;
            work.listCell[slot] = cell;

            const float invDensitySq = 1.0f / (s * s);
            const float pressure = (s - fluid.params.restDensity) * fluid.params.gasStiffness;
            work.density[slot] = s;
            work.invDensitySq[slot] = invDensitySq;
            work.pressure[slot] = pressure;
            work.pressureTerm[slot] = invDensitySq * pressure;
            work.invDensity[slot] = vecReciprocal(s);
#if FLUID_SIMD
            work.positionRecord[4 * slot + 3] = work.pressureTerm[slot];
            work.velocityRecord[4 * slot + 3] = work.invDensity[slot];
#endif
        }
    }
}

// The neighbour list of a slot for pass 2: pass 1's, unless the particle's pass-2 cell differs
// or the list was not kept, when it is made again in scratch.
const std::uint32_t* forceList(const ForcePass& pass, std::uint32_t slot, std::uint32_t* scratch,
                               std::uint32_t& length) {
    const SpaceHash& hash = pass.fluid->hash;
    const ForceWorkspace& work = pass.fluid->forceWorkspace;
    const CellCoord cell = hash.cellOf(slotPosition(work, slot), pass.reciprocalCellSize);
    if (work.listStart[slot] != ForceWorkspace::kNoList && sameCell(cell, work.listCell[slot])) {
        length = work.listLength[slot];
        return work.listEntries + work.listStart[slot];
    }
    Neighbourhood neighbourhood;
    findNeighbourhood(hash, cell, neighbourhood);
    length = withinReach(work, neighbourhood, slot, work.x[slot], work.y[slot], work.z[slot],
                         pass.kernel.hSq, scratch);
    return scratch;
}

// Pass 2, one thread's share: forces. Particles that meet a coincident neighbour are set aside
// in the thread's own part of the deferred list.
void forcePass(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    Fluid& fluid = *pass.fluid;
    const CellOrder& order = fluid.hash.order;
    ForceWorkspace& work = fluid.forceWorkspace;
    std::uint32_t* deferred = work.deferred + part * pass.count;
    std::uint32_t deferredCount = 0;
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kForce, part, begin, end)) {
        for (std::uint32_t slot = begin; slot < end; ++slot) {
            const std::uint32_t i = order.slotParticle[slot];
            std::uint32_t length;
            const std::uint32_t* list = forceList(pass, slot, work.scratchList[part], length);
            Subject subject = subjectAt(work, slot);
            subject.pressureTerm = work.pressureTerm[slot];
            ForceSums sums;
#if FLUID_SIMD
            const bool finished =
                pass.uniformMass
                    ? forceSumsWide<true>(work, list, length, subject, pass.kernel, sums)
                    : forceSumsWide<false>(work, list, length, subject, pass.kernel, sums);
#else
            const bool finished = forceSums<false>(work, list, length, subject, pass.kernel, sums);
#endif
            if (finished) {
                storeForce(work, slot, sums, fluid.params.viscosity);
            } else {
                deferred[deferredCount++] = i;
            }
        }
    }
    pass.deferredCount[part] = deferredCount;
}

// Copies the fields the passes read from the records into slot order, one thread's part of the
// slots, noting whether every mass in it equals the first particle's.
void gatherShare(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    const Fluid& fluid = *pass.fluid;
    const CellOrder& order = fluid.hash.order;
    const Particle* particles = fluid.particles;
    ForceWorkspace& work = pass.fluid->forceWorkspace;
    // The records are read in cell order, so fetch a few ahead, the whole 128 bytes of each.
    constexpr std::uint32_t kPrefetchDistance = 8;
    const std::uint32_t firstMass = floatBits(particles[0].mass);
    bool uniformMass = true;
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kGather, part, begin, end)) {
        for (std::uint32_t slot = begin; slot < end; ++slot) {
            if (slot + kPrefetchDistance < end)
                prefetchRecord(&particles[order.slotParticle[slot + kPrefetchDistance]]);
            const Particle& p = particles[order.slotParticle[slot]];
            work.x[slot] = p.position.x;
            work.y[slot] = p.position.y;
            work.z[slot] = p.position.z;
            work.vx[slot] = p.velocity.x;
            work.vy[slot] = p.velocity.y;
            work.vz[slot] = p.velocity.z;
            work.mass[slot] = p.mass;
            uniformMass &= floatBits(p.mass) == firstMass;
#if FLUID_SIMD
            _mm_store_ps(work.positionRecord + 4 * slot, _mm_load_ps(&p.position.x));
            _mm_store_ps(work.velocityRecord + 4 * slot, _mm_load_ps(&p.velocity.x));
#endif
        }
    }
    pass.uniformMassPart[part] = uniformMass;
}

// Writes the results to the records in storage order, one thread's part of the particles.
void writeBackShare(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    Fluid& fluid = *pass.fluid;
    const CellOrder& order = fluid.hash.order;
    const ForceWorkspace& work = fluid.forceWorkspace;
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kWriteBack, part, begin, end)) {
        for (std::uint32_t i = begin; i < end; ++i) {
            const std::uint32_t slot = order.particleSlot[i];
            Particle& p = fluid.particles[i];
            p.density = work.density[slot];
            p.invDensitySq = work.invDensitySq[slot];
            p.pressure = work.pressure[slot];
            p.force.x = work.forceX[slot];
            p.force.y = work.forceY[slot];
            p.force.z = work.forceZ[slot];
        }
    }
}

}  // namespace

void Fluid::computeForces() {
    if (particleCount == 0)
        return;
    const CellOrder& order = hash.order;
    // The passes walk the hash left by the last build; one made for another count is renewed.
    if (order.slotCount != particleCount)
        hash.build(particleCount, particles);

    const std::uint32_t n = particleCount;
    ForceWorkspace& work = forceWorkspace;

    const float h = supportRadius;
    ForcePass pass;
    pass.fluid = this;
    pass.kernel =
        Kernel{h, h * h, kPoly6Numerator / (powRounded(h, 9.0) * kSixtyFourPi), 0.0f, 0.0f};
    pass.beginPasses(n);
    pass.reciprocalCellSize = vecReciprocal(hash.cellSize);
    const float c = 1.0f / (powRounded(h, 6.0) * kPi);
    pass.kernel.pressure = c * kSpikyGradientFactor;
    pass.kernel.viscosity = c * kViscosityLaplacianFactor;

    // Each stage reads what the one before wrote for any slot, so it starts only once both
    // threads' shares of that one are done. Each particle's sums depend on nothing but its own
    // walk.
    forceWorker.runSplit(gatherShare, &pass);
    pass.uniformMass = pass.uniformMassPart[0] && pass.uniformMassPart[1];
    forceWorker.runSplit(densityPass, &pass);
    forceWorker.runSplit(forcePass, &pass);

    // Particles with a coincident neighbour draw jitter from the shared generator: finish them
    // one at a time in storage order, each drawing in walk order, as a serial pass would.
    std::uint32_t deferredCount = pass.deferredCount[0];
    std::copy(work.deferred + n, work.deferred + n + pass.deferredCount[1],
              work.deferred + deferredCount);
    deferredCount += pass.deferredCount[1];
    std::sort(work.deferred, work.deferred + deferredCount);
    for (std::uint32_t d = 0; d < deferredCount; ++d) {
        const std::uint32_t i = work.deferred[d];
        const std::uint32_t slot = order.particleSlot[i];
        std::uint32_t length;
        const std::uint32_t* list = forceList(pass, slot, work.scratchList[0], length);
        Subject subject = subjectAt(work, slot);
        subject.pressureTerm = work.pressureTerm[slot];
        ForceSums sums;
        forceSums<true>(work, list, length, subject, pass.kernel, sums);
        storeForce(work, slot, sums, params.viscosity);
    }

    // The results go to the records in storage order.
    forceWorker.runSplit(writeBackShare, &pass);
}
