#pragma once
// Records the usage per application of the running period: looks at the connections when
// asked, counts what they moved, and adds it to the store of the active personal file at most
// once a minute, and whenever told to write (a span ended, the program ends, the period rolls
// over). Each write keeps, with the bytes, how far each open connection was counted; the first
// look of a run takes that from the store, so a connection open across a restart of the
// program counts only what it moved since. The store is opened at the first look and released
// before its file moves.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/apps/app_usage_tally.h"
#include "core/ports/app_usage_store.h"
#include "core/ports/clock.h"
#include "core/ports/socket_usage.h"

namespace kestro {

class AppUsageRecorder {
  public:
    using StoreOpener = AppUsageStoreOpener;

    AppUsageRecorder(SocketUsageSource& source, const Clock& clock, StoreOpener openStore);

    // A look at the connections for the period of `personalFile`.
    void look(const std::string& personalFile);
    // A look, when the last one is kLookInterval seconds old or more (or there was none).
    void lookWhenDue(const std::string& personalFile);
    static constexpr std::int64_t kLookInterval = 10;
    // Seconds until lookWhenDue looks (0: at once).
    std::int64_t secondsUntilLook() const;
    // Adds what was counted to the store of `personalFile` now.
    void write(const std::string& personalFile);
    // Writes, then closes the store (its file is about to move). Answers whether the store open
    // was the one kept beside `personalFile`.
    bool release(const std::string& personalFile);
    // Drops what was counted and everything the store of `personalFile` keeps; false when the
    // store could not be emptied.
    bool forget(const std::string& personalFile);

    // Why the last write or look failed; empty when they worked.
    const std::string& failure() const { return failure_; }

  private:
    static std::int64_t minuteOf(const LocalDateTime& now);
    static std::int64_t secondOf(const LocalDateTime& now);
    bool useStoreOf(const std::string& personalFile);
    void rememberCountedConnections(const std::string& personalFile);
    bool storeKeepsTheConnections() const;
    void writePending();

    SocketUsageSource& source_;
    const Clock& clock_;
    StoreOpener openStore_;
    AppUsageTally tally_;
    SocketSample sample_;  // room reused from look to look
    std::string storePath_;
    std::unique_ptr<AppUsageStore> store_;
    std::optional<std::int64_t> lastWriteMinute_;
    std::optional<std::int64_t> lastLookSecond_;
    bool rememberedConnections_ = false;  // what an earlier run counted was taken
    bool connectionsKept_ = false;        // the open store keeps the connections known
    std::string failure_;
};

}  // namespace kestro
