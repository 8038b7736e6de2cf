/*
 * Checks that PlatformSources::add builds a source in place from the arguments after the option
 * and returns it. The entries must be listed in the order added, each with its SourceOption, and
 * moving the list must keep each entry pointing at the same source.
 */
#include "core/net/platform_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kestro {
namespace {

// A source made from the arguments the list passes on; it reports its name as its adapter.
class NamedSource final : public OnlineSource {
  public:
    NamedSource(std::string name, bool up) : name_(std::move(name)), up_(up) {
        // Copying the name into the reading lets poll() show which source answered.
        reading_.adapterText = name_;
    }
    std::string displayName() const override { return name_; }
    const SourceReading& poll() override { return reading_; }
    bool isUp() const override { return up_; }

  private:
    std::string name_;
    bool up_;
    SourceReading reading_;
};

TEST(PlatformSources, ListsTheAddedSourcesInOrderWithTheirOptions) {
    PlatformSources sources;
    NamedSource& first = sources.add<NamedSource>(SourceOption::TunnelInterfaces, "tun", true);
    NamedSource& second = sources.add<NamedSource>(SourceOption::TunnelInterfaces, "tap", false);
    EXPECT_EQ(first.displayName(), "tun");

    // The entries are compared with references taken before the move, so the move must not
    // relocate the sources.
    const PlatformSources moved = std::move(sources);  // as a factory hands it over
    ASSERT_EQ(moved.entries().size(), 2u);
    EXPECT_EQ(moved.entries()[0].source, &first);
    EXPECT_EQ(moved.entries()[1].source, &second);
    for (const PlatformSource& entry : moved.entries()) {
        EXPECT_EQ(entry.option, SourceOption::TunnelInterfaces);
    }
    EXPECT_EQ(moved.entries()[0].source->poll().adapterText, "tun");
    EXPECT_TRUE(moved.entries()[0].source->isUp());
    EXPECT_EQ(moved.entries()[1].source->poll().adapterText, "tap");
    EXPECT_FALSE(moved.entries()[1].source->isUp());
}

}  // namespace
}  // namespace kestro
