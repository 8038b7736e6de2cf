#pragma once
// Small helpers for building windows whose controls carry their names as object names.

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

namespace kestro::ui {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A new object of type T named `name`, with the given constructor arguments.
template <class T, class... Args>
T* named(const char* name, Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace kestro::ui
