// The spreadsheet server driven through automation::AutomationObject the way
// the conversion drives it, with every written workbook read back by openpyxl
// (and, where it matters, LibreOffice) rather than by our own code.
#include "automation/automationobject.h"
#include "automation/serverregistry.h"
#include "automation/valuearray.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/casetables.h"
#include "tests/support/libreoffice.h"
#include "tests/support/recordingserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

#include <grp.h>
#include <unistd.h>

using harvelo::automation::AutomationObject;

// Lets keepsTextIntact_data() put a whole cell into a column of its table. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(WorkbookCell)

namespace {

const char* const kProgId = "Excel.Application";
// Takes two arguments for the two-corner form, which the sheet refuses; the tests pass one
// reference, "A2" or "B2:C2", and leave the other out.
const char* const kRange = "Range(QVariant,QVariant)";
// The Set prefix makes this a write to the property Value: the refusal of "SetFoo(int)" names the
// member "Foo", without the prefix.
const char* const kSetValue = "SetValue(const QVariant&)";
const char* const kSaveAs = "SaveAs(const QString&)";

// The number format openpyxl reads for a case: "General", "0", "0.00" …
QString formatCode(const NumberCase& c) {
    // Texts and numbers without a known number of places have no format of their own. Otherwise
    // places 0 gives "0" and places 2 gives "0.00".
    if (!c.number || c.places < 0)
        return QStringLiteral("General");
    return c.places == 0 ? QStringLiteral("0")
                         : QStringLiteral("0.") + QString(c.places, QLatin1Char('0'));
}

// Counts the entries of /proc/self/fd. Listing the folder may itself need a descriptor, so a
// single count says little; two counts taken the same way can be compared.
int openFileCount() {
    return entries(QStringLiteral("/proc/self/fd")).size();
}

// What Excel makes of a stored text: every "_xHHHH_" is one character.
QString decodeEscapes(const QString& stored) {
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    // Goes through the text once, copying what lies between the escapes and one character for each
    // escape. A decoded character is not looked at again: "_x005F_x0041_" gives "_" and then the
    // plain rest "x0041_", so the look-alike "_x0041_" comes back and not "A".
    QString text;
    int from = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(stored);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        text += stored.mid(from, match.capturedStart() - from);
        // Four hex digits fit into 16 bits, so the conversion cannot overflow.
        text += QChar(match.captured(1).toUShort(nullptr, 16));
        from = match.capturedEnd();
    }
    // The rest after the last escape, or the whole text if there was none.
    return text + stored.mid(from);
}

constexpr uid_t kNobody = 65534;  // also the group

// Runs a test as user 65534 when the tests run as root (as in CI), where
// permission bits stop nothing. Real and effective ids change, as for a user
// who runs the program (Qt asks access(), which goes by the real id); root
// stays the saved id, so it comes back with end() or at the end of the scope.
class UnprivilegedUser {
public:
    // Does nothing when not wanted or when the tests do not run as root; switched_ then stays
    // false, and end() has nothing to undo.
    explicit UnprivilegedUser(bool wanted) {
        if (!wanted || geteuid() != 0)
            return;
        // With a size of 0 getgroups() only tells how many groups there are; the second call fills
        // the list, which end() needs to restore them.
        groups_.resize(size_t(getgroups(0, nullptr)));
        groups_.resize(size_t(getgroups(int(groups_.size()), groups_.data())));
        // The order matters: groups and group ids go first, because changing them takes the
        // privileges that the last call gives up. The third argument of setresuid() keeps 0 as the
        // saved id, without which there would be no way back.
        switched_ = getresgid(&gids_[0], &gids_[1], &gids_[2]) == 0 && setgroups(0, nullptr) == 0 &&
                    setresgid(kNobody, kNobody, gids_[2]) == 0 &&
                    setresuid(kNobody, kNobody, 0) == 0;
        // Going on after half a switch would run the test, and those after it, under mixed ids, so
        // the whole run stops.
        if (!switched_)
            qFatal("cannot switch to user %d and back", kNobody);
    }
    // Covers the early return of a failed QVERIFY, which leaves the test before its own call of
    // end().
    ~UnprivilegedUser() { end(); }
    void end() {
        // std::exchange() clears the flag first, so a second call, such as the destructor's after
        // an explicit end(), does nothing. The user id comes back before the groups, the reverse
        // of the way in, since only root may set those.
        if (std::exchange(switched_, false) &&
            (setresuid(0, 0, 0) != 0 || setresgid(gids_[0], gids_[1], gids_[2]) != 0 ||
             setgroups(groups_.size(), groups_.data()) != 0))
            qFatal("cannot switch back to root");
    }

private:
    bool switched_ = false;
    // The real, effective and saved group id, in the order in which getresgid() and setresgid()
    // take them.
    gid_t gids_[3] = {};
    std::vector<gid_t> groups_;
};

// The conversion's side of the conversation: steps 1 to 7 in the constructor,
// then cells, SaveAs, Close and Quit on demand. Failures keep the handle's
// lastError() in `error`. Like the conversion, it gives the server the folder
// it will save into for its working files.
struct Client {
    // Creates the application and nothing more. Call start() before set(), saveAs() or close(), as
    // those use pointers that are null until then.
    explicit Client(const QString& workingFolder)
        : excel(new AutomationObject(QString::fromLatin1(kProgId),
                                     harvelo::automation::ServerOptions{workingFolder})) {}

    // The one object Client owns for its whole life. Dropping it without close() or quit() must
    // release everything too, which repeatedConversionsReleaseEverything() relies on.
    std::unique_ptr<AutomationObject> excel;
    // Client deletes none of these four. They are null until start(), and another start() on the
    // same Client replaces them with the objects of the new workbook.
    AutomationObject* workbooks = nullptr;
    AutomationObject* workbook = nullptr;
    AutomationObject* sheets = nullptr;
    AutomationObject* sheet = nullptr;
    // Holds the message of the latest failure. A later success does not clear it, so it means
    // something only right after a call that returned false.
    QString error;

    // Walks from the application down to the first sheet and stops at the first refusal. The error
    // is taken from the object that was asked, as there is no new object to ask when a query
    // fails.
    bool start() {
        if (!excel->dynamicCall("SetVisible(bool)", false).isValid())
            return failed(excel.get());
        workbooks = excel->querySubObject("Workbooks");
        if (!workbooks)
            return failed(excel.get());
        // The result of Add is used only to see that it worked; the workbook itself is fetched as
        // the active one in the next step.
        if (!workbooks->dynamicCall("Add").isValid())
            return failed(workbooks);
        // Letter case does not count in member names: closeWithoutSavingWritesNothing() asks for
        // "ActiveWorkbook" and gets "no workbook" as the answer, not "no member".
        workbook = excel->querySubObject("ActiveWorkBook");
        if (!workbook)
            return failed(excel.get());
        sheets = workbook->querySubObject("Worksheets");
        if (!sheets)
            return failed(workbook);
        // Sheets are counted from 1; refusesBadRequests() checks that 0 is refused.
        sheet = sheets->querySubObject("Item(int)", 1);
        return sheet ? true : failed(sheets);
    }

