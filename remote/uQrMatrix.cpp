/*
 * Turns bytes into the grid of dark and light modules of a QR code. The text is packed into data
 * codewords for the smallest version that holds it, split into blocks that each get Reed-Solomon
 * correction, interleaved, and drawn by TBuilder, which keeps the grid beside a map of its
 * function modules. Order matters there: the constructor draws and reserves the fixed patterns
 * first, DrawCodewords fills only what they leave, and ApplyMask flips only that. The format bits
 * must name the mask in force, so they are drawn again with each mask tried and with the one kept.
 */
#include "uQrMatrix.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

constexpr int MinVersion = 1;
// Both tables below are sized from this and indexed by version, entry 0 being a filler. Raised
// alone, it would leave the new entries zero; MaxBytes in the header has to follow too.
constexpr int MaxVersion = 10;
constexpr int MaskCount = 8;
constexpr int FinderSize = 7;

// The blocks of one version at level M: each has EcPerBlock error-correction codewords; the
// first group's blocks carry Data1 data codewords, the second group's one more.
struct TBlockLayout
{
    int EcPerBlock;
    int Blocks1;
    int Data1;
    int Blocks2;

    // Version 8, for example: 2 blocks of 38 and 2 of 39 give 76 + 78 = 154.
    int DataCodewords() const { return Blocks1 * Data1 + Blocks2 * (Data1 + 1); }
};

constexpr std::array<TBlockLayout, MaxVersion + 1> LevelM{{
    {0, 0, 0, 0},
    {10, 1, 16, 0},
    {16, 1, 28, 0},
    {26, 1, 44, 0},
    {18, 2, 32, 0},
    {24, 2, 43, 0},
    {16, 4, 27, 0},
    {18, 4, 31, 0},
    {22, 2, 38, 2},
    {22, 3, 36, 2},
    {26, 4, 43, 1},
}};

// The centres of the alignment patterns, on both axes.
constexpr std::array<std::array<int, 3>, MaxVersion + 1> AlignmentCentres{{
    {},
    {},
    {6, 18},
    {6, 22},
    {6, 26},
    {6, 30},
    {6, 34},
    {6, 22, 38},
    {6, 24, 42},
    {6, 26, 46},
    {6, 28, 50},
}};

constexpr int ModeByte = 0b0100;
constexpr int LevelMBits = 0b00;
constexpr std::array<uint8_t, 2> PadBytes{0xEC, 0x11};

// GF(256) with the polynomial x^8 + x^4 + x^3 + x^2 + 1.
uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    // Takes the bits of b from the highest, doubling the product each time and adding a (an
    // exclusive or) where the bit is set. Whenever doubling carries into bit 8, 0x11D clears it,
    // so the product stays within a byte: 0x80 times 2 is 0x100 ^ 0x11D = 0x1D.
    int product = 0;
    for (int bit = 7; bit >= 0; --bit) {
        product = (product << 1) ^ ((product >> 7) * 0x11D);
        product ^= ((b >> bit) & 1) * a;
    }
    return uint8_t(product);
}

// The generator polynomial of `degree` error-correction codewords, highest power first, its
// leading 1 left out.
std::vector<uint8_t> RsDivisor(int degree)
{
    // Starts from the polynomial 1 and multiplies it by (x + root) for the roots 1, 2, 4 and so
    // on, `degree` of them. For degree 2, {0, 1} becomes {1, 1}, then {3, 2}: x^2 + 3x + 2. The
    // degree must be at least 1, since back() needs an element.
    std::vector<uint8_t> result(size_t(degree), 0);
    result.back() = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        // Going upwards matters: each step adds the next coefficient, which must still be the old
        // one.
        for (size_t j = 0; j < result.size(); ++j) {
            result[j] = GfMultiply(result[j], root);
            if (j + 1 < result.size())
                result[j] ^= result[j + 1];
        }
        root = GfMultiply(root, 0x02);
    }
    return result;
}

