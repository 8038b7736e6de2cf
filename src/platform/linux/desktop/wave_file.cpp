/*
 * Judges a wave file by walking its RIFF chunks: after "RIFF" and "WAVE" each 8-byte chunk header
 * is read, a "fmt " chunk is parsed into Format, other chunks are skipped, and the first "data"
 * chunk decides from the format read before it. A file that ends, fails to read, or has its data
 * before a usable format answers false.
 */
#include "wave_file.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>

namespace kestro {
namespace {

constexpr std::uint16_t kPcm = 1;
// The event-sound library reads the plain format chunk of integer PCM only.
constexpr std::uint32_t kPlainFormatSize = 16;

struct Format {
    std::uint16_t encoding = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t frameBytes = 0;
    std::uint16_t bits = 0;
};

// Least significant byte first: the two bytes 0x10 0x27 give 0x2710, which is 10000.
std::uint32_t littleEndian(const char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

struct ChunkHeader {
    std::string id;
    std::uint32_t size = 0;
};

// The size read counts the chunk's body only, not these 8 bytes.
std::optional<ChunkHeader> readChunkHeader(std::istream& in) {
    std::array<char, 8> raw{};
    if (!in.read(raw.data(), raw.size())) {
        return std::nullopt;
    }
    return ChunkHeader{std::string(raw.data(), 4), littleEndian(raw.data() + 4, 4)};
}

std::optional<Format> readFormat(std::istream& in, std::uint32_t size) {
    std::array<char, kPlainFormatSize> raw{};
    // Any size but 16, such as a format chunk with extension fields, is refused, as is a short
    // read.
    if (size != raw.size() || !in.read(raw.data(), size)) {
        return std::nullopt;
    }
    Format f;
    f.encoding = static_cast<std::uint16_t>(littleEndian(raw.data(), 2));
    f.channels = static_cast<std::uint16_t>(littleEndian(raw.data() + 2, 2));
    f.sampleRate = littleEndian(raw.data() + 4, 4);
    // Bytes 8 to 11 are skipped; bytes 12 and 14 hold the frame size and the bits per sample.
    f.frameBytes = static_cast<std::uint16_t>(littleEndian(raw.data() + 12, 2));
    f.bits = static_cast<std::uint16_t>(littleEndian(raw.data() + 14, 2));
    return f;
}

bool playable(const Format& f) {
    // The frame size must agree with the rest: 2 channels of 16 bits need 4 bytes.
    return f.encoding == kPcm && (f.bits == 8 || f.bits == 16) && f.channels >= 1 &&
           f.channels <= 8 && f.sampleRate > 0 && f.frameBytes == f.channels * f.bits / 8;
}

}  // namespace

bool isPlayableWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const auto riff = readChunkHeader(in);
    std::array<char, 4> wave{};
    if (!riff || riff->id != "RIFF" || !in.read(wave.data(), wave.size()) ||
        std::string(wave.data(), 4) != "WAVE") {
        return false;
    }
    std::optional<Format> format;
    while (const auto chunk = readChunkHeader(in)) {
        if (chunk->id == "fmt ") {
            // A later "fmt " chunk replaces the one read before.
            format = readFormat(in, chunk->size);
        } else if (chunk->id == "data") {
            // The data must hold at least one whole frame.
            return format && playable(*format) && chunk->size >= format->frameBytes;
        } else {
            // A chunk of size 7 is followed by one pad byte, so 8 bytes are skipped.
            in.seekg(chunk->size + (chunk->size & 1u), std::ios::cur);  // chunks are word-aligned
        }
        if (!in) {
            return false;
        }
    }
    return false;
}

}  // namespace kestro