    // Asks for a new range for each value and lets go of it on return. A bad reference fails at
    // the sheet and a bad value at the range, so the error comes from a different object in each
    // case.
    bool set(const QString& reference, const QVariant& value) {
        std::unique_ptr<AutomationObject> range(sheet->querySubObject(kRange, reference));
        if (!range)
            return failed(sheet);
        return range->dynamicCall(kSetValue, value).isValid() ? true : failed(range.get());
    }

    // Writes one column of texts, from A2 down.
    bool setColumn(const QStringList& texts) {
        // Text i goes to row i + 2, so the first is in A2 and row 1 stays empty. The tables that
        // read the cells back count their rows the same way.
        for (int i = 0; i < texts.size(); ++i) {
            if (!set(QStringLiteral("A%1").arg(i + 2), texts[i]))
                return false;
        }
        return true;
    }

    bool saveAs(const QString& path) {
        return workbook->dynamicCall(kSaveAs, QDir::toNativeSeparators(path)).isValid()
                   ? true
                   : failed(workbook);
    }

    bool close(bool saveChanges) {
        return workbook->dynamicCall("Close(Boolean)", saveChanges).isValid() ? true
                                                                              : failed(workbook);
    }

    bool quit() { return excel->dynamicCall("Quit(void)").isValid() ? true : failed(excel.get()); }

    // Returns false in every case, so that a caller can note the message and give up in one
    // statement.
    bool failed(AutomationObject* object) {
        error = object->lastError();
        return false;
    }
};

struct TextCase {
    // Becomes the name of the test row, and the message when LibreOffice gives back something
    // else.
    const char* name;
    QString text;
    QString stored;  // the XML text openpyxl returns, which it does not unescape; null: any
};

QString allControls() {
    // U+0001 to U+001F, 31 characters in one text. NUL is left out here and has a case of its own.
    QString text;
    for (char16_t c = 1; c < 0x20; ++c)
        text += QChar(c);
    return text;
}

// Texts that must come back exactly as written.
const QList<TextCase>& textCases() {
    // Built once, on first use. The order is part of the contract: the text at position i is
    // written to row i + 2, and the tests find their cell by that position.
    static const QList<TextCase> cases = [] {
        QList<TextCase> list = {
            {"tab", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
            {"line feed", QStringLiteral("a\nb"), QStringLiteral("a\nb")},
            {"carriage return", QStringLiteral("a\rb"), QStringLiteral("a_x000D_b")},
            {"CR LF", QStringLiteral("\r\n"), QStringLiteral("_x000D_\n")},
            {"every control character", allControls(), QString()},
            {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
             QStringLiteral("a_x0000_b")},
            {"U+FFFE", QStringLiteral("a") + QChar(0xFFFE), QStringLiteral("a_xFFFE_")},
            {"U+FFFF", QString(QChar(0xFFFF)), QStringLiteral("_xFFFF_")},
            {"blanks around", QStringLiteral("  two  "), QStringLiteral("  two  ")},
            {"XML specials", QStringLiteral("<a & b>\"'"), QStringLiteral("<a & b>\"'")},
            {"beyond ASCII", QString::fromUtf8("\u00e9\u4e2d\U0001F600"),
             QString::fromUtf8("\u00e9\u4e2d\U0001F600")},
        };
        for (const LookalikeCase& c : escapeLookalikes())
            list.append({c.name, c.text, c.stored});
        return list;
    }();
    return cases;
}

// The same order as textCases(), so that a cell's row still leads back to its case.
QStringList textCaseTexts() {
    QStringList texts;
    for (const TextCase& c : textCases())
        texts << c.text;
    return texts;
}

}  // namespace

class TestSpreadsheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each test and after each row of a table.
    void cleanup();

    void convertsLikeTheClient();
    void storesValues_data();
    void storesValues();
    void keepsTextIntact_data();
    void keepsTextIntact();
    void libreOfficeReadsTextBack();
    void refusesBadRequests_data();
    void refusesBadRequests();
    void refusesEverythingAfterQuit();
    void refusesTooLongText();
    void refusesEarlierRow();
    void addsSheetsOneAfterAnother();
    void acceptsAnyColumnOrderWithinRow();
    void heldRangesKeepTheirCells();
    void failedSaveKeepsEarlierFile_data();
    void failedSaveKeepsEarlierFile();
    void closeWithoutSavingWritesNothing();
    void savedWorkbookIsFixed();
    void repeatedConversionsReleaseEverything();
    void sourceDateEpochMakesOutputReproducible();
    void applicationsAreIndependent();

private:
    // A new folder under root_; for `unprivileged`, one that user 65534 owns.
    QString workFolder(bool unprivileged = false);
    QString saveColumn(const QStringList& texts);

    // Everything the tests write lies below this folder, which QTemporaryDir removes together with
    // the test object.
    QTemporaryDir root_;
    QString serverTemp_;  // TMPDIR while testing: the server's temp files land here
    // A list creates each QTemporaryDir in place and does not move the others as it grows. The
    // folders stay until the end of the run, so paths into them remain good after workFolder()
    // returns.
    std::list<QTemporaryDir> work_;
    WorkbookContents values_;  // every NumberCase, one per row
    WorkbookContents texts_;   // every TextCase, one per row
};

void TestSpreadsheet::initTestCase() {
    QVERIFY(root_.isValid());
    // A private temp dir, so that stray files are ours to see whatever else
    // runs on the machine.
    serverTemp_ = root_.path() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkdir(serverTemp_));
    // Set before the server is registered and the first application is created, so that none of
    // their temporary files can land in the shared folder.
    qputenv("TMPDIR", QFile::encodeName(serverTemp_));
    // A value from the surrounding environment would otherwise decide the creation time in the
    // workbooks; one test sets the variable itself.
    qunsetenv("SOURCE_DATE_EPOCH");
    harvelo::spreadsheet::registerServer();

    // One workbook holds every number case, one per row.
    QStringList texts;
    for (const NumberCase& c : numberCases())
        texts << c.text;
    // If the conversion fails, the path is empty and the run goes on: storesValues() and
    // keepsTextIntact() check ok first and show the error of the reader.
    values_ = readWorkbook(saveColumn(texts));
    texts_ = readWorkbook(saveColumn(textCaseTexts()));
}

void TestSpreadsheet::cleanup() {
    // Every test has let go of its applications: nothing may remain.
    QCOMPARE(entries(serverTemp_), QStringList());
}

