// The rules for a sheet's name: the check the workbook writer applies, and the
// repair that turns a file's name into a sheet's.

#include "common/sheetnames.h"
#include "xlsx/workbookwriter.h"

#include <QTemporaryDir>
#include <QtTest>

using harvelo::sheetNameProblem;
using harvelo::uniqueSheetName;

// Holds the naming check, the repair and the workbook writer to one another. QtTest runs rules()
// and repairs() once for each row of the _data slot of the same name, and a row's values must
// follow the order of its addColumn calls. A repaired name is also fed back to the check, and the
// last test expects the writer's refusals to carry the check's exact message. The tests share no
// state, so their order does not matter.
class TestSheetNames : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void repairs_data();
    void repairs();
    void writerRefusesWhatTheRulesRefuse();
};

void TestSheetNames::rules_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("problem");  // a piece of the reason; empty: accepted

    const QStringList none;
    QTest::newRow("plain") << "Sheet1" << none << "";
    QTest::newRow("Vietnamese") << "Đà Nẵng" << QStringList{"Hà Nội"} << "";
    QTest::newRow("empty") << "" << none << "cannot be empty";
    QTest::newRow("31 characters") << QString(31, u'x') << none << "";
    QTest::newRow("32 characters") << QString(32, u'x') << none << "at most 31";
    // Counted in UTF-16 units: 16 emoji are 32.
    QTest::newRow("16 emoji") << QString::fromUtf8("😀").repeated(16) << none << "at most 31";
    // Each emoji is a surrogate pair, so this is 15 * 2 + 1 = 31 units, exactly the limit.
    QTest::newRow("15 emoji and one letter")
        << QString::fromUtf8("😀").repeated(15) + "a" << none << "";
    for (const char* bad : {"[", "]", ":", "*", "?", "/", "\\"})
        QTest::newRow(bad) << QStringLiteral("a%1b").arg(QLatin1String(bad)) << none
                           << QStringLiteral("holds %1").arg(QLatin1String(bad));
    QTest::newRow("line feed") << "a\nb" << none << "holds U+000A";
    // Built from a QChar because UTF-8 text cannot hold half of a surrogate pair.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "a" << none << "holds U+D800";
    QTest::newRow("apostrophe first") << "'a" << none << "starts or ends with '";
    QTest::newRow("apostrophe last") << "a'" << none << "starts or ends with '";
    QTest::newRow("apostrophe inside") << "Lan's" << none << "";
    QTest::newRow("other specials") << "a&b \"c\" <d> 100%" << none << "";
    QTest::newRow("History") << "History" << none << "keeps for itself";
    QTest::newRow("history") << "hISTORY" << none << "keeps for itself";
    // Only the whole name is reserved, not names that begin with it.
    QTest::newRow("History of it") << "History 2025" << none << "";
    QTest::newRow("taken") << "a" << QStringList{"b", "a"} << "already has a sheet";
    QTest::newRow("taken in other case")
        << "SHEET1" << QStringList{"Sheet1"} << "already has a sheet";
    QTest::newRow("Vietnamese capitals")
        << "ĐÀ NẴNG" << QStringList{"đà nẵng"} << "already has a sheet";
    QTest::newRow("Vietnamese mixed case")
        << "Đà Nẵng" << QStringList{"đà nẵng"} << "already has a sheet";
    // Folding, not lower-casing alone: final sigma and capital sigma are one letter.
    QTest::newRow("folded") << "Οδός" << QStringList{"ΟΔΌΣ"} << "already has a sheet";
    // Folding evens out case but not tone marks: ẳ and ẵ stay different letters.
    QTest::newRow("other accents") << "Đà Nẳng" << QStringList{"Đà Nẵng"} << "";
}

