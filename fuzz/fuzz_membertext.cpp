// parseMemberText() on any NUL-terminated text never crashes; what it accepts
// names a member by a non-empty identifier, lists no arguments without
// parentheses, and reads the same when the name alone is parsed again.
#include "automation/membertext.h"
#include "fuzz/fuzzcheck.h"

#include <cstdint>
#include <string>

namespace {

bool isIdentifierChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using harvelo::automation::parseMemberText;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const harvelo::automation::MemberText member = parseMemberText(text.c_str());
    if (!member.valid)
        return 0;

    FUZZ_CHECK(!member.name.isEmpty());
    FUZZ_CHECK(!member.name[0].isDigit());
    for (QChar c : member.name)
        FUZZ_CHECK(isIdentifierChar(c));
    FUZZ_CHECK(member.listedArguments >= 0);
    if (!member.hasParentheses)
        FUZZ_CHECK(member.listedArguments == 0);
    if (!member.setterProperty.isEmpty())
        FUZZ_CHECK(member.name == QLatin1String("Set") + member.setterProperty);

    const harvelo::automation::MemberText again =
        parseMemberText(member.name.toLatin1().constData());
    FUZZ_CHECK(again.valid && again.name == member.name && !again.hasParentheses);
    return 0;
}
