#pragma once
// How a test failure shows a figure of use.

#include <ostream>

#include "core/ports/usage.h"

namespace kestro {

inline void PrintTo(const Usage& u, std::ostream* os) {
    *os << "{" << u.seconds << " s, " << u.downloaded << " down, " << u.uploaded << " up}";
}

}  // namespace kestro
