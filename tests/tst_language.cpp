// Messages in the user's language: the same failures of the real command
// under LANG=C and LANG=vi_VN.UTF-8, how the language is chosen from the
// environment, --help in both, and the real window's tooltips in Vietnamese
// while its own texts stay as they are.
#include "app/mainwindow.h"
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"
#include "translations/translator.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <unistd.h>

using namespace harvelo;

namespace {

// The environment of a user whose language settings are exactly `settings`
// ("LANG=C", "LANGUAGE=en:vi" …); the others are unset.
QProcessEnvironment languageEnvironment(const QStringList& settings) {
    // Starts from the real environment, so that PATH and the like still reach the program, and
    // drops all four language variables. One left over from the person running the tests, LC_ALL
    // for instance, would outrank the LANG a case sets.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    // Splits at the first '=' only: "LANGUAGE=en:vi" gives the name LANGUAGE and the value
    // "en:vi", and a value may itself contain '='.
    for (const QString& setting : settings)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    return environment;
}

// The whole of standard error, final newline included. The tests compare it exactly, so an
// additional line or warning fails them too.
const QString kMissingEnglish =
    "harvelo-convert: missing.txt: cannot open the file: it does not exist\n";
const QString kMissingVietnamese =
    "harvelo-convert: missing.txt: không mở được file: file không tồn tại\n";

// The options --help lists: "-o", "--output" …
QStringList optionsIn(const QString& help) {
    // Takes lines that begin with two spaces, an optional short name and a long one. "  -o,
    // --output" yields both names; an option without a short name yields an empty first capture,
    // which removeAll() drops at the end. The order of the help text is kept, because the caller
    // compares it.
    QStringList options;
    static const QRegularExpression option(QStringLiteral("^  (?:(-\\w), )?\\s*(--[\\w-]+)"),
                                           QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(help); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        options << match.captured(1) << match.captured(2);
    }
    options.removeAll(QString());
    return options;
}

}  // namespace

// The tests share one folder, filled once in initTestCase(). Its cases either fail or write to
// standard output, so they should leave no workbook behind for the next. The command runs with
// that folder as its working directory, which keeps the messages free of the temporary folder's
// random name.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameFailureInBothLanguages_data();
    void sameFailureInBothLanguages();
    void languageFromTheEnvironment_data();
    void languageFromTheEnvironment();
    void helpInBothLanguages();
    void windowInVietnamese();

private:
    QTemporaryDir dir_;
};

void TestLanguage::initTestCase() {
    QVERIFY(dir_.isValid());
    // User 65534 must reach the files of the read-only folder case.
    QVERIFY(QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755)));
    QVERIFY(writeBytes(dir_.filePath("bad.txt"), "a,b\nc,\xff\n"));
    QVERIFY(writeBytes(dir_.filePath("list.txt"), "1,a\n"));
    QVERIFY(writeBytes(dir_.filePath("hint.txt"), "a;b\nc;d\n"));
    QVERIFY(QDir(dir_.path()).mkdir("ro"));
    QVERIFY(writeBytes(dir_.filePath("ro/in.txt"), "1,a\n"));
    // Each hex digit holds read 4, write 2 and enter 1 for one class of user, so 5 lets everybody
    // list and enter the folder but not create files in it. The source has to be written first,
    // since afterwards an ordinary user could not add it.
    QVERIFY(QFile::setPermissions(dir_.filePath("ro"), QFileDevice::Permissions(0x5555)));
    // A folder nobody but root may enter, and two links that lead to each other.
    QVERIFY(QDir(dir_.path()).mkdir("locked"));
    QVERIFY(writeBytes(dir_.filePath("locked/in.txt"), "1,a\n"));
    // No permission bits at all. As with "ro", this comes after the file inside has been written.
    QVERIFY(QFile::setPermissions(dir_.filePath("locked"), QFileDevice::Permissions()));
    // The targets are relative, so each is looked up beside its link. The first link is made while
    // loop2.txt does not exist yet, which a symbolic link allows.
    QVERIFY(QFile::link("loop2.txt", dir_.filePath("loop1.txt")));
    QVERIFY(QFile::link("loop1.txt", dir_.filePath("loop2.txt")));
}

