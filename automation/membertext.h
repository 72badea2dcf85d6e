#pragma once

#include <QString>

namespace automation {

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

}  // namespace automation