std::vector<uint8_t> RsRemainder(const std::vector<uint8_t>& data,
                                 const std::vector<uint8_t>& divisor)
{
    // Long division, one data byte at a time, with `result` as the running remainder. The
    // divisor's missing leading 1 would only cancel the front byte, which is why that byte is
    // simply shifted out.
    std::vector<uint8_t> result(divisor.size(), 0);
    for (const uint8_t b : data) {
        const uint8_t factor = b ^ result.front();
        // The old front lands at the back, where the zero replaces it.
        std::rotate(result.begin(), result.begin() + 1, result.end());
        result.back() = 0;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] ^= GfMultiply(divisor[i], factor);
    }
    return result;
}

class TBuilder
{
public:
    explicit TBuilder(int version)
        : FVersion(version), FSize(17 + 4 * version), FDark(size_t(FSize * FSize), false),
          FFunction(size_t(FSize * FSize), false)
    {
        DrawFunctionPatterns();
    }

    void DrawCodewords(const std::vector<uint8_t>& codewords)
    {
        // Two columns at a time from the right, upwards then downwards, around the timing
        // column; the bits left over (the remainder) stay light.
        size_t bit = 0;
        const size_t bits = codewords.size() * 8;
        for (int right = FSize - 1; right >= 1; right -= 2) {
            // Column 6 is the vertical timing line. Stepping over it shifts the last pairs to 5-4,
            // 3-2 and 1-0, so that column 0 is reached.
            if (right == 6)
                right = 5;
            for (int step = 0; step < FSize; ++step) {
                for (int j = 0; j < 2; ++j) {
                    const int x = right - j;
                    // The side is always 1 more than a multiple of 4, so the first pair goes up
                    // and the direction alternates from there. It holds across the skipped column
                    // as well: 8 goes up, 5 down, 3 up, 1 down.
                    const bool upward = ((right + 1) & 2) == 0;
                    const int y = upward ? FSize - 1 - step : step;
                    if (IsFunction(x, y))
                        continue;
                    // The highest bit of each codeword goes first.
                    if (bit < bits)
                        Set(x, y, ((codewords[bit >> 3] >> (7 - (bit & 7))) & 1) != 0);
                    ++bit;
                }
            }
        }
    }

    // The remainder modules are not function modules, so they are flipped like the data.
    void ApplyMask(int mask)
    {
        for (int y = 0; y < FSize; ++y) {
            for (int x = 0; x < FSize; ++x) {
                if (!IsFunction(x, y) && MaskInverts(mask, x, y))
                    Set(x, y, !Dark(x, y));
            }
        }
    }

    void DrawFormatBits(int mask)
    {
        // Five bits of data, level then mask, followed by the ten-bit remainder of their division
        // by 0x537. With mask 1 the remainder is 0x137, and the bits are 0x537 ^ 0x5412 = 0x5125.
        // The final exclusive or keeps mask 0, whose data and remainder are all zero, from giving
        // fifteen light modules.
        const int data = (LevelMBits << 3) | mask;
        int remainder = data;
        for (int i = 0; i < 10; ++i)
            remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
        const int bits = ((data << 10) | remainder) ^ 0x5412;
        const auto bitAt = [bits](int i) { return ((bits >> i) & 1) != 0; };
        // Beside the top-left finder...
        for (int i = 0; i <= 5; ++i)
            SetFunction(8, i, bitAt(i));
        // Row 6, and column 6 further down, are stepped over: they belong to the timing lines.
        SetFunction(8, 7, bitAt(6));
        SetFunction(8, 8, bitAt(7));
        SetFunction(7, 8, bitAt(8));
        for (int i = 9; i < 15; ++i)
            SetFunction(14 - i, 8, bitAt(i));
        // ... and again beside the two others, with the module that is always dark.
        for (int i = 0; i < 8; ++i)
            SetFunction(FSize - 1 - i, 8, bitAt(i));
        for (int i = 8; i < 15; ++i)
            SetFunction(8, FSize - 15 + i, bitAt(i));
        SetFunction(8, FSize - 8, true);
    }

