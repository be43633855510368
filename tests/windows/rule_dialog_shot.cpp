// Saves pictures of the rule dialog for the documentation: a rule whose pattern matches two of
// the lines in sight, and the same rule while its pattern has a fault.
//
// usage: QT_QPA_PLATFORM=offscreen rule_dialog_shot RULE.png FAULT.png

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

#include "windows/rule_dialog.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RULE.png FAULT.png\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> lines{
      "2026-12-14 09:00:07 WARN  backup: file changed while reading: /var/lib/app/cache.db",
      "2026-12-14 09:00:12 INFO  backup: 612 MiB written",
      "2026-12-14 09:00:24 ERROR backup: Disk full on /srv/backup",
      "2026-12-14 09:00:25 INFO  backup: retry 1 of 3",
      "2026-12-14 09:00:31 ERROR backup: disk quota exceeded for user backup",
      "2026-12-14 09:00:32 INFO  scheduler: heartbeat 50, 3 jobs waiting"};
  quorv::TWatchRule rule;
  rule.Name = "disk full";
  rule.Match = "disk (full|quota exceeded)";
  rule.Regex = true;
  rule.MatchCase = false;
  rule.Colour = 0xd04040;
  rule.Alert = quorv::TAlertKind::Notify;
  rule.Sound = true;
  rule.Command = "/usr/local/bin/page-oncall --team storage";
  rule.Rollup = 60;
  quorv::TRuleDialog dialog(nullptr, rule, {}, lines);
  dialog.resize(620, 520);
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) return 1;
  if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  auto* match = dialog.findChild<QLineEdit*>(QStringLiteral("RuleMatch"));
  match->setFocus();
  match->setText(QStringLiteral("disk (full|quota exceeded"));
  return dialog.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
