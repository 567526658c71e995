#include "PngFile.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3, kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 48;

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate packs bits from the least significant end; Huffman codes go in
// from their most significant bit.
struct BitSink {
    std::vector<std::uint8_t>& out;
    std::uint32_t pending = 0;
    int count = 0;
    void put(std::uint32_t bits, int n) {
        pending |= bits << count;
        count += n;
        while (count >= 8) {
            out.push_back(std::uint8_t(pending));
            pending >>= 8;
            count -= 8;
        }
    }
    void putCode(std::uint32_t code, int n) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1u) << (n - 1 - i);
        put(reversed, n);
    }
    void flush() {
        if (count > 0) out.push_back(std::uint8_t(pending));
        pending = 0;
        count = 0;
    }
};

// The fixed literal/length code of the deflate format.
void putSymbol(BitSink& bits, int symbol) {
    if (symbol < 144) bits.putCode(0x30u + symbol, 8);
    else if (symbol < 256) bits.putCode(0x190u + (symbol - 144), 9);
    else if (symbol < 280) bits.putCode(std::uint32_t(symbol - 256), 7);
    else bits.putCode(0xC0u + (symbol - 280), 8);
}

template <std::size_t N>
int codeFor(const std::array<int, N>& base, int value) {
    int i = int(N) - 1;
    while (base[i] > value) --i;
    return i;
}

void putMatch(BitSink& bits, int length, int distance) {
    const int l = codeFor(kLengthBase, length);
    putSymbol(bits, 257 + l);
    bits.put(std::uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
    const int d = codeFor(kDistanceBase, distance);
    bits.putCode(std::uint32_t(d), 5);
    bits.put(std::uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putBigEndian(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(out.data() + start, out.size() - start));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Every row with a filter type in front: none for palette pictures, otherwise
// the one of the five whose bytes look smallest.
std::vector<std::uint8_t> filteredRows(const PngPicture& p) {
    const std::size_t stride = std::size_t(p.width) * p.channels;
    const int bpp = p.channels;
    std::vector<std::uint8_t> out;
    out.reserve((stride + 1) * p.height);
    std::vector<std::uint8_t> zero(stride, 0), candidate(stride), best(stride);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.pixels.data() + y * stride;
        const std::uint8_t* up = y > 0 ? row - stride : zero.data();
        if (p.channels == 1) {
            out.push_back(0);
            out.insert(out.end(), row, row + stride);
            continue;
        }
        long bestCost = -1;
        int bestType = 0;
        for (int type = 0; type <= 4; ++type) {
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                const int a = i >= std::size_t(bpp) ? row[i - bpp] : 0;
                const int b = up[i];
                const int c = i >= std::size_t(bpp) ? up[i - bpp] : 0;
                int predicted = 0;
                switch (type) {
                    case 1: predicted = a; break;
                    case 2: predicted = b; break;
                    case 3: predicted = (a + b) / 2; break;
                    case 4: predicted = paeth(a, b, c); break;
                    default: break;
                }
                candidate[i] = std::uint8_t(row[i] - predicted);
                cost += std::abs(int(std::int8_t(candidate[i])));
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestType = type;
                best.swap(candidate);
            }
        }
        out.push_back(std::uint8_t(bestType));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out = {0x78, 0x01};
    BitSink bits{out};
    bits.put(1, 1);  // the last block
    bits.put(1, 2);  // fixed Huffman codes

    const std::size_t n = data.size();
    std::vector<int> head(std::size_t(1) << kHashBits, -1), previous(kWindow, -1);
    auto hashAt = [&](std::size_t i) {
        return ((unsigned(data[i]) << 10) ^ (unsigned(data[i + 1]) << 5) ^ data[i + 2]) & ((1u << kHashBits) - 1);
    };
    auto insert = [&](std::size_t i) {
        if (i + kMinMatch > n) return;
        const unsigned h = hashAt(i);
        previous[i % kWindow] = head[h];
        head[h] = int(i);
    };
    std::size_t i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= n) {
            const int longest = int(std::min<std::size_t>(kMaxMatch, n - i));
            int candidate = head[hashAt(i)];
            for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                const std::size_t from = std::size_t(candidate);
                if (from >= i || i - from > std::size_t(kWindow)) break;
                int length = 0;
                while (length < longest && data[from + length] == data[i + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = int(i - from);
                    if (length == longest) break;
                }
                candidate = previous[from % kWindow];
            }
        }
        if (bestLength >= kMinMatch) {
            putMatch(bits, bestLength, bestDistance);
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += std::size_t(bestLength);
        } else {
            putSymbol(bits, data[i]);
            insert(i);
            ++i;
        }
    }
    putSymbol(bits, 256);
    bits.flush();
    putBigEndian(out, adler32(data));
    return out;
}

std::vector<std::uint8_t> encodePng(const PngPicture& p) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, std::uint32_t(p.width));
    putBigEndian(header, std::uint32_t(p.height));
    const std::uint8_t colourType = p.channels == 1 ? 3 : p.channels == 4 ? 6 : 2;
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    putChunk(out, "IHDR", header);
    if (p.channels == 1) putChunk(out, "PLTE", p.palette);
    putChunk(out, "IDAT", zlibCompress(filteredRows(p)));
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, const PngPicture& picture) {
    const std::vector<std::uint8_t> bytes = encodePng(picture);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && written;
}
