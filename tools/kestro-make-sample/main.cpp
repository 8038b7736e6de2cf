// kestro-make-sample: writes the sample personal file, or with --spans N a long one.
//   kestro-make-sample OUT            the sample period of examples/sample.kst
//   kestro-make-sample OUT --spans N  a header and N spans

#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "sample_period.h"

namespace {

// The N of "--spans N", or nothing when the arguments ask for the sample period; false when they
// are not usable.
bool parseSpans(int argc, char** argv, std::optional<std::uint64_t>& spans) {
    if (argc == 2) {
        return true;
    }
    if (argc != 4 || std::string_view(argv[2]) != "--spans") {
        return false;
    }
    const std::string_view n = argv[3];
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), value);
    spans = value;
    return error == std::errc() && end == n.data() + n.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::uint64_t> spans;
    if (!parseSpans(argc, argv, spans)) {
        std::fputs("Usage: kestro-make-sample OUT [--spans N]\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (spans) {
        kestro::sample::writeLongPeriod(out, *spans);
    } else {
        kestro::sample::writeRecords(out, kestro::sample::samplePeriod());
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "kestro-make-sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
