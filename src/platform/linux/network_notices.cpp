/*
 * Turns the kernel reader's notice socket and the resolver files' watcher into calls of one
 * callback. The socket is watched only where a reader with a descriptor exists, and a readable
 * socket calls back only when takeNotices() reports notices. Any change of a resolver file or its
 * folder re-adds the watches, then calls back.
 */
#include "platform/linux/network_notices.h"

#include <QDir>
#include <QFileInfo>

namespace kestro::linux_backend {

NetworkNotices::NetworkNotices(KernelInterfaceReader* kernel,
                               const std::vector<std::string>& resolverFiles,
                               std::function<void()> changed)
    : kernel_(kernel), resolverFiles_(resolverFiles), changed_(std::move(changed)) {
    // With no reader, or a descriptor of -1, no socket is watched, and only the files can call
    // back.
    if (kernel_ != nullptr && kernel_->noticeDescriptor() >= 0) {
        socket_ =
            std::make_unique<QSocketNotifier>(kernel_->noticeDescriptor(), QSocketNotifier::Read);
        QObject::connect(socket_.get(), &QSocketNotifier::activated, [this] {
            if (kernel_->takeNotices()) {
                changed_();
            }
        });
    }
    // A file replaced by a rename is no longer watched: its folder tells of the new one, which
    // is watched again.
    QObject::connect(&files_, &QFileSystemWatcher::fileChanged, [this] {
        watchResolverFiles();
        changed_();
    });
    QObject::connect(&files_, &QFileSystemWatcher::directoryChanged, [this] {
        watchResolverFiles();
        changed_();
    });
    watchResolverFiles();
}

void NetworkNotices::watchResolverFiles() {
    for (const std::string& file : resolverFiles_) {
        const QString path = QString::fromStdString(file);
        const QString folder = QFileInfo(path).absolutePath();
        // A folder or file is added only when it exists and is not watched yet, so each call adds
        // only what was replaced or created since; a file missing now is picked up once its folder
        // reports it.
        if (QFileInfo::exists(folder) && !files_.directories().contains(folder)) {
            files_.addPath(folder);
        }
        if (QFileInfo::exists(path) && !files_.files().contains(path)) {
            files_.addPath(path);
        }
    }
}

}  // namespace kestro::linux_backend
