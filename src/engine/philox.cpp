#include "engine/philox.h"

#include <Random123/philox.h>

#include "core/sim_state.h"

bool philoxActive = false;
PhiloxStream philox;

void SeedPhilox(std::uint32_t seed, std::uint32_t shardIndex) {
  philox = PhiloxStream{};
  philox.key[0] = seed;
  philox.key[1] = shardIndex;
}

std::uint32_t PhiloxWord() {
  if (philox.next == 4) {
    r123::Philox4x32 generator;
    r123::Philox4x32::ctr_type ctr = {{std::uint32_t(philox.counter), std::uint32_t(philox.counter >> 32), 0, 0}};
    r123::Philox4x32::key_type key = {{philox.key[0], philox.key[1]}};
    const r123::Philox4x32::ctr_type out = generator(ctr, key);
    for (int i = 0; i < 4; ++i) philox.block[i] = out.v[i];
    philox.counter += 1;
    philox.next = 0;
  }
  return philox.block[philox.next++];
}

std::uint32_t PhiloxBelow(std::uint32_t n) {
  std::uint64_t m = std::uint64_t(PhiloxWord()) * n;
  std::uint32_t low = std::uint32_t(m);
  if (low < n) {
    // 2^32 mod n products are one too many for some results; they are drawn again.
    const std::uint32_t threshold = std::uint32_t(-n) % n;
    while (low < threshold) {
      m = std::uint64_t(PhiloxWord()) * n;
      low = std::uint32_t(m);
    }
  }
  return std::uint32_t(m >> 32);
}

Real PhiloxReal() { return Real(PhiloxWord()) / 4294967296.0L; }

void PhiloxShuffleShoe() {
  for (int i = sim.cardsInShoe; i >= 2; --i) {
    const int j = int(PhiloxBelow(std::uint32_t(i))) + 1;
    const Byte t = sim.shoe[i];
    sim.shoe[i] = sim.shoe[j];
    sim.shoe[j] = t;
  }
}
