#include "automation/automationobject.h"
#include "automation/busyspell.h"
#include "automation/membertext.h"
#include "automation/serverregistry.h"
#include "tests/support/recordingserver.h"

#include <QtTest>

#include <cstring>

using namespace harvelo::automation;

namespace {

// Objects of a few made-up types that count how often each is asked for a
// member's id, and remember which id each request came with. "Item(int)"
// hands out a new object of the type named by its argument.
struct IdLog {
    QMap<QString, int> asked;  // "Type.member" → times
    QStringList invoked;       // "Type.member#id"
    QStringList shapes;        // each request's kind and its count of arguments: "put 1"
};

class CountingObject : public Dispatch {
public:
    CountingObject(QString type, QStringList members, bool sharesIds, std::shared_ptr<IdLog> log)
        : Dispatch(sharesIds ? keyOf(type) : nullptr),
          type_(std::move(type)),
          members_(std::move(members)),
          log_(std::move(log)) {}

    QString typeName() const override { return type_; }
    MemberId memberId(QStringView name) override {
        ++log_->asked[type_ + QLatin1Char('.') + name.toString()];
        for (int i = 0; i < members_.size(); ++i) {
            if (name.compare(members_[i], Qt::CaseInsensitive) == 0)
                return i;
        }
        return kUnknownMember;
    }
    Reply invoke(MemberId member, const Request& request) override {
        log_->invoked << QStringLiteral("%1.%2#%3").arg(type_, request.member).arg(member);
        const char* kind = request.kind == InvokeKind::Method        ? "call"
                           : request.kind == InvokeKind::PropertyGet ? "get"
                                                                     : "put";
        log_->shapes << QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(request.argumentCount);
        if (request.member == QLatin1String("Item"))
            return Reply::withObject(make(request.argument(0).toString(), log_));
        return Reply::success(QStringLiteral("done"));
    }

    static DispatchPtr make(const QString& type, std::shared_ptr<IdLog> log) {
        // The same member names in a different order, so each type numbers them its own way.
        if (type == QLatin1String("Cell"))
            return std::make_shared<CountingObject>(type, QStringList{"Value", "Item"}, true, log);
        if (type == QLatin1String("Shape"))
            return std::make_shared<CountingObject>(type, QStringList{"Item", "Name", "Value"},
                                                    true, log);
        if (type == QLatin1String("Remote"))
            return std::make_shared<CountingObject>(type, QStringList{"Value", "Item"}, false, log);
        return std::make_shared<CountingObject>(type, QStringList{"Item"}, true, log);
    }

private:
    // One key per type name, for the program's life.
    static const void* keyOf(const QString& type) {
        static QMap<QString, int> keys;
        return &keys[type];
    }

    QString type_;
    QStringList members_;
    std::shared_ptr<IdLog> log_;
};

}  // namespace

class TestAutomation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void busySpellIsWaitedForOnce_data();
    void busySpellIsWaitedForOnce();

    void memberTexts_data();
    void memberTexts();
    void requestsAsSent_data();
    void requestsAsSent();
    void unregisteredIdentifierHoldsNothing();
    void failedRequestIsVisible();
    void subObjectsAreOwned();
    void identifiersIgnoreLetterCase();
    void memberIdsAreAskedOncePerType_data();
    void memberIdsAreAskedOncePerType();
    void reusedBufferIsReadAgain();
    void preparedRequestKeepsItsShape_data();
    void preparedRequestKeepsItsShape();
    void reusedHandleFollowsItsObjectsType();
    void preparedMemberFollowsItsObjectsType();
    void preparedMemberThatFindsNothing_data();
    void preparedMemberThatFindsNothing();
    void reusedHandle_data();
    void reusedHandle();

private:
    std::shared_ptr<RecordingLog> log_;
};

void TestAutomation::init() {
    log_ = registerRecordingServer(QStringLiteral("Test.Server"));
}

void TestAutomation::cleanup() {
    ServerRegistry::remove(QStringLiteral("Test.Server"));
    QCOMPARE(log_->liveObjects, 0);
}