// A number replaces nothing in the name: QTemporaryDir fills in the X characters, so two calls
// give two folders, even within one test.
QString TestSpreadsheet::workFolder(bool unprivileged) {
    work_.emplace_back(root_.path() + QStringLiteral("/work-XXXXXX"));
    const QString folder = work_.back().path();
    // Only root can give a folder away, and without root the tests already run as a user whom
    // permission bits stop.
    if (unprivileged && geteuid() == 0) {
        // QTemporaryDir makes root_ accessible to its owner alone. Read and execute for group and
        // others let user 65534 pass through it to its own folder below.
        QFile::setPermissions(root_.path(), QFileDevice::Permissions(0x7755));
        // A warning is enough: if the folder stays with root, the test's first write into it as
        // user 65534 fails and is reported there.
        if (chown(QFile::encodeName(folder).constData(), kNobody, kNobody) != 0)
            qWarning("cannot give %s to user %d", qPrintable(folder), kNobody);
    }
    return folder;
}

// A whole conversion of one column of texts; returns the workbook's path.
QString TestSpreadsheet::saveColumn(const QStringList& texts) {
    // Uses a new folder for each call, so the fixed name column.xlsx cannot meet that of an
    // earlier conversion.
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/column.xlsx");
    Client client(folder);
    // The chain stops at the first step that fails, and client.error then tells about that step.
    // close(false) loses nothing, as the workbook has been saved just before.
    if (!client.start() || !client.setColumn(texts) || !client.saveAs(path) ||
        !client.close(false) || !client.quit()) {
        qWarning("conversion failed: %s", qPrintable(client.error));
        return QString();
    }
    return path;
}

// Spells out the calls one by one instead of using Client, so that each step reports its own error
// and the sequence can be read here as a whole.
void TestSpreadsheet::convertsLikeTheClient() {
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/out.xlsx");
    const QStringList lines = {QStringLiteral("Name,Amount,Date"),
                               QStringLiteral("Alice,117918.70,2026-01-23"),
                               QStringLiteral("Bob,,-3")};

    // Given the target folder as the folder for working files, which is why the listing after Quit
    // must show out.xlsx and nothing else.
    AutomationObject excel(QString::fromLatin1(kProgId),
                           harvelo::automation::ServerOptions{folder});
    QVERIFY2(!excel.isNull(), qPrintable(excel.lastError()));
    QVERIFY(excel.dynamicCall("SetVisible(bool)", false).isValid());
    AutomationObject* workbooks = excel.querySubObject("Workbooks");
    QVERIFY2(workbooks, qPrintable(excel.lastError()));
    QVERIFY2(workbooks->dynamicCall("Add").isValid(), qPrintable(workbooks->lastError()));
    AutomationObject* workbook = excel.querySubObject("ActiveWorkBook");
    QVERIFY2(workbook, qPrintable(excel.lastError()));
    AutomationObject* worksheets = workbook->querySubObject("Worksheets");
    QVERIFY2(worksheets, qPrintable(workbook->lastError()));
    AutomationObject* sheet = worksheets->querySubObject("Item(int)", 1);
    QVERIFY2(sheet, qPrintable(worksheets->lastError()));
    for (int line = 0; line < lines.size(); ++line) {
        // "Bob,,-3" splits into three fields with an empty one in the middle, so B4 is set to an
        // empty text and must still not appear in the file.
        const QStringList fields = lines[line].split(QLatin1Char(','));
        for (int field = 0; field < fields.size(); ++field) {
            const QString reference = QChar(u'A' + field) + QString::number(line + 2);
            AutomationObject* range = sheet->querySubObject(kRange, reference);
            QVERIFY2(range, qPrintable(sheet->lastError()));
            QVERIFY2(range->dynamicCall(kSetValue, fields[field]).isValid(),
                     qPrintable(range->lastError()));
            // The range is let go before the next cell is asked for, while the sheet and the
            // objects above it are kept to the end.
            delete range;
        }
    }
    QVERIFY2(workbook->dynamicCall(kSaveAs, QDir::toNativeSeparators(path)).isValid(),
             qPrintable(workbook->lastError()));
    QVERIFY2(workbook->dynamicCall("Close(Boolean)", false).isValid(),
             qPrintable(workbook->lastError()));
    QVERIFY2(excel.dynamicCall("Quit(void)").isValid(), qPrintable(excel.lastError()));

    // Checked while excel is still in scope: after Quit no working file may be left beside the
    // workbook.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("out.xlsx")});
    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.sheetTitles, QStringList{QStringLiteral("Sheet1")});
    // Row 1 stays empty, and so does the empty field B4.
    QCOMPARE(book.cells.keys(), (QStringList{"A2", "A3", "A4", "B2", "B3", "C2", "C3", "C4"}));
    QCOMPARE(book.cells["A2"].value.toString(), QStringLiteral("Name"));
    QCOMPARE(book.cells["C2"].value.toString(), QStringLiteral("Date"));
    QCOMPARE(book.cells["A3"].value.toString(), QStringLiteral("Alice"));
    // Every field is handed over as a text. "117918.70" must arrive as the number 117918.7, and
    // the format 0.00 keeps its last zero visible, while the date in C3 stays a text.
    QCOMPARE(book.cells["B3"].type, QStringLiteral("n"));
    QCOMPARE(book.cells["B3"].value.toDouble(), 117918.7);
    QCOMPARE(book.cells["B3"].format, QStringLiteral("0.00"));
    QCOMPARE(book.cells["C3"].type, QStringLiteral("s"));
    QCOMPARE(book.cells["C3"].value.toString(), QStringLiteral("2026-01-23"));
    QCOMPARE(book.cells["A4"].value.toString(), QStringLiteral("Bob"));
    QCOMPARE(book.cells["C4"].type, QStringLiteral("n"));
    QCOMPARE(book.cells["C4"].value.toDouble(), -3.0);
}

void TestSpreadsheet::storesValues_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("format");
    // Must count like setColumn() in initTestCase(), from row 2 and in the order of numberCases();
    // otherwise each case would be compared with the cell of another.
    int row = 2;
    for (const NumberCase& c : numberCases()) {
        QTest::newRow(c.name) << QStringLiteral("A%1").arg(row++) << c.text
                              << (c.number ? QStringLiteral("n") : QStringLiteral("s")) << c.value
                              << formatCode(c);
    }
}

void TestSpreadsheet::storesValues() {
    QFETCH(QString, reference);
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(double, number);
    QFETCH(QString, format);

    QVERIFY2(values_.ok, qPrintable(values_.error));
    // value() gives a default cell for an unknown key, so a missing cell is caught here, under its
    // own name, before its type is compared.
    QVERIFY(values_.cells.contains(reference));
    const WorkbookCell cell = values_.cells.value(reference);
    QCOMPARE(cell.type, type);
    QCOMPARE(cell.format, format);
    // The number column means something for numeric cases only; a case kept as text must come back
    // with the characters that went in.
    if (type == QLatin1String("n"))
        QCOMPARE(cell.value.toDouble(), number);
    else
        QCOMPARE(cell.value.toString(), text);
}

