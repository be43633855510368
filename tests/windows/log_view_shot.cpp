// Saves a picture of the log view showing ASCII and Japanese lines (UTF-8 and CP932), a tab,
// an invalid byte and a selection, for the documentation.
//
// usage: QT_QPA_PLATFORM=offscreen log_view_shot OUTPUT.png

#include <QApplication>
#include <QPixmap>
#include <QTest>

#include <cstdio>
#include <memory>

#include "windows/log_view.h"

#include "text/line_buffer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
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
