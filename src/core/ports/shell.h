#pragma once
// Opening a document with the program the desktop associates with it: a file, a web address
// or a "mailto:" address.

#include <string>

namespace kestro {

// The shell's answers, numbered as the callers compare them.
enum class ShellAnswer : int {
    Failed = 0,          // any other failure, e.g. the desktop's opener could not be started
    FileNotFound = 2,    // the document is a file path and no file is there
    NoAssociation = 31,  // no program is associated with the document
    Opened = 33,         // handed over to the associated program
};

struct ShellResult {
    ShellAnswer answer = ShellAnswer::Failed;
    std::string error;  // a readable reason when the answer is not Opened; empty otherwise
};

class Shell {
  public:
    virtual ~Shell() = default;
    // Hands `document` (a file path, a web address or a "mailto:" address) to its associated
    // program and returns without waiting for that program.
    virtual ShellResult open(const std::string& document) = 0;
};

}  // namespace kestro