// Qt Test calls this after initTestCase(), so texts_ is filled by the time the cells are looked
// up.
void TestSpreadsheet::keepsTextIntact_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<WorkbookCell>("cell");
    int row = 2;
    for (const TextCase& c : textCases()) {
        QTest::newRow(c.name) << c.text << c.stored
                              << texts_.cells.value(QStringLiteral("A%1").arg(row++));
    }
}

void TestSpreadsheet::keepsTextIntact() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(WorkbookCell, cell);

    QVERIFY2(texts_.ok, qPrintable(texts_.error));
    QCOMPARE(cell.type, QStringLiteral("s"));
    // A null text means that the case does not fix the stored form, while an empty one would be
    // compared.
    if (!stored.isNull())
        QCOMPARE(cell.value.toString(), stored);
    // Holds for all cases, also those without a fixed form: the stored "a_x000D_b" has to decode
    // to "a", a carriage return and "b" again.
    QCOMPARE(decodeEscapes(cell.value.toString()), text);
}

void TestSpreadsheet::libreOfficeReadsTextBack() {
    if (libreOfficeExecutable().isEmpty())
        SKIP_OUTSIDE_CI("LibreOffice (soffice) is not installed");
    const QString path = saveColumn(textCaseTexts());
    QVERIFY(!path.isEmpty());

    const QString folder = workFolder();
    const QString error = convertWithLibreOffice({path}, folder + QStringLiteral("/out"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<QStringList> records = readCsv(folder + QStringLiteral("/out/column.csv"));
    const QList<TextCase>& cases = textCases();
    // One record for each case and one for the empty row 1, so case i is found in record i + 1.
    QCOMPARE(records.size(), cases.size() + 1);
    QCOMPARE(records[0], QStringList{QString()});  // row 1 is empty
    for (int i = 0; i < cases.size(); ++i) {
        QString expected = cases[i].text;
        // LibreOffice keeps a text with a line feed as paragraphs, so there a
        // CR (alone or before LF) comes back as LF, although the workbook holds
        // it (keepsTextIntact); a CR without a line feed is kept.
        if (expected.contains(QLatin1Char('\n')))
            expected.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        // A text whose quotes or line breaks went wrong in the CSV file could split into several
        // fields; checking for a single field also makes the [0] in the next check valid.
        QVERIFY2(records[i + 1].size() == 1, cases[i].name);
        QVERIFY2(records[i + 1][0] == expected,
                 qPrintable(QStringLiteral("%1: got \"%2\"")
                                .arg(QLatin1String(cases[i].name), records[i + 1][0])));
    }
}

// Each row names an object, a call with up to two arguments, whether the call should give an
// object, and a part of the expected message. The part leaves the rest of the wording free to
// change.
void TestSpreadsheet::refusesBadRequests_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QVariant>("argument2");
    QTest::addColumn<bool>("expectsObject");
    QTest::addColumn<QString>("error");

    // An invalid QVariant stands for an argument that is not given: "SaveAs" with two of them is
    // refused because it needs 1 argument.
    const QVariant none;
    QTest::newRow("unknown member")
        << "application" << QByteArray("Foo") << none << none << false << "no member \"Foo\"";
    QTest::newRow("unknown property put") << "application" << QByteArray("SetFoo(int)")
                                          << QVariant(1) << none << false << "no member \"Foo\"";
    QTest::newRow("Visible of a text")
        << "application" << QByteArray("SetVisible(QVariant)") << QVariant(QStringLiteral("yes"))
        << none << false << "must be true or false";
    QTest::newRow("writing Workbooks") << "application" << QByteArray("SetWorkbooks(QVariant)")
                                       << QVariant(1) << none << false << "read-only";
    QTest::newRow("Quit with an argument")
        << "application" << QByteArray("Quit(int)") << QVariant(5) << none << false << "not 1";
    QTest::newRow("Add with a template")
        << "workbooks" << QByteArray("Add(QVariant)") << QVariant(QStringLiteral("book.xltx"))
        << none << true << "not 1";
    QTest::newRow("SaveAs of a number")
        << "workbook" << QByteArray(kSaveAs) << QVariant(5) << none << false << "must be a text";
    // Empty but not null, so this is a text without characters and not a missing argument.
    QTest::newRow("SaveAs of nothing")
        << "workbook" << QByteArray(kSaveAs) << QVariant(QString(QLatin1String(""))) << none
        << false << "needs the path";
    QTest::newRow("SaveAs read as a property")
        << "workbook" << QByteArray("SaveAs") << none << none << false << "needs 1 argument";
    QTest::newRow("Close of a text")
        << "workbook" << QByteArray("Close(QVariant)") << QVariant(QStringLiteral("no")) << none
        << false << "must be true or false";
    // A new workbook starts with one sheet, so 2 is the first number past the end, as 0 below is
    // the last one before the beginning.
    QTest::newRow("second sheet") << "sheets" << QByteArray("Item(int)") << QVariant(2) << none
                                  << true << "no sheet 2";
    QTest::newRow("sheet 0") << "sheets" << QByteArray("Item(int)") << QVariant(0) << none << true
                             << "no sheet 0";
    QTest::newRow("sheet by name")
        << "sheets" << QByteArray("Item(QVariant)") << QVariant(QStringLiteral("Sheet1")) << none
        << true << "must be a whole number";
    // XFE is one column past the last, XFD, and 1048577 one row past the last, 1048576. An area is
    // refused as soon as either of its corners is outside or missing, and "$" is not accepted in
    // either form.
    for (const char* reference : {"A0", "XFE1", "A1048577", "1A", "", "$A$1", "A1:XFE2", "A0:B2",
                                  "A1:", ":B2", "A1:B2:C3", "$A$1:B2"}) {
        QTest::addRow("reference \"%s\"", reference)
            << "worksheet" << QByteArray(kRange) << QVariant(QString::fromLatin1(reference)) << none
            << true << "is not a single cell";
    }
    QTest::newRow("reference of a number")
        << "worksheet" << QByteArray(kRange) << QVariant(12) << none << true << "must be a text";
    // An area has to be written as one reference, "A1:B2", not as two corners in two arguments.
    QTest::newRow("two corners") << "worksheet" << QByteArray(kRange)
                                 << QVariant(QStringLiteral("A1")) << QVariant(QStringLiteral("B2"))
                                 << true << "not a pair of cells";
    // A rectangle (the target "area" is B2:C2) takes an array of its shape,
    // and refuses a cell of it as a single cell is refused, naming the cell.
    QTest::newRow("area of a text")
        << "area" << QByteArray(kSetValue) << QVariant(QStringLiteral("x")) << none << false
        << "B2:C2 takes a two-dimensional array of 1 rows and 2 columns";
    // Has two values, as many as the area has cells, but as 2 rows of 1 column instead of 1 row of
    // 2, so the count alone must not decide.
    QTest::newRow("area of another shape")
        << "area" << QByteArray(kSetValue)
        << arrayOf(2, 1, {QStringLiteral("a"), QStringLiteral("b")}) << none << false
        << "B2:C2 takes a two-dimensional array of 1 rows and 2 columns";
    QTest::newRow("area holding a date")
        << "area" << QByteArray(kSetValue)
        << arrayOf(1, 2, {QStringLiteral("a"), QVariant(QDate(2026, 1, 23))}) << none << false
        << "cell C2: a cell takes a text or a number, not a value of type QDate";
    // One character over the limit of 32767, in the first of the two cells, so the message must
    // name B2 and not C2.
    QTest::newRow("area holding a text too long")
        << "area" << QByteArray(kSetValue)
        << arrayOf(1, 2, {QString(32768, QLatin1Char('b')), QStringLiteral("a")}) << none << false
        << "cell B2: ";
    // The first value is empty and is accepted; the refusal has to name C2, the cell with NaN.
    QTest::newRow("area holding NaN")
        << "area" << QByteArray(kSetValue) << arrayOf(1, 2, {QVariant(), QVariant(qQNaN())}) << none
        << false << "cell C2: a cell cannot hold an infinite";
    QTest::newRow("value of a date")
        << "range" << QByteArray(kSetValue) << QVariant(QDate(2026, 1, 23)) << none << false
        << "not a value of type QDate";
    QTest::newRow("value NaN") << "range" << QByteArray(kSetValue) << QVariant(qQNaN()) << none
                               << false << "NaN";
    QTest::newRow("reading Value")
        << "range" << QByteArray("Value") << none << none << false << "can only be written";
    QTest::newRow("sheet name with a slash")
        << "worksheet" << QByteArray("SetName(QString)") << QVariant(QStringLiteral("a/b")) << none
        << false << "cannot hold [ ] : * ? / \\";
    // Written in capitals to show that the reserved name is refused in any letter case.
    QTest::newRow("sheet name History")
        << "worksheet" << QByteArray("SetName(QString)") << QVariant(QStringLiteral("HISTORY"))
        << none << false << "keeps for itself";
    QTest::newRow("sheet name of a number") << "worksheet" << QByteArray("SetName(QVariant)")
                                            << QVariant(7) << none << false << "must be a text";
    QTest::newRow("formula") << "range" << QByteArray("SetFormula(QString)")
                             << QVariant(QStringLiteral("=1")) << none << false
                             << "no member \"Formula\"";
}

void TestSpreadsheet::refusesBadRequests() {
    QFETCH(QString, target);
    QFETCH(QByteArray, member);
    QFETCH(QVariant, argument);
    QFETCH(QVariant, argument2);
    QFETCH(bool, expectsObject);
    QFETCH(QString, error);

    Client client(workFolder());
    QVERIFY2(client.start(), qPrintable(client.error));
    // The range and the area are created for every row, also where the target is another object,
    // so that the table can name any of the seven by its position.
    std::unique_ptr<AutomationObject> range(client.sheet->querySubObject(kRange, "B2"));
    QVERIFY(range);
    std::unique_ptr<AutomationObject> area(client.sheet->querySubObject(kRange, "B2:C2"));
    QVERIFY2(area, qPrintable(client.sheet->lastError()));
    AutomationObject* const objects[] = {client.excel.get(), client.workbooks, client.workbook,
                                         client.sheets,      client.sheet,     range.get(),
                                         area.get()};
    // Must keep the order of objects above. indexOf() gives -1 for an unknown name, so a target in
    // the table has to be one of these.
    const QStringList names = {"application", "workbooks", "workbook", "sheets",
                               "worksheet",   "range",     "area"};
    AutomationObject* object = objects[names.indexOf(target)];

    const int children = object->childCount();
    if (expectsObject) {
        QVERIFY(!object->querySubObject(member.constData(), argument, argument2));
        // A refused query must not leave a half-made object behind as a child of the one that was
        // asked.
        QCOMPARE(object->childCount(), children);
    } else {
        // Arguments that the table leaves out are passed as invalid values here too.
        QVERIFY(!object->dynamicCall(member.constData(), argument, argument2).isValid());
    }
    QVERIFY2(object->lastError().contains(error), qPrintable(object->lastError()));

    // The refusal left the workbook usable.
    QVERIFY2(client.set(QStringLiteral("A2"), QStringLiteral("still fine")),
             qPrintable(client.error));
}

void TestSpreadsheet::refusesEverythingAfterQuit() {
    const QString folder = workFolder();
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    // Fetched before Quit, as no range can be had afterwards; it shows that a handle already held
    // stops working as well.
    std::unique_ptr<AutomationObject> range(client.sheet->querySubObject(kRange, "A3"));
    QVERIFY(range);
    QVERIFY(client.set(QStringLiteral("A2"), QStringLiteral("x")));
    QVERIFY2(client.saveAs(folder + QStringLiteral("/saved.xlsx")), qPrintable(client.error));
    QVERIFY2(client.quit(), qPrintable(client.error));
    // Quit lets go of the workbook at once, while its objects are still held.
    QCOMPARE(entries(serverTemp_), QStringList());

    struct Attempt {
        AutomationObject* object;
        const char* member;
        QVariant argument;
        // True where the call would give an object, so that it is made with querySubObject() and
        // not with dynamicCall().
        bool object_;
    };
    const Attempt attempts[] = {
        {client.excel.get(), "Visible", QVariant(), false},
        {client.excel.get(), "Quit(void)", QVariant(), false},
        {client.excel.get(), "Workbooks", QVariant(), true},
        {client.workbooks, "Add", QVariant(), true},
        {client.workbooks, "Count", QVariant(), false},
        {client.workbook, "Worksheets", QVariant(), true},
        {client.workbook, kSaveAs, QVariant(folder + QStringLiteral("/late.xlsx")), false},
        {client.workbook, "Close(Boolean)", QVariant(false), false},
        {client.sheets, "Item(int)", QVariant(1), true},
        {client.sheet, kRange, QVariant(QStringLiteral("A4")), true},
        {range.get(), kSetValue, QVariant(QStringLiteral("y")), false},
    };
    // Every attempt must fail with a message that speaks of quitting, whichever object it starts
    // from, and without touching the workbook that is gone.
    for (const Attempt& attempt : attempts) {
        if (attempt.object_)
            QVERIFY2(!attempt.object->querySubObject(attempt.member, attempt.argument),
                     attempt.member);
        else
            QVERIFY2(!attempt.object->dynamicCall(attempt.member, attempt.argument).isValid(),
                     attempt.member);
        QVERIFY2(attempt.object->lastError().contains(QLatin1String("quit")),
                 qPrintable(attempt.object->lastError()));
    }
    // The SaveAs among the attempts must not have created late.xlsx.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("saved.xlsx")});
}

void TestSpreadsheet::refusesTooLongText() {
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/long.xlsx");
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    // Exactly at the limit and accepted; one character more in B2 is refused, with the cell and
    // the limit in the message.
    QVERIFY2(client.set(QStringLiteral("A2"), QString(32767, QLatin1Char('a'))),
             qPrintable(client.error));
    QVERIFY(!client.set(QStringLiteral("B2"), QString(32768, QLatin1Char('b'))));
    QVERIFY2(
        client.error.contains(QLatin1String("B2")) && client.error.contains(QLatin1String("32767")),
        qPrintable(client.error));
    // The limit counts the text itself: its escapes in the file do not count.
    const QString lookalikes = lookalikesAtTheLimit();
    QVERIFY2(client.set(QStringLiteral("C2"), lookalikes), qPrintable(client.error));
    QVERIFY2(client.saveAs(path), qPrintable(client.error));
    client.quit();

    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    // B2 is missing altogether: a refused value must not leave even an empty cell behind.
    QCOMPARE(book.cells.keys(), QStringList({QStringLiteral("A2"), QStringLiteral("C2")}));
    QCOMPARE(book.cells["A2"].value.toString().size(), 32767);
    // openpyxl leaves the escapes as they are; a spreadsheet reads "_x005F_" as "_".
    QCOMPARE(
        book.cells["C2"].value.toString().replace(QStringLiteral("_x005F_"), QStringLiteral("_")),
        lookalikes);
}

void TestSpreadsheet::refusesEarlierRow() {
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/rows.xlsx");
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    // Rows may be skipped but not revisited. Once A5 is set, row 3 is finished, so C3 is refused
    // although that cell was never written, and A2 likewise.
    QVERIFY(client.set(QStringLiteral("B3"), QStringLiteral("three")));
    QVERIFY(client.set(QStringLiteral("A5"), QStringLiteral("five")));
    QVERIFY(!client.set(QStringLiteral("C3"), QStringLiteral("late")));
    QVERIFY2(client.error.contains(QLatin1String("ascending")) &&
                 client.error.contains(QLatin1String("C3")),
             qPrintable(client.error));
    QVERIFY(!client.set(QStringLiteral("A2"), QStringLiteral("late")));
    // The refusals in between must not close the current row: row 5 still takes another cell, and
    // after it the last row of the sheet can be reached.
    QVERIFY2(client.set(QStringLiteral("B5"), QStringLiteral("five b")), qPrintable(client.error));
    QVERIFY2(client.set(QStringLiteral("A1048576"), QStringLiteral("last")),
             qPrintable(client.error));
    QVERIFY2(client.saveAs(path), qPrintable(client.error));
    client.quit();

    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    // The keys are sorted as texts, which puts A1048576 before A5.
    QCOMPARE(book.cells.keys(), (QStringList{"A1048576", "A5", "B3", "B5"}));
}

// Worksheets.Add appends a sheet and gives it; cells go to the last sheet
// only, as the earlier ones are already on their way into the file.
void TestSpreadsheet::addsSheetsOneAfterAnother() {
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/sheets.xlsx");
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    // Kept because client.sheet is pointed at other sheets below, and set() writes to whichever
    // sheet it holds.
    AutomationObject* first = client.sheet;
    QVERIFY(client.set(QStringLiteral("A2"), QStringLiteral("first")));
    AutomationObject* second = client.sheets->querySubObject("Add");
    QVERIFY2(second, qPrintable(client.sheets->lastError()));
    // Before it is renamed, the new sheet carries a name made from its position.
    QCOMPARE(second->dynamicCall("Name").toString(), QStringLiteral("Sheet2"));
    QVERIFY(second->dynamicCall("SetName(QString)", QStringLiteral("Đà Nẵng")).isValid());
    // Another sheet cannot take the same name in other letter case.
    QVERIFY(!first->dynamicCall("SetName(QString)", QStringLiteral("ĐÀ NẴNG")).isValid());
    QVERIFY2(first->lastError().contains(QLatin1String("already has a sheet")),
             qPrintable(first->lastError()));
    client.sheet = second;
    QVERIFY2(client.set(QStringLiteral("B2"), 2.5), qPrintable(client.error));
    client.sheet = first;
    QVERIFY(!client.set(QStringLiteral("A3"), QStringLiteral("late")));
    QVERIFY2(client.error.contains(QLatin1String("sheet 1 can no longer change")),
             qPrintable(client.error));
    // Not even in the row the new sheet is writing now.
    QVERIFY(!client.set(QStringLiteral("C2"), QStringLiteral("late")));
    QVERIFY2(client.error.contains(QLatin1String("sheet 1 can no longer change")),
             qPrintable(client.error));
    // Added after the second sheet was renamed, and still expected as Sheet3: the number follows
    // the position, not the names in use.
    AutomationObject* third = client.sheets->querySubObject("Add");
    QVERIFY(third);
    QCOMPARE(client.sheets->dynamicCall("Count").toInt(), 3);
    // Asking for sheet 2 again gives a handle to the same sheet, so the name set through the first
    // handle must be seen through this one.
    std::unique_ptr<AutomationObject> again(client.sheets->querySubObject("Item(int)", 2));
    QVERIFY(again);
    QCOMPARE(again->dynamicCall("Name").toString(), QStringLiteral("Đà Nẵng"));
    client.sheet = third;
    QVERIFY2(client.set(QStringLiteral("C4"), QStringLiteral("third")), qPrintable(client.error));
    QVERIFY2(client.saveAs(path), qPrintable(client.error));
    client.quit();

    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.sheetTitles, (QStringList{"Sheet1", "Đà Nẵng", "Sheet3"}));
    // Neither A3 nor C2 is there: what the first sheet refused must not have slipped into the
    // file.
    QCOMPARE(book.sheets[0].keys(), QStringList{"A2"});
    QCOMPARE(book.sheets[1]["B2"].value.toDouble(), 2.5);
    QCOMPARE(book.sheets[2]["C4"].value.toString(), QStringLiteral("third"));
}

