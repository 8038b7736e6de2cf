#pragma once
// A network manager's metered service that holds every question and every mark until the test
// answers it, as a manager on the bus answers later.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/ports/metered_connections.h"

namespace kestro::test {

// Holds every question until the test answers it, as a manager on the bus would.
class HeldMeteredConnections final : public MeteredConnections {
  public:
    void askMetered(const std::string& interfaceName,
                    std::function<void(Metered)> answer) override {
        asked.push_back(interfaceName);
        answers.push_back(std::move(answer));
    }
    void markMetered(const std::string& interfaceName,
                     std::function<void(const std::string&)> done) override {
        marked.push_back(interfaceName);
        dones.push_back(std::move(done));
    }
    void answer(Metered metered) {
        auto next = std::move(answers.front());
        answers.pop_front();
        next(metered);
    }
    void finishMark(const std::string& why) {
        auto next = std::move(dones.front());
        dones.pop_front();
        next(why);
    }

    std::vector<std::string> asked;
    std::vector<std::string> marked;
    std::deque<std::function<void(Metered)>> answers;
    std::deque<std::function<void(const std::string&)>> dones;
};

}  // namespace kestro::test
