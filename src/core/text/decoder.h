#pragma once
// Stored display texts: sentences and internal names kept in the program only as scrambled
// byte arrays (reversed, shifted, masked) and decoded afresh on every use. The readable
// wording lives in stored_texts.h, where the consteval encoder turns each literal into its
// bytes at compile time, so the executable never holds the plain text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestro::text {

// The three decoder variants differ only in their constants: d = ((b - S) >> K) & 0xFF ^ M.
enum class Variant { Enc2, Enc3, Enc4 };

struct VariantConstants {
    std::uint8_t subtrahend;
    unsigned shift;
    std::uint8_t mask;
};

constexpr VariantConstants constantsOf(Variant v) {
    switch (v) {
        case Variant::Enc2:
            return {0x1D, 0, 0x5A};
        case Variant::Enc3:
            return {0x01, 1, 0x25};
        case Variant::Enc4:
            return {0x00, 1, 0x0B};
    }
    return {0, 0, 0};
}

// Decodes High + 1 bytes, last byte first, into `out` (replaced). A negative High gives "".
void decodeEnc2(const std::uint8_t* bytes, int high, std::string& out);
void decodeEnc3(const std::uint8_t* bytes, int high, std::string& out);
void decodeEnc4(const std::uint8_t* bytes, int high, std::string& out);
void decodeWith(Variant v, const std::uint8_t* bytes, int high, std::string& out);

// A stored display text: N scrambled bytes bound to one decoder variant.
template <std::size_t N>
struct StoredText {
    Variant variant;
    std::array<std::uint8_t, N> bytes;

    static constexpr std::size_t length = N;

    std::string decode() const {
        std::string out;
        decodeWith(variant, bytes.data(), static_cast<int>(N) - 1, out);
        return out;
    }
};

// The inverse of the decoder for one character; fails to compile (consteval throw) for a
// character the variant cannot carry.
consteval std::uint8_t encodeChar(Variant v, char c) {
    const VariantConstants k = constantsOf(v);
    const unsigned code = static_cast<unsigned char>(c);
    const unsigned b = ((code ^ k.mask) << k.shift) + k.subtrahend;
    const unsigned stored = b & 0xFFu;
    const unsigned back = (((stored - k.subtrahend) & 0xFFFFFFFFu) >> k.shift) & 0xFFu;
    if ((k.shift > 0 && b > 0xFFu) || (back ^ k.mask) != code) {
        throw "character cannot be stored with this decoder variant";
    }
    return static_cast<std::uint8_t>(stored);
}

template <Variant V, std::size_t N, std::size_t L>
consteval StoredText<N> encode(const char (&literal)[L]) {
    static_assert(L == N + 1, "a stored display text must have exactly its stated length");
    StoredText<N> t{V, {}};
    for (std::size_t i = 0; i < N; ++i) {
        t.bytes[N - 1 - i] = encodeChar(V, literal[i]);
    }
    return t;
}

}  // namespace kestro::text

// Declares one stored display text with its decoder variant and decoded length.
#define KESTRO_STORED_TEXT(name, variant, length, literal)     \
    inline constexpr ::kestro::text::StoredText<length> name = \
        ::kestro::text::encode<::kestro::text::Variant::variant, length>(literal)