void TestSpreadsheet::acceptsAnyColumnOrderWithinRow() {
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/columns.xlsx");
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    // Within a row the last value wins, and an empty text takes a cell away again: C2 ends as
    // "second", and B2 disappears. Row 3 ends with no cell at all, and row 4 must still follow.
    // XFD is the last column, and D2 comes after it to show that columns may go backwards.
    const std::pair<const char*, const char*> writes[] = {
        {"C2", "first"}, {"A2", "1"},    {"C2", "second"}, {"B2", "gone"}, {"B2", ""},
        {"XFD2", "far"}, {"D2", "2.50"}, {"A3", "x"},      {"A3", ""},     {"B4", "y"},
    };
    for (const auto& write : writes) {
        QVERIFY2(client.set(QString::fromLatin1(write.first), QString::fromLatin1(write.second)),
                 qPrintable(client.error));
    }
    QVERIFY2(client.saveAs(path), qPrintable(client.error));
    client.quit();

    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells.keys(), (QStringList{"A2", "B4", "C2", "D2", "XFD2"}));
    QCOMPARE(book.cells["A2"].value.toDouble(), 1.0);
    QCOMPARE(book.cells["C2"].value.toString(), QStringLiteral("second"));
    QCOMPARE(book.cells["D2"].format, QStringLiteral("0.00"));
}