// So that the temporary folder can go.
void TestLanguage::cleanupTestCase() {
    // Gives the owner full rights again. Without them an ordinary user could not delete the files
    // inside, and the QTemporaryDir could not remove itself.
    for (const char* folder : {"ro", "locked"})
        QFile::setPermissions(dir_.filePath(folder), QFileDevice::Permissions(0x7700));
}

void TestLanguage::sameFailureInBothLanguages_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("limits");  // "": none; "user": user 65534; "size": 1,000 bytes
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("vietnamese");
    // The exit status follows the kind of case: 1 for a conversion that failed, 2 for a command
    // line that was not understood, 0 for a conversion that worked and only had something to say.
    QTest::newRow("missing file") << QStringList{"missing.txt"} << "" << 1 << kMissingEnglish
                                  << kMissingVietnamese;
    // bad.txt has "c,\xff" as its second line: 'c' is byte 1, the comma byte 2 and 0xff byte 3,
    // counted from one.
    QTest::newRow("bad byte on line 2")
        << QStringList{"bad.txt"} << "" << 1
        << "harvelo-convert: bad.txt: line 2: the text is not valid UTF-8 (byte 0xff at byte 3 "
           "of the line)\n"
        << "harvelo-convert: bad.txt: dòng 2: văn bản không phải UTF-8 hợp lệ (byte 0xff, byte "
           "thứ 3 của dòng)\n";
    // Paths appear in messages as they were given: the relative "ro/in.txt" leads to "ro/in.xlsx",
    // not to a full path.
    QTest::newRow("read-only folder")
        << QStringList{"ro/in.txt"} << "user" << 1
        << "harvelo-convert: ro/in.txt: cannot write \"ro/in.xlsx\": Permission denied; choose a "
           "folder that exists and that you may write to\n"
        << "harvelo-convert: ro/in.txt: không ghi được \"ro/in.xlsx\": không có quyền truy cập; "
           "hãy chọn thư mục có thật mà bạn có quyền ghi\n";
    // What exists is never said not to: the system's reason, in our words.
    QTest::newRow("a folder one may not enter")
        << QStringList{"locked/in.txt"} << "user" << 1
        << "harvelo-convert: locked/in.txt: cannot open the file: Permission denied\n"
        << "harvelo-convert: locked/in.txt: không mở được file: không có quyền truy cập\n";
    QTest::newRow("a loop of links")
        << QStringList{"loop1.txt"} << "" << 1
        << "harvelo-convert: loop1.txt: cannot open the file: Too many levels of symbolic links\n"
        << "harvelo-convert: loop1.txt: không mở được file: quá nhiều cấp liên kết tượng trưng\n";
    // The system's reason in the user's words, never "Unknown error".
    QTest::newRow("file-size limit")
        << QStringList{"-o", "big.xlsx", "list.txt"} << "size" << 1
        << "harvelo-convert: list.txt: cannot write \"big.xlsx\": File too large; make room, or "
           "write it elsewhere\n"
        << "harvelo-convert: list.txt: không ghi được \"big.xlsx\": file quá lớn; hãy dọn bớt "
           "chỗ hoặc ghi vào nơi khác\n";
    QTest::newRow("unknown option") << QStringList{"-x", "list.txt"} << "" << 2
                                    << "harvelo-convert: unknown option -x\nTry "
                                       "'harvelo-convert --help'.\n"
                                    << "harvelo-convert: không có tùy chọn -x\nXem "
                                       "'harvelo-convert --help'.\n";
    // Qt's own English is never what the user reads.
    QTest::newRow("a value for -v") << QStringList{"-v=1", "list.txt"} << "" << 2
                                    << "harvelo-convert: -v takes no value\nTry "
                                       "'harvelo-convert --help'.\n"
                                    << "harvelo-convert: -v không nhận giá trị nào\nXem "
                                       "'harvelo-convert --help'.\n";
    // hint.txt holds "a;b" and "c;d": no comma, and one semicolon on each line. The conversion
    // still succeeds, so this is advice and not an error. The workbook goes to standard output,
    // which leaves standard error to the hint alone.
    QTest::newRow("hint") << QStringList{"-o", "-", "hint.txt"} << "" << 0
                          << "harvelo-convert: hint.txt: hint: no commas, but every line has 1 "
                             "semicolon; try -d ';'\n"
                          << "harvelo-convert: hint.txt: gợi ý: không có dấu phẩy, nhưng dòng nào "
                             "cũng có 1 dấu chấm phẩy; hãy thử -d ';'\n";
    // The only row of list.txt, "1,a", makes 1 row and 2 cells. The report goes to standard error,
    // so it cannot mix with the workbook on standard output.
    QTest::newRow("-v line") << QStringList{"-v", "-o", "-", "list.txt"} << "" << 0
                             << "list.txt -> standard output (1 row, 2 cells)\n"
                             << "list.txt -> đầu ra chuẩn (1 hàng, 2 ô)\n";
}

