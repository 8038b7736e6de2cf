#pragma once
// Finds a window's control the way a user-level test does: by the name it carries as its
// objectName, never through the window's own members.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace kestro::test {

// The one object named `name` below `root`, of type T (a widget, an action, a menu, a timer).
// A name that is missing, that more than one object carries, or whose object is of another type
// ends the test run with a message saying which, at the line that asked for it.
// The caller's file and line come from the compilers' builtins rather than
// std::source_location, which libstdc++ 12 offers only to compilers newer than Clang 14.
template <class T>
T* child(const QObject& root, const char* name, const char* file = __builtin_FILE(),
         int line = __builtin_LINE()) {
    const QList<QObject*> found = root.findChildren<QObject*>(QString::fromLatin1(name));
    QByteArray fault;
    if (found.isEmpty()) {
        fault = "no object is named";
    } else if (found.size() > 1) {
        fault = QByteArray::number(found.size()) + " objects are named";
    } else if (T* object = qobject_cast<T*>(found.front())) {
        return object;
    } else {
        fault = QByteArray("a ") + found.front()->metaObject()->className() + ", not a " +
                T::staticMetaObject.className() + ", is named";
    }
    qFatal("%s:%d: %s \"%s\" in %s \"%s\"", file, line, fault.constData(), name,
           root.metaObject()->className(), qPrintable(root.objectName()));
}

}  // namespace kestro::test
