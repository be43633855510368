// Saves a picture of the log view showing ASCII and Japanese lines (UTF-8 and CP932), a tab,
// an invalid byte and a selection, and with RULES.png a second one of a log marked by a phrase
// and two rules in their colours, for the documentation.
//
// usage: QT_QPA_PLATFORM=offscreen log_view_shot OUTPUT.png [RULES.png]

#include <QApplication>
#include <QPixmap>
#include <QTest>

#include <cstdio>
#include <memory>

#include "windows/log_view.h"

#include "follower/rule_matcher.h"
#include "text/line_buffer.h"

namespace {

// A log marked by the phrase ERROR, a red rule and a blue one.
bool SaveRules(const QString& path) {
  auto lines = std::make_shared<quorv::TLineBuffer>();
  lines->Continue(
      "2026-12-14 09:00:12 INFO  backup: compression started\n"
      "2026-12-14 09:00:19 INFO  api: GET /jobs took 1840 ms\n"
      "2026-12-14 09:00:21 INFO  backup: 640 MiB written\n"
      "2026-12-14 09:00:24 ERROR backup: Disk full on /srv/backup\n"
      "2026-12-14 09:00:27 INFO  api: GET /status took 12 ms\n"
      "2026-12-14 09:00:31 WARN  backup: disk quota exceeded for user backup\n"
      "2026-12-14 09:00:33 INFO  api: POST /jobs took 2310 ms\n");
  quorv::TWatchList list{quorv::PhraseRule("ERROR")};
  quorv::TWatchRule storage;
  storage.Name = "storage";
  storage.Match = "disk (full|quota exceeded)";
  storage.Regex = true;
  storage.MatchCase = false;
  storage.Colour = 0xd04040;
  quorv::TWatchRule slow;
  slow.Name = "slow request";
  slow.Match = "took [0-9]{4,} ms";
  slow.Regex = true;
  slow.Colour = 0x3070c0;
  list.push_back(storage);
  list.push_back(slow);
  std::vector<std::optional<std::uint32_t>> colours;
  for (const quorv::TWatchRule& rule : list) colours.push_back(rule.Colour);
  quorv::TLogView view;
  view.resize(620, 150);
  view.SetLines(lines);
  view.SetWatch(std::make_shared<const quorv::TRuleMatcher>(list), std::move(colours));
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) return false;
  view.ScrollToEnd();
  return view.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [RULES.png]\n", argv[0]);
    return 2;
  }
  if (argc == 3 && !SaveRules(QString::fromLocal8Bit(argv[2]))) return 1;
  auto lines = std::make_shared<quorv::TLineBuffer>();
  lines->Continue(
      "2026-12-14 07:00:01.120 INFO  [worker-03] request served id=000117\n"
      "2026-12-14 07:00:01.348 WARN  [worker-11] cache miss, retry 2 of 5\n"
      "\xe3\x82\xb8\xe3\x83\xa7\xe3\x83\x96 42 \xe3\x81\x8c\xe5\xae\x8c\xe4\xba\x86\xe3\x81\x97"
      "\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f \xe5\x87\xa6\xe7\x90\x86\xe6\x99\x82\xe9\x96\x93 "
      "318 \xe3\x83\x9f\xe3\x83\xaa\xe7\xa7\x92 (UTF-8)\n"
      "\x8c\x78\x8d\x90: \x83\x66\x83\x42\x83\x58\x83\x4e\x8e\x67\x97\x70\x97\xa6\x82\xaa 91% "
      "\x82\xc9\x92\x42\x82\xb5\x82\xdc\x82\xb5\x82\xbd (CP932)\n"
      "column\tafter\ta tab\n"
      "an invalid byte: \xff here\n"
      "2026-12-14 07:00:02.001 ERROR [worker-07] connection closed by peer\n"
      "partial last line, not yet ended");
  quorv::TLogView view;
  view.resize(620, 170);
  view.SetLines(lines);
  view.show();
  view.activateWindow();
  view.setFocus();
  if (!QTest::qWaitForWindowExposed(&view)) return 1;
  view.ScrollToEnd();
  QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
  return view.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
