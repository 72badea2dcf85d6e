#include "automation/comface_win.h"

#include "automation/comfailure_win.h"
#include "automation/comobjectbase_win.h"
#include "automation/variant_win.h"

#include <QHash>

namespace harvelo::automation {

namespace {

volatile LONG facesAlive = 0;
volatile LONG nameLookups = 0;

// Our member ids count from 0; a face's DISPIDs count from 1, so that
// DISPID_VALUE (0, an object's default member, which our objects do not
// declare) never reaches a member by accident.
DISPID dispidOf(MemberId member) {
    return DISPID(member) + 1;
}

MemberId memberOf(DISPID dispid) {
    return MemberId(dispid - 1);
}

class ComFace final : public ComObjectBase<IDispatch> {
public:
    explicit ComFace(DispatchPtr object)
        : ComObjectBase(IID_IDispatch, facesAlive), object_(std::move(object)) {}

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* badArgument) override;

private:
    HRESULT refuse(const Reply& reply, EXCEPINFO* exception) const;

    DispatchPtr object_;
    // The names asked for, by id, for the requests (a server words its
    // messages with them).
    QHash<DISPID, QString> names_;
};

HRESULT ComFace::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    InterlockedIncrement(&nameLookups);
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return E_INVALIDARG;
    // Our members have no named parameters: every name after the first is unknown.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const QString name = QString::fromWCharArray(names[0]);
    const MemberId member = object_->memberId(name);
    if (member < 0)
        return DISP_E_UNKNOWNNAME;
    ids[0] = dispidOf(member);
    names_.insert(ids[0], name);
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT ComFace::Invoke(DISPID dispid, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (dispid <= 0)
        return DISP_E_MEMBERNOTFOUND;
    if (!parameters)
        return E_INVALIDARG;
    if (result)
        VariantInit(result);

    Request request;
    // A property's new value is the one named argument, DISPID_PROPERTYPUT.
    UINT named = 0;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (parameters->cNamedArgs != 1 || parameters->cArgs < 1 ||
            parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        request.kind = InvokeKind::PropertyPut;
        named = 1;
    } else if (flags & DISPATCH_METHOD) {
        request.kind = InvokeKind::Method;
    } else if (flags & DISPATCH_PROPERTYGET) {
        request.kind = InvokeKind::PropertyGet;
    } else {
        return E_INVALIDARG;
    }
    if (parameters->cNamedArgs != named)
        return DISP_E_NONAMEDARGS;

    // COM passes the arguments last first, the named ones (the new value)
    // before all others; a request takes them in order, the new value last.
    // An argument left out ends the list, as our requests have no gaps.
    const VARIANTARG* const all = parameters->rgvarg;
    const UINT positional = parameters->cArgs - named;
    UINT indexes[kMaxArguments];
    int count = 0;
    for (UINT i = 0; i < positional && !isMissingArgument(all[positional + named - 1 - i]); ++i) {
        if (count == kMaxArguments)
            return DISP_E_BADPARAMCOUNT;
        indexes[count++] = positional + named - 1 - i;
    }
    if (named) {
        if (isMissingArgument(all[0]))
            return DISP_E_PARAMNOTFOUND;
        if (count == kMaxArguments)
            return DISP_E_BADPARAMCOUNT;
        indexes[count++] = 0;
    }
    QVariant values[kMaxArguments];
    const QVariant* arguments[kMaxArguments];
    for (int i = 0; i < count; ++i) {
        QString why;
        if (!fromVariant(all[indexes[i]], &values[i], &why)) {
            if (badArgument)
                *badArgument = indexes[i];
            return DISP_E_TYPEMISMATCH;
        }
        arguments[i] = &values[i];
    }
    request.arguments = arguments;
    request.argumentCount = count;
    const auto name = names_.constFind(dispid);
    if (name != names_.constEnd())
        request.member = *name;

    const Reply reply = object_->invoke(memberOf(dispid), request);
    if (!reply.ok)
        return refuse(reply, exception);
    if (!result)
        return S_OK;
    if (reply.object) {
        result->vt = VT_DISPATCH;
        result->pdispVal = newComFace(reply.object);
        return S_OK;
    }
    QString why;
    if (!toVariant(reply.value ? *reply.value : QVariant(), *result, EmptyValue::NoValue, &why)) {
        VariantClear(result);
        return refuse(Reply::failure(QStringLiteral("the answer cannot be sent: %1").arg(why)),
                      exception);
    }
    return S_OK;
}

HRESULT ComFace::refuse(const Reply& reply, EXCEPINFO* exception) const {
    if (!exception)
        return DISP_E_EXCEPTION;
    *exception = EXCEPINFO();
    // The short cause, as the in-process server gives it to our conversion:
    // with the kind it is what a person reads. A COM client knows the member
    // and the object it called, which the whole message adds.
    const QString description = reply.reason().isEmpty() ? reply.error() : reply.reason();
    const QString source = object_->typeName();
    exception->bstrSource = newBstr(source.isEmpty() ? QStringLiteral("Harvelo") : source);
    exception->bstrDescription = newBstr(
        description.isEmpty() ? QStringLiteral("the server refused the request") : description);
    exception->scode = hresultOfFailure(reply.code());
    return DISP_E_EXCEPTION;
}

}  // namespace

IDispatch* newComFace(DispatchPtr object) {
    return new ComFace(std::move(object));
}

long comFacesAlive() {
    return long(facesAlive);
}

long comFaceNameLookups() {
    return long(nameLookups);
}

}  // namespace harvelo::automation
