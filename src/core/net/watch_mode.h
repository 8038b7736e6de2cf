#pragma once
// What counts as online: a dial-up connection (RAS mode), the adapters the user ticked (list
// mode), or nothing at all (neither). Set at start and by Apply in the adapter group.

#include <string>
#include <vector>

namespace kestro {

struct WatchMode {
    bool dialupMode = true;
    bool listMode = false;
    // The ticked adapter names as last applied or restored, in list order.
    std::vector<std::string> checkedAdapters;
};

// The dial-up window's phone-book entry names in list order; null while that window does not
// exist.
using PhoneBookNames = const std::vector<std::string>*;

}  // namespace kestro
