#include "automation/busyserver_win.h"
#include "automation/comfailure_win.h"
#include "automation/systemserver.h"
#include "automation/variant_win.h"
#include "common/messages.h"

#include <QHash>

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

namespace harvelo::automation {

using harvelo::Messages;

namespace {

QString hresultText(HRESULT hr) {
    return QStringLiteral("HRESULT 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// What an HRESULT means: our words for the ones a late-bound call meets,
// the system's for the others (Wine has none for several of them).
QString hresultMeaning(HRESULT hr) {
    if (isBusyRefusal(hr))
        return Messages::tr("it took no request for %1 seconds")
            .arg(double(busyLimit().count()) / 1000);
    switch (hr) {
        case DISP_E_MEMBERNOTFOUND:
            return Messages::tr("it has no such member");
        case DISP_E_UNKNOWNNAME:
            return Messages::tr("it knows no member of that name");
        case DISP_E_TYPEMISMATCH:
            return Messages::tr("an argument has a type it does not take");
        case DISP_E_BADPARAMCOUNT:
            return Messages::tr("it takes another number of arguments");
        case DISP_E_PARAMNOTFOUND:
            return Messages::tr("a required argument is missing");
        case DISP_E_OVERFLOW:
            return Messages::tr("an argument is out of range");
        case CO_E_CLASSSTRING:
        case REGDB_E_CLASSNOTREG:
            return Messages::tr("no program is registered under it");
        default:
            break;
    }
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    LocalFree(buffer);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? Messages::tr("it failed") : text;
}

// "what it means (HRESULT 0x…)".
QString hresultWords(HRESULT hr) {
    return QStringLiteral("%1 (%2)").arg(hresultMeaning(hr), hresultText(hr));
}

// COM stays initialised, as a single-threaded apartment, on a thread as long
// as an object of a system server lives there: the first object enters it,
// the last one released leaves it. While it does, our message filter retries
// the calls a busy server turns away (busyserver_win.h).
class Apartment : public std::enable_shared_from_this<Apartment> {
public:
    static std::shared_ptr<Apartment> enter(QString* error) {
        if (current_)
            return current_->shared_from_this();
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A thread already in the multithreaded apartment can still use the
        // servers (COM marshals the calls); it is just not ours to leave.
        if (hr < 0 && hr != RPC_E_CHANGED_MODE) {
            *error = Messages::tr("COM could not be initialised: %1").arg(hresultMeaning(hr)) +
                     QLatin1Char('\n') + hresultText(hr);
            return nullptr;
        }
        auto apartment = std::make_shared<Apartment>(hr >= 0);
        current_ = apartment.get();
        return apartment;
    }

    explicit Apartment(bool owned) : owned_(owned) {
        // Only a single-threaded apartment has a message filter.
        if (owned_) {
            filter_ = newBusyRetryFilter();
            if (CoRegisterMessageFilter(filter_, &previousFilter_) < 0) {
                filter_->Release();
                filter_ = nullptr;
            }
        }
    }
    ~Apartment() {
        current_ = nullptr;
        if (filter_) {
            CoRegisterMessageFilter(previousFilter_, nullptr);
            if (previousFilter_)
                previousFilter_->Release();
            filter_->Release();
        }
        if (owned_)
            CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    // A plain pointer: a thread-local with a destructor kept MinGW programs
    // under Wine from ending once a worker thread had used it.
    static thread_local Apartment* current_;
    bool owned_;
    IMessageFilter* filter_ = nullptr;
    IMessageFilter* previousFilter_ = nullptr;
};

thread_local Apartment* Apartment::current_ = nullptr;

QString interfaceName(IDispatch* object);

// Members ids by name, DISPID_UNKNOWN for the names an object lacks.
using IdTable = QHash<QString, DISPID>;

// Whether every object the member `name` hands out is of one type, whose
// ids hold for all of them: a Range is always a Range, where Item may give
// a Worksheet or a Chart.
bool answersWithOneType(QStringView name) {
    return name.compare(QLatin1String("Range"), Qt::CaseInsensitive) == 0;
}

class ComObject final : public Dispatch {
public:
    // Takes over the reference to `object`. Without a `typeName`, the
    // object's type information names it, asked for only when a message
    // needs it: a call to a local server costs as much as a request. `ids`:
    // a table shared with objects of the same type, or none of its own yet.
    ComObject(std::shared_ptr<Apartment> apartment, IDispatch* object, QString typeName = QString(),
              std::shared_ptr<IdTable> ids = nullptr)
        : apartment_(std::move(apartment)),
          object_(object),
          typeName_(std::move(typeName)),
          ids_(ids ? std::move(ids) : std::make_shared<IdTable>()) {}
    ~ComObject() override { object_->Release(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    QString typeName() const override {
        if (typeName_.isNull())
            typeName_ = interfaceName(object_);
        return typeName_;
    }
    // A COM object's ids are its own: its type is known only through its
    // type information, and asking for that costs the same call to the
    // server as asking for an id. Each object asks once per member, but the
    // objects one member of one object hands out (answersWithOneType()) ask
    // once for them all: every cell's Range would otherwise ask again.
    MemberId memberId(QStringView name) override;
    Reply invoke(MemberId member, const Request& request) override;

private:
    // The id memberId() gives when the server did not answer (busy, or gone):
    // no server's, so invoke() gives `unanswered_` for it instead of a call.
    static constexpr DISPID kUnanswered = DISPID(0x80000000u);

    // `member`: the member that answered, whose objects may share their ids.
    Reply answer(VARIANT& result, QStringView member);
    static Reply refusal(HRESULT hr, EXCEPINFO exception, UINT badArgument, int argumentCount);

    // Declared first: the apartment is left only after the object is released.
    std::shared_ptr<Apartment> apartment_;
    IDispatch* object_;
    mutable QString typeName_;
    // Each member's id, asked for once; DISPID_UNKNOWN for names it lacks.
    std::shared_ptr<IdTable> ids_;
    // The tables the objects handed out by a member share, by its name.
    QHash<QString, std::shared_ptr<IdTable>> answerIds_;
    // Why the last name went unanswered.
    Reply unanswered_;
};

// A member's id is its DISPID, and COM's "unknown" is ours.
static_assert(DISPID_UNKNOWN == kUnknownMember, "DISPID_UNKNOWN and kUnknownMember differ");

MemberId ComObject::memberId(QStringView name) {
    const QString key = name.toString();
    const auto known = ids_->constFind(key);
    if (known != ids_->constEnd())
        return *known;
    LPOLESTR names[] = {const_cast<LPOLESTR>(oleText(key))};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = callWhileBusy(
        [&] { return object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); });
    // Not remembered: the next request asks again.
    if (isBusyRefusal(hr) || isServerGone(hr)) {
        unanswered_ = refusal(hr, EXCEPINFO(), 0, 0);
        return kUnanswered;
    }
    if (hr < 0 || id == kUnanswered)
        id = DISPID_UNKNOWN;
    ids_->insert(key, id);
    return id;
}

Reply ComObject::invoke(MemberId member, const Request& request) {
    const DISPID id = DISPID(member);
    if (id == kUnanswered)
        return unanswered_;

    // COM takes the arguments last first.
    VARIANTARG arguments[kMaxArguments];
    const int count = request.argumentCount;
    for (int i = 0; i < count; ++i)
        VariantInit(&arguments[i]);
    const auto clearArguments = [&] {
        for (int i = 0; i < count; ++i)
            VariantClear(&arguments[i]);
    };
    for (int i = 0; i < count; ++i) {
        QString why;
        if (!toVariant(request.argument(i), arguments[count - 1 - i], EmptyValue::MissingArgument,
                       &why)) {
            clearArguments();
            return Reply::failure(QStringLiteral("argument %1: %2").arg(i + 1).arg(why),
                                  harvelo::ErrorKind::Internal);
        }
    }
    DISPPARAMS parameters = {arguments, nullptr, UINT(count), 0};
    DISPID putId = DISPID_PROPERTYPUT;
    WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    const bool put = request.kind == InvokeKind::PropertyPut;
    if (put) {
        flags = DISPATCH_PROPERTYPUT;
        parameters.rgdispidNamedArgs = &putId;
        parameters.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    UINT badArgument = 0;
    const HRESULT hr = callWhileBusy([&] {
        return object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                               put ? nullptr : &result, &exception, &badArgument);
    });
    clearArguments();
    Reply reply =
        hr < 0 ? refusal(hr, exception, badArgument, count) : answer(result, request.member);
    VariantClear(&result);
    return reply;
}

Reply ComObject::refusal(HRESULT hr, EXCEPINFO exception, UINT badArgument, int argumentCount) {
    // The server's process, not the request: what happened, in the client's words.
    if (isBusyRefusal(hr))
        return Reply::failure(hresultWords(hr), harvelo::ErrorKind::ServerBusy, hresultMeaning(hr));
    if (isServerGone(hr))
        return Reply::failure(hresultWords(hr), harvelo::ErrorKind::ServerStopped,
                              hresultMeaning(hr));
    if (hr != DISP_E_EXCEPTION) {
        QString why = hresultWords(hr);
        // The index counts from the last argument, as COM passes them.
        if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) &&
            int(badArgument) < argumentCount)
            why = QStringLiteral("argument %1: %2").arg(argumentCount - int(badArgument)).arg(why);
        const bool unknown = hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME;
        return Reply::failure(
            why, unknown ? harvelo::ErrorKind::NoSuchMember : harvelo::ErrorKind::Internal,
            hresultMeaning(hr));
    }
    if (exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    const QString description = takeBstr(exception.bstrDescription).trimmed();
    const QString source = takeBstr(exception.bstrSource);
    takeBstr(exception.bstrHelpFile);
    const HRESULT code = exception.scode ? exception.scode : HRESULT(exception.wCode);
    const QString reason =
        description.isEmpty() ? Messages::tr("it reported an error") : description;
    QString where = source.isEmpty() ? QString() : source + QStringLiteral(", ");
    where += hresultText(code ? code : hr);
    // A server of ours names its kind of failure; another's is its refusal.
    const harvelo::ErrorKind kind = failureOfHresult(code);
    return Reply::failure(
        QStringLiteral("%1 (%2)").arg(reason, where),
        kind == harvelo::ErrorKind::None ? harvelo::ErrorKind::ServerRefused : kind, reason);
}

// A name for messages: the interface's own, from its type information.
QString interfaceName(IDispatch* object) {
    ITypeInfo* info = nullptr;
    if (object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info) < 0 || !info)
        return QStringLiteral("an object");
    BSTR name = nullptr;
    const HRESULT hr = info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    info->Release();
    const QString text = hr >= 0 ? takeBstr(name) : QString();
    return text.isEmpty() ? QStringLiteral("an object") : text;
}

Reply ComObject::answer(VARIANT& result, QStringView member) {
    if (result.vt == VT_DISPATCH || result.vt == VT_UNKNOWN) {
        IDispatch* object = nullptr;
        if (result.vt == VT_DISPATCH && result.pdispVal) {
            object = result.pdispVal;
            object->AddRef();
        } else if (result.vt == VT_UNKNOWN && result.punkVal) {
            result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object));
        }
        if (!object)
            return Reply::success();
        std::shared_ptr<IdTable> ids;
        if (answersWithOneType(member)) {
            std::shared_ptr<IdTable>& shared = answerIds_[member.toString().toLower()];
            if (!shared)
                shared = std::make_shared<IdTable>();
            ids = shared;
        }
        return Reply::withObject(
            std::make_shared<ComObject>(apartment_, object, QString(), std::move(ids)));
    }
    QVariant value;
    QString why;
    if (!fromVariant(result, &value, &why))
        return Reply::failure(QStringLiteral("its answer cannot be read: %1").arg(why));
    return Reply::success(std::move(value));
}

}  // namespace

bool SystemServers::available() {
    return true;
}

DispatchPtr SystemServers::create(const QString& progId, QString* error) {
    QString why;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return DispatchPtr();
    };
    std::shared_ptr<Apartment> apartment = Apartment::enter(&why);
    if (!apartment)
        return fail(why);
    CLSID classId;
    HRESULT hr = CLSIDFromProgID(oleText(progId), &classId);
    if (hr < 0)
        return fail(Messages::tr("no program is registered as \"%1\"").arg(progId) +
                    QLatin1Char('\n') + hresultText(hr));
    IDispatch* object = nullptr;
    // In-process servers (as Wine's own) or local ones (as Excel).
    hr = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                          IID_IDispatch, reinterpret_cast<void**>(&object));
    if (hr < 0 || !object)
        return fail(
            Messages::tr("\"%1\" could not be started: %2").arg(progId, hresultMeaning(hr)) +
            QLatin1Char('\n') + hresultText(hr));
    if (error)
        error->clear();
    return std::make_shared<ComObject>(std::move(apartment), object, progId);
}

}  // namespace harvelo::automation
