#include "cli/wildcardmatch.h"

namespace harvelo {

namespace {

bool sameLetter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

}  // namespace

// The greedy match with one backtrack point, at the last *: linear in
// practice and never exponential, unlike a recursive match.
bool matchesWildcard(const QString& name, const QString& pattern) {
    int n = 0;
    int p = 0;
    int starAt = -1;   // the pattern's last * so far
    int resumeAt = 0;  // where in `name` that * stopped taking characters
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            // The * takes one character more.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool hasWildcard(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace harvelo
