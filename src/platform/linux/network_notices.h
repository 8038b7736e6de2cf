#pragma once
// Tells the program that "online" may have changed, so that it decides again only then instead
// of polling: the kernel's link and address notices, which arrive on the socket the reader of
// the kernel's tables holds, and a change of the resolver files (inotify). The notices are
// taken off the socket here and kept for the reader's next list, which then reads the tables
// afresh.

#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/network_info_linux.h"

namespace kestro::linux_backend {

class NetworkNotices {
  public:
    // `changed` runs on the thread that made this object, as that thread's events are processed.
    NetworkNotices(KernelInterfaceReader* kernel, const std::vector<std::string>& resolverFiles,
                   std::function<void()> changed);
    NetworkNotices(const NetworkNotices&) = delete;
    NetworkNotices& operator=(const NetworkNotices&) = delete;

  private:
    void watchResolverFiles();

    KernelInterfaceReader* kernel_;
    std::vector<std::string> resolverFiles_;
    std::function<void()> changed_;
    std::unique_ptr<QSocketNotifier> socket_;
    QFileSystemWatcher files_;
};

}  // namespace kestro::linux_backend
