// Writes the alert chime as a 16-bit PCM wave file: two bell-like notes, each a few decaying
// sine partials, 0.8 s at 44.1 kHz mono. The bytes depend on nothing but this program, so
// running it again gives the same file.
//   kestro-make-alert-sound OUTPUT.wav

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kSeconds = 0.8;
constexpr double kAttack = 0.004;   // a soft onset, no click
constexpr double kRelease = 0.030;  // faded to silence at the very end

struct Partial {
    double frequency;  // Hz
    double amplitude;  // of full scale
    double decay;      // seconds for the partial to fall to 1/e
};

struct Note {
    double start;  // seconds
    std::array<Partial, 3> partials;
};

// A major sixth, upper note first: E6 then G5, each with a quieter octave and twelfth.
constexpr std::array<Note, 2> kNotes{{
    {0.00, {{{1318.51, 0.30, 0.20}, {2637.02, 0.07, 0.08}, {3955.53, 0.03, 0.05}}}},
    {0.16, {{{783.99, 0.36, 0.30}, {1567.98, 0.09, 0.12}, {2351.97, 0.04, 0.07}}}},
}};

double envelopeEdges(double t) {
    const double fadeIn = std::min(1.0, t / kAttack);
    const double fadeOut = std::min(1.0, (kSeconds - t) / kRelease);
    return std::max(0.0, std::min(fadeIn, fadeOut));
}

double sampleAt(double t) {
    double value = 0.0;
    for (const Note& note : kNotes) {
        const double local = t - note.start;
        if (local < 0.0) {
            continue;
        }
        const double onset = std::min(1.0, local / kAttack);
        for (const Partial& p : note.partials) {
            value += onset * p.amplitude * std::exp(-local / p.decay) *
                     std::sin(2.0 * std::numbers::pi * p.frequency * local);
        }
    }
    return value * envelopeEdges(t);
}

std::vector<std::int16_t> render() {
    const int count = static_cast<int>(kSeconds * kSampleRate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double v = std::clamp(sampleAt(static_cast<double>(i) / kSampleRate), -1.0, 1.0);
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
    return samples;
}

void putLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

std::string waveFile(const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);               // size of the format chunk
    putLe(out, 1, 2);                // PCM
    putLe(out, 1, 2);                // mono
    putLe(out, kSampleRate, 4);      // samples per second
    putLe(out, kSampleRate * 2, 4);  // bytes per second
    putLe(out, 2, 2);                // bytes per frame
    putLe(out, 16, 2);               // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (std::int16_t s : samples) {
        putLe(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestro-make-alert-sound OUTPUT.wav\n");
        return 2;
    }
    const std::string bytes = waveFile(render());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kestro-make-alert-sound: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
