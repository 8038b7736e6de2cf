#pragma once
// What counts as online by the user's choice of radio button in the adapter group: a dial-up
// connection (RAS), the adapters the user ticked (From list), or nothing (All, whose button the
// window hides). Set at start and by Apply.

#include <string>
#include <vector>

namespace kestro {

enum class WatchMode { Dialup, All, FromList };

// The dial-up window's phone-book entry names in list order; null while that window does not
// exist.
using PhoneBookNames = const std::vector<std::string>*;

}  // namespace kestro