void TestAutomation::memberTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("parentheses");
    QTest::addColumn<int>("listed");
    QTest::newRow("bare") << "Workbooks" << true << "Workbooks" << false << 0;
    QTest::newRow("one parameter") << "Item(int)" << true << "Item" << true << 1;
    QTest::newRow("two parameters") << "Range(QVariant,QVariant)" << true << "Range" << true << 2;
    QTest::newRow("reference parameter")
        << "SetValue(const QVariant&)" << true << "SetValue" << true << 1;
    QTest::newRow("void") << "Quit(void)" << true << "Quit" << true << 0;
    QTest::newRow("empty list") << "Quit()" << true << "Quit" << true << 0;
    QTest::newRow("spaces") << "  Close ( Boolean ) " << true << "Close" << true << 1;
    QTest::newRow("empty") << "" << false << "" << false << 0;
    QTest::newRow("unclosed") << "Range(QVariant" << false << "Range" << false << 0;
    QTest::newRow("text after list") << "Range(a)b" << false << "Range" << false << 0;
    QTest::newRow("starts with digit") << "1Range" << false << "" << false << 0;
    QTest::newRow("nested parenthesis") << "F((a))" << false << "F" << true << 0;
}

void TestAutomation::memberTexts() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(bool, parentheses);
    QFETCH(int, listed);
    const MemberText member = parseMemberText(text.toLatin1().constData());
    QCOMPARE(member.valid, valid);
    if (!valid)
        return;
    QCOMPARE(member.name, name);
    QCOMPARE(member.hasParentheses, parentheses);
    QCOMPARE(member.listedArguments, listed);
}

void TestAutomation::requestsAsSent_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("received");
    const QVariant none;
    QTest::newRow("write through Set")
        << "SetVisible(bool)" << QVariantList{false} << "Application put Visible(false)";
    QTest::newRow("property read") << "Workbooks" << QVariantList{} << "Application get Workbooks";
    QTest::newRow("call with int") << "Item(int)" << QVariantList{1} << "Application call Item(1)";
    QTest::newRow("optional second argument left out")
        << "Range(QVariant,QVariant)" << QVariantList{"A2"} << "Application call Range(\"A2\")";
    QTest::newRow("empty variant ends the list")
        << "Range(QVariant,QVariant)" << QVariantList{"A2", none, "B3"}
        << "Application call Range(\"A2\")";
    QTest::newRow("no more than listed")
        << "Item(int)" << QVariantList{1, 2, 3} << "Application call Item(1)";
    QTest::newRow("void sends nothing")
        << "Quit(void)" << QVariantList{true} << "Application call Quit()";
    QTest::newRow("empty text is sent") << "SetValue(const QVariant&)" << QVariantList{QString("")}
                                        << "Application put Value(\"\")";
    QTest::newRow("bare text with a value writes")
        << "Value" << QVariantList{QString("x")} << "Application put Value(\"x\")";
    QTest::newRow("call with bool")
        << "Close(Boolean)" << QVariantList{false} << "Application call Close(false)";
}