    // The penalty of the code as it stands, by the four rules of the standard.
    long Penalty() const
    {
        constexpr long RunPenalty = 3;
        constexpr long BoxPenalty = 3;
        constexpr long FinderLikePenalty = 40;
        constexpr long BalancePenalty = 10;
        long penalty = 0;
        // The first pass reads rows, the second columns, with the same rules for both.
        for (int pass = 0; pass < 2; ++pass) {
            const bool rows = pass == 0;
            for (int line = 0; line < FSize; ++line) {
                const auto at = [&](int i) { return rows ? Dark(i, line) : Dark(line, i); };
                int run = 1;
                for (int i = 1; i < FSize; ++i) {
                    if (at(i) == at(i - 1)) {
                        ++run;
                        continue;
                    }
                    // Five alike cost 3, and each one more adds 1: a run of 7 costs 5.
                    if (run >= 5)
                        penalty += RunPenalty + (run - 5);
                    run = 1;
                }
                // The last run meets no change of colour to end it, so it is counted here.
                if (run >= 5)
                    penalty += RunPenalty + (run - 5);
                // 1:1:3:1:1 with four light modules on one side.
                constexpr std::array<bool, 11> FinderThenLight{
                    true, false, true, true, true, false, true, false, false, false, false};
                // Only windows wholly inside the code are compared; the quiet zone does not count.
                // A pattern with four light modules on both sides is found by two windows and
                // costs 80.
                for (int i = 0; i + 11 <= FSize; ++i) {
                    bool forward = true;
                    bool backward = true;
                    for (int k = 0; k < 11; ++k) {
                        forward = forward && at(i + k) == FinderThenLight[size_t(k)];
                        backward = backward && at(i + k) == FinderThenLight[size_t(10 - k)];
                    }
                    penalty +=
                        (forward ? FinderLikePenalty : 0) + (backward ? FinderLikePenalty : 0);
                }
            }
        }
        long dark = 0;
        for (int y = 0; y < FSize; ++y) {
            for (int x = 0; x < FSize; ++x) {
                dark += Dark(x, y) ? 1 : 0;
                // Boxes may overlap: a 3x3 square of one colour holds four of them and costs 12.
                if (x + 1 < FSize && y + 1 < FSize && Dark(x, y) == Dark(x + 1, y) &&
                    Dark(x, y) == Dark(x, y + 1) && Dark(x, y) == Dark(x + 1, y + 1))
                    penalty += BoxPenalty;
            }
        }
        // Every 5 % away from half dark.
        const long total = long(FSize) * FSize;
        // Kept in whole numbers: the difference is twenty times the distance from half, so
        // dividing by the total gives the full steps of 5 %. With 250 dark of 441, 590 / 441 gives
        // 1 step, a penalty of 10.
        const long deviation = std::abs(dark * 20 - total * 10);
        penalty += (deviation / total) * BalancePenalty;
        return penalty;
    }

    int Size() const { return FSize; }
    const std::vector<bool>& Modules() const { return FDark; }

private:
    // x is the column and y the row; swapped, the masks that treat them differently would not
    // match the number written in the format bits.
    static bool MaskInverts(int mask, int x, int y)
    {
        switch (mask) {
        case 0:
            return (x + y) % 2 == 0;
        case 1:
            return y % 2 == 0;
        case 2:
            return x % 3 == 0;
        case 3:
            return (x + y) % 3 == 0;
        case 4:
            return (x / 3 + y / 2) % 2 == 0;
        case 5:
            // Neither remainder can be negative, so the sum is 0 only where x * y divides by both
            // 2 and 3.
            return x * y % 2 + x * y % 3 == 0;
        case 6:
            return (x * y % 2 + x * y % 3) % 2 == 0;
        default:
            return ((x + y) % 2 + x * y % 3) % 2 == 0;
        }
    }

