#pragma once

#include "automation/dispatch.h"

#include <QString>

namespace harvelo::automation {

// A member text as callers write it: "Range(QVariant,QVariant)", "Workbooks",
// "SetVisible(bool)". The part before "(" names the member; the parameter list
// only bounds how many arguments are sent ("void" and "()" list none).
struct MemberText {
    bool valid = false;
    QString name;
    QString setterProperty;  // for "SetName": "Name", the property it may write
    bool hasParentheses = false;
    int listedArguments = 0;
};

MemberText parseMemberText(const char* text);

// Which member of an object a member text reaches, and how: "Name(params)"
// calls it with at most as many arguments as params lists; "SetName(...)"
// writes the property Name when the object has no member SetName; a bare
// "Name" reads the property without arguments and writes it with one.
struct MemberResolution {
    enum class Form { Method, Setter, Property };

    MemberId id = kUnknownMember;
    QString name;  // the member the request goes to
    Form form = Form::Property;
    int maxArguments = 0;  // how many arguments travel at most
};

// Asks `object` for the member `text` names (a valid one).
MemberResolution resolveMemberText(const MemberText& text, Dispatch& object);

}  // namespace harvelo::automation
