/*
 * Sends each notice as an asynchronous D-Bus call, so the caller goes on at once and answers come
 * back through watcher signals. Notify sends directly once FMarkup is known; until then it parks
 * the notice and asks for the capabilities, whose answer sends it. The answer to Send supplies the
 * id that the next Send passes on.
 */
#include "windows/dbus_notifier.h"

#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

namespace quorv {
namespace {

const QString KService = QStringLiteral("org.freedesktop.Notifications");
const QString KPath = QStringLiteral("/org/freedesktop/Notifications");
const QString KInterface = QStringLiteral("org.freedesktop.Notifications");
const QString KApplicationName = QStringLiteral("Quorvwatch");
const QString KIcon = QStringLiteral("quorv");
constexpr std::int32_t KServerTimeout = -1;  // the service decides how long a notice stays
constexpr unsigned char KNormalUrgency = 1;

}  // namespace

std::unique_ptr<TNotifier> MakeDesktopNotifier() {
  return std::make_unique<TDBusNotifier>(QDBusConnection::sessionBus());
}

TDBusNotifier::TDBusNotifier(QDBusConnection bus) : FBus(std::move(bus)) {}

void TDBusNotifier::Notify(const TNotice& notice) {
  if (!FBus.isConnected()) return;
  if (FMarkup) {
    Send(notice);
    return;
  }
  // A newer notice overwrites one still waiting, so three notices raised during one question end
  // as a single Send of the third.
  FWaiting = notice;
  if (!FAsking) AskCapabilities();
}

void TDBusNotifier::AskCapabilities() {
  FAsking = true;
  const QDBusMessage ask = QDBusMessage::createMethodCall(KService, KPath, KInterface,
                                                          QStringLiteral("GetCapabilities"));
  auto* call = new QDBusPendingCallWatcher(FBus.asyncCall(ask), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, &TDBusNotifier::CapabilitiesAnswered);
}

void TDBusNotifier::CapabilitiesAnswered(QDBusPendingCallWatcher* call) {
  // Deletion is deferred because this slot runs inside the watcher's own signal.
  call->deleteLater();
  FAsking = false;
  const QDBusPendingReply<QStringList> reply = *call;
  std::optional<TNotice> waiting = std::exchange(FWaiting, std::nullopt);
  // No service: the notice is dropped; the next one asks again.
  if (reply.isError()) return;
  // Set by the first good answer and kept, so later notices skip the question.
  FMarkup = reply.value().contains(QStringLiteral("body-markup"));
  if (waiting) Send(*waiting);
}

void TDBusNotifier::Send(const TNotice& notice) {
  QDBusMessage notify =
      QDBusMessage::createMethodCall(KService, KPath, KInterface, QStringLiteral("Notify"));
  QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(KNormalUrgency)}};
  if (const QString entry = QGuiApplication::desktopFileName(); !entry.isEmpty()) {
    hints.insert(QStringLiteral("desktop-entry"), entry);
  }
  // The service matches arguments by order and type: the id must stay unsigned 32-bit, the timeout
  // signed 32-bit, and the empty list stands for no actions.
  notify << KApplicationName << FLastId << KIcon << notice.Summary
         << (*FMarkup ? notice.Body.toHtmlEscaped() : notice.Body) << QStringList() << hints
         << KServerTimeout;
  auto* call = new QDBusPendingCallWatcher(FBus.asyncCall(notify), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, &TDBusNotifier::NotifyAnswered);
}

void TDBusNotifier::NotifyAnswered(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  const QDBusPendingReply<std::uint32_t> reply = *call;
  // A failed call leaves the earlier id in place for the next notice.
  if (!reply.isError()) FLastId = reply.value();
}

}  // namespace quorv
