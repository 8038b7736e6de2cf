#include "app/program_folders.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/posix/posix_file_system.h"

namespace kestro::app {

namespace {

QString dataHome() {
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    if (!xdg.isEmpty()) {
        return QString::fromLocal8Bit(xdg);
    }
    return QDir::homePath() + "/.local/share";
}

QString privateFolder(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

std::string programFolder() {
    // One separator between the parts and one at the end, however the variable was written:
    // the folder is compared with the folders of files the user chooses.
    const QString folder = QDir::cleanPath(dataHome() + "/qor-kestro") + "/";
    // Made private (0700), parents included: it holds the record of when the user was online.
    posix::PosixFileSystem().createFolders(folder.toStdString());
    return folder.toStdString();
}

DemoFolders useTemporaryUserFolders() {
    QTemporaryDir root(QDir::tempPath() + "/qor-kestro-demo-XXXXXX");
    if (!root.isValid()) {
        return {};
    }
    root.setAutoRemove(false);  // kept, so the demo's records can be looked at afterwards
    const QString base = root.path();
    qputenv("XDG_DATA_HOME", privateFolder(base + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", privateFolder(base + "/config").toLocal8Bit());
    return {QFile::encodeName(base).toStdString(),
            QFile::encodeName(privateFolder(base + "/lock")).toStdString()};
}

}  // namespace kestro::app
