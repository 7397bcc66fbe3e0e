// Deterministic damage of a small valid input: every truncation, every single bit flip, every
// byte deletion, an insertion at every position, extreme values at chosen length fields and a
// fixed-seed run of random multi-byte damage. The same seed gives the same cases on every run,
// so a failing case can be named by its index and replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace mutate {

using Bytes = std::vector<std::uint8_t>;

struct Mutant {
    std::string what; // how it was made, for the failure message
    Bytes bytes;
};

// A field whose value a parser trusts as a length or count: width 1, 2 or 4, little or big endian.
struct LengthField {
    std::size_t offset;
    int width;
    bool bigEndian;
};

inline void PutField(Bytes& b, const LengthField& f, std::uint32_t v)
{
    for (int i = 0; i < f.width; ++i) {
        const int shift = 8 * (f.bigEndian ? f.width - 1 - i : i);
        if (f.offset + static_cast<std::size_t>(i) < b.size())
            b[f.offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> shift);
    }
}

// All the cases for one golden input. randomCases random mutants of 1..4 edits each follow the
// systematic ones.
inline std::vector<Mutant> Mutants(const Bytes& golden, std::uint32_t seed, int randomCases,
                                   const std::vector<LengthField>& fields = {})
{
    std::vector<Mutant> out;
    const std::size_t n = golden.size();
    for (std::size_t len = 0; len < n; ++len)
        out.push_back(
            {"truncate to " + std::to_string(len), Bytes(golden.begin(), golden.begin() + static_cast<long>(len))});
    for (std::size_t i = 0; i < n; ++i)
        for (int bit = 0; bit < 8; ++bit) {
            Bytes b = golden;
            b[i] ^= static_cast<std::uint8_t>(1u << bit);
            out.push_back({"flip byte " + std::to_string(i) + " bit " + std::to_string(bit), b});
        }
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < n; ++i) {
        Bytes d = golden;
        d.erase(d.begin() + static_cast<long>(i));
        out.push_back({"delete byte " + std::to_string(i), d});
        Bytes ins = golden;
        const auto v = static_cast<std::uint8_t>(rng());
        ins.insert(ins.begin() + static_cast<long>(i), v);
        out.push_back({"insert " + std::to_string(v) + " at " + std::to_string(i), ins});
    }
    static const std::uint32_t extremes[] = {0u,      1u,      0x7Fu,    0x80u,       0xFFu,       0x100u,     0x7FFFu,
                                             0x8000u, 0xFFFFu, 0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (const LengthField& f : fields)
        for (std::uint32_t v : extremes) {
            if (f.width < 4 && v >= (1u << (8 * f.width)))
                continue;
            Bytes b = golden;
            PutField(b, f, v);
            out.push_back({"field at " + std::to_string(f.offset) + " = " + std::to_string(v), b});
            // The same length with the data it promises cut short or grown.
            Bytes shortB(b.begin(), b.begin() + static_cast<long>(b.size() / 2));
            out.push_back({"field at " + std::to_string(f.offset) + " = " + std::to_string(v) + ", half", shortB});
        }
    for (int c = 0; c < randomCases; ++c) {
        Bytes b = golden;
        std::string what = "random " + std::to_string(c) + ":";
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const unsigned kind = rng() % 4;
            const std::size_t pos = b.empty() ? 0 : rng() % (b.size() + (kind == 1 ? 1 : 0));
            if (b.empty() && kind != 1)
                continue;
            switch (kind) {
            case 0:
                b[pos] = static_cast<std::uint8_t>(rng());
                what += " set";
                break;
            case 1:
                b.insert(b.begin() + static_cast<long>(pos), static_cast<std::uint8_t>(rng()));
                what += " ins";
                break;
            case 2:
                b.erase(b.begin() + static_cast<long>(pos));
                what += " del";
                break;
            default:
                b.resize(pos);
                what += " cut";
                break;
            }
            what += std::to_string(pos);
        }
        out.push_back({what, b});
    }
    return out;
}

// Random bytes of random length up to maxLength.
inline std::vector<Bytes> RandomInputs(std::uint32_t seed, int count, std::size_t maxLength)
{
    std::mt19937 rng(seed);
    std::vector<Bytes> out;
    for (int c = 0; c < count; ++c) {
        Bytes b(rng() % (maxLength + 1));
        for (auto& x : b)
            x = static_cast<std::uint8_t>(rng());
        out.push_back(b);
    }
    return out;
}

} // namespace mutate
