/*
 * Checks sheet names and makes valid ones, with the same helpers behind both. sheetNameProblem()
 * stops at the first rule broken. uniqueSheetName() mends the name in a fixed order, characters,
 * emptiness, length, apostrophes and then duplicates, so that no later step undoes an earlier one.
 */
#include "common/sheetnames.h"

#include "common/messages.h"

namespace harvelo {

namespace {

bool isForbidden(QChar c) {
    switch (c.unicode()) {
        case '[':
        case ']':
        case ':':
        case '*':
        case '?':
        case '/':
        case '\\':
            return true;
        default:
            // XML 1.0 has no place for U+FFFE and U+FFFF; tabs and line breaks, which it would
            // allow, are refused with the other control characters.
            return c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
    }
}

// The index of the first character a name cannot hold, or -1.
int firstForbidden(const QString& name) {
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (isForbidden(c))
            return i;
        // A high half followed by a low half is one valid character: step over both, so that the
        // low half is not taken for an unpaired one below.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return i;
    }
    return -1;
}

bool isTaken(const QString& name, const QStringList& others) {
    const QString folded = name.toCaseFolded();
    for (const QString& other : others) {
        if (other.toCaseFolded() == folded)
            return true;
    }
    return false;
}

bool isReserved(const QString& name) {
    return name.toCaseFolded() == QStringLiteral("history");
}

// `text` cut to at most `length` code units, never between the two halves of
// a surrogate pair.
QString cut(const QString& text, int length) {
    if (text.size() <= length)
        return text;
    // With a length of 31 and a pair at indexes 30 and 31, text[30] is a high half, so only 30
    // units are kept.
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

}  // namespace

QString sheetNameProblem(const QString& name, const QStringList& others) {
    if (name.isEmpty())
        return Messages::tr("a sheet name cannot be empty");
    if (name.size() > kMaxSheetNameLength)
        return Messages::tr("the sheet name \"%1\" has %2 characters; a sheet name has at most %3")
            .arg(name)
            .arg(name.size())
            .arg(kMaxSheetNameLength);
    if (const int bad = firstForbidden(name); bad >= 0) {
        const QChar c = name[bad];
        // A character that would not show is given by its number, padded to four digits: a line
        // feed reads U+000A.
        const QString shown = c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE
                                  ? QStringLiteral("U+%1").arg(
                                        QString::number(c.unicode(), 16).toUpper(), 4, QChar('0'))
                                  : QString(c);
        return Messages::tr(
                   "the sheet name \"%1\" holds %2; a sheet name cannot hold [ ] : * ? / \\ or "
                   "control characters")
            .arg(name, shown);
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return Messages::tr(
                   "the sheet name \"%1\" starts or ends with ', which a sheet name "
                   "cannot")
            .arg(name);
    if (isReserved(name))
        return Messages::tr("\"%1\" is a name the spreadsheet keeps for itself").arg(name);
    if (isTaken(name, others))
        return Messages::tr("the workbook already has a sheet named \"%1\" (letter case aside)")
            .arg(name);
    return QString();
}

QString uniqueSheetName(const QString& wanted, const QStringList& taken) {
    QString base = wanted;
    // Each round replaces one code unit by "_", which is allowed, so the loop ends; valid
    // surrogate pairs stay as they are.
    for (int bad = firstForbidden(base); bad >= 0; bad = firstForbidden(base))
        base[bad] = QLatin1Char('_');
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    base = cut(base, kMaxSheetNameLength);
    if (base.startsWith(QLatin1Char('\'')))
        base[0] = QLatin1Char('_');
    // Must follow the cut, which can bring an inner ' to the end: in a name of 40 characters, the
    // one at index 30 becomes the last.
    if (base.endsWith(QLatin1Char('\'')))
        base[base.size() - 1] = QLatin1Char('_');
    if (!isReserved(base) && !isTaken(base, taken))
        return base;
    // Ends after at most one try more than there are taken names, as each number gives a different
    // name.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The suffix counts toward the 31 units: " (2)" leaves 27 for the base and " (10)" leaves
        // 26. The result ends in ")", so it can neither be the reserved name nor end in an
        // apostrophe.
        const QString name = cut(base, kMaxSheetNameLength - suffix.size()) + suffix;
        if (!isTaken(name, taken))
            return name;
    }
}

}  // namespace harvelo
