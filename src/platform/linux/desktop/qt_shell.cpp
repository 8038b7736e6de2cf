/*
 * Opens a document or URL with the desktop's associated program by running the freedesktop.org
 * tools found on PATH. open() turns the text into a Target: a URL with a scheme of two or more
 * letters gets the type x-scheme-handler/<scheme>, while a file must exist, is made absolute and
 * gets its MIME type from `xdg-mime query filetype`. launch() refuses when xdg-open is missing or
 * `xdg-mime query default` names no program for the type, and only then starts xdg-open detached.
 * Each xdg-mime run is given five seconds at most.
 */
#include "qt_shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <optional>

namespace kestro {
namespace {

constexpr int kToolTimeoutMs = 5000;  // xdg-mime reads a few small files

ShellResult failure(ShellAnswer answer, const QString& text) {
    return {answer, text.toStdString()};
}

QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs a short-lived tool and returns its first output line; nullopt when it cannot run.
std::optional<QString> firstLineOf(const QString& program, const QStringList& arguments) {
    // findExecutable answers empty for a tool not on PATH, so a missing tool gives nullopt without
    // a process being started.
    if (program.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    // A tool that times out or crashes is killed and reaped; whatever it printed is not used.
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(kToolTimeoutMs);
        return std::nullopt;
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Only the first line counts, trimmed: the output "text/plain\n" gives "text/plain".
    return output.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString xdgMime(const QStringList& query) {
    // A tool that cannot run answers as an empty string, which launch() takes as no association.
    return firstLineOf(tool("xdg-mime"), QStringList{QStringLiteral("query")} + query)
        .value_or(QString());
}

bool isFilePath(const QUrl& url) {
    return url.scheme().size() <= 1 || url.isLocalFile();  // one letter is a drive, no scheme
}

}  // namespace

ShellResult QtShell::open(const std::string& document) {
    const QString text = QString::fromStdString(document);
    const QUrl url(text);
    if (!isFilePath(url)) {
        return launch({text, QStringLiteral("x-scheme-handler/") + url.scheme().toLower()});
    }
    // A file: URL becomes its local path; any other text is taken as a path, a relative one
    // against the current folder.
    const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : text);
    if (!file.exists()) {
        return failure(ShellAnswer::FileNotFound,
                       QStringLiteral("The file %1 does not exist.").arg(file.filePath()));
    }
    const QString path = file.absoluteFilePath();
    const QString type = xdgMime({QStringLiteral("filetype"), path});
    // Only the part before the first ';' is kept: "text/plain; charset=utf-8" gives "text/plain".
    // An empty type makes launch() report no association.
    return launch({path, type.section(QLatin1Char(';'), 0, 0).trimmed()});
}

ShellResult QtShell::launch(const Target& target) {
    const QString opener = tool("xdg-open");
    if (opener.isEmpty()) {
        return failure(
            ShellAnswer::NoAssociation,
            QStringLiteral("No program opens %1: xdg-open is not installed.").arg(target.document));
    }
    // An empty answer from `xdg-mime query default` means no program is registered for the type.
    if (target.type.isEmpty() || xdgMime({QStringLiteral("default"), target.type}).isEmpty()) {
        return failure(ShellAnswer::NoAssociation,
                       QStringLiteral("No program is associated with %1.").arg(target.document));
    }
    // xdg-open runs on its own and is not waited for; only a failure to start it is reported.
    if (!QProcess::startDetached(opener, {target.document})) {
        return failure(ShellAnswer::Failed, QStringLiteral("%1 could not be started.").arg(opener));
    }
    return {ShellAnswer::Opened, ""};
}

}  // namespace kestro