// A Range let go of may be handed out again for the next cell; one still held
// must keep writing its own cell.
void TestSpreadsheet::heldRangesKeepTheirCells() {
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/held.xlsx");
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    // Held across the calls below, so the range that set() gets for B2 has to be another object.
    std::unique_ptr<AutomationObject> a2(
        client.sheet->querySubObject(kRange, QStringLiteral("A2")));
    QVERIFY(a2);
    QVERIFY2(client.set(QStringLiteral("B2"), QStringLiteral("b")), qPrintable(client.error));
    std::unique_ptr<AutomationObject> c2(
        client.sheet->querySubObject(kRange, QStringLiteral("C2")));
    QVERIFY(c2);
    QVERIFY(c2->dynamicCall("SetValue(const QVariant&)", QStringLiteral("c")).isValid());
    QVERIFY(a2->dynamicCall("SetValue(const QVariant&)", QStringLiteral("a")).isValid());
    // With c2 released, its object may serve D2 in the next call. a2 is still held and must then
    // write to A2, not to the cell asked for last.
    c2.reset();
    QVERIFY2(client.set(QStringLiteral("D2"), QStringLiteral("d")), qPrintable(client.error));
    QVERIFY(a2->dynamicCall("SetValue(const QVariant&)", QStringLiteral("a again")).isValid());
    QVERIFY2(client.saveAs(path), qPrintable(client.error));
    // Released after the save but before Quit, so no handle to a range outlives the application
    // here.
    a2.reset();
    client.quit();

    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells.keys(), (QStringList{"A2", "B2", "C2", "D2"}));
    QCOMPARE(book.cells["A2"].value.toString(), QStringLiteral("a again"));
    QCOMPARE(book.cells["B2"].value.toString(), QStringLiteral("b"));
    QCOMPARE(book.cells["C2"].value.toString(), QStringLiteral("c"));
    QCOMPARE(book.cells["D2"].value.toString(), QStringLiteral("d"));
}

