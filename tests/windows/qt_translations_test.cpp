#include "windows/qt_translations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

namespace quorv {

// Installed translators stay for the rest of the run, so the rows go from none to one.
class TQtTranslationsTest : public QObject {
  Q_OBJECT

private slots:
  // Qt's own buttons follow the locale's language; a locale Qt has no translation for
  // installs nothing and leaves them in English.
  void ButtonsFollowTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("no translation") << QLocale(QLocale::Esperanto) << false << "Cancel";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << true
                              << QString::fromUtf8("キャンセル");
  }
  void ButtonsFollowTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);
    QCOMPARE(InstallQtTranslations(*QCoreApplication::instance(), locale), installed);
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TQtTranslationsTest)
#include "qt_translations_test.moc"