void TestSheetNames::rules() {
    QFETCH(QString, name);
    QFETCH(QStringList, others);
    QFETCH(QString, problem);
    const QString found = sheetNameProblem(name, others);
    // An accepted name needs its own exact comparison: contains("") is true of every string, so
    // the other branch would pass whatever was found.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestSheetNames::repairs_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");

    const QStringList none;
    QTest::newRow("already fine") << "report" << none << "report";
    // Each forbidden character gives one underscore and runs are not merged, so "]:" becomes "__".
    QTest::newRow("specials") << "a[b]:c*d?e/f\\g" << none << "a_b__c_d_e_f_g";
    QTest::newRow("control character") << "a\tb" << none << "a_b";
    QTest::newRow("apostrophes at the ends") << "'quoted'" << none << "_quoted_";
    QTest::newRow("empty") << "" << none << "Sheet";
    QTest::newRow("cut to 31") << QString(40, u'x') << none << QString(31, u'x');
    // The ends have to be checked after the cut: 32 units cut to 31 leave the apostrophe last,
    // though it was not last in the wanted name.
    QTest::newRow("cut before an apostrophe")
        << QString(30, u'x') + "'y" << none << QString(30, u'x') + "_";
    // A plain cut at 31 would keep the emoji's first half, so the whole pair goes and 30 units
    // remain.
    QTest::newRow("not between surrogates")
        << QString(30, u'x') + QString::fromUtf8("😀") << none << QString(30, u'x');
    QTest::newRow("repeat") << "a" << QStringList{"a"} << "a (2)";
    // Numbered candidates are compared without regard to case too: "A (2)" blocks "a (2)", "a (3)"
    // is taken, and 4 is the first free number.
    QTest::newRow("repeats") << "a" << QStringList{"a", "A (2)", "a (3)"} << "a (4)";
    QTest::newRow("repeat in Vietnamese capitals")
        << "ĐÀ NẴNG" << QStringList{"đà nẵng"} << "ĐÀ NẴNG (2)";
    // The suffix counts towards the limit: 27 + 4 = 31.
    QTest::newRow("repeat cut to fit")
        << QString(31, u'x') << QStringList{QString(31, u'x')} << QString(27, u'x') + " (2)";
    // Nothing is taken here; the reserved name is itself refused, and a number is enough to make
    // it acceptable.
    QTest::newRow("History") << "history" << none << "history (2)";
}

void TestSheetNames::repairs() {
    QFETCH(QString, wanted);
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    const QString made = uniqueSheetName(wanted, taken);
    QCOMPARE(made, name);
    // Checked against the same list, so an expected name in the table cannot itself break the
    // rules.
    QCOMPARE(sheetNameProblem(made, taken), QString());
}

void TestSheetNames::writerRefusesWhatTheRulesRefuse() {
    // Declared before the writer so that it is destroyed after it: the scratch folder outlives its
    // user.
    QTemporaryDir dir;
    harvelo::xlsx::WriterOptions options;
    options.scratchFolder = dir.path();
    harvelo::xlsx::Status status;
    std::unique_ptr<harvelo::xlsx::WorkbookWriter> writer =
        harvelo::xlsx::WorkbookWriter::create(options, &status);
    QVERIFY2(writer, qPrintable(status.message()));
    QVERIFY(writer->addSheet(QStringLiteral("Đà Nẵng")).ok());
    // The first name clashes with the Sheet1 that a new writer already has, the second with the
    // sheet just added.
    for (const QString& bad : {QStringLiteral("sheet1"), QStringLiteral("đà nẵng"),
                               QStringLiteral("a/b"), QStringLiteral("History")}) {
        const harvelo::xlsx::Status refused = writer->addSheet(bad);
        QVERIFY2(!refused.ok(), qPrintable(bad));
        QCOMPARE(refused.message(), sheetNameProblem(bad, writer->sheetNames()));
    }
    // Sheet 0 may not take the name of sheet 1, even in other case.
    QVERIFY(!writer->renameSheet(0, QStringLiteral("ĐÀ NẴNG")).ok());
    // A sheet's own present name does not count as taken, so a change of case alone is allowed.
    QVERIFY(writer->renameSheet(1, QStringLiteral("ĐÀ NẴNG")).ok());
    // Also shows that no refused name was added.
    QCOMPARE(writer->sheetNames(), QStringList({"Sheet1", "ĐÀ NẴNG"}));
    QVERIFY(writer->save(dir.filePath("names.xlsx"), QDateTime::currentDateTimeUtc()).ok());
}

QTEST_GUILESS_MAIN(TestSheetNames)
#include "tst_sheetnames.moc"