void TestLanguage::sameFailureInBothLanguages() {
    QFETCH(QStringList, args);
    QFETCH(QString, limits);
    QFETCH(int, exitCode);
    QFETCH(QString, english);
    QFETCH(QString, vietnamese);
    // As root, permission bits stop nothing.
    QStringList wrapper;
    // Only root can change user this way, and only root needs to: for anyone else the permission
    // bits already apply and the command runs unwrapped. --clear-groups also drops root's other
    // groups, through which access might still be granted. Both wrappers act on the started
    // command, so this test process keeps its own user and limits.
    if (limits == "user" && geteuid() == 0)
        wrapper = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    else if (limits == "size")
        wrapper = QStringList{"prlimit", "--fsize=1000"};
    // The same command runs twice in the same folder, so the first run must leave nothing behind
    // that would change the second.
    for (const auto& [lang, expected] :
         {qMakePair(QStringLiteral("LANG=C"), english),
          qMakePair(QStringLiteral("LANG=vi_VN.UTF-8"), vietnamese)}) {
        const ConvertRun run = runConvert(args, dir_.path(), languageEnvironment({lang}), wrapper);
        // Checked before the exit status, which means nothing for a program that did not end by
        // itself.
        QVERIFY2(run.finished, qPrintable(run.output()));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err, expected);
    }
}

void TestLanguage::languageFromTheEnvironment_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("vietnamese");
    QTest::newRow("LANG vi") << QStringList{"LANG=vi_VN.UTF-8"} << true;
    QTest::newRow("LANG C") << QStringList{"LANG=C"} << false;
    QTest::newRow("LANG en_US") << QStringList{"LANG=en_US.UTF-8"} << false;
    QTest::newRow("nothing set") << QStringList{} << false;
    // These rows fix the order of precedence: LC_ALL and LC_MESSAGES each override LANG, and
    // LANGUAGE, a list separated by colons, overrides it as well.
    QTest::newRow("LC_ALL over LANG") << QStringList{"LANG=C", "LC_ALL=vi_VN.UTF-8"} << true;
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{"LANG=C.UTF-8", "LC_MESSAGES=vi_VN.UTF-8"} << true;
    // English counts as a language we have although it needs no translation: "en:vi" stops at its
    // first entry and does not go on to Vietnamese.
    QTest::newRow("LANGUAGE puts English first")
        << QStringList{"LANG=vi_VN.UTF-8", "LANGUAGE=en:vi"} << false;
    // There is no French, so "fr:vi" falls through to its second entry.
    QTest::newRow("LANGUAGE: the first we have")
        << QStringList{"LANG=vi_VN.UTF-8", "LANGUAGE=fr:vi"} << true;
}

void TestLanguage::languageFromTheEnvironment() {
    QFETCH(QStringList, settings);
    QFETCH(bool, vietnamese);
    // The missing file is only a probe: its message differs between the languages, and the command
    // needs no input to print it.
    const ConvertRun run = runConvert({"missing.txt"}, dir_.path(), languageEnvironment(settings));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, vietnamese ? kMissingVietnamese : kMissingEnglish);
}