    void DrawFunctionPatterns()
    {
        // The timing lines run from edge to edge and must come first: the finders then overwrite
        // their ends.
        for (int i = 0; i < FSize; ++i) {
            SetFunction(6, i, i % 2 == 0);
            SetFunction(i, 6, i % 2 == 0);
        }
        DrawFinder(3, 3);
        DrawFinder(FSize - 4, 3);
        DrawFinder(3, FSize - 4);
        const auto& centres = AlignmentCentres[size_t(FVersion)];
        // Versions 2 to 6 have two centres, and the third entry is a zero that must not be drawn:
        // a pattern centred there would reach outside the grid.
        const auto count = size_t(FVersion >= 7 ? 3 : (FVersion >= 2 ? 2 : 0));
        for (size_t i = 0; i < count; ++i) {
            for (size_t j = 0; j < count; ++j) {
                // Not over the three finders.
                if ((i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0))
                    continue;
                DrawAlignment(centres[i], centres[j]);
            }
        }
        // Reserved now, written once the mask is chosen.
        DrawFormatBits(0);
        DrawVersionBits();
    }

    void DrawFinder(int cx, int cy)
    {
        // The 7x7 pattern and the light separator around it, where it falls inside.
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx;
                const int y = cy + dy;
                if (x < 0 || y < 0 || x >= FSize || y >= FSize)
                    continue;
                // The distance from the centre in square rings: 0 and 1 are the dark core, 2 is
                // light, 3 the dark border, 4 the separator.
                const int ring = std::max(std::abs(dx), std::abs(dy));
                SetFunction(x, y, ring != 2 && ring != 4);
            }
        }
    }

    void DrawAlignment(int cx, int cy)
    {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx)
                SetFunction(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    }

    void DrawVersionBits()
    {
        if (FVersion < 7)
            return;
        // The same division as for the format bits, here with twelve remainder bits after the six
        // of the version, and no final exclusive or.
        int remainder = FVersion;
        for (int i = 0; i < 12; ++i)
            remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
        const long bits = (long(FVersion) << 12) | remainder;
        for (int i = 0; i < 18; ++i) {
            const bool bit = ((bits >> i) & 1) != 0;
            // A block three modules wide and six high just left of the top-right finder's
            // separator, and its mirror image above the bottom-left one.
            const int a = FSize - 11 + i % 3;
            const int b = i / 3;
            SetFunction(a, b, bit);
            SetFunction(b, a, bit);
        }
    }

    // No bounds are checked: callers keep x and y from 0 to FSize - 1.
    size_t Index(int x, int y) const { return size_t(y) * size_t(FSize) + size_t(x); }
    bool Dark(int x, int y) const { return FDark[Index(x, y)]; }
    bool IsFunction(int x, int y) const { return FFunction[Index(x, y)]; }
    void Set(int x, int y, bool dark) { FDark[Index(x, y)] = dark; }
    // May be called again on a module to change its colour, as the format bits do; the mark stays.
    void SetFunction(int x, int y, bool dark)
    {
        FDark[Index(x, y)] = dark;
        FFunction[Index(x, y)] = true;
    }

    int FVersion;
    // Must stay declared before the two vectors, whose sizes are computed from it during
    // construction.
    int FSize;
    std::vector<bool> FDark;
    std::vector<bool> FFunction;
};

// The data codewords of `text` in `version`: mode, count, bytes, terminator and padding.
std::vector<uint8_t> DataCodewords(QByteArrayView text, int version)
{
    // The text must already be known to fit `version`: the room left is an unsigned difference
    // below, which would wrap round instead of going negative.
    const size_t capacity = size_t(LevelM[size_t(version)].DataCodewords());
    // The width of the count field must agree with the one Encode uses to choose the version.
    const int countBits = version < 10 ? 8 : 16;
    std::vector<bool> bits;
    const auto append = [&bits](long value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back(((value >> i) & 1) != 0);
    };
    append(ModeByte, 4);
    append(long(text.size()), countBits);
    for (const char c : text)
        append(static_cast<uint8_t>(c), 8);
    const size_t capacityBits = capacity * 8;
    // Mode and count leave the bits half a byte over, which these four zeros complete. The text
    // "A" in version 1 gives 0x40, 0x14, 0x10, followed by 13 pad bytes.
    append(0, int(std::min<size_t>(4, capacityBits - bits.size())));
    while (bits.size() % 8 != 0)
        bits.push_back(false);
    std::vector<uint8_t> codewords;
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k)
            byte = uint8_t((byte << 1) | (bits[i + k] ? 1 : 0));
        codewords.push_back(byte);
    }
    for (size_t i = 0; codewords.size() < capacity; ++i)
        codewords.push_back(PadBytes[i % 2]);
    return codewords;
}

