#include "standardstreams.h"

#include "console.h"

bool openStandardInput(QFile& in) {
    useBinaryMode(stdin);
    return in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void print(std::FILE* out, const QString& text) {
    writeText(out, text);
}

namespace {

// `text` with its control characters escaped as printLine() shows them.
QString escapeControls(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n')
            shown += QStringLiteral("\\n");
        else if (u == '\t')
            shown += QStringLiteral("\\t");
        else if (u == '\r')
            shown += QStringLiteral("\\r");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            shown += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

}  // namespace

void printLine(std::FILE* out, const QString& line) {
    print(out, escapeControls(line) + QLatin1Char('\n'));
}
