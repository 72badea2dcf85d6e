/*
 * Splits a member's text into a name and a parameter count, then matches it to one object's member
 * ids. Parsing needs no object; resolving does, and takes the parsed text as it is without looking
 * at `valid`, so callers check that first. The whole name is tried before the property behind a
 * "Set" prefix.
 */
#include "automation/membertext.h"

#include <algorithm>
#include <cstring>

namespace harvelo::automation {

namespace {

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

MemberText parseMemberText(const char* text) {
    MemberText member;
    if (!text)
        return member;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;

    const char* nameEnd = begin;
    if (nameEnd == end || !isIdentifierStart(*nameEnd))
        return member;
    while (nameEnd < end && isIdentifierChar(*nameEnd))
        ++nameEnd;
    member.name = QString::fromLatin1(begin, int(nameEnd - begin));
    // "Set" alone has no property behind it. "Settle" yields "tle", which matters only if the
    // object does not know "Settle".
    if (member.name.size() > 3 && member.name.startsWith(QLatin1String("Set")))
        member.setterProperty = member.name.mid(3);

    const char* rest = nameEnd;
    while (rest < end && isBlank(*rest))
        ++rest;
    if (rest == end) {
        member.valid = true;
        return member;
    }
    if (*rest != '(' || end[-1] != ')')
        return member;
    member.hasParentheses = true;

    // Count the parameters between the parentheses; nested ones (templates
    // never appear, but "const QVariant&" does) need no special care.
    const char* params = rest + 1;
    // '(' and ')' are two different characters here, so `paramsEnd` is never before `params`; "()"
    // gives an empty range.
    const char* paramsEnd = end - 1;
    if (std::memchr(params, '(', size_t(paramsEnd - params)) ||
        std::memchr(params, ')', size_t(paramsEnd - params)))
        return member;
    while (params < paramsEnd && isBlank(*params))
        ++params;
    while (paramsEnd > params && isBlank(paramsEnd[-1]))
        --paramsEnd;
    const int length = int(paramsEnd - params);
    if (length == 0 || (length == 4 && std::memcmp(params, "void", 4) == 0)) {
        member.listedArguments = 0;
    } else {
        // One more than the commas: "(int, int)" lists 2.
        member.listedArguments = 1;
        for (const char* p = params; p < paramsEnd; ++p) {
            if (*p == ',')
                ++member.listedArguments;
        }
    }
    member.valid = true;
    return member;
}

MemberResolution resolveMemberText(const MemberText& text, Dispatch& object) {
    MemberResolution resolution;
    resolution.name = text.name;
    resolution.id = object.memberId(text.name);
    resolution.form =
        text.hasParentheses ? MemberResolution::Form::Method : MemberResolution::Form::Property;
    // A real member whose name starts with "Set" wins over the property.
    if (resolution.id == kUnknownMember && !text.setterProperty.isEmpty()) {
        resolution.form = MemberResolution::Form::Setter;
        resolution.name = text.setterProperty;
        resolution.id = object.memberId(text.setterProperty);
    }
    // Text without parentheses lists nothing, so only the form limits it: "Value" gets min(8, 1) =
    // 1. A method "Move(a, b)" gets 2, a setter with the same list 1, and "()" 0.
    const int listed = text.hasParentheses ? text.listedArguments : kMaxArguments;
    resolution.maxArguments =
        std::min(listed, resolution.form == MemberResolution::Form::Method ? kMaxArguments : 1);
    return resolution;
}

}  // namespace harvelo::automation
