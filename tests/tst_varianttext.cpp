#include "common/varianttext.h"

#include <QtTest>

using harvelo::constTextOrNull;
using harvelo::rewritableText;

// Values read and rewritten in place, as the conversion and the server read
// two values a cell: the text a value holds is found without Qt's calls, and
// rewriting it touches no other value.
class TestVariantText : public QObject {
    Q_OBJECT

private slots:
    void textsFound_data();
    void textsFound();
    void rewritingLeavesCopies();
};

void TestVariantText::textsFound_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("isText");
    QTest::newRow("text") << QVariant(QStringLiteral("B7")) << true;
    QTest::newRow("empty text") << QVariant(QString("")) << true;
    QTest::newRow("null text") << QVariant(QString()) << true;
    QTest::newRow("long text") << QVariant(QString(5000, QLatin1Char('x'))) << true;
    QTest::newRow("nothing") << QVariant() << false;
    QTest::newRow("number") << QVariant(7) << false;
    QTest::newRow("decimal") << QVariant(2.5) << false;
    QTest::newRow("bytes") << QVariant(QByteArray("B7")) << false;
    QTest::newRow("list of texts") << QVariant(QStringList{"B7"}) << false;
}

void TestVariantText::textsFound() {
    QFETCH(QVariant, value);
    QFETCH(bool, isText);
    const QVariant original = value;
    // What Qt's own calls say.
    const bool qtSaysText = value.userType() == QMetaType::QString;
    QCOMPARE(qtSaysText, isText);
    const QString* text = constTextOrNull(value);
    QCOMPARE(text != nullptr, isText);
    if (text) {
        QCOMPARE(static_cast<const void*>(text), value.constData());
        QCOMPARE(*text, value.toString());
    }
    // Rewriting makes anything else an empty text first.
    QVariant rewritten = value;
    QString& slot = rewritableText(rewritten);
    QCOMPARE(slot, isText ? value.toString() : QString(""));
    slot = QStringLiteral("C9");
    QCOMPARE(rewritten.userType(), int(QMetaType::QString));
    QCOMPARE(rewritten.toString(), QStringLiteral("C9"));
    QCOMPARE(value, original);
}

// A value copied before it is rewritten keeps its text: the conversion
// rewrites its values in place, and a server may keep what it was sent.
void TestVariantText::rewritingLeavesCopies() {
    QVariant name(QStringLiteral("A1"));
    const QVariant kept = name;
    QString& slot = rewritableText(name);
    slot.resize(3);
    QChar* out = slot.data();
    out[0] = QLatin1Char('B');
    out[1] = QLatin1Char('1');
    out[2] = QLatin1Char('0');
    QCOMPARE(name.toString(), QStringLiteral("B10"));
    QCOMPARE(kept.toString(), QStringLiteral("A1"));
    const QString* keptText = constTextOrNull(kept);
    QVERIFY(keptText);
    QCOMPARE(keptText->constData(), kept.toString().constData());
}

QTEST_GUILESS_MAIN(TestVariantText)
#include "tst_varianttext.moc"