void TestLanguage::helpInBothLanguages() {
    const ConvertRun english = runConvert({"--help"}, dir_.path(), languageEnvironment({"LANG=C"}));
    const ConvertRun vietnamese =
        runConvert({"--help"}, dir_.path(), languageEnvironment({"LANG=vi_VN.UTF-8"}));
    QVERIFY2(english.ok() && vietnamese.ok(), qPrintable(english.output() + vietnamese.output()));
    QVERIFY2(english.out.startsWith("Usage: harvelo-convert [OPTIONS] INPUT...\n"),
             qPrintable(english.out));
    QVERIFY2(vietnamese.out.startsWith("Cách dùng: harvelo-convert [OPTIONS] INPUT...\n"),
             qPrintable(vietnamese.out));
    // Every option, with its short name, in the same order.
    const QStringList options = optionsIn(english.out);
    // Written out in full, so adding, removing or moving an option in the help means changing this
    // list too. --csv and others without a short name appear once. The Vietnamese help is then
    // held to the list taken from the English one.
    QCOMPARE(options, (QStringList{"-o", "--output", "-d", "--delimiter", "--csv", "--split", "-e",
                                   "--encoding", "--locale", "--server", "--cell-by-cell", "-v",
                                   "--verbose", "-q", "--quiet", "-h", "--help", "--version"}));
    QCOMPARE(optionsIn(vietnamese.out), options);
    // Its examples are run as written, whatever the language.
    const auto examples = [](const QString& help) {
        // Keeps the lines that start with exactly 26 spaces and the command's name. That selects
        // the examples and leaves out the usage line and the translated descriptions.
        QStringList lines = help.split('\n').filter(QRegularExpression("^ {26}harvelo-convert "));
        return lines;
    };
    QCOMPARE(examples(vietnamese.out), examples(english.out));
}

void TestLanguage::windowInVietnamese() {
    // Installed before the window is built, so that texts the window looks up while it is
    // constructed are already in Vietnamese.
    QTranslator* translator =
        harvelo::installTranslations(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    QVERIFY(translator);
    // The translator belongs to this test, and the guard removes it even when a failed check
    // returns early. Being declared before the window, it runs after the window has been
    // destroyed.
    const auto removeTranslator = qScopeGuard([&] {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    });
    const QString source = dir_.filePath("bad.txt");
    MainWindow window;
    // Stands in for the file dialog, which would otherwise wait for a person. The lambda holds
    // `source` by reference, so `source` is declared before the window and outlives it.
    window.setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return source; });
    // The widgets are found by object name; a renamed one would come back as null here.
    auto* status = window.findChild<QLabel*>("info_2");
    auto* open = window.findChild<QPushButton*>("open_file");
    auto* convert = window.findChild<QPushButton*>("Convert");
    // The window's own texts are not translated.
    QCOMPARE(window.windowTitle(), "Harvelo 1.5");
    QCOMPARE(open->text(), "Open File text");
    QCOMPARE(convert->text(), "Chuyển đổi");
    QCOMPARE(status->text(), "Chưa Load File");
    QCOMPARE(convert->toolTip(), "Hãy chọn file văn bản bằng nút \"Open File text\" trước");

    // The order matters: a file has to be chosen before Convert has anything to do. The conversion
    // may go on after the click returns, so the test waits for the status tooltip, which stays
    // empty until the failure is shown.
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(convert, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !status->toolTip().isEmpty(); }, 60000));
    QCOMPARE(status->text(), "Lỗi: file không phải UTF-8");
    // The same sentence the command prints for bad.txt, but after the full path in the system's
    // notation and without the program's name.
    QCOMPARE(status->toolTip(),
             QDir::toNativeSeparators(source) +
                 ": dòng 2: văn bản không phải UTF-8 hợp lệ (byte 0xff, byte thứ 3 của dòng)");
}

// The window needs a full widget application, so the guiless main of the tests without a window
// will not do here.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
