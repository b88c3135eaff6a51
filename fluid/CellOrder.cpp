/*
 * Numbers the particles cell by cell in ascending cell order, so that a cell's particles hold
 * consecutive slots. assignSlots needs the occupancy bits and the cells' particle lists filled in
 * beforehand, and records the cells it visits; clearOccupied empties just those, and must run
 * before the next assignSlots, which appends to that record.
 */
#include "fluid/CellOrder.h"

#include <cstring>

bool CellOrder::init(std::uint32_t cellCount, std::uint32_t maxParticles) {
    // Slot numbers and counts are kept in 16 bits each.
    if (maxParticles > 0xFFFF)
        return false;
    // One bit per cell, rounded up: 65 cells take 2 words.
    const std::size_t words = (cellCount + 63) / 64;
    using L = LineBlock;
    // Must cover the five arrays taken below, each rounded by lines().
    const std::size_t bytes = 2 * L::lines(maxParticles * sizeof(std::uint32_t)) +
                              L::lines(cellCount * sizeof(std::uint32_t)) +
                              L::lines(words * sizeof(std::uint64_t)) +
                              L::lines(maxParticles * sizeof(std::uint32_t));
    if (!block_.allocate(bytes))
        return false;
    slotParticle = block_.take<std::uint32_t>(maxParticles);
    particleSlot = block_.take<std::uint32_t>(maxParticles);
    cellRun = block_.take<std::uint32_t>(cellCount);
    occupancy = block_.take<std::uint64_t>(words);
    occupiedCells = block_.take<std::uint32_t>(maxParticles);
    wordCount_ = static_cast<std::uint32_t>(words);
    // The new arrays are zeroed, so no cell is marked occupied (also after a second init).
    occupiedCount_ = 0;
    return true;
}

// Leaves the occupancy bits alone, since assignSlots has already zeroed the words it read.
void CellOrder::clearOccupied(HashCell* cells) {
    for (std::uint32_t k = 0; k < occupiedCount_; ++k) {
        const std::uint32_t c = occupiedCells[k];
        cells[c].head = nullptr;
        cells[c].count = 0;
        cellRun[c] = 0;
    }
    occupiedCount_ = 0;
    slotCount = 0;
}

void CellOrder::assignSlots(const HashCell* cells, const Particle* particles) {
    std::uint32_t slot = 0;
    for (std::uint32_t w = 0; w < wordCount_; ++w) {
        std::uint64_t bits = occupancy[w];
        if (bits == 0)
            continue;
        occupancy[w] = 0;
        while (bits) {
            // The lowest set bit gives the cell, then is cleared: bit 3 of word 2 is cell 131.
            const std::uint32_t c = w * 64 + static_cast<std::uint32_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            const std::uint32_t first = slot;
            for (const Particle* p = cells[c].head; p; p = p->next) {
                const auto i = static_cast<std::uint32_t>(p - particles);
                slotParticle[slot] = i;
                particleSlot[i] = slot;
                ++slot;
            }
            // First slot in the low half, count in the high: 3 particles from slot 5 give
            // 0x00030005.
            cellRun[c] = first | ((slot - first) << 16);
            occupiedCells[occupiedCount_++] = c;
        }
    }
    slotCount = slot;
}
