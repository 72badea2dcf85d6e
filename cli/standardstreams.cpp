#include "cli/standardstreams.h"

#include "cli/commandarguments.h"
#include "cli/console.h"

namespace harvelo {

bool openStandardInput(QFile& in) {
    useBinaryMode(stdin);
    return in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void print(std::FILE* out, const QString& text) {
    writeText(out, text);
}

// Each control character and each byte of a name that is no UTF-8 as its
// escape; a line feed, a tab and a carriage return by their letters.
QString escapedForTerminal(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        int code = undecodableByteAt(text, i);
        if (code < 0 && (u < 0x20 || (u >= 0x7F && u < 0xA0)))
            code = u;
        if (code == '\n')
            shown += QStringLiteral("\\n");
        else if (code == '\t')
            shown += QStringLiteral("\\t");
        else if (code == '\r')
            shown += QStringLiteral("\\r");
        else if (code >= 0)
            shown += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else
            shown += text[i];
    }
    return shown;
}

void printLine(std::FILE* out, const QString& line) {
    print(out, escapedForTerminal(line) + QLatin1Char('\n'));
}

}  // namespace harvelo
