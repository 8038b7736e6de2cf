#pragma once
// Whether the network connection on an interface is metered, as the desktop's network manager
// tells it (and other programs on the desktop act on it: updates and downloads back off), and
// marking the active connection metered for as long as the manager keeps it in memory, its
// stored profile unchanged. Nothing here waits: the answers come later, on the thread that asked.

#include <functional>
#include <string>

namespace kestro {

// The network manager's own numbers.
enum class Metered { Unknown = 0, Yes = 1, No = 2, GuessYes = 3, GuessNo = 4 };

class MeteredConnections {
  public:
    virtual ~MeteredConnections() = default;
    // Asks how metered the connection on the interface is; `answer` gets Unknown when no
    // manager, no device or no answer tells it.
    virtual void askMetered(const std::string& interfaceName,
                            std::function<void(Metered)> answer) = 0;
    // Sets the active connection on the interface metered in the manager's memory; `done` gets
    // an empty text once the manager took it, or why it did not.
    virtual void markMetered(const std::string& interfaceName,
                             std::function<void(const std::string& why)> done) = 0;
};

}  // namespace kestro