void TestAutomation::requestsAsSent() {
    QFETCH(QString, member);
    QFETCH(QVariantList, args);
    QFETCH(QString, received);
    AutomationObject app(QStringLiteral("Test.Server"));
    QVERIFY(!app.isNull());
    QVariant v[8];
    for (int i = 0; i < args.size(); ++i)
        v[i] = args[i];
    const QByteArray text = member.toLatin1();
    const QVariant result =
        app.dynamicCall(text.constData(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    QVERIFY(result.isValid());
    QVERIFY(app.lastError().isEmpty());
    // call() sends the same request, only without building its value.
    QVERIFY(app.call(text.constData(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    QStringList expected{"create", received, received};
    // So does a prepared member with one argument, resolved or not.
    if (args.size() <= 1) {
        PreparedMember prepared(text.constData());
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(app.call(prepared, v[0]), qPrintable(app.lastError()));
            expected << received;
        }
    }
    QCOMPARE(log_->lines, expected);
}

void TestAutomation::unregisteredIdentifierHoldsNothing() {
    AutomationObject app(QStringLiteral("No.Such.Server"));
    QVERIFY(app.isNull());
    QVERIFY(app.lastError().contains("No.Such.Server"));
    QVERIFY(!app.dynamicCall("SetVisible(bool)", false).isValid());
    QVERIFY(app.lastError().contains("SetVisible(bool)"));
    QVERIFY(app.lastError().contains("No.Such.Server"));
    QCOMPARE(app.querySubObject("Workbooks"), nullptr);
    QCOMPARE(app.childCount(), 0);
}

void TestAutomation::failedRequestIsVisible() {
    log_->failingMembers.insert(QStringLiteral("saveas"));
    AutomationObject app(QStringLiteral("Test.Server"));
    AutomationObject* book = app.querySubObject("ActiveWorkBook");
    QVERIFY(book);
    QVERIFY(!book->dynamicCall("SaveAs(const QString&)", QString("/x.xlsx")).isValid());
    QVERIFY2(book->lastError().contains("SaveAs(const QString&)") &&
                 book->lastError().contains("ActiveWorkBook") &&
                 book->lastError().contains("refused by the recording server"),
             qPrintable(book->lastError()));
    // A later successful request clears the error.
    QVERIFY(book->dynamicCall("Close(Boolean)", false).isValid());
    QVERIFY(book->lastError().isEmpty());
    // A text that is no member text never reaches the server.
    const int before = log_->lines.size();
    QVERIFY(!book->dynamicCall("Close(").isValid());
    QCOMPARE(log_->lines.size(), before);
    QVERIFY(book->lastError().contains("not a member text"));
    QCOMPARE(book->querySubObject("SaveAs(const QString&)", QString("/y.xlsx")), nullptr);
}

void TestAutomation::subObjectsAreOwned() {
    auto* app = new AutomationObject(QStringLiteral("Test.Server"));
    AutomationObject* books = app->querySubObject("Workbooks");
    AutomationObject* book = app->querySubObject("ActiveWorkBook");
    AutomationObject* sheets = book->querySubObject("Worksheets");
    QCOMPARE(books->parent(), app);
    QCOMPARE(sheets->parent(), book);
    QCOMPARE(app->childCount(), 2);
    // Releasing a sub-object early detaches it from its owner.
    AutomationObject* range = sheets->querySubObject("Range(QVariant,QVariant)", QString("A2"));
    QCOMPARE(sheets->childCount(), 1);
    delete range;
    QCOMPARE(sheets->childCount(), 0);
    delete books;
    QCOMPARE(app->childCount(), 1);
    // Deleting the owner releases the rest, down to the server objects.
    delete app;
    QCOMPARE(log_->liveObjects, 0);
}

void TestAutomation::identifiersIgnoreLetterCase() {
    AutomationObject app(QStringLiteral("TEST.server"));
    QVERIFY(!app.isNull());
}

void TestAutomation::memberIdsAreAskedOncePerType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("valueId");
    QTest::addColumn<bool>("sharesIds");
    QTest::newRow("server type") << "Cell" << 0 << true;
    QTest::newRow("another type, other ids") << "Shape" << 2 << true;
    QTest::newRow("ids of one object only") << "Remote" << 0 << false;
}

// A conversion asks one sheet for millions of cells, each a new object: its
// prepared members are resolved once per type, not per object or request,
// and every request still carries its own type's id.
void TestAutomation::memberIdsAreAskedOncePerType() {
    QFETCH(QString, type);
    QFETCH(int, valueId);
    QFETCH(bool, sharesIds);
    auto log = std::make_shared<IdLog>();
    ServerRegistry::add(QStringLiteral("Test.Counting"),
                        [log, type](const ServerOptions&, QString*) -> DispatchPtr {
                            // A sheet type of its own for each row, resolved afresh.
                            return CountingObject::make(QStringLiteral("Sheet of ") + type, log);
                        });
    constexpr int kCells = 50;
    {
        AutomationObject sheet(QStringLiteral("Test.Counting"));
        AutomationObject cell;
        PreparedMember itemOf("Item(QVariant)");
        PreparedMember setValue("SetValue(const QVariant&)");
        PreparedMember value("Value");
        for (int i = 0; i < kCells; ++i) {
            QVERIFY2(sheet.querySubObject(cell, itemOf, type), qPrintable(sheet.lastError()));
            QVERIFY2(cell.call(setValue, i), qPrintable(cell.lastError()));
            QVERIFY2(cell.call(value, AutomationObject::noArgument()),
                     qPrintable(cell.lastError()));
        }
    }
    ServerRegistry::remove(QStringLiteral("Test.Counting"));

    // "SetValue" is asked for once and found missing, so the text writes Value.
    const int perType = sharesIds ? 1 : kCells;
    QCOMPARE(log->asked.value(QStringLiteral("Sheet of %1.Item").arg(type)), 1);
    QCOMPARE(log->asked.value(type + QStringLiteral(".SetValue")), perType);
    // Once for "SetValue(…)" falling back to it, once for the text "Value".
    QCOMPARE(log->asked.value(type + QStringLiteral(".Value")), 2 * perType);
    const QString expected = QStringLiteral("%1.Value#%2").arg(type).arg(valueId);
    QCOMPARE(log->invoked.count(expected), 2 * kCells);

    QCOMPARE(log->invoked.count(QStringLiteral("Sheet of %1.Item#0").arg(type)), kCells);
}

// A prepared member sent again to objects that share their ids goes as the
// first request went: a value that holds nothing is not sent, and a member
// that lists no parameters gets none.
void TestAutomation::preparedRequestKeepsItsShape_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shape");  // empty: refused before it is sent
    QTest::newRow("a setter with a value") << "SetValue(const QVariant&)" << QVariant(1) << "put 1";
    QTest::newRow("a property with a value") << "Value" << QVariant(1) << "put 1";
    QTest::newRow("a property without one") << "Value" << QVariant() << "get 0";
    QTest::newRow("a method of no parameters") << "Name(void)" << QVariant(1) << "call 0";
    QTest::newRow("a setter without a value") << "SetName(const QVariant&)" << QVariant() << "";
}

void TestAutomation::preparedRequestKeepsItsShape() {
    QFETCH(QString, member);
    QFETCH(QVariant, value);
    QFETCH(QString, shape);
    auto log = std::make_shared<IdLog>();
    ServerRegistry::add(QStringLiteral("Test.Counting"), [log](const ServerOptions&, QString*) {
        return CountingObject::make(QStringLiteral("Shape"), log);
    });
    {
        AutomationObject shapeObject(QStringLiteral("Test.Counting"));
        const QByteArray text = member.toLatin1();
        PreparedMember prepared(text.constData());
        // The first resolves the member; the others go by what it found.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shapeObject.call(prepared, value), !shape.isEmpty());
    }
    ServerRegistry::remove(QStringLiteral("Test.Counting"));
    const QStringList expected = shape.isEmpty() ? QStringList() : QStringList{shape, shape, shape};
    QCOMPARE(log->shapes, expected);
}

// A caller that writes another text into the same buffer gets the member
// that text names: nothing is remembered by the text's address.
void TestAutomation::reusedBufferIsReadAgain() {
    auto log = std::make_shared<IdLog>();
    ServerRegistry::add(QStringLiteral("Test.Counting"), [log](const ServerOptions&, QString*) {
        return CountingObject::make(QStringLiteral("Shape"), log);
    });
    {
        AutomationObject shape(QStringLiteral("Test.Counting"));
        char text[32];
        for (const char* member : {"SetValue(const QVariant&)", "SetName(const QVariant&)",
                                   "SetValue(const QVariant&)"}) {
            std::strcpy(text, member);
            QVERIFY2(shape.call(text, 1), qPrintable(shape.lastError()));
        }
    }
    ServerRegistry::remove(QStringLiteral("Test.Counting"));
    QCOMPARE(log->invoked, QStringList({"Shape.Value#2", "Shape.Name#1", "Shape.Value#2"}));
}

// One handle that holds objects of different types in turn: each request
// carries the id its object's type has for the member.
void TestAutomation::reusedHandleFollowsItsObjectsType() {
    auto log = std::make_shared<IdLog>();
    ServerRegistry::add(QStringLiteral("Test.Counting"), [log](const ServerOptions&, QString*) {
        return CountingObject::make(QStringLiteral("Sheet"), log);
    });
    {
        AutomationObject sheet(QStringLiteral("Test.Counting"));
        AutomationObject item;
        for (const char* type : {"Cell", "Shape", "Cell"}) {
            QVERIFY(sheet.querySubObject(item, "Item(QVariant)", QString(type)));
            QVERIFY2(item.call("SetValue(const QVariant&)", 1), qPrintable(item.lastError()));
        }
    }
    ServerRegistry::remove(QStringLiteral("Test.Counting"));
    QCOMPARE(log->invoked.filter(".Value"),
             QStringList({"Cell.Value#0", "Shape.Value#2", "Cell.Value#0"}));
}

// A prepared member sent through one handle to objects of several types:
// each request carries the id of its own object's type, looked up once per
// type that shares its ids and on every object of one that does not.
void TestAutomation::preparedMemberFollowsItsObjectsType() {
    auto log = std::make_shared<IdLog>();
    ServerRegistry::add(QStringLiteral("Test.Counting"), [log](const ServerOptions&, QString*) {
        return CountingObject::make(QStringLiteral("Easel"), log);
    });
    {
        AutomationObject sheet(QStringLiteral("Test.Counting"));
        AutomationObject item;
        PreparedMember itemOf("Item(QVariant)");
        PreparedMember setValue("SetValue(const QVariant&)");
        for (const char* type : {"Cell", "Shape", "Cell", "Remote", "Remote", "Shape"}) {
            QVERIFY(sheet.querySubObject(item, itemOf, QString(type)));
            QVERIFY2(item.call(setValue, 1), qPrintable(item.lastError()));
        }
    }
    ServerRegistry::remove(QStringLiteral("Test.Counting"));
    QCOMPARE(log->invoked.filter(".Value"),
             QStringList({"Cell.Value#0", "Shape.Value#2", "Cell.Value#0", "Remote.Value#0",
                          "Remote.Value#0", "Shape.Value#2"}));
    QCOMPARE(log->invoked.count(QStringLiteral("Easel.Item#0")), 6);
    QCOMPARE(log->asked.value(QStringLiteral("Easel.Item")), 1);
    QCOMPARE(log->asked.value(QStringLiteral("Remote.SetValue")), 2);
}

void TestAutomation::preparedMemberThatFindsNothing_data() {
    // The types of the objects the member goes to in turn; only a Shape has
    // a member Name, and it shares its ids.
    QTest::addColumn<QStringList>("types");
    QTest::newRow("missing, then found") << QStringList{"Cell", "Shape"};
    QTest::newRow("found, missing, found again") << QStringList{"Shape", "Cell", "Shape"};
    QTest::newRow("missing twice") << QStringList{"Cell", "Cell", "Shape", "Shape"};
}

// A prepared member the object lacks sends nothing and says so; it is still
// looked up afresh on an object of a type that has it, and what it failed to
// find is not taken for what it found before.
void TestAutomation::preparedMemberThatFindsNothing() {
    QFETCH(QStringList, types);
    auto log = std::make_shared<IdLog>();
    ServerRegistry::add(QStringLiteral("Test.Counting"), [log](const ServerOptions&, QString*) {
        return CountingObject::make(QStringLiteral("Sheet"), log);
    });
    QStringList expected;
    {
        AutomationObject sheet(QStringLiteral("Test.Counting"));
        AutomationObject item;
        PreparedMember name("Name(QVariant)");
        for (const QString& type : types) {
            QVERIFY(sheet.querySubObject(item, "Item(QVariant)", type));
            if (type != QLatin1String("Shape")) {
                QVERIFY(!item.call(name, QString("x")));
                QCOMPARE(item.lastFailure(), harvelo::ErrorKind::NoSuchMember);
                QVERIFY2(item.lastError().contains("Name(QVariant)"), qPrintable(item.lastError()));
                continue;
            }
            QVERIFY2(item.call(name, QString("x")), qPrintable(item.lastError()));
            QCOMPARE(item.lastFailure(), harvelo::ErrorKind::None);
            QVERIFY(item.lastError().isEmpty());
            expected << QStringLiteral("Shape.Name#1");
        }
    }
    ServerRegistry::remove(QStringLiteral("Test.Counting"));
    QCOMPARE(log->invoked.filter(".Name"), expected);
}

void TestAutomation::reusedHandle_data() {
    QTest::addColumn<QString>("failing");  // a member whose requests the server refuses
    QTest::addColumn<int>("written");      // cells whose value was written
    QTest::newRow("every request taken") << QString() << 3;
    QTest::newRow("a range refused") << "range" << 0;
    QTest::newRow("a value refused") << "value" << 0;
}

// The conversion asks for millions of ranges through one handle: the server
// must still see each range released before the next is asked for (the
// handle lets go of the last one first), and a failure must leave the handle
// empty with the failure where it happened.
void TestAutomation::reusedHandle() {
    QFETCH(QString, failing);
    QFETCH(int, written);
    if (!failing.isEmpty())
        log_->failingMembers.insert(failing);
    AutomationObject app(QStringLiteral("Test.Server"));
    AutomationObject* sheet = app.querySubObject("Item(int)", 1);
    QVERIFY(sheet);
    AutomationObject range;
    QVERIFY(range.isNull());
    int done = 0;
    for (const char* reference : {"A2", "B2", "A3"}) {
        if (!sheet->querySubObject(range, "Range(QVariant,QVariant)", QString(reference))) {
            QVERIFY(range.isNull());
            QVERIFY2(sheet->lastError().contains("Range(QVariant,QVariant)"),
                     qPrintable(sheet->lastError()));
            break;
        }
        QCOMPARE(range.typeName(), QStringLiteral("Range"));
        if (!range.call("SetValue(const QVariant&)", QString("x"))) {
            QVERIFY2(range.lastError().contains("refused by the recording server"),
                     qPrintable(range.lastError()));
            range.release();
            break;
        }
        // Kept until the next request into the handle lets go of it.
        ++done;
    }
    QCOMPARE(done, written);
    range.release();
    QVERIFY(range.isNull());
    QVERIFY(range.lastError().isEmpty());
    QCOMPARE(range.childCount(), 0);
    QCOMPARE(sheet->childCount(), 0);
    // The sheet and the application are all the server still holds.
    QCOMPARE(log_->liveObjects, 2);
    QSet<int> liveAtRange;
    for (int i = 1; i < log_->lines.size(); ++i) {  // line 0 is "create", not a request
        if (log_->lines[i].contains("call Range"))
            liveAtRange << log_->liveAtRequest[i - 1];
    }
    QCOMPARE(liveAtRange, QSet<int>({2}));
    // An empty handle sends nothing.
    const int sent = log_->lines.size();
    QVERIFY(!range.call("SetValue(const QVariant&)", QString("y")));
    QCOMPARE(log_->lines.size(), sent);
}

using SpellCalls = QList<QPair<int, int>>;

void TestAutomation::busySpellIsWaitedForOnce_data() {
    // Each call: when it began and when it was turned away, in ms from a
    // start; a negative start: the server took the call before, ending the
    // spell. `waited`: what the last refusal counts.
    QTest::addColumn<SpellCalls>("calls");
    QTest::addColumn<int>("waited");
    QTest::newRow("one call") << SpellCalls{{0, 700}} << 700;
    // A member's id waited out the bound; the setter's id, asked next, has
    // no bound of its own left.
    QTest::newRow("the setter's id after the method's")
        << SpellCalls{{0, 60000}, {60001, 60002}} << 60002;
    QTest::newRow("closing after the bound")
        << SpellCalls{{0, 60000}, {60001, 60002}, {60003, 60010}} << 60010;
    // COM retried the call itself before it came back: counted from its start.
    QTest::newRow("a call COM retried") << SpellCalls{{1000, 30000}} << 29000;
    QTest::newRow("taken in between") << SpellCalls{{0, 50000}, {-1, -1}, {50100, 50200}} << 100;
    QTest::newRow("a later conversion") << SpellCalls{{0, 60000}, {600000, 600001}} << 1;
}

// The bound on a busy server holds for its spell, not for each call.
void TestAutomation::busySpellIsWaitedForOnce() {
    QFETCH(SpellCalls, calls);
    QFETCH(int, waited);
    const auto zero = harvelo::automation::BusySpell::Clock::time_point();
    harvelo::automation::BusySpell spell;
    std::chrono::milliseconds last{-1};
    for (const auto& call : calls) {
        if (call.first < 0) {
            spell.end();
            continue;
        }
        last = spell.refused(zero + std::chrono::milliseconds(call.first),
                             zero + std::chrono::milliseconds(call.second));
    }
    QCOMPARE(int(last.count()), waited);
}

QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
