// Opening the history of an account of 25 personal files (the active file and 24 backups) of
// 10,000 spans each, as the History window opens it, beside reading the same files' bytes the
// way `cat` does.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ports/locale_format.h"
#include "core/reports/history_model.h"
#include "core/store/backups.h"
#include "platform/posix/posix_file_system.h"
#include "sample_period.h"

namespace kestro {
namespace {

constexpr std::uint64_t kSpansPerFile = 10'000;

// The account is made once, on first use, and removed when the program ends.
class Account {
  public:
    static const Account& get() {
        static const Account account;
        return account;
    }
    ProfileLocation location() const {
        return ProfileLocation::forPersonalFile(folder_ + "/", '/', "home.kst");
    }
    const std::vector<std::string>& files() const { return files_; }

  private:
    Account()
        : folder_((std::filesystem::temp_directory_path() /
                   ("kestro-history-bench-" + std::to_string(::getpid())))
                      .string()) {
        std::filesystem::create_directories(folder_ + "/home");
        files_.push_back(folder_ + "/home.kst");
        for (int k = 1; k <= kBackupSetSize; ++k) {
            files_.push_back(folder_ + "/home/" + std::to_string(k) + ".kst");
        }
        for (const std::string& path : files_) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            sample::writeLongPeriod(out, kSpansPerFile);
        }
    }
    ~Account() { std::filesystem::remove_all(folder_); }

    std::string folder_;
    std::vector<std::string> files_;
};

void BM_OpenHistoryOf25Files(benchmark::State& state) {
    const Account& account = Account::get();
    posix::PosixFileSystem disk;
    StoredFormLocale locale;
    for (auto _ : state) {
        HistoryModel model(disk, locale);
        model.open(account.location());
        if (model.periods().size() != account.files().size()) {
            state.SkipWithError("not every file was read");
            return;
        }
        benchmark::DoNotOptimize(model.bars(HistoryView::Days));
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * account.files().size() * kSpansPerFile));
}

// What `cat FILE... >/dev/null` does: every byte read in blocks of 128 KiB.
void BM_CatOf25Files(benchmark::State& state) {
    const Account& account = Account::get();
    std::vector<char> block(128 * 1024);
    for (auto _ : state) {
        std::uint64_t bytes = 0;
        for (const std::string& path : account.files()) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) {
                bytes += static_cast<std::uint64_t>(n);
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_OpenHistoryOf25Files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatOf25Files)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestro

BENCHMARK_MAIN();
