#pragma once
// The kinds of "online" a platform adds to the core's own (a dial-up connection, the ticked
// adapters): each one file on the platform's side and one add() in the platform's list, switched
// on by one of the user's options.

#include <memory>
#include <utility>
#include <vector>

#include "core/net/online_source.h"

namespace kestro {

// The option of the Settings tab that switches an added source on.
enum class SourceOption {
    TunnelInterfaces,  // "Also online through a tunnel interface"
};

struct PlatformSource {
    OnlineSource* source = nullptr;
    SourceOption option = SourceOption::TunnelInterfaces;
};

// Owns the sources a platform adds, in the order they are added; the entries stay valid when
// the list is moved.
class PlatformSources {
  public:
    template <class Source, class... Args>
    Source& add(SourceOption option, Args&&... args) {
        auto source = std::make_unique<Source>(std::forward<Args>(args)...);
        Source& added = *source;
        entries_.push_back({&added, option});
        owned_.push_back(std::move(source));
        return added;
    }
    const std::vector<PlatformSource>& entries() const { return entries_; }

  private:
    std::vector<std::unique_ptr<OnlineSource>> owned_;
    std::vector<PlatformSource> entries_;
};

}  // namespace kestro
