#pragma once

#include <cstdint>
#include <optional>

#include <QDBusConnection>
#include <QObject>

#include "windows/desktop_notifier.h"

class QDBusPendingCallWatcher;

namespace quorv {

// Notices through the Desktop Notifications service on a bus: each Notify replaces the last
// notice this notifier showed (its id is kept from the service's answer). The body is escaped
// where the service reads markup, so a log line shows as it stands. Calls never wait: a
// missing service shows nothing, and the next notice asks again.
class TDBusNotifier final : public QObject, public TNotifier {
  Q_OBJECT

public:
  explicit TDBusNotifier(QDBusConnection bus);

  void Notify(const TNotice& notice) override;

private:
  void AskCapabilities();
  void CapabilitiesAnswered(QDBusPendingCallWatcher* call);
  void Send(const TNotice& notice);
  void NotifyAnswered(QDBusPendingCallWatcher* call);

  QDBusConnection FBus;
  std::optional<bool> FMarkup;      // whether the service reads markup in bodies; unknown yet
  bool FAsking = false;             // a question for the capabilities is on its way
  std::optional<TNotice> FWaiting;  // the notice to send once they are known
  std::uint32_t FLastId = 0;        // the notice to replace; 0: none
};

}  // namespace quorv