// The data split into the version's blocks, each with its error correction, interleaved.
std::vector<uint8_t> Interleaved(const std::vector<uint8_t>& data, int version)
{
    // `data` must hold exactly the codewords the layout asks for, since the blocks are cut from it
    // by offset alone.
    const TBlockLayout& layout = LevelM[size_t(version)];
    const std::vector<uint8_t> divisor = RsDivisor(layout.EcPerBlock);
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::vector<uint8_t>> corrections;
    size_t offset = 0;
    for (int b = 0; b < layout.Blocks1 + layout.Blocks2; ++b) {
        const size_t length = size_t(layout.Data1 + (b < layout.Blocks1 ? 0 : 1));
        blocks.emplace_back(data.begin() + long(offset), data.begin() + long(offset + length));
        corrections.push_back(RsRemainder(blocks.back(), divisor));
        offset += length;
    }
    std::vector<uint8_t> result;
    // Runs one round past Data1 for the longer blocks of the second group. In version 8, rounds 0
    // to 37 take from all four blocks and round 38 from the last two only.
    for (size_t i = 0; i <= size_t(layout.Data1); ++i) {
        for (const auto& block : blocks) {
            if (i < block.size())
                result.push_back(block[i]);
        }
    }
    for (size_t i = 0; i < size_t(layout.EcPerBlock); ++i) {
        for (const auto& correction : corrections)
            result.push_back(correction[i]);
    }
    return result;
}

} // namespace

TQrMatrix TQrMatrix::Encode(QByteArrayView text, int mask)
{
    TQrMatrix matrix;
    // A refused text or mask gives the empty matrix, Size 0, rather than an error.
    if (text.isEmpty() || text.size() > MaxBytes || mask < AnyMask || mask >= MaskCount)
        return matrix;
    int version = MinVersion;
    while (version <= MaxVersion) {
        const int countBits = version < 10 ? 8 : 16;
        // Compared in bits: 14 bytes need 4 + 8 + 112 = 124 of the 128 in version 1, while 15 need
        // 132 and move to version 2.
        if (4 + countBits + 8 * text.size() <= 8 * LevelM[size_t(version)].DataCodewords())
            break;
        ++version;
    }
    if (version > MaxVersion)
        return matrix;
    TBuilder builder(version);
    builder.DrawCodewords(Interleaved(DataCodewords(text, version), version));
    if (mask == AnyMask) {
        long least = std::numeric_limits<long>::max();
        for (int candidate = 0; candidate < MaskCount; ++candidate) {
            builder.ApplyMask(candidate);
            // Drawn before the penalty is taken, because these modules count in it.
            builder.DrawFormatBits(candidate);
            // Strictly less, so that the lowest-numbered mask wins a tie.
            if (const long penalty = builder.Penalty(); penalty < least) {
                least = penalty;
                mask = candidate;
            }
            builder.ApplyMask(candidate); // undone: a mask is its own inverse
        }
    }
    // After the trials the data is unmasked again but the format bits still name the last
    // candidate, so both are done anew for the mask kept.
    builder.ApplyMask(mask);
    builder.DrawFormatBits(mask);
    matrix.Size = builder.Size();
    matrix.Mask = mask;
    matrix.Dark = builder.Modules();
    return matrix;
}
