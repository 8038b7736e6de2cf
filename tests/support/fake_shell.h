#pragma once
// Records every document it is asked to open and gives the answer set by the test.

#include <string>
#include <vector>

#include "core/ports/shell.h"

namespace kestro::test {

class FakeShell final : public Shell {
  public:
    ShellResult open(const std::string& document) override {
        opened.push_back(document);
        return result;
    }

    ShellResult result{ShellAnswer::Opened, ""};  // the answer to every open
    std::vector<std::string> opened;              // every document asked for, opened or not
};

}  // namespace kestro::test
