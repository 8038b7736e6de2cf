#pragma once
// A fresh folder under the system's temporary folder, removed with its content at the end;
// whole small files read and written; an environment variable or the umask set for one scope;
// the permission bits of a path. Paths are UTF-8 text on every platform.

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kestro::test {

// A path as the program's UTF-8 text, and back: std::filesystem would use the system's code
// page for a narrow string on Windows.
inline std::string utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path pathOfUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

class TempFolder {
  public:
    TempFolder() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate =
                base / ("kestro-" + std::to_string(random() % 1000000000u));
            std::error_code error;
            // create_directory reports false, without an error, when the name is taken.
            if (std::filesystem::create_directory(candidate, error)) {
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempFolder() {
        std::error_code ignored;
        if (std::filesystem::remove_all(path_, ignored) == static_cast<std::uintmax_t>(-1)) {
            // A read-only file keeps Windows from removing it: give the write right back first.
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(path_, ignored)) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, ignored);
            }
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as the program's text.
    std::string text() const { return utf8Path(path_); }
    std::string file(const std::string& name) const { return utf8Path(path_ / pathOfUtf8(name)); }

  private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(pathOfUtf8(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(pathOfUtf8(path), std::ios::binary) << content;
}

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void set(const char* value) {
#if defined(_WIN32)
        ::_putenv_s(name_, value ? value : "");  // an empty value removes the variable
#else
        value ? ::setenv(name_, value, 1) : ::unsetenv(name_);
#endif
    }

    const char* name_;
    std::optional<std::string> old_;
};

#if !defined(_WIN32)
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

// The permission bits (0777) of what is at the path, not following a link; -1 when nothing is.
inline int permissionsOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}
#endif

}  // namespace kestro::test
