/*
 * Gives each test a private folder, created new under the system temporary directory and removed
 * with all its contents when the object is destroyed. It also offers whole-file read and write
 * helpers and a guard that sets or clears one environment variable for a scope. Copying is deleted
 * for both guards, since two copies would remove the same folder or restore the same variable
 * twice.
 */
#pragma once
// A fresh temporary folder removed with everything in it; small file helpers; an environment
// variable set for one scope.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kestro::test {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "kestro-platform-XXXXXX";
        // mkdtemp replaces the six X's in place with a unique suffix and creates the folder, so it
        // needs the writable buffer of a local copy.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        // A null value removes the variable for the scope instead of setting it.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Puts back the value seen at construction, or removes the variable if there was none.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace kestro::test
