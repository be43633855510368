#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// GoogleTest prints Qt's strings in failure messages as their text: a QString as UTF-8, a
// QByteArray with each byte outside printable ASCII as \xNN. Users link QtCore themselves.

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
  static constexpr char KDigits[] = "0123456789abcdef";
  *out << '"';
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      *out << c;
    } else {
      *out << "\\x" << KDigits[b >> 4] << KDigits[b & 0xF];
    }
  }
  *out << '"';
}
