#include "verify/randomtext.h"

#include <chrono>
#include <cstdint>
#include <random>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

// Seeded once: reseeding from a clock on every call would repeat the code within one tick, so a "new"
// code after a failed check could be the one just rejected.
std::mt19937 &Generator()
{
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937(seed);
    }();
    return generator;
}

std::uint32_t CounterLow32()
{
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<std::uint32_t>(__rdtsc());
#else
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

} // namespace

Text RandomText(int length, int kinds)
{
    kinds &= Digits | LowerLetters | UpperLetters | Punctuation;
    if (kinds == 0)
        kinds = Digits;
    Text pool;
    pool.reserve(129);
    if (kinds & Digits)
        pool += "0123456789";
    if (kinds & LowerLetters)
        pool += "abcdefghijklmnopqrstuvwxyz";
    if (kinds & UpperLetters)
        pool += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (kinds & Punctuation)
        pool += " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    Text text;
    if (length < 1)
        return text;
    std::uniform_int_distribution<qsizetype> index(0, pool.size() - 1);
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(pool.at(index(Generator())));
    return text;
}

int TimestampRandom(int lower, int upper)
{
    const std::uint32_t t = CounterLow32();
    const std::uint32_t v = ((t * 214013u + 2531011u) >> 16) & 0x7FFFu;
    // The span is computed wide so that extreme bounds cannot overflow.
    const std::int64_t span = static_cast<std::int64_t>(upper) - lower + 1;
    if (span <= 0)
        return lower;
    return static_cast<int>(lower + static_cast<std::int64_t>(v) % span);
}
