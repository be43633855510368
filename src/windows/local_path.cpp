/*
 * Turns file names and dropped URLs into the byte strings the core takes as paths, with one pair
 * of functions for Windows and another for other systems.
 */
#include "windows/local_path.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace quorv {

#ifdef _WIN32

// On Windows C:/logs/a.txt becomes C:\logs\a.txt.
std::string CorePath(const QString& name) {
  return QDir::toNativeSeparators(name).toUtf8().toStdString();
}

std::optional<std::string> DroppedFilePath(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  if (path.isEmpty()) return std::nullopt;
  return CorePath(path);
}

#else

std::string CorePath(const QString& name) { return QFile::encodeName(name).toStdString(); }

std::optional<std::string> DroppedFilePath(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString host = url.host();
  // An empty host or localhost means this machine; a file of some other host gives nullopt.
  if (!host.isEmpty() && host != QStringLiteral("localhost")) return std::nullopt;
  // The percent-encoded form keeps bytes that are not UTF-8 as they are on disk.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

#endif

}  // namespace quorv
