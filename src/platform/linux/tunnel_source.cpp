#include "platform/linux/tunnel_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kestro::linux_backend {

// A folder that cannot be read lists no tunnel: the source is down, the tick goes on.
std::vector<std::string> TunnelSource::watchedNames() {
    namespace fs = std::filesystem;
    tunnels_.clear();
    std::error_code error;
    for (fs::directory_iterator it(interfaceFolder_, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code missing;
        if (fs::exists(it->path() / "tun_flags", missing)) {
            tunnels_.push_back(it->path().filename().string());
        }
    }
    std::sort(tunnels_.begin(), tunnels_.end());
    return tunnels_;
}

}  // namespace kestro::linux_backend