void TestSpreadsheet::failedSaveKeepsEarlierFile_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("path is a folder") << "folder";
    // Permission bits stop a user, not root: this one runs as user 65534. A
    // read-only workbook is no obstacle: replacing it is up to its folder, and
    // the new one keeps its mode (tst_reliability_safety).
    QTest::newRow("read-only folder") << "read-only folder";
    // /proc refuses new files to anyone.
    QTest::newRow("folder refusing new files") << "proc";
}

void TestSpreadsheet::failedSaveKeepsEarlierFile() {
    QFETCH(QString, obstacle);
    // Goes by the start of the name, so a further read-only case would also run as user 65534
    // without a change here.
    const bool permissions = obstacle.startsWith(QLatin1String("read-only"));
    const QString folder = workFolder(permissions);
    const QString elsewhere = workFolder(permissions) + QStringLiteral("/elsewhere.xlsx");
    // Comes after both folders, which only root can hand over, and before the files, which then
    // belong to user 65534 like the folders they are in.
    UnprivilegedUser user(permissions);
    const QString earlierPath = folder + QStringLiteral("/out.xlsx");
    const QByteArray earlier("an earlier file that must survive");
    QVERIFY(writeBytes(earlierPath, earlier));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.xlsx")));
    // A file inside, so that replacing the folder with the workbook would lose something that can
    // be checked.
    QVERIFY(writeBytes(folder + QStringLiteral("/folder.xlsx/inside"), earlier));

    // Stays as it is for the read-only folder: there the target is the earlier file itself.
    QString path = earlierPath;
    if (obstacle == QLatin1String("missing folder"))
        path = folder + QStringLiteral("/missing/out.xlsx");
    else if (obstacle == QLatin1String("folder"))
        path = folder + QStringLiteral("/folder.xlsx");
    else if (obstacle == QLatin1String("proc"))
        path = QStringLiteral("/proc/harvelo-cannot-be-here.xlsx");

    // The working file goes into the folder while it can still be written,
    // so that the save is what fails.
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    QVERIFY(client.set(QStringLiteral("A2"), QStringLiteral("kept")));
    if (obstacle == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Listed while the client is running, so whatever it keeps in the folder is in both lists, and
    // the comparison shows only what the failed save left behind.
    const QStringList before = entries(folder);

    // Kept for later and not checked at once: a failing QVERIFY would return before the folder is
    // writable again.
    const bool saved = client.saveAs(path);
    // A conversion that starts in the read-only folder stops at its working file.
    QString lateError;
    if (obstacle == QLatin1String("read-only folder")) {
        Client late(folder);
        // A start that succeeds gives a text without the folder's name, so the check below fails
        // and shows what happened.
        lateError = late.start() ? QStringLiteral("(started)") : late.error;
    }
    // Makes the folder writable again before the first check that can leave the test. In the other
    // cases it changes nothing that matters.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    QVERIFY2(client.error.contains(QDir::toNativeSeparators(path)), qPrintable(client.error));
    if (obstacle == QLatin1String("read-only folder"))
        QVERIFY2(lateError.contains(QDir::toNativeSeparators(folder)), qPrintable(lateError));
    QCOMPARE(entries(folder), before);
    QCOMPARE(readBytes(earlierPath), earlier);
    QCOMPARE(readBytes(folder + QStringLiteral("/folder.xlsx/inside")), earlier);
    QCOMPARE(entries(serverTemp_), QStringList());

    // The workbook survived the failure and can still be saved elsewhere.
    QVERIFY2(client.set(QStringLiteral("A3"), QStringLiteral("after")), qPrintable(client.error));
    // Saved into a folder without obstacles, from the same workbook, with the cell set before the
    // failure and the one set after it.
    QVERIFY2(client.saveAs(elsewhere), qPrintable(client.error));
    client.quit();
    // The workbook is read back as the original user. The destructor then finds nothing left to
    // do.
    user.end();
    const WorkbookContents book = readWorkbook(elsewhere);
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells.keys(), (QStringList{"A2", "A3"}));
}

void TestSpreadsheet::closeWithoutSavingWritesNothing() {
    const QString folder = workFolder();
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    QVERIFY(client.set(QStringLiteral("A2"), QStringLiteral("dropped")));
    QVERIFY(client.set(QStringLiteral("A3"), QStringLiteral("also dropped")));
    QVERIFY2(client.close(false), qPrintable(client.error));

    // Closed while the application lives on: its files are gone already.
    QCOMPARE(entries(serverTemp_), QStringList());
    QCOMPARE(entries(folder), QStringList());
    // The collection stays usable with no workbook in it, while asking for the active workbook
    // fails with a message and not with an empty object.
    QCOMPARE(client.workbooks->dynamicCall("Count").toInt(), 0);
    QVERIFY(!client.excel->querySubObject("ActiveWorkbook"));
    QVERIFY(client.excel->lastError().contains(QLatin1String("no workbook")));
    // client.sheet still points to the sheet of the closed workbook; the handle is valid but must
    // refuse the cell.
    QVERIFY(!client.set(QStringLiteral("A4"), QStringLiteral("late")));
    QVERIFY2(client.error.contains(QLatin1String("closed")), qPrintable(client.error));
    QVERIFY(!client.saveAs(folder + QStringLiteral("/late.xlsx")));
    QCOMPARE(entries(folder), QStringList());

    // The application still serves a new workbook.
    QVERIFY2(client.start(), qPrintable(client.error));
    QCOMPARE(client.workbooks->dynamicCall("Count").toInt(), 1);
    QVERIFY2(client.quit(), qPrintable(client.error));
}

void TestSpreadsheet::savedWorkbookIsFixed() {
    const QString folder = workFolder();
    Client client(folder);
    QVERIFY2(client.start(), qPrintable(client.error));
    // Closing with changes to save needs a file to save to, and there is none before the first
    // SaveAs. The refusal leaves the workbook open, as the next cells show.
    QVERIFY(!client.close(true));
    QVERIFY2(client.error.contains(QLatin1String("SaveAs")), qPrintable(client.error));

    QVERIFY(client.set(QStringLiteral("A2"), QStringLiteral("12.50")));
    QVERIFY(client.set(QStringLiteral("A3"), QStringLiteral("text")));
    QVERIFY2(client.saveAs(folder + QStringLiteral("/first.xlsx")), qPrintable(client.error));
    // The first SaveAs completes the file, so no cell can be added after it, not even in a later
    // row.
    QVERIFY(!client.set(QStringLiteral("A4"), QStringLiteral("late")));
    QVERIFY2(client.error.contains(QLatin1String("already saved")), qPrintable(client.error));
    // Saving once more under another name is allowed and must give the same bytes as the first
    // file.
    QVERIFY2(client.saveAs(folder + QStringLiteral("/second.xlsx")), qPrintable(client.error));
    // The same call that failed above now succeeds, because the workbook has been saved.
    QVERIFY2(client.close(true), qPrintable(client.error));
    QCOMPARE(entries(serverTemp_), QStringList());
    client.quit();

    const QByteArray first = readBytes(folder + QStringLiteral("/first.xlsx"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(readBytes(folder + QStringLiteral("/second.xlsx")), first);
    const WorkbookContents book = readWorkbook(folder + QStringLiteral("/second.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells.keys(), (QStringList{"A2", "A3"}));
}

void TestSpreadsheet::repeatedConversionsReleaseEverything() {
    const QString folder = workFolder();
    // Taken after the folder is made and before the first application, so that a descriptor kept
    // by any round shows in the difference.
    const int filesBefore = openFileCount();
    // Twelve rounds go three times through the four endings. Each Client ends with its round, so
    // nothing is carried into the next.
    for (int round = 0; round < 12; ++round) {
        Client client(folder);
        QVERIFY2(client.start(), qPrintable(client.error));
        for (int row = 2; row < 40; ++row)
            QVERIFY(client.set(QStringLiteral("B%1").arg(row), QStringLiteral("r%1").arg(row)));
        switch (round % 4) {
            case 0:  // the conversion as written
                QVERIFY(client.saveAs(folder + QStringLiteral("/out.xlsx")));
                QVERIFY(client.close(false));
                QVERIFY(client.quit());
                break;
            case 1:  // discarded, then quit
                QVERIFY(client.close(false));
                QVERIFY(client.quit());
                break;
            case 2:  // saved, then abandoned without Close or Quit
                QVERIFY(client.saveAs(folder + QStringLiteral("/out.xlsx")));
                break;
            case 3:  // abandoned half-written
                break;
        }
    }
    QCOMPARE(openFileCount(), filesBefore);
    // Six of the rounds save to the same name, each replacing the file before it, and no working
    // file of the other six is left.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("out.xlsx")});
}

void TestSpreadsheet::sourceDateEpochMakesOutputReproducible() {
    const QString folder = workFolder();
    const QStringList texts = {QStringLiteral("same"), QStringLiteral("1.50"),
                               QStringLiteral("cells")};
    // Sets the variable before the application is created and removes it again whether or not the
    // conversion worked, as nothing in between returns early. A failure gives an empty array.
    const auto convert = [&](const char* epoch, const QString& name) {
        qputenv("SOURCE_DATE_EPOCH", epoch);
        Client client(folder);
        const bool ok = client.start() && client.setColumn(texts) &&
                        client.saveAs(folder + QLatin1Char('/') + name) && client.quit();
        qunsetenv("SOURCE_DATE_EPOCH");
        return ok ? readBytes(folder + QLatin1Char('/') + name) : QByteArray();
    };

    const QByteArray first = convert("1700000000", QStringLiteral("first.xlsx"));
    const QByteArray second = convert("1700000000", QStringLiteral("second.xlsx"));
    const QByteArray later = convert("1800000000", QStringLiteral("later.xlsx"));
    // Checked before the comparison, because two failed conversions would both give empty arrays
    // and count as equal.
    QVERIFY(!first.isEmpty());
    QVERIFY(first == second);
    // The creation time comes from the variable, so another value shows.
    QVERIFY(!later.isEmpty());
    QVERIFY(first != later);
}

void TestSpreadsheet::applicationsAreIndependent() {
    const QString folder = workFolder();
    const QString path = folder + QStringLiteral("/second.xlsx");
    Client first(folder);
    // Shares the folder with the first application, so their working files must not get in each
    // other's way.
    Client second(folder);
    QVERIFY2(first.start(), qPrintable(first.error));
    QVERIFY2(second.start(), qPrintable(second.error));
    QVERIFY(first.set(QStringLiteral("A2"), QStringLiteral("first")));
    QVERIFY(second.set(QStringLiteral("A2"), QStringLiteral("second")));
    // The first quits with its cell unsaved. The second must still have its workbook, take the
    // next row and save only its own cells.
    QVERIFY(first.quit());
    QCOMPARE(second.workbooks->dynamicCall("Count").toInt(), 1);
    QVERIFY(second.set(QStringLiteral("A3"), QStringLiteral("still")));
    QVERIFY2(second.saveAs(path), qPrintable(second.error));
    second.quit();

    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells["A2"].value.toString(), QStringLiteral("second"));
    QCOMPARE(book.cells.keys(), (QStringList{"A2", "A3"}));
}

// Runs without a GUI application, so the server is tested on machines without a display too.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
